// Handle lists: the entry life that script references hang on, sizes, and
// the operations that take a list as the other operand, the list itself
// included.
#include "clnObjects/clnObjList.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Goes through AddEntry, which keeps duplicates and order, so ListOf({1, 2, 3, 2}) really holds
// four entries.
CObjList ListOf(std::initializer_list<int32_t> p_xValues)
{
    CObjList xList;
    for (int32_t iValue : p_xValues) {
        xList.AddEntry(CClntHndl(iValue));
    }
    return xList;
}

std::vector<int32_t> Values(const CObjList& p_krList)
{
    std::vector<int32_t> viOut;
    for (int32_t i = 0; i < p_krList.NumEntries(); ++i) {
        viOut.push_back(p_krList[i].AsInt());
    }
    return viOut;
}

TEST(ObjList, EveryChangeOfTheEntriesEndsTheirLifeAndReadsDoNot)
{
    struct SCase
    {
        // m_bEnds tells whether the operation has to end the life that was handed out before it.
        const char* m_pkName;
        std::function<void(CObjList&)> m_fnDo;
        bool m_bEnds;
    };
    // Shares 3 with the tested list {1, 2, 3} and adds 9. Include therefore has something to
    // append and Exclude something to remove, so both count as changes.
    const CObjList kxOther = ListOf({3, 9});
    const SCase axCases[] = {
        {"AddEntry", [](CObjList& p_rx) { p_rx.AddEntry(CClntHndl(4)); }, true},
        {"DeleteEntry", [](CObjList& p_rx) { p_rx.DeleteEntry(0); }, true},
        {"DeleteEntryUS", [](CObjList& p_rx) { p_rx.DeleteEntryUS(0); }, true},
        {"Clear", [](CObjList& p_rx) { p_rx.Clear(); }, true},
        {"Resize", [](CObjList& p_rx) { p_rx.Resize(5); }, true},
        {"RemEntry", [](CObjList& p_rx) { p_rx.RemEntry(CClntHndl(2)); }, true},
        {"Include new", [](CObjList& p_rx) { p_rx.Include(CClntHndl(8)); }, true},
        {"Include list", [&kxOther](CObjList& p_rx) { p_rx.Include(kxOther); }, true},
        {"Exclude list", [&kxOther](CObjList& p_rx) { p_rx.Exclude(kxOther); }, true},
        {"Validate", [](CObjList& p_rx) { p_rx.Validate(); }, true},
        {"assignment", [&kxOther](CObjList& p_rx) { p_rx = kxOther; }, true},
        // Reads, misses and writes into an entry move nothing.
        {"FindEntry", [](CObjList& p_rx) { (void)p_rx.FindEntry(CClntHndl(2)); }, false},
        {"Include present", [](CObjList& p_rx) { p_rx.Include(CClntHndl(2)); }, false},
        {"DeleteEntry outside", [](CObjList& p_rx) { (void)p_rx.DeleteEntry(3); }, false},
        {"Resize refused", [](CObjList& p_rx) { (void)p_rx.Resize(-1); }, false},
        {"entry write", [](CObjList& p_rx) { p_rx[0] = 5; }, false},
    };
    for (const SCase& krCase : axCases) {
        CObjList xList = ListOf({1, 2, 3});
        // The life is taken before the operation, and this pointer keeps its flag readable after
        // the list has let go of it. Asking the list again afterwards would return the new life
        // and hide the change.
        const CClassInstance::CLifePtr pxLife = xList.GetEntryLife();
        krCase.m_fnDo(xList);
        EXPECT_EQ(pxLife->m_bAlive, !krCase.m_bEnds) << krCase.m_pkName;
        // A new reference gets a new life.
        EXPECT_TRUE(xList.GetEntryLife()->m_bAlive) << krCase.m_pkName;
    }
}

TEST(ObjList, SizesOutsideTheCapAndIndicesOutsideTheListChangeNothing)
{
    CObjList xList = ListOf({1, 2});
    // Each refused call has to leave the entries as they are, which the comparison with {1, 2}
    // checks once for all of them. Index 2 is the first one past the end.
    EXPECT_FALSE(xList.Resize(-1));
    EXPECT_FALSE(xList.Resize(CObjList::kiMaxEntries + 1));
    EXPECT_FALSE(xList.DeleteEntry(2));
    EXPECT_FALSE(xList.DeleteEntryUS(-1));
    EXPECT_EQ(xList.EntryAt(2), nullptr);
    EXPECT_EQ(xList.EntryAt(-1), nullptr);
    EXPECT_EQ(Values(xList), (std::vector<int32_t>{1, 2}));
    // Growing keeps the old entries and fills the new places with handles of value -1.
    ASSERT_TRUE(xList.Resize(4));
    EXPECT_EQ(Values(xList), (std::vector<int32_t>{1, 2, -1, -1}));
    // The cap itself is still a valid size; only one more is refused.
    EXPECT_TRUE(xList.Resize(CObjList::kiMaxEntries));
    EXPECT_EQ(xList.NumEntries(), CObjList::kiMaxEntries);
}

TEST(ObjList, ListOperandsIncludingTheListItself)
{
    CObjList xList = ListOf({1, 2, 3, 2});
    // Include adds only what is missing. With itself as operand nothing is missing, so the list
    // stays as it is, the duplicate 2 included.
    xList.Include(xList);
    EXPECT_EQ(Values(xList), (std::vector<int32_t>{1, 2, 3, 2}));
    // Here the operand shrinks while it is being used as the list of things to remove. The result
    // still has to be empty, with no entry skipped on the way.
    xList.Exclude(xList);
    EXPECT_EQ(xList.NumEntries(), 0);

    // Equal as sets of the same count, either way round; order for Ex.
    const CObjList kxAB = ListOf({1, 2});
    const CObjList kxBA = ListOf({2, 1});
    const CObjList kxAA = ListOf({1, 1});
    EXPECT_TRUE(kxAB.IsEqual(kxBA));
    EXPECT_FALSE(kxAB.IsEqualEx(kxBA));
    // Both lists hold two entries, and each entry of {1, 1} is found in {1, 2}. A check in one
    // direction only would call them equal, so the comparison is made both ways round.
    EXPECT_FALSE(kxAB.IsEqual(kxAA));
    EXPECT_FALSE(kxAA.IsEqual(kxAB));
}

}  // namespace
