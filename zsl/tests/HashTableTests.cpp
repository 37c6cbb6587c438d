// The script hash tables' native storage: bucket placement, walk order,
// storage release and the archive form, well-formed and hostile.
#include "testing/tlByteStream.h"
#include "zslHashTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes the table by non-const reference because DoYArc serves both directions, reading and
// writing.
std::vector<uint8_t> HashTabWrite(CZslHashIntInt& p_rxTable)
{
    tltest::ByteStream xStream;
    YArc xArc;
    EXPECT_TRUE(xArc.OpenWrite(&xStream));
    EXPECT_TRUE(p_rxTable.DoYArc(xArc));
    xArc.Close();
    return xStream.m_viBytes;
}

// Returns the result instead of expecting success, so damaged input can use it too. With po_pbOpen
// the caller also learns whether the archive was still open after the read.
template <class TABLE>
bool HashTabRead(TABLE& p_rxTable, const std::vector<uint8_t>& p_kviBytes, bool* po_pbOpen = nullptr)
{
    tltest::ByteStream xStream(p_kviBytes);
    YArc xArc;
    EXPECT_TRUE(xArc.OpenRead(&xStream));
    bool bRead = p_rxTable.DoYArc(xArc);
    if (po_pbOpen != nullptr) {
        *po_pbOpen = xArc.IsOpen();
    }
    return bRead;
}

// Low byte first: 0x80000000 becomes 00 00 00 80.
void HashTabPutU32(std::vector<uint8_t>& po_rviBytes, uint32_t p_iValue)
{
    for (int i = 0; i < 4; ++i) {
        po_rviBytes.push_back(static_cast<uint8_t>(p_iValue >> (8 * i)));
    }
}

void HashTabPutStr(std::vector<uint8_t>& po_rviBytes, const char* p_pkText)
{
    const uint32_t iLen = static_cast<uint32_t>(std::strlen(p_pkText));
    // The stored length includes the closing zero, so "ab" is written as 3 followed by three
    // bytes.
    HashTabPutU32(po_rviBytes, iLen + 1);
    po_rviBytes.insert(po_rviBytes.end(), p_pkText, p_pkText + iLen + 1);
}

// The int keys of a walk and the index after each step.
std::string HashTabWalk(const CZslHashIntInt& p_krTable)
{
    std::string sOut;
    CZslHashIter xIter;
    while (const CZslHashIntInt::Entry* pkEntry = p_krTable.Next(xIter)) {
        // The index counts over the whole walk and does not restart in each bucket.
        sOut += std::to_string(pkEntry->m_xKey) + "@" + std::to_string(xIter.m_iIndex) + " ";
    }
    return sOut;
}

TEST(ZslHashTable, IntKeysWalkByLowByteThenSignedOrder)
{
    CZslHashIntInt xTable;
    CZslHashIter xIter;
    EXPECT_EQ(xTable.Next(xIter), nullptr);
    EXPECT_EQ(xIter.m_iIndex, -1);

    // Set returns false for a new key and true when it replaces a value, as the second Set of key
    // 1 does.
    EXPECT_FALSE(xTable.Set(257, 10));
    EXPECT_FALSE(xTable.Set(-1, 11));
    EXPECT_FALSE(xTable.Set(2, 12));
    EXPECT_FALSE(xTable.Set(1, 13));
    EXPECT_TRUE(xTable.Set(1, 14));
    // The low byte picks the bucket: 1 and 257 (0x101) share bucket 1, 2 goes to bucket 2 and -1
    // to bucket 255. Inside a bucket keys are sorted as signed numbers.
    EXPECT_EQ(HashTabWalk(xTable), "1@0 257@1 2@2 -1@3 ");
    EXPECT_EQ(xTable.FindEntry(1)->m_xValue, 14);

    // An exhausted walk keeps failing even when entries are added behind it.
    CZslHashIter xDone;
    while (xTable.Next(xDone) != nullptr) {
    }
    // Key 3 belongs to bucket 3, which the finished walk has long passed; the iterator stays on
    // the last bucket, 255.
    xTable.Set(3, 0);
    EXPECT_EQ(xTable.Next(xDone), nullptr);
    EXPECT_EQ(xDone.m_iBucket, 255);
}

TEST(ZslHashTable, StringBucketsAndStorageRelease)
{
    CZslHashStringString xTable;
    // As a signed char this byte is -23, and its low eight bits give bucket 233. An index that
    // kept the sign would be negative.
    const YStr sAccent("\xE9");
    xTable.Set(sAccent, YStr("e"));
    ASSERT_EQ(xTable.GetBucket(233).NumEntries(), 1);
    // h = c + 9h over signed bytes: "ab" is 98 + 9 * 97 = 971, bucket 203.
    xTable.Set(YStr("ab"), YStr("x"));
    ASSERT_EQ(xTable.GetBucket(971 & 0xff).NumEntries(), 1);

    EXPECT_TRUE(xTable.Remove(sAccent));
    EXPECT_FALSE(xTable.Remove(sAccent));
    // Removing the last entry frees the bucket's array as well, rather than just setting its count
    // to 0.
    EXPECT_EQ(xTable.GetBucket(233).GetData(), nullptr);
}

TEST(ZslHashTable, ArchiveRoundTripAndEmptyForm)
{
    CZslHashIntInt xEmpty;
    std::vector<uint8_t> viEmpty = HashTabWrite(xEmpty);
    // An empty table is 256 bucket counts of four zero bytes each, 1024 bytes in all.
    EXPECT_EQ(viEmpty, std::vector<uint8_t>(1024, 0));

    CZslHashIntInt xTable;
    // Includes shared buckets on both sides of zero: 1 with 257, and -1 with -257, whose low byte
    // is also 0xFF.
    for (int32_t iKey : {1, 257, 2, -1, -257}) {
        xTable.Set(iKey, iKey * 3);
    }
    std::vector<uint8_t> viBytes = HashTabWrite(xTable);
    // Five entries add a four-byte key and a four-byte value each, 40 bytes on top of the counts.
    EXPECT_EQ(viBytes.size(), 1024u + 5 * 8);
    CZslHashIntInt xBack;
    EXPECT_TRUE(HashTabRead(xBack, viBytes));
    EXPECT_EQ(HashTabWalk(xBack), HashTabWalk(xTable));

    CZslHashStringFloat xStrings;
    xStrings.Set(YStr("Speed"), 0.5f);
    xStrings.Set(YStr(""), -2.0f);
    // Written out by hand because HashTabWrite only accepts the int table.
    tltest::ByteStream xStream;
    YArc xArc;
    ASSERT_TRUE(xArc.OpenWrite(&xStream));
    ASSERT_TRUE(xStrings.DoYArc(xArc));
    xArc.Close();
    CZslHashStringFloat xStrBack;
    EXPECT_TRUE(HashTabRead(xStrBack, xStream.m_viBytes));
    ASSERT_NE(xStrBack.FindEntry(YStr("Speed")), nullptr);
    // 0.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(xStrBack.FindEntry(YStr("Speed"))->m_xValue, 0.5f);
    ASSERT_NE(xStrBack.FindEntry(YStr("")), nullptr);
}

// Damaged archives: the table is left as it was when the form is cut short,
// and entries from a wrong place or order are filed by their own key.
TEST(ZslHashTable, HostileArchives)
{
    struct SCase
    {
        const char* m_pkName;
        std::vector<uint8_t> m_viBytes;
        bool m_bRead;
    };
    std::vector<SCase> axCases;
    {
        std::vector<uint8_t> vi;
        HashTabPutU32(vi, 3);  // three entries announced, one there
        HashTabPutU32(vi, 0);
        HashTabPutU32(vi, 5);
        axCases.push_back({"count past the end", vi, false});
    }
    {
        std::vector<uint8_t> vi;
        // As a signed 32-bit number this count is negative, so a check against an upper limit
        // alone would let it through.
        HashTabPutU32(vi, 0x80000000u);
        HashTabPutU32(vi, 0);
        axCases.push_back({"count of 2^31", vi, false});
    }
    {
        std::vector<uint8_t> vi;
        // Bucket 1 holds 257 before 1, then 1 again; bucket 0 claims key 2.
        HashTabPutU32(vi, 1);
        // Key 2 with value 20 sits in bucket 0, although its low byte belongs in bucket 2.
        HashTabPutU32(vi, 2);
        HashTabPutU32(vi, 20);
        HashTabPutU32(vi, 3);
        HashTabPutU32(vi, 257);
        HashTabPutU32(vi, 2570);
        HashTabPutU32(vi, 1);
        HashTabPutU32(vi, 10);
        HashTabPutU32(vi, 1);
        HashTabPutU32(vi, 11);
        // The form has a count for each of the 256 buckets, so the empty ones must be written too.
        for (int i = 2; i < 256; ++i) {
            HashTabPutU32(vi, 0);
        }
        axCases.push_back({"order, duplicate and bucket damaged", vi, true});
    }
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkName);
        CZslHashIntInt xTable;
        // An entry from before the read: it must survive a failed read and be gone after a
        // successful one.
        xTable.Set(7, 70);
        bool bOpen = true;
        EXPECT_EQ(HashTabRead(xTable, rkCase.m_viBytes, &bOpen), rkCase.m_bRead);
        if (!rkCase.m_bRead) {
            // A failed read also closes the archive, so nothing more is read from a stream whose
            // position is no longer known.
            EXPECT_FALSE(bOpen);
            EXPECT_EQ(HashTabWalk(xTable), "7@0 ");
            continue;
        }
        EXPECT_EQ(HashTabWalk(xTable), "1@0 257@1 2@2 ");
        // Of two entries with the same key the later one wins, so 11 replaces 10.
        EXPECT_EQ(xTable.FindEntry(1)->m_xValue, 11);
        EXPECT_EQ(xTable.FindEntry(2)->m_xValue, 20);
        EXPECT_EQ(xTable.FindEntry(7), nullptr);
    }

    // A string key filed in a foreign bucket is still found by look-up.
    std::vector<uint8_t> viStr;
    // The entry is put in bucket 0, while "ab" hashes to 203. A look-up searches only there, so
    // the reader must have moved it.
    HashTabPutU32(viStr, 1);
    HashTabPutStr(viStr, "ab");
    HashTabPutStr(viStr, "v");
    for (int i = 1; i < 256; ++i) {
        HashTabPutU32(viStr, 0);
    }
    CZslHashStringString xStrings;
    EXPECT_TRUE(HashTabRead(xStrings, viStr));
    ASSERT_NE(xStrings.FindEntry(YStr("ab")), nullptr);
    EXPECT_STREQ(xStrings.FindEntry(YStr("ab"))->m_xValue.c_str(), "v");
}

}  // namespace
