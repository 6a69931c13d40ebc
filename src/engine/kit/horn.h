// The car's horn: a looping synthesised horn sound while on.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AudioSource;
}

namespace engine::kit {

class Horn : public Component {
public:
    /// The source that sounds the horn; empty uses (or adds) one on this object. [Default: none]
    Handle<AudioSource> hornSource;
    /// Loudness of the horn. [Limit: 0..1] [Default: 1]
    float volume = 1.0f;

    void horn_on();
    void horn_off();
    bool is_on() const { return on_; }

    void on_disable() override;

private:
    AudioSource* source();
    bool on_ = false;
};

}  // namespace engine::kit
