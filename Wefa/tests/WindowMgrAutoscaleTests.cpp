// The manager's autoscale additions reach the bitmap registry.
#include "WindowTestSupport.h"
#include "wefa/wefaBitmapRegistry.h"

namespace {

using wefatest::CWindowTest;

class WindowMgrAutoscale : public CWindowTest
{};

TEST_F(WindowMgrAutoscale, PatternsGoToTheBitmapRegistryWithWholeFactors)
{
    // An absolute pattern replaces the size with 12 by 7; a relative one multiplies it, 5 * 3 = 15
    // and 9 * 2 = 18.
    Mgr().AddAutoscalePatternAbs("wmgrabs_*", 12, 7);
    Mgr().AddAutoscalePatternRel("wmgrrel_*", 3, 2);
    int32_t iWidth = 5;
    int32_t iHeight = 9;
    EXPECT_TRUE(Weve::CBitmapRegistry::Get().FindAutoscale("wmgrabs_a.tga", iWidth, iHeight));
    EXPECT_EQ(iWidth, 12);
    EXPECT_EQ(iHeight, 7);
    // FindAutoscale overwrote both numbers, so they are set again.
    iWidth = 5;
    iHeight = 9;
    // Upper case in the name still matches the lower-case pattern.
    EXPECT_TRUE(Weve::CBitmapRegistry::Get().FindAutoscale("WMGRREL_b.tga", iWidth, iHeight));
    EXPECT_EQ(iWidth, 15);
    EXPECT_EQ(iHeight, 18);
}

}  // namespace
