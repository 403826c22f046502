// Unique file names: the process-wide counter that numbers them.
#pragma once

#include <cstdint>

namespace osl::files {

// The counter's first value in a process with id pid: pid modulo 998, plus 1.
constexpr int unique_counter_seed(uint32_t pid) noexcept
{
    return static_cast<int>(pid % 998) + 1;
}

// The counter's value after value: 1 to 999, then 1 again.
int next_unique_counter(int value) noexcept;

// Seeds the counter from the process id; the layer's initialisation calls it once.
void seed_unique_counter() noexcept;

} // namespace osl::files
