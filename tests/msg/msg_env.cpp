#include "os/core/os_layer.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// The message functions run in the user's default locale, as after os_init_yos_ifs.
class UserLocale : public testing::Environment {
public:
    void SetUp() override { ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr); }
};

const testing::Environment *const kUserLocale =
    testing::AddGlobalTestEnvironment(new UserLocale);

} // namespace
