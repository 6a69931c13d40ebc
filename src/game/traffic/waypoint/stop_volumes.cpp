/*
 * Switches two sets of scene objects on and off to match a crossing's red group, polling it in
 * each update and acting only when the group has changed.
 */
#include "game/traffic/waypoint/stop_volumes.h"

#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "game/traffic/waypoint/intersection.h"

namespace TrafficSimulation {

void StopVolumes::start() {
    // Forgetting the last group makes the update below set the volumes even if the group is
    // unchanged.
    shown_red_group_ = -1;
    update();
}

void StopVolumes::update() {
    const Intersection* crossing = intersection.get();
    // With no crossing the group reads as 0, which matches neither set, so both are hidden.
    const int red = crossing ? crossing->currentRedLightsGroup : 0;
    if (red != shown_red_group_) show(red);
}

void StopVolumes::show(int red_group) {
    shown_red_group_ = red_group;
    for (engine::ObjectRef& v : lightsNbr1Volumes)
        if (engine::SceneObject* o = v.get()) o->set_active(red_group == 1);
    for (engine::ObjectRef& v : lightsNbr2Volumes)
        if (engine::SceneObject* o = v.get()) o->set_active(red_group == 2);
}

void register_stop_volumes(engine::TypeRegistry& reg) {
    reg.add<StopVolumes>("TrafficSimulation.StopVolumes")
        .field("intersection", &StopVolumes::intersection)
        .field("lightsNbr1Volumes", &StopVolumes::lightsNbr1Volumes)
        .field("lightsNbr2Volumes", &StopVolumes::lightsNbr2Volumes);
}

}  // namespace TrafficSimulation
