// The level path of voice input, run a hundred times a second while recording: the level of the
// latest 10 ms of 16 kHz input in decibels, then as the amplitude the voice panel shows.
//
// levelTick/<form>: one tick on int16 samples (the desktop recorder's) or float samples; counter
// heap_bytes, the peak of heap bytes in use above the start across all ticks of the run (the goal is
// none: a tick allocates nothing).
#include "BenchMain.h"
#include "HeapPeak.h"
#include "Platform/Audio/LevelMeter.h"
#include "Velisk/RecorderTools.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

template <typename Sample>
std::array<Sample, 160> sineBlock(double scale) {
    std::array<Sample, 160> block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = Sample(scale * std::sin(2 * std::numbers::pi * 440 * double(i) / 16000.0));
    return block;
}

template <typename Sample>
void levelTick(benchmark::State &state, double scale) {
    const auto block = sineBlock<Sample>(scale);
    float amplitude = 0;
    HeapPeak::reset();
    for (auto _ : state) {
        const float decibels = Platform::Audio::levelInDecibels(std::span<const Sample>(block));
        amplitude = Velisk::RecorderTools::normalizedPower(decibels);
        benchmark::DoNotOptimize(amplitude);
    }
    if (const auto peak = HeapPeak::peakSinceReset())
        state.counters["heap_bytes"] = double(*peak);
}

void levelTickInt16(benchmark::State &state) {
    levelTick<std::int16_t>(state, 16000);
}
void levelTickFloat(benchmark::State &state) {
    levelTick<float>(state, 0.5);
}

} // namespace

BENCHMARK(levelTickInt16)->Name("levelTick/int16");
BENCHMARK(levelTickFloat)->Name("levelTick/float");

VANTREL_BENCH_GROUP(voice_level)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
