/*
 * Checks that input frames survive being written to a replay file and read back, that malformed
 * files are refused with a located message, and that a replay drives an engine frame by frame.
 * Frames come from a hand-made generator, from short literal lists, or from a live SDL input that
 * records while it is fed events. The file tests save or write text first and then load it; the
 * playback tests register a replay as an engine module and query it after each run_frame. The
 * fixture owns the temporary directories and deletes them after each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/replay_file.h"
#include "engine/input/replay_input.h"
#include "engine/input/sdl_input.h"

namespace {

using engine::Engine;
using engine::EngineOptions;
using engine::InputFrame;
using engine::Key;
using engine::Touch;
using engine::TouchPhase;

class ReplayFileTest : public ::testing::Test {
protected:
    // The directory carries the running test's name, so tests running side by side do not
    // overwrite each other's files. Calling this repeatedly in one test is fine: creating an
    // existing directory does nothing, and although dirs_ then holds duplicates, remove_all on a
    // path already gone just removes nothing.
    std::string path(const std::string& name) {
        const auto dir =
            std::filesystem::temp_directory_path() /
            ("parkade-replay-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        dirs_.push_back(dir);
        return (dir / name).string();
    }
    void TearDown() override {
        for (const auto& d : dirs_) std::filesystem::remove_all(d);
    }
    std::vector<std::filesystem::path> dirs_;
};

// Fills the frame with values chosen to be hard to write as text, and varies some with i so that
// swapped or repeated frames are noticed. It need not be a state a player could produce: on odd
// frames F12 is in keys_down but not in keys, so the sets must be stored independently.
InputFrame busy_frame(int i) {
    InputFrame f;
    f.dt = 0.0166666675f + static_cast<float>(i) * 1e-7f;  // values with no short decimal form
    f.screen_size = {1920, 1080};
    f.keys.set(static_cast<size_t>(Key::W));
    f.keys.set(static_cast<size_t>(Key::Space));
    if (i % 2) f.keys_down.set(static_cast<size_t>(Key::F12));
    f.focus_lost = i == 3;
    f.keys_up.set(static_cast<size_t>(Key::Num0));
    f.mouse_position = {0.1f * static_cast<float>(i), 719.0f};
    f.mouse_delta = {-3.5f, 1e-30f};
    f.wheel = -1.0f / 3.0f;
    f.mouse_buttons = 5;
    f.mouse_down = 1;
    f.mouse_up = 2;
    // The second touch's phase runs through the values 0 to 4 as i grows, so the twelve frames of
    // the round-trip test use each of them at least twice.
    f.touches = {Touch{0, {1.5f, 2.25f}, {0.1f, -0.2f}, TouchPhase::Moved},
                 Touch{3, {100, 200}, {0, 0}, static_cast<TouchPhase>(i % 5)}};
    f.acceleration = {0.21f, -0.7071068f, -0.6f};
    f.stick = {-1.0f, 0.333333343f};
    f.pad_buttons = 0x81;
    f.pad_down = 1;
    f.pad_up = 0x80;
    return f;
}

TEST_F(ReplayFileTest, SavedFramesLoadBackIdentical) {
    std::vector<InputFrame> frames;
    for (int i = 0; i < 12; ++i) frames.push_back(busy_frame(i));
    frames.push_back(InputFrame{});  // an idle frame writes almost nothing and still round-trips
    const std::string file = path("run.replay");
    std::string error;
    ASSERT_TRUE(engine::save_replay(file, frames, error)) << error;
    std::vector<InputFrame> loaded;
    ASSERT_TRUE(engine::load_replay(file, loaded, error)) << error;
    ASSERT_EQ(loaded.size(), frames.size());
    // The comparison is exact, with no tolerance, so a float written with too few digits fails
    // here.
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(loaded[i] == frames[i]) << "frame " << i;

    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "parkade-replay 1");
}

TEST_F(ReplayFileTest, MalformedFilesGiveOneLineErrors) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "line 1: not a replay file"},
        {"hello\nframe\n", "line 1: not a replay file"},
        {"parkade-replay\n", "line 1: not a replay file"},
        {"parkade-replay 2\nframe\n", "line 1: replay version 2 is not supported"},
        {"parkade-replay one\n", "line 1: bad replay version"},
        {"parkade-replay 1\nframe dt=abc\n", "line 2: dt: 'abc' is not a finite number"},
        {"parkade-replay 1\nframe dt=nan\n", "line 2: dt: 'nan' is not a finite number"},
        {"parkade-replay 1\nframe dt=-1\n", "line 2: dt: must not be negative"},
        {"parkade-replay 1\n\n# note\nframe keys=W,Jump\n", "line 4: keys: unknown key 'Jump'"},
        {"parkade-replay 1\nframe colour=red\n", "line 2: unknown field 'colour'"},
        {"parkade-replay 1\nframe keys\n", "line 2: field 'keys' has no '='"},
        {"parkade-replay 1\nkeys=W\n", "line 2: expected a line starting with 'frame'"},
        {"parkade-replay 1\nframe mouse=1\n", "line 2: mouse: expected 2 comma-separated numbers"},
        {"parkade-replay 1\nframe acc=1,2,3,4\n", "line 2: acc: expected 3"},
        {"parkade-replay 1\nframe screen=0,720\n", "line 2: screen: expected W,H"},
        {"parkade-replay 1\nframe mb=8\n", "line 2: mb: expected a bit mask below 8"},
        {"parkade-replay 1\nframe pad=-1\n", "line 2: pad: expected a bit mask"},
        {"parkade-replay 1\nframe touch=0,1,2,3,4,Q\n", "line 2: touch: phase 'Q'"},
        {"parkade-replay 1\nframe touch=0,1,2,3\n", "line 2: touch: expected ID,X,Y,DX,DY,PHASE"},
        {"parkade-replay 1\nframe touch=-4,1,2,3,4,B\n", "line 2: touch: finger id"},
        {"parkade-replay 1\nframe focus=found\n", "line 2: focus: expected 'lost'"},
    };
    for (const Case& c : cases) {
        const std::string file = path("bad.replay");
        {
            // The inner block closes the stream, which flushes the text to disk before load_replay
            // opens the same file.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.text;
        }
        // Starts with three frames so that a loader that clears or partly fills the vector before
        // failing is caught by the size check below.
        std::vector<InputFrame> frames(3);
        std::string error;
        EXPECT_FALSE(engine::load_replay(file, frames, error)) << c.text;
        EXPECT_NE(error.find(file + ": " + c.message), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(frames.size(), 3u) << "a refused file leaves the frames alone";
    }

    std::string many = "parkade-replay 1\nframe";
    // Ids 0 to 16 make 17 touches, one over the limit, and each is well formed, so the count is
    // the reason for refusal.
    for (int i = 0; i < 17; ++i) many += " touch=" + std::to_string(i) + ",0,0,0,0,S";
    const std::string file = path("many.replay");
    std::ofstream(file) << many << "\n";
    std::vector<InputFrame> frames;
    std::string error;
    EXPECT_FALSE(engine::load_replay(file, frames, error));
    EXPECT_NE(error.find("more than 16 touches"), std::string::npos) << error;

    // Too long a line is refused as soon as it outgrows the longest line accepted: one with no
    // end at all (an endless file) is never read whole.
    const std::string long_line = path("long.replay");
    // The dt field after the 9000 spaces is valid, so length alone makes this line bad. /dev/zero
    // below supplies zero bytes without end and without a newline, so a loader that waited for the
    // end of the line would not return.
    std::ofstream(long_line) << "parkade-replay 1\nframe" << std::string(9000, ' ') << "dt=0.02\n";
    for (const std::string& f : {long_line, std::string("/dev/zero")}) {
        EXPECT_FALSE(engine::load_replay(f, frames, error)) << f;
        EXPECT_NE(error.find(": line longer than 8192 characters"), std::string::npos) << error;
    }

    EXPECT_FALSE(engine::load_replay(path("missing.replay") + "x", frames, error));
    EXPECT_NE(error.find("cannot open replay file"), std::string::npos) << error;
}

// W is held in all three frames but goes down only in the first, so a frame played twice would
// show up as a second key_down. The quit has to be requested during the third frame for ran to
// stop at 3; the bound of 10 ends the loop if no quit comes.
TEST_F(ReplayFileTest, ReplayPlaysEachFrameOnceThenQuitsAfterTheLast) {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    std::vector<InputFrame> frames(3);
    frames[0].keys.set(static_cast<size_t>(Key::W));
    frames[0].keys_down.set(static_cast<size_t>(Key::W));
    frames[1].keys.set(static_cast<size_t>(Key::W));
    frames[2].keys.set(static_cast<size_t>(Key::W));
    engine::ReplayInput replay(frames);
    eng.add_module(&replay);

    int ran = 0;
    while (!eng.quit_requested() && ran < 10) {
        eng.run_frame();
        ++ran;
        EXPECT_TRUE(eng.input().key(Key::W));
        EXPECT_EQ(eng.input().key_down(Key::W), ran == 1);
    }
    EXPECT_EQ(ran, 3);
    EXPECT_TRUE(replay.finished());
}

TEST_F(ReplayFileTest, ReplayWithItsOwnFrameCountRunsOnIdleAndReleasesHeldKeys) {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    std::vector<InputFrame> frames(1);
    frames[0].keys.set(static_cast<size_t>(Key::H));
    engine::ReplayInput replay(frames);
    replay.quit_at_end = false;
    eng.add_module(&replay);
    eng.run_frame();
    // This frame lies past the single recorded one. The replay supplies an idle frame in which H
    // is no longer held, so the key reports key_up here, and the third frame shows that the
    // release lasts for one frame only.
    eng.run_frame();
    EXPECT_FALSE(eng.quit_requested());
    EXPECT_TRUE(replay.finished());
    EXPECT_FALSE(replay.key(Key::H));
    EXPECT_TRUE(replay.key_up(Key::H));
    eng.run_frame();
    EXPECT_FALSE(replay.key_up(Key::H));
}

// What a live run records is what its replay plays: the same frames, so the same axes.
TEST_F(ReplayFileTest, RecordedLiveInputReplaysToTheSameQueries) {
    const std::string file = path("live.replay");
    std::vector<InputFrame> seen;
    std::vector<float> horizontal;
    {
        engine::SdlInput live;
        std::string error;
        ASSERT_TRUE(live.start_recording(file, error)) << error;
        auto key = [&](Uint32 type, SDL_Scancode sc) {
            SDL_Event ev{};
            ev.type = type;
            ev.key.keysym.scancode = sc;
            live.handle_event(ev);
        };
        // Events must fall between start_frame and finish_frame to belong to that frame, and the
        // frame and axis are read after finish_frame. D is held from frame 1 until its release in
        // frame 5; the mouse press in frame 3 puts pointer state into the recording as well.
        for (int i = 0; i < 8; ++i) {
            live.start_frame(0.05f);
            if (i == 1) key(SDL_KEYDOWN, SDL_SCANCODE_D);
            if (i == 5) key(SDL_KEYUP, SDL_SCANCODE_D);
            if (i == 3) {
                SDL_Event ev{};
                ev.type = SDL_MOUSEBUTTONDOWN;
                ev.button.button = SDL_BUTTON_LEFT;
                ev.button.x = 40;
                ev.button.y = 20;
                live.handle_event(ev);
            }
            live.finish_frame();
            seen.push_back(live.frame());
            horizontal.push_back(live.axis("Horizontal"));
        }
        ASSERT_TRUE(live.stop_recording());
    }
    std::vector<InputFrame> loaded;
    std::string error;
    ASSERT_TRUE(engine::load_replay(file, loaded, error)) << error;
    ASSERT_EQ(loaded.size(), seen.size());
    // The step equals the 0.05 passed to the live start_frame, and the axis values below are
    // compared exactly.
    Engine eng{EngineOptions{.fixed_dt = 0.05f}};
    engine::ReplayInput replay(loaded);
    eng.add_module(&replay);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(loaded[i] == seen[i]) << "frame " << i;
        eng.run_frame();
        EXPECT_EQ(replay.axis("Horizontal"), horizontal[i]) << "frame " << i;
    }
    // Guards against an empty success: if the D press had been lost, both runs could agree on zero
    // in every frame. At index 4 the key is still held, so the axis has to be positive.
    EXPECT_GT(horizontal[4], 0.0f);
}

}  // namespace
