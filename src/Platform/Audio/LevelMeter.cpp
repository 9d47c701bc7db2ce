/*
 * Averages a block's squared samples in double and turns the mean into decibels, through one
 * helper for both sample types.
 */
#include "Platform/Audio/LevelMeter.h"

#include <cmath>
#include <limits>

namespace Platform::Audio {

namespace {

float decibelsOf(double sumOfSquares, std::size_t count) {
    // An empty block counts as silence and never reaches the division.
    if (count == 0 || sumOfSquares <= 0)
        return -std::numeric_limits<float>::infinity();
    // Equals 20 * log10(rms) without taking a root: samples of 16384 have a mean square of 0.25,
    // about -6 dB.
    return float(10.0 * std::log10(sumOfSquares / double(count)));
}

} // namespace

float levelInDecibels(std::span<const std::int16_t> samples) {
    double sum = 0;
    for (const std::int16_t sample : samples) {
        const double value = sample / 32768.0;
        sum += value * value;
    }
    return decibelsOf(sum, samples.size());
}

float levelInDecibels(std::span<const float> samples) {
    double sum = 0;
    for (const float sample : samples)
        sum += double(sample) * double(sample);
    return decibelsOf(sum, samples.size());
}

} // namespace Platform::Audio
