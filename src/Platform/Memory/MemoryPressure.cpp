/*
 * Builds one shared instance on first use; the language serialises concurrent first calls.
 */
#include "Platform/Memory/MemoryPressure.h"

namespace Platform {

MemoryPressure &MemoryPressure::shared() {
    static MemoryPressure pressure;
    return pressure;
}

} // namespace Platform
