/*
 * Pins the byte layout of command blocks and checks that the same two-way field routines which
 * write a block can read it back. A routine taking a YArc goes through MeasureCmdPayload or
 * BuildCmd to produce bytes and through ReadCmd to fill fresh outputs, while the expected bytes
 * are spelled out by hand. KindCases supplies one row per argument kind, shared by the round-trip
 * test and the truncation test, and CHeapBlock wraps hand-made payloads for cut or damaged input.
 * Tests on the CmdTest fixture also count log lines, since a refused build or read has to leave
 * exactly one.
 */
#include "CmdGoldenSupport.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemLog.h"
#include "zem/zemCmdFields.h"
#include "zemCmdRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ZEM;
using namespace CmdGolden;

namespace {

// ---- helpers ----

// Every test here sees the command log lines it causes, and only those.
class CmdTest : public testing::Test
{
protected:
    // The log checks below search for the text "SGameCmd", so changing this channel means changing
    // those strings too.
    static CEvtClass Tag() { return GetCmdChannelTag(ECmdChannel::SGameCmd); }

private:
    // Held only for its lifetime: tests read the lines through the static CCmdLogCapture::Lines
    // and Clear, and gtest builds a new fixture for each test.
    CCmdLogCapture m_xLog;
};

// The first p_iCount payload bytes; the rest of a 32-byte block's minimal
// payload must be zero.
Bytes PayloadPrefix(const CMsgBlock& p_krBlock, size_t p_iCount)
{
    const Bytes kviAll = PayloadOf(p_krBlock);
    // A short payload or a non-zero tail returns the whole payload, so the caller's comparison
    // fails and prints the stray bytes. For one uint8 of 200 the payload is C8 00 00 00 and the
    // result is just C8.
    if (kviAll.size() < p_iCount ||
        Bytes(kviAll.begin() + static_cast<ptrdiff_t>(p_iCount), kviAll.end()) != Bytes(kviAll.size() - p_iCount, 0)) {
        return kviAll;
    }
    return Bytes(kviAll.begin(), kviAll.begin() + static_cast<ptrdiff_t>(p_iCount));
}

// Spells out little-endian order by shifting, so the expected bytes do not depend on the host or
// on the archive under test: 0x11223344 gives 44 33 22 11.
Bytes Le32(uint32_t p_iValue)
{
    return {static_cast<uint8_t>(p_iValue), static_cast<uint8_t>(p_iValue >> 8), static_cast<uint8_t>(p_iValue >> 16),
            static_cast<uint8_t>(p_iValue >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> p_xParts)
{
    Bytes viAll;
    for (const Bytes& krPart : p_xParts) {
        viAll.insert(viAll.end(), krPart.begin(), krPart.end());
    }
    return viAll;
}

// Adds no terminator; expected payloads append their own {0} where the layout has one.
Bytes TextBytes(const std::string& p_ksText)
{
    return Bytes(p_ksText.begin(), p_ksText.end());
}

// Copies into a std::vector to borrow its element-wise comparison.
template <class T>
std::vector<T> ToVector(const DynArray<T>& p_kvArray)
{
    return std::vector<T>(p_kvArray.begin(), p_kvArray.end());
}

// The bytes count up from 0xA0, so no two are equal and a swap of any two would show in the layout
// checks.
CGuid LayoutSampleGuid()
{
    uint8_t viBytes[CGuid::kiBytes];
    for (int32_t i = 0; i < CGuid::kiBytes; ++i) {
        viBytes[i] = static_cast<uint8_t>(0xA0 + i);
    }
    CGuid xGuid;
    xGuid.SetBytes(viBytes);
    return xGuid;
}

// Built separately from LayoutSampleGuid instead of being read out of the CGuid, so the check
// covers the order in which the guid is stored and written.
Bytes SampleGuidBytes()
{
    Bytes viBytes;
    for (int32_t i = 0; i < CGuid::kiBytes; ++i) {
        viBytes.push_back(static_cast<uint8_t>(0xA0 + i));
    }
    return viBytes;
}

// ---- one row per argument kind ----

struct CKindCase
{
    const char* m_pkName;
    // The exact field bytes, without the zero fill that brings a small block up to 32 bytes.
    Bytes m_viEncoded;
    std::function<void(YArc&)> m_fnWrite;
    // Reads the block into fresh outputs; true when it read and they match.
    std::function<bool(const CMsgBlock&)> m_fnReadsBack;
};

// T is the field's type, F its two-way routine, EQ its comparison.
template <class T, class F, class EQ>
CKindCase MakeCase(const char* p_pkName, T p_xSample, Bytes p_viEncoded, F p_fnDo, EQ p_fnEqual)
{
    // Both closures need the sample after this function returns, and std::function may copy them,
    // so they share one heap copy. It is not const because a two-way routine takes its value by
    // non-const reference even when it writes.
    auto pxSample = std::make_shared<T>(std::move(p_xSample));
    return {p_pkName, std::move(p_viEncoded), [pxSample, p_fnDo](YArc& p_rxArc) { p_fnDo(p_rxArc, *pxSample); },
            [pxSample, p_fnDo, p_fnEqual](const CMsgBlock& p_krBlock) {
                // A fresh value on each call keeps one read from passing on what an earlier read
                // left behind. The comparison runs only if ReadCmd succeeded.
                T xRead{};
                return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { p_fnDo(p_rxArc, xRead); }) &&
                       p_fnEqual(xRead, *pxSample);
            }};
}

// For types that have both a global DoYArc overload and operator==. Exact comparison is fine for
// the floating-point samples, as 1.5 and -2.0 have exact binary forms.
template <class T>
CKindCase MakePlainCase(const char* p_pkName, T p_xSample, Bytes p_viEncoded)
{
    return MakeCase(
        p_pkName, p_xSample, std::move(p_viEncoded), [](YArc& p_rxArc, T& p_rxValue) { ::DoYArc(p_rxArc, p_rxValue); },
        [](const T& p_krA, const T& p_krB) { return p_krA == p_krB; });
}

// One sample and its hand-written encoding per kind; a new argument kind gets both the round trip
// and the cut checks by adding a row here. Multi-byte numbers are low byte first, so 1.5f, which
// is 0x3FC00000, appears as 00 00 C0 3F. The three text forms differ in their length field: short
// text has one byte, long text has four, and archive text has four that count the terminator too,
// so "hi" is stored as 2 in the long form and 3 in the archive form.
std::vector<CKindCase> KindCases()
{
    auto fnTextEq = [](const YStr& p_krA, const YStr& p_krB) { return p_krA == p_krB; };
    DynArray<int32_t> viInts;
    viInts.AddEntry(1);
    viInts.AddEntry(-1);
    DynArray<CGuid> vxGuids;
    vxGuids.AddEntry(LayoutSampleGuid());
    DynArray<uint8_t> viBlock;
    for (uint8_t iByte : {9, 8, 7}) {
        viBlock.AddEntry(iByte);
    }

    return {
        MakePlainCase<int8_t>("int8", -5, {0xFB}),
        MakePlainCase<uint8_t>("uint8", 200, {200}),
        MakePlainCase<int16_t>("int16", -2, {0xFE, 0xFF}),
        MakePlainCase<uint16_t>("uint16", 0xBEEF, {0xEF, 0xBE}),
        MakePlainCase<int32_t>("int32", -2, {0xFE, 0xFF, 0xFF, 0xFF}),
        MakePlainCase<uint32_t>("uint32", 0xDEADBEEF, {0xEF, 0xBE, 0xAD, 0xDE}),
        MakePlainCase<bool>("bool", true, {1}),
        MakePlainCase<float>("float32", 1.5f, {0x00, 0x00, 0xC0, 0x3F}),
        MakePlainCase<double>("float64", -2.0, {0, 0, 0, 0, 0, 0, 0, 0xC0}),
        MakePlainCase<int64_t>("time64", 0x0102030405060708, {8, 7, 6, 5, 4, 3, 2, 1}),
        MakeCase("vec3", Vec3(1.0f, 2.0f, 3.0f), {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40}, &DoCmdVec3,
                 [](const Vec3& p_krA, const Vec3& p_krB) {
                     return p_krA.x == p_krB.x && p_krA.y == p_krB.y && p_krA.z == p_krB.z;
                 }),
        MakeCase("guid", LayoutSampleGuid(), SampleGuidBytes(), &DoCmdGuid,
                 [](const CGuid& p_krA, const CGuid& p_krB) { return p_krA == p_krB; }),
        MakeCase("short text", YStr("abc"), {3, 'a', 'b', 'c', 0}, &DoCmdShortText, fnTextEq),
        MakeCase("long text", YStr("hi"), {2, 0, 0, 0, 'h', 'i', 0}, &DoCmdLongText, fnTextEq),
        MakeCase(
            "archive text", YStr("hi"), {3, 0, 0, 0, 'h', 'i', 0},
            [](YArc& p_rxArc, YStr& p_rsText) { ::DoYArc(p_rxArc, p_rsText); }, fnTextEq),
        MakeCase("byte block", viBlock, {3, 0, 0, 0, 9, 8, 7}, &DoCmdByteBlock,
                 [](const DynArray<uint8_t>& p_krA, const DynArray<uint8_t>& p_krB) {
                     return ToVector(p_krA) == ToVector(p_krB);
                 }),
        MakeCase(
            "int32 array", viInts, Cat({Le32(2), Le32(1), Le32(0xFFFFFFFF)}),
            [](YArc& p_rxArc, DynArray<int32_t>& p_rviInts) { ::DoYArc(p_rxArc, p_rviInts); },
            [](const DynArray<int32_t>& p_krA, const DynArray<int32_t>& p_krB) {
                return ToVector(p_krA) == ToVector(p_krB);
            }),
        MakeCase("guid array", vxGuids, Cat({Le32(1), SampleGuidBytes()}), &DoCmdGuidArray,
                 [](const DynArray<CGuid>& p_krA, const DynArray<CGuid>& p_krB) {
                     // The sample holds one guid, so index 0 is valid once the counts agree; the
                     // count check has to stay first.
                     return p_krA.NumEntries() == p_krB.NumEntries() && p_krA[0] == p_krB[0];
                 }),
        MakeCase(
            "archive object", SampleWall(), Cat({{7}, Le32(1), {1, 0, 2, 0, 3}}),
            [](YArc& p_rxArc, CWallDesc& p_rxWall) { p_rxWall.DoYArc(p_rxArc); },
            [](const CWallDesc& p_krA, const CWallDesc& p_krB) {
                // The encoding is one value byte, a four-byte count, then five bytes per point:
                // two 16-bit coordinates and a flag byte. The count is checked before point 0 is
                // touched.
                return p_krA.m_iValue == p_krB.m_iValue && p_krA.m_vxPoints.NumEntries() == 1 &&
                       p_krA.m_vxPoints[0].m_iX == p_krB.m_vxPoints[0].m_iX &&
                       p_krA.m_vxPoints[0].m_iY == p_krB.m_vxPoints[0].m_iY &&
                       p_krA.m_vxPoints[0].m_iFlags == p_krB.m_vxPoints[0].m_iFlags;
            }),
    };
}

}  // namespace

// ---- channels ----

TEST(CmdChannels, EveryTagFindsItsOwnRowAndItsPeerFollowsTheFirstLetter)
{
    // Walks the enum by number, so it relies on the channel values running from 0 to
    // kiCmdChannelCount - 1. A tag is turned into a channel and back to show that no two rows
    // share one.
    for (int32_t i = 0; i < kiCmdChannelCount; ++i) {
        const CCmdChannelInfo& krInfo = GetCmdChannelInfo(static_cast<ECmdChannel>(i));
        SCOPED_TRACE(krInfo.m_pkTag);
        const CEvtClass xTag = GetCmdChannelTag(krInfo.m_eChannel);
        EXPECT_EQ(xTag, CEvtClass::MakeChannelTag(krInfo.m_pkTag));
        ECmdChannel eFound = ECmdChannel::LConnect;
        ASSERT_TRUE(FindCmdChannel(xTag, eFound));
        EXPECT_EQ(eFound, krInfo.m_eChannel);
        EXPECT_EQ(krInfo.m_ePeer, krInfo.m_pkTag[0] == 'S' ? ECmdPeer::GameServer : ECmdPeer::LocalData);
    }
    EXPECT_EQ(GetSGObjCmdTag(), CEvtClass::MakeChannelTag("SGObjCmd"));
}

// "SGObjXyz" agrees with the real "SGObjCmd" in its first five characters, so a lookup that
// compared only the first four would wrongly accept it. A default-constructed tag must match no
// row either.
TEST(CmdChannels, TagsSharingTheirFirstFourCharactersStayApart)
{
    ECmdChannel eFound = ECmdChannel::SConnect;
    EXPECT_FALSE(FindCmdChannel(CEvtClass::MakeChannelTag("SGObjXyz"), eFound));
    EXPECT_FALSE(FindCmdChannel(CEvtClass::MakeChannelTag("SFOWx"), eFound));
    EXPECT_FALSE(FindCmdChannel(CEvtClass(), eFound));
    EXPECT_NE(GetCmdChannelTag(ECmdChannel::SGameCmd), GetCmdChannelTag(ECmdChannel::SGObjCmd));
}

// ---- block layout ----

TEST_F(CmdTest, ACommandWithoutArgumentsIsA32ByteBlockWithAZeroPayload)
{
    // Two ways to the same block: the shortcut without arguments, and BuildCmd with a routine that
    // writes nothing. The payload starts at byte 28 and the smallest block is 32 bytes, which
    // leaves four zero bytes.
    CEvtPointer xShorts;
    CEvtPointer xBuilt;
    ASSERT_TRUE(BuildCmdNoArgs(xShorts, Tag(), 28));
    ASSERT_TRUE(BuildCmd(xBuilt, Tag(), 28, [](YArc&) {}));
    // Goes through the handles by address, so no copy of a handle exists while the reference count
    // is compared with 1.
    for (const CEvtPointer* pkBlock : {&xShorts, &xBuilt}) {
        const CMsgBlock& krBlock = **pkBlock;
        EXPECT_EQ(krBlock.m_iSize, 32u);
        EXPECT_EQ(krBlock.m_iRefCount, 1);
        EXPECT_TRUE(krBlock.HasTag(Tag()));
        EXPECT_EQ(GetCmdNumber(krBlock), 28);
        EXPECT_EQ(GetCmdClientId(krBlock), 0);
        EXPECT_EQ(PayloadOf(krBlock), Bytes(4, 0));
    }
}

TEST_F(CmdTest, TheClientIdSitsAtByte26AndThePayloadAtByte28)
{
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildCmd(xBlock, Tag(), 0x1234, [](YArc& p_rxArc) {
        uint32_t iValue = 0xAABBCCDD;
        DoYArc(p_rxArc, iValue);
    }));
    // The client id is set after the build, so the byte comparison also shows that setting it
    // disturbs neither the command number at bytes 24 and 25 nor the payload from byte 28.
    SetCmdClientId(*xBlock, 0x0506);
    const uint8_t* pkBytes = reinterpret_cast<const uint8_t*>(xBlock.Get());
    EXPECT_EQ(Bytes(pkBytes + 24, pkBytes + 32), Bytes({0x34, 0x12, 0x06, 0x05, 0xDD, 0xCC, 0xBB, 0xAA}));
    EXPECT_EQ(GetCmdClientId(*xBlock), 0x0506);
}

TEST_F(CmdTest, BlockSizeIs28PlusTheMeasuredPayloadAndFieldsArePackedAfterOddTexts)
{
    YStr sName("abc");
    int32_t iAfter = 0x11223344;
    YStr sLong("xy");
    // One routine serves both the measurement and the build. The short text takes 1 + 3 + 1 = 5
    // bytes, so the int32 lands on the odd offset 5; with 4 bytes for it and 7 for each of the
    // other texts the payload is 23 bytes and the block 51, with no rounding up to a multiple of
    // four.
    auto fnFields = [&](YArc& p_rxArc) {
        DoCmdShortText(p_rxArc, sName);
        DoYArc(p_rxArc, iAfter);
        DoCmdLongText(p_rxArc, sLong);
        DoYArc(p_rxArc, sLong);
    };
    const Bytes kviExpected = Cat({{3, 'a', 'b', 'c', 0},
                                   {0x44, 0x33, 0x22, 0x11},
                                   Le32(2),
                                   TextBytes("xy"),
                                   {0},
                                   Le32(3),
                                   TextBytes("xy"),
                                   {0}});

    CEvtPointer xBlock;
    ASSERT_TRUE(BuildCmd(xBlock, Tag(), 21, fnFields));
    EXPECT_EQ(MeasureCmdPayload(fnFields), kviExpected.size());
    EXPECT_EQ(xBlock->m_iSize, kiCmdPayloadByte + kviExpected.size());
    EXPECT_EQ(PayloadOf(*xBlock), kviExpected);

    // Read from a peer's copy of the same bytes: the int32 at offset 5 whole.
    const CHeapBlock xPeer(Tag(), 21, kviExpected, kviExpected.size());
    YStr sReadName;
    int32_t iReadAfter = 0;
    YStr sReadLong;
    YStr sReadArc;
    ASSERT_TRUE(ReadCmd(xPeer.Get(), [&](YArc& p_rxArc) {
        DoCmdShortText(p_rxArc, sReadName);
        DoYArc(p_rxArc, iReadAfter);
        DoCmdLongText(p_rxArc, sReadLong);
        DoYArc(p_rxArc, sReadArc);
    }));
    EXPECT_EQ(sReadName, "abc");
    EXPECT_EQ(iReadAfter, 0x11223344);
    EXPECT_EQ(sReadLong, "xy");
    EXPECT_EQ(sReadArc, "xy");
    // Successful builds and reads must stay silent; a line here would mean a refusal or warning on
    // good input.
    EXPECT_TRUE(CCmdLogCapture::Lines().empty());
}

TEST_F(CmdTest, ARoutineWhoseSecondPassDiffersFailsTheBuildWithALogLine)
{
    // BuildCmd runs the routine once to measure and once to write. The counter lives outside the
    // lambda, so the first pass handles one int32 (4 bytes) and the second two (8 bytes). Routines
    // given to BuildCmd must therefore not change their own output between passes.
    int32_t iPass = 0;
    CEvtPointer xBlock;
    EXPECT_FALSE(BuildCmd(xBlock, Tag(), 3, [&](YArc& p_rxArc) {
        int32_t iValue = 1;
        for (int32_t i = 0; i <= iPass; ++i) {
            DoYArc(p_rxArc, iValue);
        }
        ++iPass;
    }));
    // A failed build must leave the caller's handle empty, not holding a half-written block.
    EXPECT_FALSE(xBlock.IsValid());
    ASSERT_EQ(CCmdLogCapture::Lines().size(), 1u);
    EXPECT_NE(CCmdLogCapture::Lines()[0].find("SGameCmd 3"), std::string::npos) << CCmdLogCapture::Lines()[0];
}

// ---- argument kinds ----

TEST_F(CmdTest, EveryArgumentKindHasItsLayoutAndReadsBack)
{
    for (const CKindCase& krCase : KindCases()) {
        SCOPED_TRACE(krCase.m_pkName);
        CEvtPointer xBlock;
        ASSERT_TRUE(BuildCmd(xBlock, Tag(), 40, krCase.m_fnWrite));
        const size_t iSize = krCase.m_viEncoded.size();
        // Payloads under four bytes still make a 32-byte block: an int16 would end at 30 and is
        // raised to 32, while a vec3 gives 28 + 12 = 40.
        EXPECT_EQ(xBlock->m_iSize, std::max<size_t>(32, kiCmdPayloadByte + iSize));
        EXPECT_EQ(PayloadPrefix(*xBlock, iSize), krCase.m_viEncoded);
        EXPECT_TRUE(krCase.m_fnReadsBack(*xBlock));
        // The second read uses a block with exactly the encoded bytes and no fill, so a reader
        // that leaned on the zero padding of small blocks would fail here.
        EXPECT_TRUE(krCase.m_fnReadsBack(CHeapBlock(Tag(), 40, krCase.m_viEncoded, iSize).Get()));
    }
    EXPECT_TRUE(CCmdLogCapture::Lines().empty());
}

TEST_F(CmdTest, EveryReaderRefusesABlockCutInsideItsField)
{
    for (const CKindCase& krCase : KindCases()) {
        // Tries every proper prefix, from an empty payload to one byte short. For the short text
        // "abc" the last cut keeps 3 a b c and drops only the terminator, which must be refused as
        // well.
        for (size_t iKeep = 0; iKeep < krCase.m_viEncoded.size(); ++iKeep) {
            SCOPED_TRACE(std::string(krCase.m_pkName) + " cut to " + std::to_string(iKeep));
            // Clearing per cut makes the count below belong to this read alone.
            CCmdLogCapture::Clear();
            EXPECT_FALSE(krCase.m_fnReadsBack(CHeapBlock(Tag(), 40, krCase.m_viEncoded, iKeep).Get()));
            // The row's read check also returns false when the values merely differ, so the log
            // line is what proves that the reader itself refused the block.
            ASSERT_EQ(CCmdLogCapture::Lines().size(), 1u);
            EXPECT_NE(CCmdLogCapture::Lines()[0].find("Zem.Shared.Cmd/4: SGameCmd 40: the payload of"),
                      std::string::npos)
                << CCmdLogCapture::Lines()[0];
        }
    }
}

TEST_F(CmdTest, DamagedLengthsAndCountsFailWithoutClaimingTheirSize)
{
    struct CDamaged
    {
        const char* m_pkName;
        Bytes m_viPayload;
        std::function<void(YArc&)> m_fnRead;
    };
    // Shared outputs, captured by reference in the rows below, so they have to be declared before
    // the table and outlive it.
    YStr sText;
    DynArray<uint8_t> viBytes;
    DynArray<int32_t> viInts;
    DynArray<CGuid> vxGuids;
    // The lengths cover different traps: 0xFFFFFFF0 and 0x80000000 are negative as signed 32-bit
    // values, 0x7FFFFFFF overflows once it is multiplied by an element size, and 0x00100000 looks
    // plausible but exceeds the four bytes present. An archive text of length 0 is damaged too,
    // because its length counts the terminator and so starts at 1.
    const std::vector<CDamaged> kvxCases = {
        {"long text", Cat({Le32(0xFFFFFFF0), TextBytes("abcd")}),
         [&](YArc& p_rxArc) { DoCmdLongText(p_rxArc, sText); }},
        {"long text", Cat({Le32(0x7FFFFFF0), TextBytes("abcd")}),
         [&](YArc& p_rxArc) { DoCmdLongText(p_rxArc, sText); }},
        {"long text", Cat({Le32(0x00100000), TextBytes("abcd")}),
         [&](YArc& p_rxArc) { DoCmdLongText(p_rxArc, sText); }},
        {"archive text", Cat({Le32(0), {0}}), [&](YArc& p_rxArc) { DoYArc(p_rxArc, sText); }},
        {"byte block", Cat({Le32(0x80000000), Bytes(8, 1)}), [&](YArc& p_rxArc) { DoCmdByteBlock(p_rxArc, viBytes); }},
        {"byte block", Cat({Le32(0x7FFFFFFF), Bytes(8, 1)}), [&](YArc& p_rxArc) { DoCmdByteBlock(p_rxArc, viBytes); }},
        {"int32 array", Cat({Le32(0x7FFFFFFF), Le32(5)}), [&](YArc& p_rxArc) { DoYArc(p_rxArc, viInts); }},
        {"guid array", Cat({Le32(0xFFFFFFFF), SampleGuidBytes()}),
         [&](YArc& p_rxArc) { DoCmdGuidArray(p_rxArc, vxGuids); }},
    };
    for (const CDamaged& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CCmdLogCapture::Clear();
        EXPECT_FALSE(
            ReadCmd(CHeapBlock(Tag(), 7, krCase.m_viPayload, krCase.m_viPayload.size()).Get(), krCase.m_fnRead));
        EXPECT_EQ(CCmdLogCapture::Lines().size(), 1u);
        // A claimed count must not reach the array size: the damaged rows ask for about two
        // billion entries, far above this bound.
        EXPECT_LE(viBytes.NumEntries(), 0x100000);
        EXPECT_LE(viInts.NumEntries(), 0x100000);
    }
}

TEST_F(CmdTest, AMissingBlockIsRefusedWithALogLine)
{
    int32_t iValue = 0;
    EXPECT_FALSE(ReadCmd(CEvtPointer(), [&](YArc& p_rxArc) { DoYArc(p_rxArc, iValue); }));
    EXPECT_EQ(CCmdLogCapture::Lines().size(), 1u);
}

// ---- texts ----

TEST_F(CmdTest, AShortTextIsCutAt255Characters)
{
    // The lengths sit around the largest value a one-byte length can hold. Without the cut, 256
    // would be stored as 0 and 1000 as 232, and the fields after the text would be read from the
    // wrong place.
    for (int32_t iLen : {1, 254, 255, 256, 1000}) {
        SCOPED_TRACE(iLen);
        const std::string ksText(static_cast<size_t>(iLen), 'q');
        YStr sText(ksText.c_str());
        CEvtPointer xBlock;
        ASSERT_TRUE(BuildCmd(xBlock, Tag(), 20, [&](YArc& p_rxArc) { DoCmdShortText(p_rxArc, sText); }));
        const size_t iKept = static_cast<size_t>(std::min(iLen, 255));
        const Bytes kviExpected = Cat({{static_cast<uint8_t>(iKept)}, Bytes(iKept, 'q'), {0}});
        EXPECT_EQ(PayloadPrefix(*xBlock, kviExpected.size()), kviExpected);

        YStr sRead;
        ASSERT_TRUE(ReadCmd(*xBlock, [&](YArc& p_rxArc) { DoCmdShortText(p_rxArc, sRead); }));
        EXPECT_EQ(std::string(sRead.c_str()), ksText.substr(0, iKept));
        // The routine gets the text by non-const reference, yet writing must shorten only the
        // stored form and leave the sender's string whole.
        EXPECT_EQ(sText.GetLength(), iLen);
    }
}

TEST_F(CmdTest, EmptyTextsHaveTheirMinimalFormsAndReadBackEmpty)
{
    struct CEmpty
    {
        const char* m_pkName;
        YArc& (*m_pfDo)(YArc&, YStr&);
        Bytes m_viEncoded;
    };
    // The archive form of an empty text has length 1 because the terminator is counted; the other
    // two store 0 and still write the terminator. DoYArc is overloaded, so a lambda picks the text
    // version and converts to the plain function pointer.
    const CEmpty kvxCases[] = {
        {"short", &DoCmdShortText, {0, 0}},
        {"long", &DoCmdLongText, {0, 0, 0, 0, 0}},
        {"archive", [](YArc& p_rxArc, YStr& p_rsText) -> YArc& { return DoYArc(p_rxArc, p_rsText); }, {1, 0, 0, 0, 0}},
    };
    for (const CEmpty& krCase : kvxCases) {
        for (const YStr& krsEmpty : {YStr(), YStr("")}) {
            SCOPED_TRACE(krCase.m_pkName);
            YStr sEmpty = krsEmpty;
            EXPECT_EQ(MeasureCmdPayload([&](YArc& p_rxArc) { krCase.m_pfDo(p_rxArc, sEmpty); }),
                      krCase.m_viEncoded.size());
            CEvtPointer xBlock;
            ASSERT_TRUE(BuildCmd(xBlock, Tag(), 2, [&](YArc& p_rxArc) { krCase.m_pfDo(p_rxArc, sEmpty); }));
            EXPECT_EQ(xBlock->m_iSize, std::max<size_t>(32, kiCmdPayloadByte + krCase.m_viEncoded.size()));
            EXPECT_EQ(PayloadPrefix(*xBlock, krCase.m_viEncoded.size()), krCase.m_viEncoded);

            // Starts non-empty, so a reader that skipped the assignment for an empty text would be
            // caught. Afterwards the string must hold no buffer at all, not merely a zero-length
            // one.
            YStr sRead("was here");
            ASSERT_TRUE(ReadCmd(*xBlock, [&](YArc& p_rxArc) { krCase.m_pfDo(p_rxArc, sRead); }));
            EXPECT_TRUE(sRead.IsEmpty());
            EXPECT_EQ(sRead.GetStrBuffer(), nullptr);
        }
    }
}

TEST_F(CmdTest, AReadTextEndsAtItsFirstZeroByteAndAtItsLengthWhateverTheTerminatorHolds)
{
    // The first text claims 5 characters but has a zero after "ab". Its value ends there, yet the
    // reader must still move past all 5 and the terminator, so that the second text starts at
    // offset 7. That one has '!' where its terminator belongs, and its length alone decides the
    // end.
    const Bytes kviPayload = {5, 'a', 'b', 0, 'c', 'd', 0, 3, 'x', 'y', 'z', '!'};
    YStr sFirst;
    YStr sSecond;
    ASSERT_TRUE(ReadCmd(CHeapBlock(Tag(), 1, kviPayload, kviPayload.size()).Get(), [&](YArc& p_rxArc) {
        DoCmdShortText(p_rxArc, sFirst);
        DoCmdShortText(p_rxArc, sSecond);
    }));
    EXPECT_EQ(sFirst, "ab");
    EXPECT_EQ(sSecond, "xyz");
}

// ---- byte blocks in place ----

TEST_F(CmdTest, AByteBlockIsFoundInPlaceOnlyWhenItLiesInsideTheBlock)
{
    // One leading byte puts the length at offset 1 and the data at offsets 5 to 7, so the lookup
    // must cope with unaligned positions.
    const Bytes kviPayload = Cat({{9}, Le32(3), {7, 8, 9}});
    const CHeapBlock xWhole(Tag(), 76, kviPayload, kviPayload.size());
    const uint8_t* pkBytes = nullptr;
    uint32_t iLength = 0;
    ASSERT_TRUE(FindCmdByteBlock(xWhole.Get(), 1, pkBytes, iLength));
    EXPECT_EQ(iLength, 3u);
    // The pointer leads into the block itself, so it is valid only as long as xWhole lives.
    EXPECT_EQ(Bytes(pkBytes, pkBytes + iLength), Bytes({7, 8, 9}));

    for (size_t iKeep = 0; iKeep < kviPayload.size(); ++iKeep) {
        SCOPED_TRACE(iKeep);
        EXPECT_FALSE(FindCmdByteBlock(CHeapBlock(Tag(), 76, kviPayload, iKeep).Get(), 1, pkBytes, iLength));
        // The outputs still hold the earlier successful result when the loop starts, so this shows
        // that a failed lookup resets them and leaves no stale pointer.
        EXPECT_EQ(pkBytes, nullptr);
        EXPECT_EQ(iLength, 0u);
    }
    // An offset this close to the 32-bit limit wraps when the four length bytes are added:
    // 0xFFFFFFFE + 4 becomes 2, which would pass a careless bounds check.
    EXPECT_FALSE(FindCmdByteBlock(xWhole.Get(), 0xFFFFFFFE, pkBytes, iLength));
}

// ---- recurring records ----

TEST(CmdRecords, SizeFunctionsMeasureWhatTheRecordsWrite)
{
    YStr sText("hello");
    DynArray<int32_t> viInts;
    viInts.SetArraySize(3);
    DynArray<YStr> vsTexts;
    vsTexts.AddEntry(YStr("ab"));
    vsTexts.AddEntry(YStr());
    DynArray<CGuid> vxGuids;
    vxGuids.SetArraySize(2);
    CWallDesc xWall;
    xWall.m_vxPoints.SetArraySize(4);
    CNewsTickerRecord xNews;
    xNews.m_sText = "x";
    CWallPieceTable xPieces;

    // The sums are left unfolded to show the layout. A text costs 4 bytes of length, its
    // characters and a terminator, so "hello" is 10 and an empty text 5; an array adds a 4-byte
    // count before its elements.
    EXPECT_EQ(MeasureCmdRecord(sText), 4u + 6u);
    EXPECT_EQ(MeasureCmdRecord(YStr()), 5u);
    EXPECT_EQ(MeasureCmdRecord(viInts), 4u + 4u * 3u);
    EXPECT_EQ(MeasureCmdRecord(vsTexts), 4u + (4u + 3u) + (4u + 1u));
    EXPECT_EQ(MeasureCmdGuidArray(vxGuids), 4u + 16u * 2u);
    EXPECT_EQ(MeasureCmdRecord(xWall), 1u + 4u + 5u * 4u);
    EXPECT_EQ(MeasureCmdRecord(xNews), 4u + 4u + (4u + 2u) + 16u + (4u + 1u));
    // The table has fixed dimensions and writes no counts: 4 styles, each with 6 kinds of 4 empty
    // texts and 4 flag bytes, plus 16 bytes of values, which gives 4 * (6 * 24 + 16) = 640.
    EXPECT_EQ(MeasureCmdRecord(xPieces), 4u * (6u * (4u * 5u + 4u) + 16u));
}

TEST(CmdRecords, NewWallPointsAndNewsRecordsStartFromTheirDefaults)
{
    // A wall point that a sender leaves unset goes out with these values, so changing a default
    // changes the bytes sent.
    const CWallPoint kxPoint;
    EXPECT_EQ(kxPoint.m_iX, -1);
    EXPECT_EQ(kxPoint.m_iY, -1);
    EXPECT_EQ(kxPoint.m_iFlags, 0);
    const CNewsTickerRecord kxNews;
    EXPECT_EQ(kxNews.m_iKind, 6);
    EXPECT_EQ(kxNews.m_iPlayer, -1);
    EXPECT_EQ(kxNews.m_viValue[0], 10000);
}

TEST_F(CmdTest, StatisticsBlocksFollowTheArchiveVersion)
{
    CStatBlock xStats;
    CStatEntry& rxEntry = xStats.m_vxEntries[xStats.m_vxEntries.NewEntry()];
    rxEntry.m_sName = "kills";
    rxEntry.m_iValue = 4;
    rxEntry.m_viFlag[0] = 1;
    rxEntry.m_viFlag[1] = 2;
    rxEntry.m_viFlag[2] = 3;
    CStatValue& rxValue = xStats.m_vxValues[xStats.m_vxValues.NewEntry()];
    rxValue.m_iEntry = 5;
    rxValue.m_iPlayer = 6;
    rxValue.m_iSlot = 0x0708;
    rxValue.m_iValue = -1;

    // Only the first two flags belong to this form. Version 3 appends the third one, which can
    // simply follow these bytes because the sample has a single entry.
    const Bytes kviEntryV0 = Cat({Le32(1), Le32(6), TextBytes("kills"), {0}, Le32(4), {1, 2}});
    const Bytes kviValues = Cat({Le32(1), {5, 6, 8, 7}, Le32(0xFFFFFFFF)});
    struct CVersionCase
    {
        int32_t m_iVersion;
        Bytes m_viEncoded;
    };
    // Versions 0 and 2 share one layout, version 1 drops the entries and ends with eight zero
    // bytes, and version 3 adds the third flag. The choice is not a plain "newer has more", so
    // test the exact version when changing it.
    const CVersionCase kvxCases[] = {
        {0, Cat({kviEntryV0, kviValues})},
        {1, Cat({kviValues, Bytes(8, 0)})},
        {2, Cat({kviEntryV0, kviValues})},
        {3, Cat({kviEntryV0, {3}, kviValues})},
    };
    for (const CVersionCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_iVersion);
        // Makes the routine for writing or reading a given block. The version is not part of the
        // payload, so it has to be set before the fields in both build passes and again when
        // reading; the returned lambda refers to the caller's block, which must outlive it.
        auto fnFields = [&](CStatBlock& p_rxStats) {
            return [&](YArc& p_rxArc) {
                p_rxArc.SetVersion(krCase.m_iVersion);
                p_rxStats.DoYArc(p_rxArc);
            };
        };
        CEvtPointer xBlock;
        ASSERT_TRUE(BuildCmd(xBlock, Tag(), 57, fnFields(xStats)));
        EXPECT_EQ(PayloadOf(*xBlock), krCase.m_viEncoded);

        CStatBlock xRead;
        ASSERT_TRUE(ReadCmd(*xBlock, fnFields(xRead)));
        ASSERT_EQ(xRead.m_vxValues.NumEntries(), 1);
        EXPECT_EQ(xRead.m_vxValues[0].m_iSlot, 0x0708);
        EXPECT_EQ(xRead.m_vxValues[0].m_iValue, -1);
        const bool bEntries = krCase.m_iVersion != 1;
        ASSERT_EQ(xRead.m_vxEntries.NumEntries(), bEntries ? 1 : 0);
        if (bEntries) {
            EXPECT_EQ(xRead.m_vxEntries[0].m_sName, "kills");
            // A flag the version does not carry keeps the 0 of a new entry, although the sender
            // had set it to 3.
            EXPECT_EQ(xRead.m_vxEntries[0].m_viFlag[2], krCase.m_iVersion > 2 ? 3 : 0);
        }
    }
}

TEST_F(CmdTest, RecordArraysShrinkAndGrowToTheCountRead)
{
    DynArray<CPointBuyEntry> vxSent;
    for (const char* pkName : {"axe", "bow"}) {
        CPointBuyEntry& rxEntry = vxSent[vxSent.NewEntry()];
        rxEntry.m_sName = pkName;
        rxEntry.m_viValue[0] = 10;
        rxEntry.m_viValue[1] = 20;
    }
    DynArray<CNamedValue> vxNamed;
    vxNamed.SetArraySize(1);
    vxNamed[0].m_sName = "gold";
    vxNamed[0].m_iValue = 99;

    CEvtPointer xBlock;
    ASSERT_TRUE(BuildCmd(xBlock, Tag(), 45, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, vxSent);
        DoYArc(p_rxArc, vxNamed);
    }));
    // "axe" and "bow" take 8 bytes each as archive texts and "gold" takes 9, so the total is 28 +
    // 4 + 32 + 4 + 13 = 81.
    EXPECT_EQ(xBlock->m_iSize, kiCmdPayloadByte + 4 + 2 * (8 + 4 + 4) + 4 + (9 + 4));

    DynArray<CPointBuyEntry> vxRead;
    // Starts with more entries than were sent, while vxReadNamed starts empty, so one read has to
    // shrink its array to 2 and the other has to grow to 1.
    vxRead.SetArraySize(5);
    DynArray<CNamedValue> vxReadNamed;
    ASSERT_TRUE(ReadCmd(*xBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, vxRead);
        DoYArc(p_rxArc, vxReadNamed);
    }));
    ASSERT_EQ(vxRead.NumEntries(), 2);
    EXPECT_EQ(vxRead[1].m_sName, "bow");
    EXPECT_EQ(vxRead[1].m_viValue[1], 20);
    ASSERT_EQ(vxReadNamed.NumEntries(), 1);
    EXPECT_EQ(vxReadNamed[0].m_iValue, 99);
}

TEST(CmdRecords, TheWallPieceTableReadsBackEveryField)
{
    CWallPieceTable xSent;
    // These are the last style, kind, name and flag, so a loop that stops one short in any
    // dimension loses them. The negative value checks that the sign survives.
    xSent.m_vxStyle[3].m_vxKind[5].m_vsName[3] = "tower";
    xSent.m_vxStyle[3].m_vxKind[5].m_viFlag[3] = 9;
    xSent.m_vxStyle[0].m_viValue[2] = -7;
    CEvtPointer xBlock;
    ASSERT_TRUE(
        BuildCmd(xBlock, GetCmdChannelTag(ECmdChannel::SGameCmd), 27, [&](YArc& p_rxArc) { xSent.DoYArc(p_rxArc); }));
    CWallPieceTable xRead;
    ASSERT_TRUE(ReadCmd(*xBlock, [&](YArc& p_rxArc) { xRead.DoYArc(p_rxArc); }));
    EXPECT_EQ(xRead.m_vxStyle[3].m_vxKind[5].m_vsName[3], "tower");
    EXPECT_EQ(xRead.m_vxStyle[3].m_vxKind[5].m_viFlag[3], 9);
    EXPECT_EQ(xRead.m_vxStyle[0].m_viValue[2], -7);
}
