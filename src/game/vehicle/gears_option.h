// The "Gears" setting, offered on the settings screen and in the pause menus: a button that
// steps between the R toggle and automatic gears and a label that names the present choice
// ("Gears: R toggle", "Gears: automatic"). Each press is one store transaction and applies to
// the car at once.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class GearsOption : public engine::Component {
public:
    /// Names the gears in use. [Default: none]
    engine::Handle<engine::Text> label;

    void CycleGears();

    void start() override;

private:
    void show() const;
};

void register_gears_option(engine::TypeRegistry& reg);

}  // namespace game
