// Preference imports: a file is taken whole or refused whole with one error line.
#include <string>

#include "engine/prefs/pref_store.h"
#include "fuzz_input.h"

PARKADE_FUZZ_INIT(prefs_import) {
    fuzz::quiet();
    return 0;
}

PARKADE_FUZZ_TARGET(prefs_import) {
    const std::string path = fuzz::input_file("input.json", data, size);
    engine::PrefStore store(":memory:");
    store.set_int("Kept", 1);
    std::string error;
    const bool imported = store.import_json(path, error);
    if (!imported && (store.entries().size() != 1 || store.get_int("Kept") != 1)) __builtin_trap();
    if (!imported && (error.empty() || error.find('\n') != std::string::npos)) __builtin_trap();
    if (imported) {
        // What was imported exports again.
        std::string export_error;
        store.export_json((fuzz::work_dir() / "export.json").string(), export_error);
    }
    return 0;
}
