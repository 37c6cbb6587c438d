/*
 * Checks the two data sides of lip sync: LipSyncDesc, read from a property tree, and
 * CLipSyncTiming, stored in a binary archive. The description tests build a small tree in memory,
 * read it, then compare the stored values and the lines logged for entries that were not
 * understood. The timing tests write a known two-entry object to bytes, compare these word by
 * word, and feed changed or shortened copies back in. Bad tree entries are skipped or kept as
 * invalid with a log line, while a refused archive leaves the whole timing empty.
 */
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "veskLogic/veskLipSyncDesc.h"
#include "veskLogic/veskLipSyncTiming.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Vesk::CLipSyncTiming;
using Vesk::LipSyncDesc;

namespace {

using FLipSyncFill = std::function<void(CPropDB::CNode&)>;

// A "LipSyncSetup" node filled by the case, read into a new description.
LipSyncDesc ReadLipSync(const FLipSyncFill& p_krFill)
{
    // The tree lives only inside this call, so the checks can use only what ReadPropDB stored in
    // the description.
    CPropDB xDB;
    CPropDB::CNode* pxSetup = xDB.GetRoot()->AddValue("LipSyncSetup", "");
    p_krFill(*pxSetup);
    LipSyncDesc xDesc;
    xDesc.ReadPropDB(*pxSetup);
    return xDesc;
}

std::vector<std::string> AudioTimingLines()
{
    // Keeps only the texts of this one log channel; other channels cannot disturb the comparisons.
    return tltest::CLogCapture::Texts("VeskLogic.AudioTiming");
}

}  // namespace

TEST(LipSyncDesc, PhonemesTakeTheFrameOfTheirChild)
{
    tltest::CLogCapture xLog;
    const LipSyncDesc xDesc = ReadLipSync([](CPropDB::CNode& p_rxSetup) {
        // Here a child's key is the frame and its value is a comma-separated list of phoneme names
        // that share it.
        CPropDB::CNode* pxPhonems = p_rxSetup.AddValue("Phonems", "");
        pxPhonems->AddValue("12", "IY,IH");
        pxPhonems->AddValue("5", "SH, m");  // the blank stays: " m" is no phoneme
        pxPhonems->AddValue("", "AA");      // no frame: skipped
        pxPhonems->AddValue("9", "iy,,h");  // case matters; empty tokens name nothing
    });
    struct SCase
    {
        int32_t m_iPhoneme;
        int32_t m_iFrame;
    };
    // Slot 0 is where unknown names land. It ends at 9, the frame of the child after \"5\", so a
    // later child overwrites an earlier one. Slot 1 keeps 12 because \"iy\" does not match \"IY\".
    // Slots 20, 8 and 3 were never named and stay at -1.
    const SCase axCases[] = {{1, 12}, {2, 12}, {38, 5}, {20, -1}, {8, -1}, {39, 9}, {0, 9}, {3, -1}};
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(krCase.m_iFrame, xDesc.m_axPhonemes[krCase.m_iPhoneme].m_iFrame) << krCase.m_iPhoneme;
        EXPECT_EQ(1.0f, xDesc.m_axPhonemes[krCase.m_iPhoneme].m_fWeight);
    }
    EXPECT_TRUE(AudioTimingLines().empty());
}

TEST(LipSyncDesc, PhonemeNamesMapOnTheTable)
{
    // A name must match in full: case counts (\"l\" is 15, \"L\" is not found), blanks are not
    // trimmed and a longer name such as \"IYY\" does not match its beginning. All misses give 0.
    const std::pair<const char*, int32_t> axCases[] = {
        {"IY", 1}, {"OW", 14}, {"l", 15},  {"ER", 19}, {"m", 20},  {"TH", 36},
        {"h", 39}, {"L", 0},   {" IH", 0}, {"", 0},    {"IYY", 0}, {"H", 0},
    };
    for (const auto& krCase : axCases) {
        EXPECT_EQ(krCase.second, LipSyncDesc::PhonemeIndex(krCase.first)) << krCase.first;
    }
}

TEST(LipSyncDesc, ExpressionsAndTimingAreReadTrimmed)
{
    tltest::CLogCapture xLog;
    const LipSyncDesc xDesc = ReadLipSync([](CPropDB::CNode& p_rxSetup) {
        CPropDB::CNode* pxExpr = p_rxSetup.AddValue("Expressions", "");
        // The value is a frame, then an optional strength after the comma. A missing or empty
        // strength, as in \"3\" and \"4,\", gives 1.0.
        pxExpr->AddValue("Happy", "7,0.5");
        pxExpr->AddValue("Sad", "3");
        // Quotes, blanks and tabs around the value and around its parts are stripped, which leaves
        // 11 and 0.25. Phoneme names get no such trimming.
        pxExpr->AddValue("Angry", " '\"11 ,\t0.25 \"'\t");
        pxExpr->AddValue("FaceExpr5", "4,");
        pxExpr->AddValue("Grumpy", "2");
        // Timing is recognised as a child of Expressions, not as an expression name.
        CPropDB::CNode* pxTiming = pxExpr->AddValue("Timing", "");
        pxTiming->AddValue("BlendRangeMin", "0.3");
        pxTiming->AddValue("Step", "0.05");
        pxTiming->AddValue("Speed", "2");
    });
    struct SCase
    {
        int32_t m_iExpr;
        int32_t m_iFrame;
        float m_fStrength;
    };
    // Index 8 is FaceExpr5. Index 3 was not in the tree and shows the defaults: frame -1 and
    // strength 1.0.
    const SCase axCases[] = {{0, 7, 0.5f}, {1, 3, 1.0f}, {2, 11, 0.25f}, {8, 4, 1.0f}, {3, -1, 1.0f}};
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(krCase.m_iFrame, xDesc.m_axExpressions[krCase.m_iExpr].m_iFrame) << krCase.m_iExpr;
        EXPECT_FLOAT_EQ(krCase.m_fStrength, xDesc.m_axExpressions[krCase.m_iExpr].m_fWeight) << krCase.m_iExpr;
    }
    EXPECT_FLOAT_EQ(0.3f, xDesc.m_xTiming.m_fBlendRangeMin);
    // BlendRangeNorm was not given, so it keeps its default while its neighbours change.
    EXPECT_FLOAT_EQ(0.35f, xDesc.m_xTiming.m_fBlendRangeNorm);
    EXPECT_FLOAT_EQ(0.05f, xDesc.m_xTiming.m_fStep);
    EXPECT_EQ((std::vector<std::string>{"Unknown Expression Type in LipSyncDesc: 'Grumpy'",
                                        "Unknown Timing Node in LipSyncDesc: 'Speed'"}),
              AudioTimingLines());
    const std::vector<tltest::CLogLine> vxRecords = tltest::CLogCapture::Records();
    ASSERT_FALSE(vxRecords.empty());
    EXPECT_EQ(kiLogWarn, vxRecords.front().m_iLevel);
}

TEST(LipSyncDesc, TimingAtTheTopLevelIsUnknownAndTheDefaultStays)
{
    tltest::CLogCapture xLog;
    // The same node under the setup itself is logged as unknown, and its Step of 0.5 is not taken:
    // the step stays at 0.1.
    const LipSyncDesc xDesc =
        ReadLipSync([](CPropDB::CNode& p_rxSetup) { p_rxSetup.AddValue("Timing", "")->AddValue("Step", "0.5"); });
    EXPECT_FLOAT_EQ(0.2f, xDesc.m_xTiming.m_fBlendRangeMin);
    EXPECT_FLOAT_EQ(0.35f, xDesc.m_xTiming.m_fBlendRangeNorm);
    EXPECT_FLOAT_EQ(0.1f, xDesc.m_xTiming.m_fStep);
    EXPECT_TRUE(xDesc.HasValidTiming());
    EXPECT_EQ(std::vector<std::string>{"Unknown PropDB Node in LipSyncDesc: 'Timing'"}, AudioTimingLines());
}

TEST(LipSyncDesc, RandomMovementsAreReadInOrderAndInvalidOnesStay)
{
    tltest::CLogCapture xLog;
    const LipSyncDesc xDesc = ReadLipSync([](CPropDB::CNode& p_rxSetup) {
        CPropDB::CNode* pxRandoms = p_rxSetup.AddValue("Randoms", "");
        CPropDB::CNode* pxBlink = pxRandoms->AddValue("Blink", "");
        pxBlink->AddValue("Frame", "20");
        pxBlink->AddValue("BlendStr", "0.8");
        pxBlink->AddValue("BlendIn", "0.1");
        pxBlink->AddValue("BlendOut", "0.2");
        pxBlink->AddValue("DistMin", "1.5");
        pxBlink->AddValue("DistMax", "3");
        // Names become bits of a mask: Norm is bit 31 and Happy, expression 0, is bit 0, which
        // gives 0x80000001. The blank before Happy is ignored; Bored adds no bit and is logged.
        pxBlink->AddValue("AllowedExpr", "Norm, Happy,Bored");
        pxBlink->AddValue("Colour", "red");
        CPropDB::CNode* pxTwitch = pxRandoms->AddValue("Twitch", "");
        pxTwitch->AddValue("Frame", "21");
        pxTwitch->AddValue("BlendIn", "0.1");
        // An empty number reads as 0.0 without a log line, unlike the 1e300 below, which is logged
        // and also ends as 0.0.
        pxTwitch->AddValue("BlendOut", "");
        pxTwitch->AddValue("DistMin", "0.05");
        pxTwitch->AddValue("DistMax", "1e300");  // no float holds it
        pxTwitch->AddValue("AllowedExpr", "FaceExpr5");
    });
    // Twitch fails IsValid but still takes its place in the array, so users of the array have to
    // check IsValid themselves.
    ASSERT_EQ(2, xDesc.m_vxRandoms.NumEntries());
    const LipSyncDesc::CRandomDesc& krBlink = xDesc.m_vxRandoms[0];
    EXPECT_STREQ("Blink", krBlink.m_sName.c_str());
    EXPECT_EQ(20, krBlink.m_iFrame);
    EXPECT_FLOAT_EQ(0.8f, krBlink.m_fBlendStr);
    EXPECT_FLOAT_EQ(0.1f, krBlink.m_fBlendIn);
    EXPECT_FLOAT_EQ(0.2f, krBlink.m_fBlendOut);
    EXPECT_FLOAT_EQ(1.5f, krBlink.m_fDistMin);
    EXPECT_FLOAT_EQ(3.0f, krBlink.m_fDistMax);
    EXPECT_EQ(0x80000001u, krBlink.m_iAllowedExpr);
    EXPECT_TRUE(krBlink.IsValid());
    const LipSyncDesc::CRandomDesc& krTwitch = xDesc.m_vxRandoms[1];
    EXPECT_EQ(0.0f, krTwitch.m_fBlendOut);
    EXPECT_EQ(0.0f, krTwitch.m_fDistMax);
    EXPECT_EQ(1u << 8, krTwitch.m_iAllowedExpr);
    EXPECT_FALSE(krTwitch.IsValid());
    // The order matters: lines come as the values are read, and the verdict on a movement follows
    // after its last value.
    EXPECT_EQ((std::vector<std::string>{"Unknown Expression 'Bored' in Random Desc 'Blink' in LipSyncDesc",
                                        "Unknown Random ValueType in LipSyncDesc: 'Blink' 'Colour'",
                                        "Invalid number in LipSyncDesc: '1e300'",
                                        "Invalid Random Value Desc in LipSyncDesc: 'Twitch'"}),
              AudioTimingLines());
}

TEST(LipSyncDesc, AMovementIsValidOnlyWithinEveryLimit)
{
    LipSyncDesc::CRandomDesc xGood;
    // Each value sits at or close to the lowest one accepted, so the small changes below are
    // enough to fail.
    xGood.m_iFrame = 0;
    xGood.m_fBlendStr = 0.01f;
    xGood.m_fBlendIn = 0.01f;
    xGood.m_fBlendOut = 0.001f;
    xGood.m_fDistMin = 0.1f;
    xGood.m_fDistMax = 0.1f;
    xGood.m_iAllowedExpr = 1u << 31;
    EXPECT_TRUE(xGood.IsValid());
    // Each function spoils one field of a fresh copy. A DistMax of 0.09 and a DistMin of 0.2 both
    // put the minimum above the maximum; equal distances, as in xGood, are fine.
    const std::vector<std::function<void(LipSyncDesc::CRandomDesc&)>> vfnBreaks = {
        [](auto& r) { r.m_iFrame = -1; },       [](auto& r) { r.m_fBlendStr = 0.009f; },
        [](auto& r) { r.m_fBlendIn = 0.005f; }, [](auto& r) { r.m_fBlendOut = 0.0f; },
        [](auto& r) { r.m_fDistMin = 0.05f; },  [](auto& r) { r.m_fDistMax = 0.09f; },
        [](auto& r) { r.m_fDistMin = 0.2f; },   [](auto& r) { r.m_iAllowedExpr = 0; },
    };
    for (size_t i = 0; i < vfnBreaks.size(); ++i) {
        LipSyncDesc::CRandomDesc xBroken = xGood;
        vfnBreaks[i](xBroken);
        EXPECT_FALSE(xBroken.IsValid()) << "break " << i;
    }
}

TEST(LipSyncDesc, ReadingAgainStartsFromTheDefaults)
{
    const LipSyncDesc xFirst = ReadLipSync([](CPropDB::CNode& p_rxSetup) {
        p_rxSetup.AddValue("Phonems", "")->AddValue("4", "AE");
        p_rxSetup.AddValue("Randoms", "")->AddValue("Blink", "");
    });
    LipSyncDesc xDesc = xFirst;
    CPropDB xDB;
    // An empty root has nothing to read, so the Blink entry of the first read would still be
    // counted if ReadPropDB did not reset the description first.
    xDesc.ReadPropDB(*xDB.GetRoot());
    EXPECT_EQ(-1, xDesc.m_axPhonemes[4].m_iFrame);
    EXPECT_EQ(0, xDesc.m_vxRandoms.NumEntries());
}

namespace {

std::vector<uint8_t> LipSyncTimingBytes(const CLipSyncTiming& p_krTiming)
{
    tltest::ByteStream xStream;
    YArc xOut;
    EXPECT_TRUE(xOut.OpenWrite(&xStream));
    // DoYArc serves both directions and can change the object, so it works on a copy of the const
    // argument.
    CLipSyncTiming xCopy = p_krTiming;
    xCopy.DoYArc(xOut);
    EXPECT_TRUE(xOut.IsOpen());
    return xStream.m_viBytes;
}

bool ReadLipSyncTiming(std::vector<uint8_t> p_viBytes, CLipSyncTiming& po_rxTiming)
{
    tltest::ByteStream xStream(std::move(p_viBytes));
    YArc xIn;
    EXPECT_TRUE(xIn.OpenRead(&xStream));
    po_rxTiming.DoYArc(xIn);
    // A refused form closes the archive, so an archive that is still open means the read
    // succeeded.
    return xIn.IsOpen();
}

void PutLipSyncWord(std::vector<uint8_t>& po_rviBytes, uint32_t p_iWord)
{
    for (int32_t i = 0; i < 4; ++i) {
        // Lowest byte first: 0x3F4CCCCD is stored as CD CC 4C 3F.
        po_rviBytes.push_back(static_cast<uint8_t>(p_iWord >> (8 * i)));
    }
}

CLipSyncTiming TwoEntryTiming()
{
    CLipSyncTiming xTiming;
    xTiming.m_iUnitsPerSecond = 100;
    // The second entry has no keys on purpose, so an empty key list is covered too.
    xTiming.m_vxEntries.SetArraySize(2);
    xTiming.m_vxEntries[0].m_iTime = 50;
    xTiming.m_vxEntries[0].m_vxKeys.AddEntry({1, 0.8f});
    xTiming.m_vxEntries[0].m_vxKeys.AddEntry({20, 1.0f});
    xTiming.m_vxEntries[1].m_iTime = 75;
    return xTiming;
}

}  // namespace

TEST(LipSyncTiming, TheArchiveFormIsWrittenAndReadBack)
{
    const std::vector<uint8_t> viBytes = LipSyncTimingBytes(TwoEntryTiming());
    std::vector<uint8_t> viExpected;
    // Ten words: units 100, entry count 2, then time 50 with 2 keys (1 at 0.8f, 20 at 1.0f), then
    // time 75 with 0 keys. Floats are stored as their bit patterns.
    for (uint32_t iWord : {100u, 2u, 50u, 2u, 1u, 0x3F4CCCCDu, 20u, 0x3F800000u, 75u, 0u}) {
        PutLipSyncWord(viExpected, iWord);
    }
    EXPECT_EQ(viExpected, viBytes);
    CLipSyncTiming xRead;
    ASSERT_TRUE(ReadLipSyncTiming(viBytes, xRead));
    // Writing the object that was read and comparing bytes covers all stored fields at once.
    EXPECT_EQ(viBytes, LipSyncTimingBytes(xRead));
}

TEST(LipSyncTiming, RefusedFormsLeaveTheTimingEmpty)
{
    tltest::CLogCapture xLog;
    const std::vector<uint8_t> viGood = LipSyncTimingBytes(TwoEntryTiming());
    std::vector<std::vector<uint8_t>> vviCases;
    for (uint32_t iUnits : {0u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> viBad = viGood;
        viBad[0] = static_cast<uint8_t>(iUnits);
        // One value can fill all three upper bytes because in both cases the four bytes are alike.
        viBad[1] = viBad[2] = viBad[3] = static_cast<uint8_t>(iUnits >> 8);
        vviCases.push_back(viBad);
    }
    // Entry counts and key counts past the bytes, and a negative one.
    for (size_t iAt : {4u, 12u}) {
        // Offset 4 holds the entry count and offset 12 the key count of the first entry. A count
        // of 3 is just one too many: as a key count it uses up the 75 and 0 of the second entry as
        // a third key, and no bytes remain for that entry.
        for (uint32_t iCount : {0x7FFFFFFFu, 3u, 0x80000000u}) {
            std::vector<uint8_t> viBad = viGood;
            for (int32_t i = 0; i < 4; ++i) {
                viBad[iAt + static_cast<size_t>(i)] = static_cast<uint8_t>(iCount >> (8 * i));
            }
            vviCases.push_back(viBad);
        }
    }
    // Takes each proper prefix of the 40 bytes, from none to 39, so a cut inside a word is covered
    // as well as one between words.
    for (size_t iCut = 0; iCut < viGood.size(); ++iCut) {
        vviCases.emplace_back(viGood.begin(), viGood.begin() + static_cast<std::ptrdiff_t>(iCut));
    }
    for (size_t i = 0; i < vviCases.size(); ++i) {
        // Starts from a filled object, so the checks prove that a refusal clears old content
        // instead of leaving it or a half-read mix.
        CLipSyncTiming xTiming = TwoEntryTiming();
        xLog.Clear();
        EXPECT_FALSE(ReadLipSyncTiming(vviCases[i], xTiming)) << "case " << i;
        EXPECT_EQ(0, xTiming.m_iUnitsPerSecond) << "case " << i;
        EXPECT_EQ(0, xTiming.m_vxEntries.NumEntries()) << "case " << i;
        // One refusal logs exactly one line, hence the Clear before each case.
        EXPECT_EQ(1u, tltest::CLogCapture::Texts("VeskLogic.AudioTiming").size()) << "case " << i;
    }
}

TEST(LipSyncTiming, KeysOfUnknownPhonemesAreDropped)
{
    CLipSyncTiming xTiming = TwoEntryTiming();
    // 39 is the last phoneme index that is kept; 40 and -1 lie just outside the range. Their keys
    // vanish in the round trip, but the archive is still accepted and the other entry keeps both
    // its keys.
    xTiming.m_vxEntries[1].m_vxKeys.AddEntry({40, 0.5f});
    xTiming.m_vxEntries[1].m_vxKeys.AddEntry({39, 0.5f});
    xTiming.m_vxEntries[1].m_vxKeys.AddEntry({-1, 0.5f});
    CLipSyncTiming xRead;
    ASSERT_TRUE(ReadLipSyncTiming(LipSyncTimingBytes(xTiming), xRead));
    ASSERT_EQ(2, xRead.m_vxEntries.NumEntries());
    ASSERT_EQ(1, xRead.m_vxEntries[1].m_vxKeys.NumEntries());
    EXPECT_EQ(39, xRead.m_vxEntries[1].m_vxKeys[0].m_iPhoneme);
    EXPECT_EQ(2, xRead.m_vxEntries[0].m_vxKeys.NumEntries());
}
