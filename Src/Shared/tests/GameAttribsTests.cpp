/*
 * Covers attribute lists that travel in two forms: DoYArcChanges sends only changed entries,
 * DoYArc the whole list. Each CGameAttribs entry has a stamp made of writer and counter, and
 * comparing stamps decides whether a received value replaces the stored one, so that two sides can
 * swap changes and still agree. The list of changed indices drives what is sent next; the settle
 * argument decides whether writing empties it and whether reading adds to it. CSimpleAttribs is
 * tested as the plain keyed list without stamps.
 */
#include "ModelTestSupport.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemSimpleAttribs.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZEM;
using Bytes = std::vector<uint8_t>;

namespace {

// The writer sits in the upper 16 bits and the counter in the lower, so Stamp(3, 1) is 0x00030001.
// The counter has to fit 16 bits or it would spill into the writer.
uint32_t Stamp(uint32_t p_dwWriter, uint32_t p_dwCounter)
{
    return (p_dwWriter << 16) | p_dwCounter;
}

// With p_bSettle the source counts as unchanged afterwards; without it the changed entries stay
// listed and can be written again.
Bytes WriteChanges(CGameAttribs& p_rxSource, bool p_bSettle)
{
    return modeltest::WriteBytes([&](YArc& p_rxArc) { p_rxSource.DoYArcChanges(p_rxArc, p_bSettle); });
}

// Returns false when the bytes end too early. Without p_bSettle the received entries are listed as
// changed in the target, ready to be passed on.
bool ReadChanges(CGameAttribs& p_rxTarget, const Bytes& p_krBytes, bool p_bSettle)
{
    return modeltest::ReadBytes(p_krBytes, [&](YArc& p_rxArc) { p_rxTarget.DoYArcChanges(p_rxArc, p_bSettle); });
}

}  // namespace

TEST(GameAttribs, ReceivedStampSettlesByCounterThenSmallerWriter)
{
    struct CCase
    {
        uint32_t m_dwReceived;
        uint32_t m_dwStored;
        bool m_bWins;
    };
    const CCase kaxCases[] = {
        {Stamp(5, 2), Stamp(3, 1), true},       // higher counter
        {Stamp(3, 1), Stamp(5, 2), false},      // lower counter
        {Stamp(3, 4), Stamp(5, 4), true},       // equal counters: smaller writer
        {Stamp(5, 4), Stamp(3, 4), false},      // equal counters: larger writer
        {Stamp(4, 4), Stamp(4, 4), false},      // the same stamp
        {Stamp(0xFFFF, 0), Stamp(1, 9), true},  // writer 0xFFFF always wins
        {Stamp(0xFFFF, 0), Stamp(0xFFFF, 3), true},
        {Stamp(2, 0), Stamp(1, 0xFFFF), false},  // no wrap-around rule
        {Stamp(2, 1), CGameAttribEntry::kdwUnchanged, true},
    };
    // In hexadecimal the upper and lower four digits of a failing stamp show writer and counter
    // directly.
    for (const CCase& krCase : kaxCases) {
        EXPECT_EQ(CGameAttribs::ReceivedWins(krCase.m_dwReceived, krCase.m_dwStored), krCase.m_bWins)
            << std::hex << krCase.m_dwReceived << " over " << krCase.m_dwStored;
    }
}

TEST(GameAttribs, ConcurrentChangesSettleOnTheSameValueOnBothSides)
{
    CGameAttribs xSideA;
    CGameAttribs xSideB;
    xSideA.SetWriterID(3);
    xSideB.SetWriterID(5);
    xSideA.SetValue("food", "a");
    xSideB.SetValue("food", "b");
    EXPECT_EQ(xSideA.GetEntry(0).m_dwStamp, Stamp(3, 1));
    // Both messages are written before either is read, so each side sends its own value. The
    // stamps are (3, 1) and (5, 1): the counters tie and the smaller writer 3 wins, so A keeps "a"
    // and B takes it over.
    const Bytes viFromA = WriteChanges(xSideA, true);
    const Bytes viFromB = WriteChanges(xSideB, true);
    EXPECT_TRUE(xSideA.IsUnchanged());
    ASSERT_TRUE(ReadChanges(xSideA, viFromB, true));
    ASSERT_TRUE(ReadChanges(xSideB, viFromA, true));
    EXPECT_EQ(xSideA.GetValue("food"), "a");
    EXPECT_EQ(xSideB.GetValue("food"), "a");
    EXPECT_TRUE(xSideA.IsUnchanged());
}

TEST(GameAttribs, ReceivedChangesAreListedForForwardingUnlessSettled)
{
    CGameAttribs xServer;
    xServer.SetWriterID(1);
    xServer.SetValue("a", 1);
    xServer.SetValue("b", true);
    const Bytes viChanges = WriteChanges(xServer, false);
    EXPECT_EQ(xServer.GetChanged().NumEntries(), 2);

    CGameAttribs xForwarder;
    xForwarder.SetValue("b", "old");
    xForwarder.ResetChanges();
    xForwarder.SetValue("b", "newer");
    xForwarder.SetValue("b", "newest");
    // The bytes are not needed; the settling write empties the change list, so the two entries
    // counted below can only come from the read.
    WriteChanges(xForwarder, true);
    ASSERT_TRUE(ReadChanges(xForwarder, viChanges, false));
    // "b" lost against the higher local counter, yet is listed.
    EXPECT_EQ(xForwarder.GetValue("b"), "newest");
    EXPECT_EQ(xForwarder.GetValue("a"), "1");
    EXPECT_EQ(xForwarder.GetChanged().NumEntries(), 2);

    CGameAttribs xSettled;
    ASSERT_TRUE(ReadChanges(xSettled, viChanges, true));
    EXPECT_EQ(xSettled.GetValueInt("a"), 1);
    EXPECT_TRUE(xSettled.IsUnchanged());
}

TEST(GameAttribs, ChangeReaderRefusesTruncatedInput)
{
    CGameAttribs xSource;
    xSource.SetValue("key", "value");
    const Bytes viBytes = WriteChanges(xSource, false);
    // Every proper prefix is tried, from no bytes up to one byte short. The message holds a single
    // change, so a refused read has to leave the target without entries.
    for (size_t iLength = 0; iLength < viBytes.size(); ++iLength) {
        CGameAttribs xTarget;
        EXPECT_FALSE(ReadChanges(
            xTarget, Bytes(viBytes.begin(), viBytes.begin() + static_cast<std::ptrdiff_t>(iLength)), false));
        EXPECT_EQ(xTarget.NumEntries(), 0) << iLength;
    }
}

TEST(GameAttribs, BoolReadsTrueUnlessExactlyZero)
{
    CGameAttribs xAttribs;
    xAttribs.SetValue("zero", "0");
    xAttribs.SetValue("word", "false");
    // A key that is not there reads as true too, so switching something off takes an explicit "0";
    // the word "false" does not do it.
    EXPECT_TRUE(xAttribs.GetValueBool("missing"));
    EXPECT_FALSE(xAttribs.GetValueBool("zero"));
    EXPECT_TRUE(xAttribs.GetValueBool("word"));
}

TEST(GameAttribs, CopyAnnouncesEveryEntryAndRemovalRenumbersChanges)
{
    CGameAttribs xSource;
    xSource.SetWriterID(2);
    xSource.SetValue("a", "1");
    xSource.SetValue("b", "2");
    xSource.SetValue("c", "3");
    CGameAttribs xCopy(xSource);
    // The copy lists all three entries as changed although the entry checked next carries no stamp
    // of its own yet.
    EXPECT_EQ(xCopy.GetChanged().NumEntries(), 3);
    EXPECT_EQ(xCopy.GetEntry(1).m_dwStamp, CGameAttribEntry::kdwUnchanged);

    // Clears the three initial changes so that the list becomes {0, 2} for "a" and "c". Removing
    // "a" moves "c" from index 2 to 1, and its list entry has to follow; index 0 stays listed and
    // now means "b".
    xSource.ResetChanges();
    xSource.SetValue("a", "x");
    xSource.SetValue("c", "y");
    EXPECT_EQ(xSource.RemoveValue("a"), 0);
    EXPECT_EQ(xSource.RemoveValue("a"), -1);
    ASSERT_EQ(xSource.GetChanged().NumEntries(), 2);
    EXPECT_EQ(xSource.GetChanged()[0], 0);
    EXPECT_EQ(xSource.GetChanged()[1], 1);
    EXPECT_EQ(xSource.GetNameByIndex(1), "c");
    EXPECT_TRUE(xSource.GetNameByIndex(2).IsEmpty());
}

TEST(GameAttribs, PersistentFormCarriesAnUnusedDoubleBeforeVersion5)
{
    struct CCase
    {
        int32_t m_iVersion;
        size_t m_iBytes;
    };
    // Count, then per entry (8-byte float,) key "k" and value "v".
    for (const CCase& krCase : {CCase{-1, 4 + 8 + 6 + 6}, CCase{0x4FFFF, 4 + 8 + 6 + 6}, CCase{0x50000, 4 + 6 + 6}}) {
        CGameAttribs xSource;
        xSource.SetWriterID(7);
        xSource.SetValue("k", "v");
        const Bytes viBytes = modeltest::WriteBytes([&](YArc& p_rxArc) { xSource.DoYArc(p_rxArc); }, krCase.m_iVersion);
        EXPECT_EQ(viBytes.size(), krCase.m_iBytes) << krCase.m_iVersion;
        CGameAttribs xTarget;
        // An entry that must be gone after the read: DoYArc replaces the list instead of merging
        // into it.
        xTarget.SetValue("old", "x");
        EXPECT_TRUE(modeltest::ReadBytes(
            viBytes, [&](YArc& p_rxArc) { xTarget.DoYArc(p_rxArc); }, krCase.m_iVersion));
        ASSERT_EQ(xTarget.NumEntries(), 1);
        EXPECT_EQ(xTarget.GetValue("k"), "v");
        // The byte count leaves no room for stamps, so entries read in this form start unchanged
        // even though the source had a writer.
        EXPECT_EQ(xTarget.GetEntry(0).m_dwStamp, CGameAttribEntry::kdwUnchanged);
        EXPECT_TRUE(xTarget.IsUnchanged());
        EXPECT_FALSE(modeltest::ReadBytes(
            Bytes(viBytes.begin(), viBytes.end() - 1), [&](YArc& p_rxArc) { xTarget.DoYArc(p_rxArc); },
            krCase.m_iVersion));
        // The failed read must not have emptied the list that the earlier one filled.
        EXPECT_EQ(xTarget.GetValue("k"), "v");
    }
}

TEST(SimpleAttribs, KeepsUniqueKeysInOrderAndRoundTrips)
{
    CSimpleAttribs xAttribs;
    xAttribs.SetValue("a", "x");
    xAttribs.SetValue("b", 2.5f);
    xAttribs.SetValue("c", 7);
    // Setting an existing key overwrites its value in place, so the count stays at 3 and "c" keeps
    // index 2.
    xAttribs.SetValue("a", "y");
    EXPECT_EQ(xAttribs.NumEntries(), 3);
    EXPECT_EQ(xAttribs.GetValue("a"), "y");
    EXPECT_EQ(xAttribs.GetValue("b"), "2.5");
    EXPECT_EQ(xAttribs.GetValueByIndex(2), "7");
    EXPECT_EQ(xAttribs.FindValue("z"), -1);
    EXPECT_TRUE(xAttribs.GetValue("z").IsEmpty());

    const Bytes viBytes = modeltest::WriteBytes([&](YArc& p_rxArc) { xAttribs.DoYArc(p_rxArc); });
    CSimpleAttribs xCopy;
    ASSERT_TRUE(modeltest::ReadBytes(viBytes, [&](YArc& p_rxArc) { xCopy.DoYArc(p_rxArc); }));
    EXPECT_EQ(xCopy.GetNameByIndex(1), "b");
    EXPECT_EQ(xCopy.GetValue("c"), "7");
    CSimpleAttribs xCut;
    EXPECT_FALSE(
        modeltest::ReadBytes(Bytes(viBytes.begin(), viBytes.end() - 1), [&](YArc& p_rxArc) { xCut.DoYArc(p_rxArc); }));
    EXPECT_EQ(xCut.NumEntries(), 0);
}
