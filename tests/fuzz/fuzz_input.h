// Shared by the fuzz targets: the input as a file of its own, since the readers under test
// take paths, and a quiet log.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"

// A target is a libFuzzer entry point in the fuzz builds (scripts/fuzz), and a plain function
// in the test binary, which runs every target over the shipped content.
#ifdef PARKADE_FUZZ_IN_TESTS
#define PARKADE_FUZZ_INIT(name) int fuzz_init_##name()
#define PARKADE_FUZZ_TARGET(name) int fuzz_one_##name(const uint8_t* data, std::size_t size)
#else
#define PARKADE_FUZZ_INIT(name) extern "C" int LLVMFuzzerInitialize(int*, char***)
#define PARKADE_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
#endif

namespace fuzz {

// A private folder for this process, made on first use and reused for every input.
inline const std::filesystem::path& work_dir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "parkade-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) abort();
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// Writes the input to `name` in the private folder and returns its path.
inline std::string input_file(const std::string& name, const uint8_t* data, std::size_t size) {
    std::string path = (work_dir() / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline void quiet() {
    engine::log::set_level(engine::LogLevel::Off);
}

}  // namespace fuzz
