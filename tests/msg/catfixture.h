// A temporary directory for catalog files, removed after each test.
#pragma once

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace msgtest {

class CatalogDir : public testing::Test {
protected:
    void SetUp() override
    {
        char tmp[MAX_PATH];
        ASSERT_NE(::GetTempPathA(sizeof tmp, tmp), 0u);
        dir_ = std::string(tmp) + "lwmsg_" + std::to_string(::GetCurrentProcessId()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char &c : dir_)
            if (c == '/')
                c = '_';
        std::filesystem::remove_all(dir_);
        ASSERT_TRUE(std::filesystem::create_directories(dir_));
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string path(const std::string &name) const { return dir_ + "\\" + name; }

    // Writes bytes exactly as given (binary mode, so line ends are the test's choice).
    std::string write(const std::string &name, const std::string &bytes) const
    {
        const std::string p = path(name);
        std::FILE *f = std::fopen(p.c_str(), "wb");
        EXPECT_NE(f, nullptr) << p;
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return p;
    }

    std::string dir_;
};

// Loads, formats message id without parameters, and frees; the text or "rc=<code>".
inline std::string message(msg_catalog *cat, int id)
{
    char *text = nullptr;
    const int32_t rc = os_format_msg(cat, id, nullptr, 0, -1, &text);
    std::string out = rc == OS_RC_SUCCESS ? std::string(text) : "rc=" + std::to_string(rc);
    os_format_msg_free(&text);
    return out;
}

} // namespace msgtest
