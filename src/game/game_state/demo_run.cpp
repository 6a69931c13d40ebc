/*
 * Keeps two independent flags for the whole process: taking a request also clears it, so a second
 * take returns false.
 */
#include "game/game_state/demo_run.h"

namespace game {

namespace {
bool g_requested = false;
bool g_running = false;
}  // namespace

void request_demo_run() {
    g_requested = true;
}

bool take_demo_request() {
    const bool was = g_requested;
    g_requested = false;
    return was;
}

bool demo_running() {
    return g_running;
}

void set_demo_running(bool on) {
    g_running = on;
}

}  // namespace game
