#include "os/core/os_layer.h"
#include "os/env/sys/oslang.h"

#include <gtest/gtest.h>

TEST(OsLangMap, EveryListedIdentifierAndNeighbours)
{
    struct Case {
        uint16_t langid;
        int lang;
    };
    static const Case kCases[] = {
        {0x0404, 5}, {0x0C04, 5}, {0x0804, 6}, {0x1004, 6},
        {0x0407, 8}, {0x0807, 8}, {0x0C07, 8},
        {0x040C, 7}, {0x080C, 7}, {0x0C0C, 7}, {0x100C, 7},
        {0x0410, 9}, {0x0411, 3}, {0x0412, 4}, {0x0416, 10},
        {0x040A, 11}, {0x080A, 11}, {0x0C0A, 11}, {0x2C0A, 11},
        // Only exact identifiers count: other countries and English variants are English.
        {0x0409, 1}, {0x0809, 1}, {0x0816, 1}, {0x0810, 1}, {0x100A, 1},
        {0x1404, 1}, {0x0000, 1}, {0xFFFF, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << "langid 0x" << std::hex << c.langid);
        EXPECT_EQ(osl::env::lang_from_langid(c.langid), c.lang);
    }
}
