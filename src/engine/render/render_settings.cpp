/*
 * Tracks the enabled RenderSettings in the order they were enabled and serves the front one, or
 * the defaults when there is none.
 */
#include "engine/render/render_settings.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<RenderSettings*>& registry() {
    static std::vector<RenderSettings*> list;
    return list;
}
}  // namespace

RenderSettings::~RenderSettings() {
    std::erase(registry(), this);
}

void RenderSettings::on_enable() {
    auto& r = registry();
    // Enabling twice adds no second entry; disabling and enabling again moves it to the back.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void RenderSettings::on_disable() {
    std::erase(registry(), this);
}

const RenderSettings& RenderSettings::current() {
    static const RenderSettings defaults;
    return registry().empty() ? defaults : *registry().front();
}

}  // namespace engine
