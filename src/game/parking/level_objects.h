// Small actions on the objects of a parking level that several components share: showing
// menus, writing labels, switching the on-screen controls off and freezing the player's car.
//
// Every one of them tolerates a missing reference: a scene without a menu or label loses that
// piece of feedback, never the level.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/handle.h"

namespace engine {
class Engine;
class Text;
}  // namespace engine

namespace game {

void set_shown(const engine::ObjectRef& target, bool shown);
// Shows or hides the object that carries the label.
void set_label_shown(const engine::Handle<engine::Text>& label, bool shown);
void set_label(const engine::Handle<engine::Text>& label, std::string text);

// Disables the UI canvas of the on-screen controls: they disappear but their object stays.
void disable_controls_canvas(const engine::ObjectRef& controls, std::string_view who);

// Makes the rigid body of the object tagged "Player" kinematic, so physics no longer moves
// the car once the level is over.
void freeze_player_car(engine::Engine& eng, std::string_view who);

// One frame of a level's time-limit clock. A minute boundary refills 59 seconds, not 60, so a
// clock set to m minutes and 59 seconds runs for (m + 1) x 59 s; at the last boundary the
// clock stops at 0:00. Returns true when the seconds ran down this frame (the label shows the
// new time) and false on a boundary (the label is refreshed on the next frame).
bool tick_level_clock(float& minutes, float& seconds, float dt);

}  // namespace game
