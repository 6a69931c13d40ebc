// The benchmark program. Every rendering benchmark is timed with one llvmpipe raster thread:
// with several, how the machine schedules them (and whatever else runs on it) decides a ratio
// more than the work does. The variable must be set before any GL context exists; set it
// yourself (LP_NUM_THREADS=N) to time with more.
#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "1", /*overwrite=*/0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
