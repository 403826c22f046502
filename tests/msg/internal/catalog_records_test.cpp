#include "lwtemp.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "os/msg/catalog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using osl::msg::MsgCatalog;

// Which record of a loaded catalog loses its tag, and what lookup and release then say.
struct DamageCase {
    const char *name;
    char *(*tag_of)(MsgCatalog *cat);
    int32_t lookup_rc;
    int32_t free_rc;
};

const DamageCase kDamageCases[] = {
    {"Handle", [](MsgCatalog *c) { return c->tag; }, OS_RC_INVALID_ARG, OS_RC_INVALID_ARG},
    {"Range", [](MsgCatalog *c) { return c->first->tag; }, OS_RC_CAT_DAMAGED, OS_RC_CAT_DAMAGED},
    {"Index", [](MsgCatalog *c) { return c->first->index->tag; }, OS_RC_CAT_DAMAGED,
     OS_RC_CAT_MISSING},
    {"Line", [](MsgCatalog *c) { return c->first->first->next->tag; }, OS_RC_SUCCESS,
     OS_RC_CAT_MISSING},
};

class CatalogRecords : public testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override { ASSERT_TRUE(lwtest::TempDir::write(path_, "a=first\nb=second\n")); }
    lwtest::TempDir tmp_{"lwcatrec"};
    const std::string path_ = tmp_ / "records.msg";
};

// Each check refuses the damaged record without touching what it points to; what a refused
// release leaves behind stays allocated, which is the price of not trusting it.
TEST_P(CatalogRecords, DamagedRecordIsRefused)
{
    const DamageCase &c = GetParam();
    msg_catalog *cat = nullptr;
    ASSERT_EQ(os_load_msgs(&cat, path_.c_str(), nullptr, OS_LANG_ENGLISH), OS_RC_SUCCESS);
    c.tag_of(cat)[0] = 'x';
    const char *text = nullptr;
    EXPECT_EQ(osl::msg::lookup_message(cat, 1, nullptr, &text), c.lookup_rc);
    EXPECT_EQ(os_free_msgs(&cat), c.free_rc);
    EXPECT_EQ(cat, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogRecords, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase> &i) { return std::string(i.param.name); });

} // namespace
