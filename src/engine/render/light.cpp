/*
 * Keeps one shared list of enabled lights, without duplicates, for all() to hand out.
 */
#include "engine/render/light.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<Light*>& registry() {
    static std::vector<Light*> lights;
    return lights;
}
}  // namespace

Light::~Light() {
    // Also covers destruction without on_disable(), which would leave a dangling pointer.
    std::erase(registry(), this);
}

void Light::on_enable() {
    auto& r = registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Light::on_disable() {
    std::erase(registry(), this);
}

const std::vector<Light*>& Light::all() {
    return registry();
}

}  // namespace engine
