// The "SHOW ME" run of a level: the level starts again with the autopilot at the wheel, and
// nothing of that run is saved (no stars, coins, unlocks or counts).
//
// A request lives until the next level scene starts and takes it; the run lasts until that
// scene goes. Both are session state, never saved.
#pragma once

namespace game {

void request_demo_run();
// True once per request: the level that starts takes it.
bool take_demo_request();
bool demo_running();
void set_demo_running(bool on);

}  // namespace game
