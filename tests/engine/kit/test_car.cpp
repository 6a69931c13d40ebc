/*
 * Builds the ground and the car that driving tests share, and measures a heading. Both builders
 * create objects in the caller's engine and hand back plain pointers into it, so the results are
 * of use only while that engine and those objects live.
 */
#include "test_car.h"

#include <cmath>

namespace parkade_test {

using namespace engine;

SceneObject* build_ground(Engine& eng) {
    SceneObject* g = eng.create_object("Ground");
    // The slab is 1 m thick, so a centre at -0.5 puts its top face at 0.
    g->transform().set_position({0, -0.5f, 0});
    g->add_component<BoxCollider>()->size = {2000, 1, 2000};
    return g;
}

TestCar build_test_car(Engine& eng, const glm::vec3& position) {
    TestCar car;
    car.root = eng.create_object("TestCar");
    car.root->set_tag("Player");
    car.root->transform().set_position(position);
    car.body = car.root->add_component<Rigidbody>();
    car.body->mass = 1200;
    auto* box = car.root->add_component<BoxCollider>();
    box->size = {1.8f, 0.6f, 4.2f};
    box->center = {0, 0.2f, 0};
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    const glm::vec3 at[4] = {
        {-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
    car.controller = car.root->add_component<kit::VehicleController>();
    // The order matters: tests take wheels 2 and 3 as the rear pair.
    for (int i = 0; i < 4; ++i) {
        SceneObject* w = eng.create_object(names[i], car.root);
        w->transform().set_local_position(at[i]);
        car.wheels[static_cast<size_t>(i)] = w->add_component<WheelCollider>();
        car.controller->wheels.emplace_back(car.wheels[static_cast<size_t>(i)]);
    }
    return car;
}

float yaw_degrees(const SceneObject& o) {
    const glm::vec3 f = o.transform().forward();
    // The result lies between -180 and 180, so a difference of two headings can jump by 360.
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace parkade_test
