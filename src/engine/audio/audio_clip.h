// Sound clips. The game ships no sound files: every clip is synthesised in code by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;

namespace engine {

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    // Mono samples in -1..1 at kSampleRate.
    AudioClip(std::string name, std::vector<float> samples);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // "horn", "alarm", "beep", "success", "failure", "skid", "engine", "click", "coin", "ambient";
    // nullptr for any other name.
    static std::unique_ptr<AudioClip> synth(std::string name);
    static const std::vector<std::string_view>& synth_names();
    static bool is_synth_name(std::string_view name);
    // The clip played `pitch` times faster: resampled (linear interpolation), so it sounds
    // `pitch` times higher and lasts 1/pitch as long. [Limit: pitch 0.01..3]
    static std::unique_ptr<AudioClip> resampled(const AudioClip& source, float pitch, std::string name);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    float length() const { return static_cast<float>(samples_.size()) / kSampleRate; }  // seconds

    // The clip converted for the mixer that is open now; nullptr with no mixer.
    Mix_Chunk* chunk();

private:
    void free_chunk();
    std::string name_;
    std::vector<float> samples_;
    std::vector<unsigned char> converted_;
    Mix_Chunk* chunk_ = nullptr;
    int chunk_freq_ = 0;
    unsigned chunk_format_ = 0;
    int chunk_channels_ = 0;
};

}  // namespace engine
