// Scene files: any bytes build a scene or give one "FILE: reason" error, never a crash.
#include <string>

#include "engine/scene/scene_loader.h"
#include "fuzz_input.h"
#include "game/game_types.h"

PARKADE_FUZZ_INIT(scene) {
    fuzz::quiet();
    game::register_game_types();
    return 0;
}

PARKADE_FUZZ_TARGET(scene) {
    // The shipped templates, so scenes can instantiate them as the game's own do.
    static engine::SceneLoader loader(PARKADE_SOURCE_DIR "/content");
    const std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::json doc;
    std::string error;
    if (!engine::SceneLoader::parse_json(text, "fuzz.json", doc, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    auto scene = loader.build_scene_from_json(doc, "fuzz.json", "fuzz", 0, error);
    if (!scene && (error.empty() || error.find('\n') != std::string::npos)) __builtin_trap();
    return 0;
}
