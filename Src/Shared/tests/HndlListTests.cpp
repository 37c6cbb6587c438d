/*
 * Tests the handle list and the guid list side by side: adding, finding, removing, resizing and
 * comparing. Both name entries by index, give -1 or a null pointer when there is nothing to
 * return, and refuse bad indices and sizes without changing.
 */
#include "zem/zemGuidList.h"
#include "zem/zemHndlList.h"

#include <gtest/gtest.h>

using namespace ZEM;

namespace {

// Only the first byte varies, so sorting follows p_iFirst. The 7 at the end keeps the guid from
// being null even for 0.
CGuid HndlTestGuid(uint8_t p_iFirst)
{
    uint8_t aiBytes[CGuid::kiBytes] = {p_iFirst, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7};
    CGuid xGuid;
    xGuid.SetBytes(aiBytes);
    return xGuid;
}

}  // namespace

TEST(HndlList, NewHandleIsZeroAndInvalidateMakesMinusOne)
{
    CHndl xHndl;
    EXPECT_EQ(xHndl.AsInt(), 0);
    xHndl.Invalidate();
    EXPECT_EQ(xHndl.AsInt(), -1);
    EXPECT_NE(xHndl, CHndl());
}

// Include adds a value only if it is missing and returns its index either way, while AddEntry adds
// it regardless. Removing 5 from 5, 9, 5 leaves 9, 5, so the remaining 5 is found at index 1.
TEST(HndlList, IncludeFindsPresentValuesAndRemEntryTakesTheFirst)
{
    CHndlList xList;
    EXPECT_EQ(xList.Include(CHndl(5)), 0);
    EXPECT_EQ(xList.Include(CHndl(9)), 1);
    EXPECT_EQ(xList.Include(CHndl(5)), 0);
    EXPECT_EQ(xList.NumEntries(), 2);
    xList.AddEntry(CHndl(5));
    EXPECT_TRUE(xList.RemEntry(CHndl(5)));
    EXPECT_EQ(xList.FindEntry(CHndl(5)), 1);
    EXPECT_EQ(xList.EntryAt(0)->AsInt(), 9);
    EXPECT_FALSE(xList.RemEntry(CHndl(4)));
    EXPECT_EQ(xList.FindEntry(CHndl(4)), -1);
}

TEST(HndlList, IndicesAndSizesOutsideTheListChangeNothing)
{
    CHndlList xHndls;
    CGuidList xGuids;
    for (int32_t i = 0; i < 2; ++i) {
        xHndls.AddEntry(CHndl(i + 1));
        xGuids.AddEntry(HndlTestGuid(static_cast<uint8_t>(i + 1)));
    }
    // With two entries, 2 is the first index past the end.
    for (int32_t iIndex : {-1, 2, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(xHndls.EntryAt(iIndex), nullptr) << iIndex;
        EXPECT_FALSE(xHndls.DeleteEntry(iIndex)) << iIndex;
        EXPECT_EQ(xGuids.EntryAt(iIndex), nullptr) << iIndex;
        EXPECT_FALSE(xGuids.DeleteEntry(iIndex)) << iIndex;
    }
    for (int32_t iSize : {-1, kiMaxHandleListEntries + 1, 1 << 30}) {
        EXPECT_FALSE(xHndls.Resize(iSize)) << iSize;
        EXPECT_FALSE(xGuids.Resize(iSize)) << iSize;
    }
    EXPECT_EQ(xHndls.NumEntries(), 2);
    EXPECT_EQ(xGuids.NumEntries(), 2);
}

// New handles are 0 and not the -1 of an invalidated handle; new guids are null. The largest
// allowed size itself must still work.
TEST(HndlList, ResizeGrowsWithZeroesAndShrinksFromTheEnd)
{
    CHndlList xHndls;
    xHndls.AddEntry(CHndl(7));
    ASSERT_TRUE(xHndls.Resize(3));
    EXPECT_EQ(xHndls.EntryAt(2)->AsInt(), 0);
    ASSERT_TRUE(xHndls.Resize(1));
    EXPECT_EQ(xHndls.EntryAt(0)->AsInt(), 7);

    CGuidList xGuids;
    xGuids.AddEntry(HndlTestGuid(3));
    ASSERT_TRUE(xGuids.Resize(kiMaxHandleListEntries));
    EXPECT_TRUE(xGuids.EntryAt(kiMaxHandleListEntries - 1)->IsNull());
    ASSERT_TRUE(xGuids.Resize(0));
    EXPECT_EQ(xGuids.NumEntries(), 0);
}

TEST(HndlList, GuidListKeepsDuplicatesSortsAndComparesByEntry)
{
    CGuidList xList;
    EXPECT_EQ(xList.AddEntry(HndlTestGuid(9)), 0);
    EXPECT_EQ(xList.AddEntry(HndlTestGuid(9)), 1);
    EXPECT_EQ(xList.Include(HndlTestGuid(9)), 0);
    EXPECT_EQ(xList.Include(HndlTestGuid(2)), 2);
    xList.Sort();
    EXPECT_EQ(*xList.EntryAt(0), HndlTestGuid(2));
    EXPECT_EQ(*xList.EntryAt(2), HndlTestGuid(9));

    CGuidList xCopy = xList;
    EXPECT_TRUE(xCopy == xList);
    *xCopy.EntryAt(1) = HndlTestGuid(4);
    EXPECT_FALSE(xCopy == xList);
    // Now 2, 9 is compared with 2, 9, 9: the entries both have are equal, so the count has to
    // decide.
    xCopy.DeleteEntry(1);
    EXPECT_FALSE(xCopy == xList);
    EXPECT_TRUE(xList.RemEntry(HndlTestGuid(9)));
    EXPECT_EQ(xList.FindEntry(HndlTestGuid(9)), 1);
}
