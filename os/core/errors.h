// Failure translation in one place: a family's table from Windows errors to its status
// codes, and the one try of an export whose body may throw std::bad_alloc.
#pragma once

#include "os/core/win32.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>

namespace osl {

// One row of a family's table: a Windows error and the layer code it becomes.
struct Win32Status {
    DWORD win32;
    int32_t status;
};

// The code of win32 in table, or fallback for an error the table does not list.
template <std::size_t N>
int32_t status_for(const Win32Status (&table)[N], DWORD win32, int32_t fallback) noexcept
{
    for (const Win32Status &row : table)
        if (row.win32 == win32)
            return row.status;
    return fallback;
}

// Whether a size or count the interface takes as unsigned is a negative int gone unsigned
// (-1 arrives as 4294967295): no buffer or text of a 32-bit process is that large, so it is
// refused rather than taken as a bound.
constexpr bool negative_size(unsigned n) noexcept
{
    return n > static_cast<unsigned>(INT_MAX);
}

// Runs body and returns its result; when it runs out of memory (std::string, std::vector),
// returns on_no_memory instead, so no exception crosses the C interface.
template <typename Result, typename Body>
Result or_on_no_memory(Result on_no_memory, Body &&body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return on_no_memory;
    }
}

} // namespace osl
