// The HUD's lives: one dot per hit the car may still take before the level fails, in every
// pack. The first counted hit hides the first dot, the second the second, and so on; with no
// dot left the next hit fails the level.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace game {

class HitDots : public engine::Component {
public:
    std::vector<engine::ObjectRef> dots;

    void start() override;
    void update() override;

private:
    // The level manager of whichever pack (on the object tagged "Manager") and how its hits
    // are read.
    engine::Handle<engine::Component> manager_;
    int32_t (*hits_of_)(const engine::Component&) = nullptr;
    int32_t shown_for_ = -1;
};

void register_hit_dots(engine::TypeRegistry& reg);

}  // namespace game
