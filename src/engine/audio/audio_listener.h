// The ears of the scene, usually on the main camera: spatial sources are heard from here.
#pragma once

#include "engine/core/component.h"

namespace engine {

class AudioListener : public Component {
public:
    // The most recently enabled listener, or nullptr.
    static AudioListener* current();

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
};

}  // namespace engine
