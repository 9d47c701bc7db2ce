#pragma once
// The input level of a block of samples as decibels relative to full scale: the root mean square of
// the block, 20 * log10(rms). Silence gives minus infinity; a full-scale sine about -3 dB.
// Allocates nothing. Any thread.
#include <cstdint>
#include <span>

namespace Platform::Audio {

float levelInDecibels(std::span<const std::int16_t> samples);
float levelInDecibels(std::span<const float> samples);

} // namespace Platform::Audio
