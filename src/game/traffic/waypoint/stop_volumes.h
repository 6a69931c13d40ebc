// Stop volumes that follow a light crossing: the volumes in front of a light group's stop lines
// are shown while that group is red and hidden while it is green, so scripted traffic whose
// sensors answer to the volumes stops and goes with the same lamps as the computer cars.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {
class TypeRegistry;
}

namespace TrafficSimulation {

class Intersection;

class StopVolumes : public engine::Component {
public:
    /// The light crossing whose groups the volumes follow. [Default: none]
    engine::Handle<Intersection> intersection;
    /// Volumes in front of the stop lines of light groups 1 and 2. [Default: empty]
    std::vector<engine::ObjectRef> lightsNbr1Volumes;
    std::vector<engine::ObjectRef> lightsNbr2Volumes;

    void start() override;
    void update() override;

private:
    void show(int red_group);
    int shown_red_group_ = -1;  // the red group the volumes were last set for
};

void register_stop_volumes(engine::TypeRegistry& reg);

}  // namespace TrafficSimulation
