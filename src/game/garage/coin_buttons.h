// Two small coin widgets: the free-coin button (a fixed grant, then a 30 s cool-down) and a
// button that shows itself 4 s after the scene starts.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Button;
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class T_Money;

class denemeee : public engine::Component {
public:
    /// Coins granted per press. [Default: 12345]
    int para = 12345;
    /// Shows the coin balance and " $" ("###,###,###,###", so none reads " $"). [Default: none]
    engine::Handle<engine::Text> paraTxt;
    /// The free-coin button; not interactable while cooling down. [Default: none]
    engine::Handle<engine::Button> startButton;
    /// The scene's wallet. [Default: none]
    engine::Handle<T_Money> tMoney;

    /// Wait before the first grant of a visit and between grants. [Units: s] [Limit: >= 0] [Default: 30]
    float coolDown = 30.0f;

    void start() override;
    // Grants `para` coins once (through the wallet when there is one) and starts the cool-down.
    void param();

private:
    engine::Routine cool_down();
    void show_balance(int coins);
};

class etkisizTus : public engine::Component {
public:
    /// The button hidden for the first seconds of the scene. [Default: none]
    engine::Handle<engine::Button> startButton;
    /// Shows the coin balance ("###,###,###,###"). [Default: none]
    engine::Handle<engine::Text> paraTxt;

    // How long the button stays hidden. [Units: s]
    static constexpr float kDelay = 4.0f;

    void start() override;

private:
    engine::Routine show_later();
};

void register_coin_buttons(engine::TypeRegistry& reg);

}  // namespace game
