// The parking guide: with the "ParkingGuide" option on, the paths the four wheels will take
// for the steering held now are drawn on the ground ahead of the car (behind it in reverse),
// a few metres long, as a row of thin marks per wheel. They turn with the steering, so a
// player sees before moving whether the car clears a kerb or a parked car.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class TypeRegistry;
namespace kit {
class VehicleController;
}
}  // namespace engine

namespace game {

// Where a point of the car (car space: +x right, +z forward, relative to the rear axle's
// middle) will be after the car has rolled `distance` metres (negative: backwards) with its
// front wheels at `steer_deg` (positive right), turning about the rear axle's line. In the
// car's space of now.
glm::vec3 predicted_point(glm::vec3 point, float wheelbase, float steer_deg, float distance);

class ParkingGuide : public engine::Component {
public:
    /// Length of each drawn path. [Units: m] [Limit: > 0] [Default: 5]
    float length = 5.0f;
    /// Marks per path. [Limit: 2..40] [Default: 12]
    int marks = 12;

    void start() override;
    void late_update() override;

    bool shown() const { return !marks_.empty(); }
    // Every mark's object, wheel by wheel (front left, front right, rear left, rear right).
    const std::vector<engine::ObjectRef>& mark_objects() const { return marks_; }

private:
    engine::Routine build();
    engine::Handle<engine::kit::VehicleController> car_;
    std::vector<engine::ObjectRef> marks_;
    std::vector<glm::vec3> wheels_;  // the four wheels' contact points, car space
    float rear_axle_z_ = 0.0f;
    float wheelbase_ = 2.6f;
};

void register_parking_guide(engine::TypeRegistry& reg);

}  // namespace game
