/*
 * Tests how a graphics manager loads the set files named in a list and then answers look-ups by
 * alias, set name and handle. The loading tests build set files byte by byte, write them and the
 * list below GSF/ in the fixture's temporary folder, and call Load, which sets the root before it
 * loads. A handle holds the set's index in its upper 16 bits and the entry's index in its lower
 * 16. Damaged, oversized or missing set files are logged and passed over while loading goes on,
 * but a repeated alias stops it.
 */
#include "ModelTestSupport.h"
#include "zem/zemGfxMgrBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace ZEM;
using modeltest::CLogCapture;

namespace {

// Little-endian bytes of a set file, written by hand.
class CSetFileBytes
{
public:
    // Copies the number as it lies in memory, so the bytes are little-endian on a little-endian
    // host: 7 becomes 07 00 00 00.
    CSetFileBytes& I32(int32_t p_iValue)
    {
        uint8_t aiBytes[4];
        std::memcpy(aiBytes, &p_iValue, 4);
        m_viBytes.insert(m_viBytes.end(), aiBytes, aiBytes + 4);
        return *this;
    }
    // A string is its length, counted with the closing zero, then the characters and that zero.
    // "tree" gives 05 00 00 00 and five more bytes, nine in all.
    CSetFileBytes& Str(const std::string& p_krText)
    {
        I32(static_cast<int32_t>(p_krText.size() + 1));
        m_viBytes.insert(m_viBytes.end(), p_krText.begin(), p_krText.end());
        m_viBytes.push_back(0);
        return *this;
    }
    CSetFileBytes& Raw(std::initializer_list<uint8_t> p_xBytes)
    {
        m_viBytes.insert(m_viBytes.end(), p_xBytes);
        return *this;
    }
    // Built from iterators and not from a C string, because the bytes contain zeros that would end
    // the text early.
    std::string Text() const { return std::string(m_viBytes.begin(), m_viBytes.end()); }

    std::vector<uint8_t> m_viBytes;
};

// A set with plain entries (no parts, no frames), no sounds or objects and
// empty lists.
CSetFileBytes PlainSet(const std::string& p_krName, const std::vector<std::string>& p_kvsAliases,
                       int32_t p_iDataOffset = 0)
{
    CSetFileBytes xFile;
    // The third number is the offset of the graphic data. The last one must match the number of
    // entries written below, since the loader relies on it to know where the closing counts begin.
    xFile.I32(7).I32(8).I32(p_iDataOffset).Str(p_krName).I32(static_cast<int32_t>(p_kvsAliases.size()));
    for (const std::string& krsAlias : p_kvsAliases) {
        // An entry is its alias, a handle of -1 that loading replaces with the real one, a part
        // count and a frame count.
        xFile.Str(krsAlias).I32(-1).I32(0).I32(0);
    }
    // The counts of sounds, objects and the two string lists.
    xFile.I32(0).I32(0).I32(0).I32(0);
    return xFile;
}

// Records what the graphic-data hook is given.
class CRecordingGfxMgr : public CGfxMgrBase
{
public:
    struct CCall
    {
        std::string m_sPath;
        uint32_t m_iOffset;
        int32_t m_iAlign;
        int32_t m_iReserve;
    };
    std::vector<CCall> m_vxCalls;

protected:
    // Takes the place of reading real graphic data, so the tests can use files that hold none. It
    // is called for sets whose offset lies within the file, and not for one whose offset points
    // beyond it.
    bool LoadSetData(CGfxSet& /*p_rxSet*/, const YStr& p_krsPath, uint32_t p_iOffset, int32_t p_iAlign,
                     int32_t p_iReserve) override
    {
        m_vxCalls.push_back({p_krsPath.c_str(), p_iOffset, p_iAlign, p_iReserve});
        return true;
    }
};

class GfxSets : public ::testing::Test
{
protected:
    void WriteSet(const std::string& p_krFile, const CSetFileBytes& p_krBytes) const
    {
        m_xDir.Write("GSF/" + p_krFile, p_krBytes.Text());
    }
    void WriteList(const std::string& p_krText) const { m_xDir.Write("GSF/_gsfs.txt", p_krText); }
    // The root is passed with its closing slash and GSF/ follows it, as the logged paths show. The
    // result tells whether the list was worked through, not whether each file was good: a damaged
    // set still gives true.
    bool Load(CGfxMgrBase& p_rxMgr) const
    {
        p_rxMgr.SetGfxRoot(YStr((m_xDir.Path() + "/").c_str()));
        return p_rxMgr.LoadGraphicSets();
    }

    modeltest::CTempDir m_xDir;
};

// The sets get the indices 0 to 2 in list order. "well" is the second entry of the third set, so
// its handle is (2 << 16) | 1 = 0x20001.
TEST_F(GfxSets, HandlesAndLookUps)
{
    WriteSet("a.gsf", PlainSet("SetA", {"tree", "Bush"}));
    WriteSet("b.gsf", PlainSet("SetB", {"rock"}));
    WriteSet("c.gsf", PlainSet("SetC", {"hut", "well"}, 40));
    // Mixes both kinds of line end, an empty line, blanks and tabs around names, and a last line
    // without an end. Exactly three sets must still come out of it.
    WriteList("a.gsf\r\n\n  \t b.gsf \r\n\tc.gsf");
    CRecordingGfxMgr xMgr;
    ASSERT_TRUE(Load(xMgr));
    ASSERT_EQ(xMgr.NumSets(), 3);
    ASSERT_EQ(xMgr.m_vxCalls.size(), 3u);
    EXPECT_EQ(xMgr.m_vxCalls[2].m_iOffset, 40u);
    EXPECT_EQ(xMgr.m_vxCalls[2].m_iAlign, 4096);
    EXPECT_EQ(xMgr.m_vxCalls[2].m_iReserve, 3072);

    const CGfxSetEntry* pkHut = xMgr.GetGraphicSetEntry("HUT");
    ASSERT_NE(pkHut, nullptr);
    EXPECT_EQ(pkHut->m_hHandle, 0x20000);
    EXPECT_EQ(xMgr.GetEntryByHandle(0x20001)->m_sAlias, "well");
    EXPECT_EQ(xMgr.GetAliasByHandle(0x10000), "rock");
    // Starts from a value no look-up gives, so the checks below prove that both outputs were
    // written.
    int32_t iSet = -5;
    int32_t iEntry = -5;
    EXPECT_TRUE(xMgr.FindGraphicSetEntry("Well", iSet, iEntry));
    EXPECT_EQ(iSet, 2);
    EXPECT_EQ(iEntry, 1);
    // Set names are compared as written, unlike aliases, whose look-up ignores the caller's
    // capitals.
    EXPECT_EQ(xMgr.FindSet("SetB"), 1);
    EXPECT_EQ(xMgr.FindSet("setb"), -1);

    // Capitals written in a file are never found: look-ups lower-case first.
    EXPECT_FALSE(xMgr.HasGraphicSetEntry("Bush"));
    EXPECT_FALSE(xMgr.HasGraphicSetEntry("bush"));
    EXPECT_EQ(xMgr.GetGraphicSetEntry("bush"), nullptr);

    // Both halves of a handle are checked.
    for (CGfxHandle hBad : {0x10001, 0x2FFFF, 0x30000, -1}) {
        // 0x10001 asks set 1 for a second entry it does not have, 0x2FFFF has 0xFFFF in the entry
        // half, 0x30000 names a fourth set, and -1 has all bits set in both halves.
        EXPECT_EQ(xMgr.GetEntryByHandle(hBad), nullptr) << hBad;
    }
}

// Entries are registered one by one until "rock" collides. "hut", which stands before it, can be
// found afterwards, "well" behind it cannot, and "rock" keeps the handle 0x00001 it got from SetA.
TEST_F(GfxSets, ARedefinedAliasStopsLoading)
{
    WriteSet("a.gsf", PlainSet("SetA", {"tree", "rock"}));
    WriteSet("b.gsf", PlainSet("SetB", {"hut", "rock", "well"}));
    WriteList("a.gsf\nb.gsf\n");
    CGfxMgrBase xMgr;
    CLogCapture xLog;
    EXPECT_FALSE(Load(xMgr));
    EXPECT_EQ(xLog.Count("redefinition of GraphicSet Entry 'rock'"), 1);
    EXPECT_EQ(xMgr.GetGraphicSetEntry("rock")->m_hHandle, 0x00001);
    EXPECT_TRUE(xMgr.HasGraphicSetEntry("hut"));
    EXPECT_FALSE(xMgr.HasGraphicSetEntry("well"));
}

TEST_F(GfxSets, ListLinesNameTheirCleanFile)
{
    WriteSet("sub/a.gsf", PlainSet("SetA", {"tree"}));
    // Capitals, backslashes and doubled separators are all cleaned up, so the four spellings lead
    // to the same file.
    for (const char* pkLine : {"sub/a.gsf", "Sub\\A.gsf", "sub//a.gsf", "sub\\\\a.gsf"}) {
        SCOPED_TRACE(pkLine);
        WriteList(pkLine);
        CGfxMgrBase xMgr;
        EXPECT_TRUE(Load(xMgr));
        EXPECT_EQ(xMgr.FindSet("SetA"), 0);
    }
    // Lines that leave the folder are refused.
    WriteList("../outside.gsf\n/abs.gsf\nc:/x.gsf\nsub/a.gsf\n");
    // A good set really lies one level above GSF/, so following the first line would raise the
    // number of sets to 2.
    m_xDir.Write("outside.gsf", PlainSet("Out", {"x"}).Text());
    CGfxMgrBase xMgr;
    CLogCapture xLog;
    EXPECT_TRUE(Load(xMgr));
    EXPECT_EQ(xMgr.NumSets(), 1);
    EXPECT_EQ(CLogCapture::Lines().size(), 3u);
}

// Writes one of each kind of record to pin down the order and width of the fields. Frame values
// are stored plus one in packed form: 0x00 is read as -1, 0x01 as 0, and 0x80 0xC9 carries 201 and
// is read as 200.
TEST_F(GfxSets, FrameValuesTravelPlusOne)
{
    CSetFileBytes xFile;
    xFile.I32(0).I32(0).I32(0).Str("F").I32(1);
    xFile.Str("anim").I32(-1);
    xFile.I32(1).Str("part").I32(5).I32(2).I32(10).I32(11).I32(6);  // one part
    xFile.I32(1).Raw({0x00, 0x01, 0x80, 0xC9});                     // -1, 0, 200
    // Fills the frame up to kiValues values. With one too few or too many, the 77 behind them
    // would be read from the wrong place.
    for (int32_t i = 3; i < CGfxSetFrame::kiValues; ++i) {
        xFile.Raw({0x00});
    }
    xFile.I32(77);
    // 0x3F800000 and 0x40000000 are the bits of the floats 1.0 and 2.0; the second arrives as
    // m_fMinFadeDist.
    xFile.I32(1).Str("snd.wav").I32(1).I32(90).I32(0x3F800000).I32(3).I32(0x40000000).I32(0).I32(0).Str("tail");
    // The bytes 05 00 are m_iValueB, which takes two bytes while the numbers around it take four.
    xFile.I32(1).I32(4).Raw({0x05, 0x00}).Str("obj").I32(6).I32(1).Str("key").Str("value");
    xFile.I32(1).Str("one").I32(2).Str("two").Str("three");
    WriteSet("f.gsf", xFile);
    WriteList("f.gsf");
    CGfxMgrBase xMgr;
    ASSERT_TRUE(Load(xMgr));
    ASSERT_EQ(xMgr.NumSets(), 1);
    const CGfxSet& krSet = xMgr.GetSet(0);
    const CGfxSetEntry& krEntry = krSet.m_axEntries.at(0);
    ASSERT_EQ(krEntry.m_axParts.size(), 1u);
    EXPECT_EQ(krEntry.m_axParts[0].m_iValueA, 5);
    EXPECT_EQ(krEntry.m_axParts[0].m_aiValues.NumEntries(), 2);
    EXPECT_EQ(krEntry.m_axParts[0].m_iValueB, 6);
    ASSERT_EQ(krEntry.m_axFrames.size(), 1u);
    EXPECT_EQ(krEntry.m_axFrames[0].m_aiValues[0], -1);
    EXPECT_EQ(krEntry.m_axFrames[0].m_aiValues[1], 0);
    EXPECT_EQ(krEntry.m_axFrames[0].m_aiValues[2], 200);
    EXPECT_EQ(krEntry.m_axFrames[0].m_aiValues[41], -1);
    EXPECT_EQ(krEntry.m_axFrames[0].m_iValue, 77);
    ASSERT_EQ(krSet.m_axSounds.size(), 1u);
    EXPECT_EQ(krSet.m_axSounds[0].m_iVolume, 90);
    EXPECT_EQ(krSet.m_axSounds[0].m_fMinFadeDist, 2.0f);
    EXPECT_EQ(krSet.m_axSounds[0].m_sTail, "tail");
    ASSERT_EQ(krSet.m_axObjects.size(), 1u);
    EXPECT_EQ(krSet.m_axObjects[0].m_iValueB, 5);
    EXPECT_EQ(krSet.m_axObjects[0].m_axAttribs.at(0).second, "value");
    EXPECT_EQ(krSet.m_asList2.NumEntries(), 2);

    // Written back, the same bytes.
    CGfxSet xCopy = krSet;
    // Loading gave this entry handle 0 while the file held -1, so -1 is put back before the bytes
    // are compared.
    xCopy.m_axEntries[0].m_hHandle = -1;
    const std::vector<uint8_t> viWritten = modeltest::WriteBytes([&](YArc& p_rxArc) { xCopy.DoYArc(p_rxArc, 0); });
    EXPECT_EQ(viWritten, xFile.m_viBytes);
}

// A frame value below -1 arrives as the 16 bits of a larger packed number;
// the set it came in must still write back and read the same.
TEST_F(GfxSets, EveryFrameValueReadWritesBack)
{
    CGfxSet xSet;
    xSet.m_sName = "F";
    xSet.m_axEntries.emplace_back();
    CGfxSetFrame& rxFrame = xSet.m_axEntries[0].m_axFrames.emplace_back();
    // Plus one, -2 becomes -1, whose 16 bits read as 65535, and INT16_MAX becomes 32768. Both must
    // come back as the same int16_t.
    const int16_t aiValues[] = {-1, 0, 200, -2, -253, INT16_MIN, INT16_MAX};
    std::copy(std::begin(aiValues), std::end(aiValues), rxFrame.m_aiValues);
    const std::vector<uint8_t> viWritten = modeltest::WriteBytes([&](YArc& p_rxArc) { xSet.DoYArc(p_rxArc, 0); });
    CGfxSet xRead;
    ASSERT_TRUE(modeltest::ReadBytes(viWritten, [&](YArc& p_rxArc) {
        EXPECT_TRUE(xRead.DoYArc(p_rxArc, static_cast<uint32_t>(viWritten.size())));
    }));
    ASSERT_EQ(xRead.m_axEntries.size(), 1u);
    ASSERT_EQ(xRead.m_axEntries[0].m_axFrames.size(), 1u);
    for (size_t i = 0; i < std::size(aiValues); ++i) {
        EXPECT_EQ(xRead.m_axEntries[0].m_axFrames[0].m_aiValues[i], aiValues[i]) << i;
    }
}

TEST_F(GfxSets, DamagedFilesLeaveTheManagerAsItWas)
{
    WriteSet("good.gsf", PlainSet("Good", {"tree"}));
    CSetFileBytes xFull;
    xFull.I32(0).I32(0).I32(0).Str("Bad").I32(1).Str("rock").I32(-1).I32(1).Str("p").I32(0).I32(1).I32(9).I32(0);
    xFull.I32(0).I32(0).I32(0).I32(0).I32(0);
    std::vector<CSetFileBytes> vxBad;
    // Cuts the 83-byte file at each length from 0 to 82, so the data ends once before every byte.
    for (size_t iKeep = 0; iKeep < xFull.m_viBytes.size(); ++iKeep) {
        CSetFileBytes xCut;
        xCut.m_viBytes.assign(xFull.m_viBytes.begin(), xFull.m_viBytes.begin() + static_cast<std::ptrdiff_t>(iKeep));
        vxBad.push_back(xCut);
    }
    // Entry counts the data cannot back: two far too large, one negative, and 2 where a single
    // entry follows.
    for (int32_t iHuge : {0x7FFFFFFF, 0x10000000, -1, 2}) {
        CSetFileBytes xCounts;
        xCounts.I32(0).I32(0).I32(0).Str("Bad").I32(iHuge).Str("rock").I32(-1).I32(0).I32(0);
        vxBad.push_back(xCounts);
    }
    WriteList("good.gsf\nbad.gsf\n");
    for (const CSetFileBytes& krBad : vxBad) {
        SCOPED_TRACE(krBad.m_viBytes.size());
        WriteSet("bad.gsf", krBad);
        CGfxMgrBase xMgr;
        CLogCapture xLog;
        EXPECT_TRUE(Load(xMgr));
        EXPECT_EQ(xMgr.NumSets(), 1);
        // In many of the cuts "rock" has been read before the data runs out, so entries may be
        // registered only once the whole set has proved good.
        EXPECT_FALSE(xMgr.HasGraphicSetEntry("rock"));
        EXPECT_TRUE(xMgr.HasGraphicSetEntry("tree"));
        EXPECT_EQ(xLog.Count("Load graphicsetfile '" + m_xDir.Path() + "/GSF/bad.gsf' failed! (1)"), 1);
    }
}

// 0xFFFF in the entry half means "no entry": a set that would need it is
// skipped whole.
TEST_F(GfxSets, SetsOfTooManyEntriesAreSkipped)
{
    for (int32_t iEntries : {0xFFFE, 0xFFFF}) {
        SCOPED_TRACE(iEntries);
        std::vector<std::string> vsAliases;
        // With 0xFFFE entries the indices run from 0 to 0xFFFD, which makes "e65533" the last
        // alias. One entry more and the set is refused with a log line, though Load still gives
        // true.
        for (int32_t i = 0; i < iEntries; ++i) {
            vsAliases.push_back("e" + std::to_string(i));
        }
        WriteSet("big.gsf", PlainSet("Big", vsAliases));
        WriteList("big.gsf");
        CGfxMgrBase xMgr;
        CLogCapture xLog;
        EXPECT_TRUE(Load(xMgr));
        EXPECT_EQ(xMgr.NumSets(), iEntries == 0xFFFE ? 1 : 0);
        EXPECT_EQ(xMgr.HasGraphicSetEntry("e65533"), iEntries == 0xFFFE);
        EXPECT_EQ(CLogCapture::Lines().size(), iEntries == 0xFFFE ? 0u : 1u);
    }
}

TEST_F(GfxSets, MissingFilesAndOffsetsBeyondTheFile)
{
    // The offset lies far beyond the end of this small file. That failure is logged with the
    // number 2 and keeps the hook from being called, yet the set's entries stay usable.
    const CSetFileBytes xFar = PlainSet("Far", {"far"}, 100000);
    WriteSet("far.gsf", xFar);
    WriteList("none.gsf\nfar.gsf\n");
    CRecordingGfxMgr xMgr;
    CLogCapture xLog;
    EXPECT_TRUE(Load(xMgr));
    const std::string sFolder = m_xDir.Path() + "/GSF/";
    EXPECT_EQ(xLog.Count("Load graphicsetfile '" + sFolder + "none.gsf' failed! (1)"), 1);
    EXPECT_EQ(xLog.Count("Load graphicsetfile '" + sFolder + "far.gsf' failed! (2)"), 1);
    EXPECT_TRUE(xMgr.m_vxCalls.empty());
    EXPECT_TRUE(xMgr.HasGraphicSetEntry("far"));
}

}  // namespace
