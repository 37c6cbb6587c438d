/*
 * Checks a server list: how its entry storage grows and is freed, what a new entry holds, how
 * properties are removed, and that copies are complete and give back their string memory. The list
 * is itself a server entry as well as a container of entries, so the same helpers fill and compare
 * both. Storage and string use are read from static counters, which the tests reset or compare
 * with a starting value.
 */
#include "yem/yServerList.h"

#include <gtest/gtest.h>

namespace {

// Covers one entry's own fields and properties. For two lists that means the lists' own fields,
// not the entries they contain.
void ExpectSameEntry(const CServerInfo& p_krA, const CServerInfo& p_krB)
{
    EXPECT_EQ(p_krA.m_sName, p_krB.m_sName);
    EXPECT_EQ(p_krA.m_sAddress, p_krB.m_sAddress);
    EXPECT_EQ(p_krA.m_sLocalAddress, p_krB.m_sLocalAddress);
    EXPECT_EQ(p_krA.m_sInfo1, p_krB.m_sInfo1);
    EXPECT_EQ(p_krA.m_sInfo2, p_krB.m_sInfo2);
    EXPECT_EQ(p_krA.m_sInfo3, p_krB.m_sInfo3);
    EXPECT_EQ(p_krA.m_bLocal, p_krB.m_bLocal);
    // Must be an ASSERT: with unequal counts the loop would index past the end of the shorter
    // array.
    ASSERT_EQ(p_krA.m_axProperties.NumEntries(), p_krB.m_axProperties.NumEntries());
    for (int32_t i = 0; i < p_krA.m_axProperties.NumEntries(); ++i) {
        EXPECT_EQ(p_krA.m_axProperties[i].m_sKey, p_krB.m_axProperties[i].m_sKey);
        EXPECT_EQ(p_krA.m_axProperties[i].m_sValue, p_krB.m_axProperties[i].m_sValue);
    }
}

// Each field gets its own prefix, so a copy that mixes up two fields is noticed, and the local
// flag is set to the opposite of what AddEntry leaves.
void FillEntry(CServerInfo& po_rxEntry, const char* p_pkTag)
{
    po_rxEntry.m_sName = YStr::Create("name %s", p_pkTag);
    po_rxEntry.m_sAddress = YStr::Create("addr %s", p_pkTag);
    po_rxEntry.m_sLocalAddress = YStr::Create("local %s", p_pkTag);
    po_rxEntry.m_sInfo1 = YStr::Create("i1 %s", p_pkTag);
    po_rxEntry.m_sInfo2 = YStr::Create("i2 %s", p_pkTag);
    po_rxEntry.m_sInfo3 = YStr::Create("i3 %s", p_pkTag);
    po_rxEntry.m_bLocal = true;
    po_rxEntry.AddProperty(YStr::Create("k %s", p_pkTag), YStr::Create("v %s", p_pkTag));
}

TEST(ServerList, EntryStorageGrowsAndFreesInChunksOf16)
{
    CServerList xList;
    // The counters are static and shared by all lists, so they are cleared after this list is
    // built and before the first entry.
    YServerListHeap::ms_iReallocs = 0;
    YServerListHeap::ms_iFrees = 0;
    for (int32_t i = 0; i < 16; ++i) {
        xList.AddEntry(YStr::Create("host%d", i));
    }
    // Entries 1 to 16 fit the first block; the 17th below asks for 32 records at once, not for one
    // more.
    EXPECT_EQ(YServerListHeap::ms_iReallocs, 1);
    EXPECT_EQ(YServerListHeap::ms_iLastBytes, 16 * sizeof(CServerInfo));

    xList.AddEntry("host16");
    EXPECT_EQ(YServerListHeap::ms_iReallocs, 2);
    EXPECT_EQ(YServerListHeap::ms_iLastBytes, 32 * sizeof(CServerInfo));
    // Moving the records kept every string intact.
    EXPECT_EQ(xList.GetEntry(3).m_sAddress, "host3");
    EXPECT_EQ(xList.GetEntry(16).m_sLocalAddress, "host16");

    xList.ClearEntries();
    EXPECT_EQ(xList.NumEntries(), 0);
    // Clearing gives the whole block back in one call, not just the count.
    EXPECT_EQ(YServerListHeap::ms_iFrees, 1);
}

TEST(ServerList, AddEntrySharesTheAddressAndLeavesTheRestEmpty)
{
    CServerList xList;
    xList.AddEntry("a");
    ASSERT_EQ(xList.NumEntries(), 1);
    // A reference into the entry storage; another AddEntry could move that storage, so none
    // follows here.
    const CServerInfo& krEntry = xList.GetEntry(0);
    EXPECT_EQ(krEntry.m_sAddress, "a");
    EXPECT_EQ(krEntry.m_sLocalAddress, "a");
    // Compares the two pointers, not the characters.
    EXPECT_EQ(krEntry.m_sAddress.c_str(), krEntry.m_sLocalAddress.c_str()) << "one shared buffer";
    for (const YStr* pkText : {&krEntry.m_sName, &krEntry.m_sInfo1, &krEntry.m_sInfo2, &krEntry.m_sInfo3}) {
        EXPECT_TRUE(pkText->IsEmpty());
    }
    EXPECT_FALSE(krEntry.m_bLocal);
    EXPECT_EQ(krEntry.m_axProperties.NumEntries(), 0);
}

TEST(ServerList, RemovePropertyTakesTheFirstMatchOnly)
{
    CServerInfo xEntry;
    xEntry.AddProperty("a", "1");
    xEntry.AddProperty("k", "2");
    xEntry.AddProperty("b", "3");
    xEntry.AddProperty("k", "4");
    xEntry.RemoveProperty("K");  // case-sensitive: no match
    EXPECT_EQ(xEntry.m_axProperties.NumEntries(), 4);
    // Takes the pair with value 2 and leaves the later pair with the same key; the rest keep their
    // order.
    xEntry.RemoveProperty("k");
    ASSERT_EQ(xEntry.m_axProperties.NumEntries(), 3);
    const char* apkValues[] = {"1", "3", "4"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(xEntry.m_axProperties[i].m_sValue, apkValues[i]);
    }
    xEntry.ClearProperties();
    EXPECT_EQ(xEntry.m_axProperties.NumEntries(), 0);
}

TEST(ServerList, CopiesTakeEveryFieldAndDestructionReleasesEveryString)
{
    // Taken before the inner block, whose end destroys the list and both copies. A lost reference
    // would leave the counters above this level, a doubled release could take them below it.
    const int32_t iBaseBlocks = YStrMemCounters::ms_iBlocks;
    const int32_t iBaseBytes = YStrMemCounters::ms_iBytes;
    {
        CServerList xList;
        FillEntry(xList, "own");
        for (const char* pkTag : {"x", "y", "z"}) {
            xList.AddEntry(pkTag);
            // The entry is fetched again after each AddEntry, because growing may have moved the
            // earlier records.
            FillEntry(xList.GetEntry(xList.NumEntries() - 1), pkTag);
        }
        CServerInfo xCopy(xList.GetEntry(1));
        ExpectSameEntry(xCopy, xList.GetEntry(1));

        CServerList xListCopy(xList);
        ExpectSameEntry(xListCopy, xList);
        // Checked before the loop, which uses the source's count to index the copy.
        ASSERT_EQ(xListCopy.NumEntries(), xList.NumEntries());
        for (int32_t i = 0; i < xList.NumEntries(); ++i) {
            ExpectSameEntry(xListCopy.GetEntry(i), xList.GetEntry(i));
        }
        // Shows that the counters do move, so the equality after the block proves something.
        EXPECT_GT(YStrMemCounters::ms_iBlocks, iBaseBlocks);
    }
    EXPECT_EQ(YStrMemCounters::ms_iBlocks, iBaseBlocks);
    EXPECT_EQ(YStrMemCounters::ms_iBytes, iBaseBytes);
}

// The update calls must be accepted without touching the entries, so the count is checked after
// them.
TEST(ServerList, UpdateMembersDoNothingAndTheQueryIsFalse)
{
    CServerList xList;
    xList.AddEntry("a");
    xList.BeginUpdate();
    xList.EndUpdate();
    xList.NotifyChanged();
    EXPECT_FALSE(xList.IsUpdating());
    EXPECT_EQ(xList.NumEntries(), 1);
}

}  // namespace
