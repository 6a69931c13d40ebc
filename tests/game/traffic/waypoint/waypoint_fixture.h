// Small waypoint networks and computer cars built in code for the traffic tests.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/traffic/waypoint/traffic_system.h"
#include "game/traffic/waypoint/vehicle_ai.h"
#include "game/traffic/waypoint/wheel_drive.h"

namespace waypoint_test {

using namespace TrafficSimulation;

// Lanes given as lists of points; lane i gets id i. Links are set by the caller.
inline TrafficSystem* build_network(engine::Engine& eng, const std::vector<std::vector<glm::vec3>>& lanes) {
    engine::SceneObject* root = eng.create_object("Traffic");
    auto* ts = root->add_component<TrafficSystem>();
    for (size_t i = 0; i < lanes.size(); ++i) {
        engine::SceneObject* lane_obj = eng.create_object("Lane" + std::to_string(i), root);
        auto* lane = lane_obj->add_component<Segment>();
        lane->id = static_cast<int>(i);
        for (const glm::vec3& p : lanes[i]) {
            engine::SceneObject* w = eng.create_object("Waypoint", lane_obj);
            w->transform().set_position(p);
            auto* wp = w->add_component<Waypoint>();
            wp->segment = engine::Handle<Segment>(lane);
            lane->waypoints.emplace_back(wp);
        }
        ts->segments.emplace_back(lane);
    }
    return ts;
}

struct AiCar {
    engine::SceneObject* root = nullptr;
    VehicleAI* ai = nullptr;
    WheelDrive* drive = nullptr;
    engine::WheelCollider* rear_left = nullptr;
};

// A 1200 kg car facing +z (turned by `yaw` degrees) with four wheels, its ray anchor at the
// front bumper (2.2 m ahead of the body origin, 0.3 m up), tagged and layered as traffic.
inline AiCar build_ai_car(engine::Engine& eng, TrafficSystem* ts, const glm::vec3& at, float yaw = 0.0f) {
    AiCar car;
    car.root = eng.create_object("AiCar");
    car.root->set_tag("AutonomousVehicle");
    car.root->set_layer(engine::layers::from_name("AutonomousVehicle"));
    car.root->transform().set_position(at);
    car.root->transform().set_euler_angles({0, yaw, 0});
    car.root->add_component<engine::Rigidbody>()->mass = 1200;
    auto* box = car.root->add_component<engine::BoxCollider>();
    box->size = {1.8f, 0.6f, 4.2f};
    box->center = {0, 0.2f, 0};
    const glm::vec3 wheels[4] = {
        {-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject* w = eng.create_object("Wheel", car.root);
        w->transform().set_local_position(wheels[i]);
        auto* wc = w->add_component<engine::WheelCollider>();
        if (i == 2) car.rear_left = wc;
    }
    engine::SceneObject* anchor = eng.create_object("RayAnchor", car.root);
    anchor->transform().set_local_position({0, 0.3f, 2.2f});
    car.drive = car.root->add_component<WheelDrive>();
    car.ai = car.root->add_component<VehicleAI>();
    car.ai->trafficSystem = engine::Handle<TrafficSystem>(ts);
    car.ai->raycastAnchor = engine::ObjectRef(anchor);
    return car;
}

}  // namespace waypoint_test
