// The "SHOW ME" run of a level: the level starts again with the autopilot at the wheel, and
// nothing of that run is saved (no stars, coins, unlocks or counts). A watched best run ("Best
// run" on a level select) is the same kind of run: the level starts with the best run kept
// driving the car (run_recorder.h).
//
// A request lives until the next level scene starts and takes it; the run lasts until that
// scene goes. Both are session state of one engine (kept on an object of its persistent
// scene), never saved.
#pragma once

namespace engine {
class Engine;
}

namespace game {

void request_demo_run(engine::Engine& eng);
// True once per request: the level that starts takes it.
bool take_demo_request(engine::Engine& eng);
bool demo_running(engine::Engine& eng);
void request_watch_run(engine::Engine& eng);
bool take_watch_request(engine::Engine& eng);
void set_demo_running(engine::Engine& eng, bool on);

}  // namespace game
