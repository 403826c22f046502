#include "os/dirs/dirent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A host file system keeps names to 255 bytes of UTF-8, so Wine cannot hold a component
// whose ANSI form passes 255 bytes (128 double-byte characters are 384 UTF-8 bytes); the
// rule for such names is checked here, on the copy the reader makes of each found name.
TEST(DirentName, OnlyWholeNamesReachTheBuffer)
{
    struct Case {
        const char *name;
        std::size_t length;
        bool taken;
    } const cases[] = {
        {"empty", 0, true},
        {"255 bytes fit", 255, true},
        {"256 bytes do not", 256, false},
        {"259 bytes, the record's most", 259, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string found(c.length, 'n');
        char buffer[257];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(osl::dirs::take_entry_name(found.c_str(), buffer, 256), c.taken);
        if (c.taken)
            EXPECT_EQ(std::string(buffer), found);
        else
            EXPECT_EQ(buffer[0], '#') << "the buffer is left alone";
        EXPECT_EQ(buffer[256], '#') << "nothing past 256 bytes";
    }
}

} // namespace
