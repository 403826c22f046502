// The seam the failure runs stand on: only the armed call fails, it fails as the real call
// does on a full disk or a lost drive, and the import table is the system's again after.
#include "lwinject.h"
#include "lwtemp.h"

#include <gtest/gtest.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

TEST(InjectSeam, FailsOnlyTheArmedCallAndRestoresTheTable)
{
    lwtest::TempDir tmp("lwseam");
    ASSERT_TRUE(tmp.ok());
    const std::string file = tmp.file("a.txt", "content");
    DWORD attrs = 0;
    BOOL first = TRUE;
    DWORD error = 0;
    BOOL second = FALSE;
    long calls = 0;
    std::string failed;
    {
        lwinject::Fault fault(2);
        attrs = ::GetFileAttributesA(file.c_str());
        first = ::DeleteFileA(file.c_str());
        error = ::GetLastError();
        const bool kept = ::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
        second = kept && ::DeleteFileA(file.c_str());
        calls = fault.calls();
        failed = fault.failed_call();
    }
    EXPECT_NE(attrs, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(first);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(second) << "the file was kept by the failing call and goes with the next";
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(failed, "DeleteFileA(" + file + ")");

    // Disarmed, calls are the system's and count nowhere.
    const std::string other = tmp.file("b.txt", "content");
    EXPECT_TRUE(::DeleteFileA(other.c_str()));
    {
        lwinject::Fault count(0);
        EXPECT_EQ(count.calls(), 0);
    }

    std::string names;
    for (const std::string &n : lwinject::unpatched())
        names += " " + n;
    std::printf("[ inject ] in the table but not imported by this program:%s\n", names.c_str());
}

// What the buffer held when closing fails is lost, and the stream is closed all the same.
TEST(InjectSeam, FailingCloseLosesTheBufferedBytes)
{
    lwtest::TempDir tmp("lwseam");
    const std::string path = tmp / "out.txt";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::size_t written = 0;
    int closed = 0;
    int err = 0;
    {
        lwinject::Fault fault(2);
        written = std::fwrite("buffered", 1, 8, f);
        closed = std::fclose(f);
        err = errno;
    }
    EXPECT_EQ(written, 8u);
    EXPECT_EQ(closed, EOF);
    EXPECT_EQ(err, ENOSPC);
    EXPECT_EQ(lwtest::TempDir::read(path), "");
    EXPECT_TRUE(::DeleteFileA(path.c_str())) << "the stream was left open";
}

// A listing that breaks off reads as an error, never as its end.
TEST(InjectSeam, FailingListingIsNoEnd)
{
    lwtest::TempDir tmp("lwseam");
    tmp.file("a.txt");
    tmp.file("b.txt");
    struct _finddata32_t data;
    intptr_t search = -1;
    int next = 0;
    int err = 0;
    DWORD error = 0;
    {
        lwinject::Fault fault(2);
        search = ::_findfirst32((tmp / "*").c_str(), &data);
        next = ::_findnext32(search, &data);
        err = errno;
        error = ::GetLastError();
    }
    ASSERT_NE(search, -1);
    ::_findclose(search);
    EXPECT_EQ(next, -1);
    EXPECT_NE(err, ENOENT);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NETNAME_DELETED));
}

// A copy stopped by a full disk has already replaced its destination with part of the source.
TEST(InjectSeam, FailingCopyLeavesHalfTheDestination)
{
    lwtest::TempDir tmp("lwseam");
    const std::string source = tmp.file("source.bin", std::string(1000, 's'));
    const std::string target = tmp.file("target.bin", "old");
    BOOL copied = TRUE;
    DWORD error = 0;
    {
        lwinject::Fault fault(1);
        copied = ::CopyFileA(source.c_str(), target.c_str(), FALSE);
        error = ::GetLastError();
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(lwtest::TempDir::read(target), std::string(500, 's'));
}

} // namespace
