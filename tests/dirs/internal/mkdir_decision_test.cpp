#include "os/dirs/mkdir.h"

#include "os/core/os_status.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// A disk cannot be filled under Wine for a test, so the decision between a refusal and a
// full disk is checked on the free-space figures it is made from.
TEST(MakePathDecision, FreeSpaceDecidesRefusalOrFullDisk)
{
    struct Case {
        const char *name;
        int32_t free_space;
        int32_t want;
    } const cases[] = {
        {"space left", 1, OS_RC_DIR_NOT_WRITABLE},
        {"plenty", INT_MAX, OS_RC_DIR_NOT_WRITABLE},
        {"unknown", -1, OS_RC_DIR_NOT_WRITABLE},
        {"none", 0, OS_RC_DISK_FULL},
        {"other negative", -2, OS_RC_DISK_FULL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(osl::dirs::not_writable_status(c.free_space), c.want);
    }
}

} // namespace
