#include "os/core/os_layer.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Name functions walk characters by the layer's character state: set it up as the
// layer's initialisation does, in the user's default locale.
class UserLocale : public testing::Environment {
public:
    void SetUp() override { ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr); }
};

const testing::Environment *const kUserLocale =
    testing::AddGlobalTestEnvironment(new UserLocale);

} // namespace
