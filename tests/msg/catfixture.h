// A temporary directory for catalog files, removed after each test.
#pragma once

#include "lwtemp.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <string>

namespace msgtest {

class CatalogDir : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.ok()) << tmp_.path(); }

    std::string path(const std::string &name) const { return tmp_ / name; }

    // Writes bytes exactly as given (binary mode, so line ends are the test's choice).
    std::string write(const std::string &name, const std::string &bytes) const
    {
        return tmp_.file(name, bytes);
    }

    lwtest::TempDir tmp_{"lwmsg"};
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
