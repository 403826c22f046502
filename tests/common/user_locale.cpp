#include "os/core/os_layer.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// String, path, name and message functions walk characters by the layer's character
// state: set it up as the layer's initialisation does, in the user's default locale.
// Tests that switch locales restore it.
class UserLocale : public testing::Environment {
public:
    void SetUp() override { ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr); }
};

const testing::Environment *const kUserLocale =
    testing::AddGlobalTestEnvironment(new UserLocale);

} // namespace
