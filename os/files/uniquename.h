// Unique file names: the process-wide counter that numbers them.
#pragma once

#include <cstdint>

namespace osl::files {

// The counter's first value in a process with id pid: pid modulo 998, plus 1.
constexpr int unique_counter_seed(uint32_t pid) noexcept
{
    return static_cast<int>(pid % 998) + 1;
}

// Seeds the counter from the process id; the layer's initialisation calls it once.
void seed_unique_counter() noexcept;

} // namespace osl::files
