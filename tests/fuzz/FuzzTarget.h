#pragma once

// A fuzz target as the replay program holds it: its name, its entry and its optional initializer
// (libFuzzer's LLVMFuzzerTestOneInput and LLVMFuzzerInitialize, renamed after the target).
#include <cstddef>
#include <cstdint>
#include <span>

struct FuzzTarget {
    const char *name;
    int (*testOneInput)(const uint8_t *data, size_t size);
    int (*initialize)(int *argc, char ***argv);
};

// Every target linked into the program.
std::span<const FuzzTarget> fuzzTargets();
