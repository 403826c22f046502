#include "os/core/os_layer.h"
#include "os/files/fileops/transfer.h"

#include "lwtemp.h"

#include <gtest/gtest.h>

namespace {

// The copy and move precondition, shared with the tree operations: the target is checked
// before the source, and a directory counts as existing on either side.
TEST(TransferPaths, Table)
{
    lwtest::TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    const std::string file = tmp.file("f.txt");
    const std::string dir = tmp.dir("d");
    const std::string missing = tmp / "missing";
    const std::string other = tmp / "other";
    struct Case { const char *name; const char *source; const char *target; int32_t expected; };
    const Case cases[] = {
        {"FileToNew", file.c_str(), missing.c_str(), OS_RC_SUCCESS},
        {"DirToNew", dir.c_str(), missing.c_str(), OS_RC_SUCCESS},
        {"TargetFile", file.c_str(), file.c_str(), OS_RC_TARGET_EXISTS},
        {"TargetDir", file.c_str(), dir.c_str(), OS_RC_TARGET_EXISTS},
        {"TargetBeforeSource", missing.c_str(), dir.c_str(), OS_RC_TARGET_EXISTS},
        {"MissingSource", missing.c_str(), other.c_str(), OS_RC_SOURCE_MISSING},
        {"NullSource", nullptr, missing.c_str(), OS_RC_SOURCE_MISSING},
        {"NullTarget", file.c_str(), nullptr, OS_RC_SUCCESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(osl::files::check_transfer_paths(c.source, c.target), c.expected);
    }
}

} // namespace
