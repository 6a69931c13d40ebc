// Replay files: the InputFrame of every frame of a run, as text.
//
//   parkade-replay 1
//   # comment lines and blank lines are skipped
//   frame dt=0.02 screen=1280,720 keys=W,Space down=W mouse=640,360 mb=1 touch=0,640,360,0,0,B
//
// The first line names the format and its version. Each further line is one frame: the word
// "frame" and then NAME=VALUE fields in any order; a missing field keeps its InputFrame
// default, so a synthesised file needs only what it presses:
//   dt=S                 real seconds of the frame (axis smoothing)
//   screen=W,H           pixels
//   keys= down= up=      comma-separated key names (held / went down / went up)
//   mouse=X,Y mdelta=DX,DY wheel=N mb=BITS mbd=BITS mbu=BITS
//   touch=ID,X,Y,DX,DY,PHASE   repeatable; PHASE is B(egan) M(oved) S(tationary) E(nded) C(anceled)
//   acc=X,Y,Z stick=X,Y pad=BITS padd=BITS padu=BITS
// Floats are written shortest-exact, so save then load gives identical frames.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_frame.h"

namespace engine {

inline constexpr std::string_view kReplayMagic = "parkade-replay";
inline constexpr int kReplayVersion = 1;

// One frame as a file line (no newline).
std::string format_replay_frame(const InputFrame& f);
// Parses one "frame ..." line; false with the reason in `error`.
bool parse_replay_frame(std::string_view line, InputFrame& out, std::string& error);

// Whole files. False with a one-line "FILE: line N: reason" in `error`; `frames` is then
// left untouched (load) and the file may be partial (save).
bool save_replay(const std::string& path, const std::vector<InputFrame>& frames, std::string& error);
bool load_replay(const std::string& path, std::vector<InputFrame>& frames, std::string& error);

// Streams frames to a file while the game runs (--record): the header on open, one line per
// frame, flushed every kFlushEvery frames so a killed run keeps nearly all of its input.
class ReplayWriter {
public:
    static constexpr int kFlushEvery = 60;

    ReplayWriter() = default;
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    bool open(const std::string& path, std::string& error);
    // Appends one frame. A failed write is logged once and ends the recording.
    void frame(const InputFrame& f);
    // Flushes and closes; false when any write failed.
    bool close();
    bool is_open() const { return file_ != nullptr; }
    size_t frames_written() const { return frames_; }
    const std::string& path() const { return path_; }

private:
    void fail(const char* what);
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string line_;
    size_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace engine
