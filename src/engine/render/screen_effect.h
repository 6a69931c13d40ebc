// Screen effects: components on a camera that change the finished 3D picture. The renderer
// asks the enabled effect on an enabled on-screen camera for its colour grade each frame;
// switching the component off switches the effect off.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/render/frame_target.h"

namespace engine {

class ScreenEffect : public Component {
public:
    ~ScreenEffect() override;
    // Fills in the grade this effect applies (`grade.on` is set by the renderer).
    virtual void grade(ColorGrade& grade) const = 0;

    void on_enable() override;
    void on_disable() override;

    // Enabled effects on live objects, in registration order.
    static const std::vector<ScreenEffect*>& all();
};

}  // namespace engine
