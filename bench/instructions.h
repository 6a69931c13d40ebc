// Helpers the frame benchmarks share with scripts/bench-instructions.
//
// Under callgrind (valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no) the
// timed part of a frame is the only code whose instructions are counted: count_instructions
// turns the count on just before the frame and off just after it. Outside valgrind it costs a
// test. The number of timed frames comes from PARKADE_BENCH_FRAMES where a benchmark asks.
#pragma once

#include <cstdlib>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PARKADE_HAVE_CALLGRIND 1
#endif

namespace bench {

// PARKADE_BENCH_FRAMES when set to a positive number, else `fallback`.
inline int frames_from_env(int fallback) {
    const char* v = std::getenv("PARKADE_BENCH_FRAMES");
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return *end == '\0' && n > 0 && n < 1000000 ? static_cast<int>(n) : fallback;
}

inline void count_instructions(bool on) {
#ifdef PARKADE_HAVE_CALLGRIND
    static bool instrumented = false, counting = false;
    if (!RUNNING_ON_VALGRIND || on == counting) return;
    if (!instrumented) {
        CALLGRIND_START_INSTRUMENTATION;
        instrumented = true;
    }
    CALLGRIND_TOGGLE_COLLECT;
    counting = on;
#else
    (void)on;
#endif
}

}  // namespace bench
