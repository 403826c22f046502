/*
 * Feeds hand-built version records to classify_version and checks the type and has_version it
 * returns. Each row names the case, so a failing expectation reports which record broke.
 */
#include "os/core/os_layer.h"
#include "os/env/sys/ostype.h"

#include <gtest/gtest.h>

TEST(OsTypeRules, VersionRecords)
{
    // v is the record fed in; type and has_version are the expected results.
    struct Case {
        const char *name;
        osl::env::VersionRecord v;
        uint32_t type;
        bool has_version;
    };
    // Rows with equal leading fields and different last fields (NT4 and Win2000, Vista and
    // Server2008) show that each field takes part in the decision.
    static const Case kCases[] = {
        {"Win95", {1, 4, 0, 0}, 2, true},
        {"Win98", {1, 4, 10, 0}, 16, true},
        {"WinMe", {1, 4, 90, 0}, 16, true},
        {"Win9xMajor5", {1, 5, 0, 0}, 16, true},
        {"NT351", {2, 3, 51, 1}, 3, true},
        {"NT4", {2, 4, 0, 1}, 3, true},
        {"Win2000", {2, 5, 0, 1}, 17, true},
        {"WinXP", {2, 5, 1, 1}, 18, true},
        {"Win2003", {2, 5, 2, 3}, 19, true},
        {"Major5Minor3", {2, 5, 3, 1}, 13, true},
        {"Vista", {2, 6, 0, 1}, 20, true},
        {"Server2008", {2, 6, 0, 3}, 22, true},
        {"DomainController2008", {2, 6, 0, 2}, 22, true},
        {"Win7", {2, 6, 1, 1}, 21, true},
        {"Server2008R2", {2, 6, 1, 3}, 23, true},
        {"PlainRecordCountsAsServer", {2, 6, 1, 0}, 23, true},
        {"Win8", {2, 6, 2, 1}, 13, true},
        {"Win10", {2, 10, 0, 1}, 13, true},
        {"Win32s", {0, 3, 10, 0}, 13, false},
        {"OtherPlatform", {3, 6, 1, 1}, 13, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // Only type and has_version are compared; any other field of the result goes unchecked.
        const osl::env::Detection d = osl::env::classify_version(c.v);
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.has_version, c.has_version);
    }
}
