#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtemp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string read_text(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(NoPopups, RefusedPaths)
{
    lwtest::TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    const std::string file = tmp.file("file.txt");
    const std::string read_only = tmp.dir("ro");
    ::SetFileAttributesA(read_only.c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(os_setnopopups(nullptr), OS_RC_BAD_DIR_NAME);
    EXPECT_EQ(os_setnopopups(""), OS_RC_BAD_DIR_NAME);
    EXPECT_EQ(os_setnopopups("msgs.txt"), OS_RC_BAD_DIR_NAME) << "no directory part";
    EXPECT_EQ(os_setnopopups(("C:\\" + std::string(2100, 'a')).c_str()), OS_RC_BAD_DIR_NAME);
    // os_mkdir's refusal of a file in the way.
    EXPECT_EQ(os_setnopopups((file + "\\msgs.txt").c_str()), OS_RC_DIR_NOT_WRITABLE);
    // Wine drops the read-only attribute of a directory (seen on Wine 8): the refusal of an
    // unwritable directory shows on Windows only.
    if (::GetFileAttributesA(read_only.c_str()) & FILE_ATTRIBUTE_READONLY) {
        EXPECT_EQ(os_setnopopups((read_only + "\\msgs.txt").c_str()), OS_RC_DIR_NOT_WRITABLE);
    }
}

// The redirection lives as long as the process and its first message empties the file, so
// this is the one test of the program that shows messages.
TEST(NoPopups, MessagesGoToTheFile)
{
    lwtest::TempDir tmp;
    ASSERT_TRUE(tmp.ok());

    // The directory is made; the first message empties what the file held.
    const std::string first = tmp / "made\\deeper\\msgs.txt";
    ASSERT_EQ(os_setnopopups(first.c_str()), OS_RC_SUCCESS);
    ASSERT_TRUE(lwtest::TempDir::write(first, "from an earlier run\n"));
    EXPECT_EQ(os_messagebox(nullptr, "one", "caption", MB_OK), OS_RC_SUCCESS);
    EXPECT_EQ(os_messagebox(nullptr, "two", nullptr, MB_YESNO | MB_ICONERROR), OS_RC_SUCCESS);
    EXPECT_EQ(read_text(first), "one\ntwo\n");

    // A second file is appended to: only the process's first message empties.
    const std::string second = tmp.file("second.txt", "kept\n");
    ASSERT_EQ(os_setnopopups(second.c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(os_messagebox(nullptr, "three", "caption", MB_OK), OS_RC_SUCCESS);
    EXPECT_EQ(os_messagebox(nullptr, nullptr, "caption", MB_OK), OS_RC_SUCCESS);
    EXPECT_EQ(read_text(second), "kept\nthree\n\n");
    EXPECT_EQ(read_text(first), "one\ntwo\n");

    // A file that cannot be opened loses the message, and says so.
    const std::string blocked = tmp.dir("blocked");
    ASSERT_EQ(os_setnopopups(blocked.c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(os_messagebox(nullptr, "lost", "caption", MB_OK), OS_RC_CANNOT_OPEN_OUTPUT);

    // A file right in a drive root is accepted.
    const std::string root = "C:\\" + lwtest::free_name("C:", "lw-msgs", ".txt");
    ASSERT_EQ(os_setnopopups(root.c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(os_messagebox(nullptr, "rooted", "caption", MB_OK), OS_RC_SUCCESS);
    EXPECT_EQ(read_text(root), "rooted\n");
    ::DeleteFileA(root.c_str());
}

} // namespace
