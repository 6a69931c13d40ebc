// Store files: whatever bytes the file holds, opening it gives a working store (set aside,
// copied or fresh) that reads and writes without a crash.
#include <filesystem>
#include <string>

#include "engine/prefs/pref_store.h"
#include "fuzz_input.h"

PARKADE_FUZZ_INIT(store) {
    fuzz::quiet();
    return 0;
}

PARKADE_FUZZ_TARGET(store) {
    namespace fs = std::filesystem;
    // Start clean: no journal or set-aside copy from the previous input.
    for (const auto& entry : fs::directory_iterator(fuzz::work_dir())) fs::remove(entry.path());
    const std::string path = fuzz::input_file("prefs.db", data, size);
    {
        engine::PrefStore store(path);
        for (const engine::PrefEntry& e : store.entries()) (void)store.has_key(e.key);
        (void)store.get_int("Coins");
        (void)store.get_string("Name");
        store.set_int("Coins", 5);
        if (store.get_int("Coins") != 5) __builtin_trap();
    }
    // A second open must find a valid store without setting anything aside again.
    engine::PrefStore again(path);
    if (again.saving() == engine::PrefStore::Saving::File && again.get_int("Coins") != 5) __builtin_trap();
    return 0;
}
