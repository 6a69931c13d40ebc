// Replay files: any bytes give frames or one error line, never a crash or a runaway allocation.
#include <string>
#include <vector>

#include "engine/input/replay_file.h"
#include "fuzz_input.h"

PARKADE_FUZZ_INIT(replay) {
    fuzz::quiet();
    return 0;
}

PARKADE_FUZZ_TARGET(replay) {
    const std::string path = fuzz::input_file("input.replay", data, size);
    std::vector<engine::InputFrame> frames;
    std::string error;
    if (!engine::load_replay(path, frames, error) && (error.empty() || error.find('\n') != std::string::npos)) {
        __builtin_trap();  // a refusal must say why, on one line
    }
    return 0;
}
