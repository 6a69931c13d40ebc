// The game in a web browser: the browser drives the frame loop, the saved progress lives on
// IndexedDB (web/index.html mounts it before the game starts), tilt comes from the device's
// motion sensor where the browser allows it, and the page reads the game's state back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Runtime;
}

namespace app {

// The store's file in the browser, in the folder the page keeps on IndexedDB.
inline constexpr const char* kBrowserPrefsPath = "/parkade/prefs.sqlite";

// Before the run starts: every transaction the store commits is copied to IndexedDB, and a
// store that cannot last says so on screen for the whole session.
void prepare_browser_run(engine::Runtime& run);

// Hands the started run to the browser, which runs one frame per animation frame until the
// game quits or `frames` frames have run (then the run is finished and freed). Returns at
// once; main returns after it while the page goes on.
void run_in_browser(std::unique_ptr<engine::Runtime> run, std::optional<uint64_t> frames);

}  // namespace app
