// OS identification: the detection rules over a version record, exposed for tests.
#pragma once

#include <cstdint>

namespace osl::env {

// The facts of GetVersionExA that decide the OS type.
struct VersionRecord {
    uint32_t platform;      // dwPlatformId
    uint32_t major;
    uint32_t minor;
    uint8_t product_type;   // wProductType; 0 when only the plain record was filled
};

struct Detection {
    uint32_t type;          // OS type id
    bool has_version;       // the version text "major.minor" applies (Windows 95 and NT lines)
};

Detection classify_version(const VersionRecord &v) noexcept;

} // namespace osl::env
