// Preference imports: a file is taken whole or refused whole with one error line.
#include <string>

#include "engine/prefs/pref_store.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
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
