// The parameterized formatting engine: the reference syntax shared by both families and the
// parameter record that os_format_msg drives.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace osl::msg {

enum class ParamKind : int32_t {
    None = 0,         // not referenced
    String = 1,       // %N
    StringS = 2,      // %_N_s
    Long = 3,         // %_N_ld
    Double = 4,       // %_N_f
    FixedDouble = 5,  // %_N_.Df
    Char = 6,         // %_N_c
};

// One reference of a format, parsed at its "%".
struct Reference {
    enum Type { Percent, Param, Bad } type;
    int number;       // 0 to 9 for Param
    ParamKind kind;
    int length;       // bytes the reference takes in the format
    int decimals;     // D of %_N_.Df
};

Reference parse_reference(const char *percent) noexcept;

constexpr int kMaxParams = 9;

} // namespace osl::msg

struct string_params;

namespace osl::msg {

// A record may live anywhere (os_format_msg keeps its own on the stack): init_record binds
// it to args, release_texts releases what fetching allocated and ends its argument list.
void init_record(string_params *rec, va_list args) noexcept;
void release_texts(string_params *rec) noexcept;

// os_ftGetMessageLength and os_FormatString without the argument checks, and without
// releasing the record.
int32_t measure(const char *format, string_params *rec, int *length) noexcept;
int32_t format_record(const char *format, char *out, string_params *rec, unsigned limit) noexcept;

} // namespace osl::msg

// The parameter record: made by os_InitStringParams, consumed by os_FormatString.
struct string_params {
    const char *texts[osl::msg::kMaxParams];  // the constant placeholder or a copy
    int32_t count;                            // highest parameter number referenced
    va_list args;                             // next argument to fetch
    int32_t lengths[osl::msg::kMaxParams];    // string lengths of texts
    struct {
        osl::msg::ParamKind kind;
        int32_t ref_len;
        int32_t decimals;
    } refs[osl::msg::kMaxParams];             // the last reference of each parameter
    int32_t fetched;                          // 1 once parsed, fetched and converted
    uint32_t store_used;                      // bytes of store taken by copies
    char store[256];                          // copies that fit; longer ones go to the heap
};
