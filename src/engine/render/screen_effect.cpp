/*
 * Keeps one process-wide list of enabled effects as plain, non-owning pointers, added on enable
 * and dropped on disable or destruction.
 */
#include "engine/render/screen_effect.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<ScreenEffect*>& registry() {
    static std::vector<ScreenEffect*> r;
    return r;
}
void forget(ScreenEffect* e) {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), e), r.end());
}
}  // namespace

ScreenEffect::~ScreenEffect() {
    forget(this);
}

void ScreenEffect::on_enable() {
    auto& r = registry();
    // A repeated enable keeps the effect's first place instead of listing it twice.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void ScreenEffect::on_disable() {
    forget(this);
}

const std::vector<ScreenEffect*>& ScreenEffect::all() {
    return registry();
}

}  // namespace engine
