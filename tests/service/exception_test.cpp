/*
 * Tests CVhBaseException through DiskFull, which keeps its text in its own array. Applying * to a
 * base reference must give the derived GetErrorText, and the count in g_destroyed shows that
 * deleting through a base pointer runs the derived destructor.
 */
#include "service/vh_exception.h"

#include <gtest/gtest.h>

namespace {

// Raised by each DiskFull destructor; reset before the test that counts.
int g_destroyed = 0;

class DiskFull : public CVhBaseException {
public:
    ~DiskFull() override { ++g_destroyed; }
    char *GetErrorText() override { return text_; }

private:
    // Ten characters: "disk full" and its terminator.
    char text_[10] = "disk full";
};

} // namespace

TEST(CVhBaseException, DerivedTextThroughTheBase)
{
    DiskFull e;
    CVhBaseException &base = e;
    EXPECT_EQ(*base, e.GetErrorText());
    EXPECT_STREQ(*base, "disk full");
}

TEST(CVhBaseException, VirtualDestructorRunsDerivedOne)
{
    g_destroyed = 0;
    CVhBaseException *p = new DiskFull;
    delete p;
    EXPECT_EQ(g_destroyed, 1);
}

TEST(CVhBaseException, CaughtAsTheBase)
{
    try {
        throw DiskFull();
    } catch (CVhBaseException &e) {
        EXPECT_STREQ(*e, "disk full");
        return;
    }
    FAIL() << "not caught as CVhBaseException";
}

TEST(CVhBaseException, CopyAndAssignKeepTheDynamicType)
{
    DiskFull a, b;
    CVhBaseException &ra = a;
    // Assigned through a base reference, the text must still come from DiskFull.
    ra = b;
    EXPECT_STREQ(*ra, "disk full");
    DiskFull c(a);
    EXPECT_STREQ(*static_cast<CVhBaseException &>(c), "disk full");
}
