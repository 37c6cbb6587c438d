/*
 * Checks the network form of visualisation paths, mostly by writing a path to bytes, reading it
 * back and comparing. A path is written either by its own DoYArcNetwork or by a CPartUpdate
 * limited to a time window, and both forms are read by CVisualisationPath::DoYArcNetwork. Start
 * times travel relative to a reference time, so a test that wants its times back hands the same
 * reference to writer and reader. Writing a part can change the source path, and the send
 * reduction and the key hook are process-wide settings that have to be put back after use.
 */
#include "VisPathTestSupport.h"
#include "zemAssertLog.h"
#include "zemVisPathKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace ZEM;
using namespace vispathtest;

namespace {

Bytes WriteWhole(CVisualisationPath& p_rxPath, double p_fReference)
{
    return modeltest::WriteBytes([&](YArc& p_rxArc) { p_rxPath.DoYArcNetwork(p_rxArc, nullptr, p_fReference); });
}

// Init has to choose the window before anything is written. The update works on p_rxPath itself,
// so segments split during the write are still split when the caller looks at the path afterwards.
Bytes WritePart(CVisualisationPath& p_rxPath, double p_fFrom, double p_fTo, double p_fReference)
{
    CVisualisationPath::CPartUpdate xPart(p_rxPath);
    xPart.Init(p_fFrom, p_fTo);
    return modeltest::WriteBytes([&](YArc& p_rxArc) { xPart.DoYArcNetwork(p_rxArc, p_fReference); });
}

// A failed read is reported through EXPECT_TRUE, yet the path is returned all the same, so a
// caller that indexes keys needs its own check of their number.
CVisualisationPath ReadNet(const Bytes& p_krBytes, double p_fReference, const IVisPathHeights* p_pkHeights = nullptr)
{
    CVisualisationPath xRead;
    EXPECT_TRUE(modeltest::ReadBytes(p_krBytes,
                                     [&](YArc& p_rxArc) { xRead.DoYArcNetwork(p_rxArc, p_pkHeights, p_fReference); }));
    return xRead;
}

std::vector<float> KeyXs(const CVisualisationPath& p_krPath)
{
    std::vector<float> vfXs;
    for (int32_t i = 0; i < p_krPath.NumPosKeys(); ++i) {
        vfXs.push_back(p_krPath.GetPosKey(i).m_vPos.x);
    }
    return vfXs;
}

// Restores the process-wide send reduction.
struct SSendReduction
{
    explicit SSendReduction(float p_fValue) { CVisualisationPath::SetSendReduction(p_fValue); }
    // Goes back to 0, not to the value found before, so the tests treat 0 as the resting state.
    // The object needs a name in the test: a temporary would end its reduction before the write.
    ~SSendReduction() { CVisualisationPath::SetSendReduction(0.0f); }
};

}  // namespace

// Neither the window nor the reference leaves a trace in the bytes of a path without keys, and the
// reader needs no more than that one byte to give back an empty path.
TEST(VisPathNet, EmptyPathIsOneByte)
{
    CVisualisationPath xEmpty;
    EXPECT_EQ(WriteWhole(xEmpty, 0.0), (Bytes{0x80}));
    EXPECT_EQ(WritePart(xEmpty, 0.0, 1.0, 0.0), (Bytes{0x80}));
    CVisualisationPath xRead = ReadNet({0x80}, 5.0);
    EXPECT_EQ(xRead.GetFlags(), VPF_EMPTY);
    EXPECT_EQ(xRead.NumPosKeys(), 0);
}

TEST(VisPathNet, WholePathGoldenBytesReadBackEqual)
{
    // The capture has to exist before WriteWhole, because the whole-path writer logs its advice to
    // use CPartUpdate while it writes.
    modeltest::CLogCapture xLog;
    CVisualisationPath xPath = MakePath({{1, 2, 3, 100.0}, {10, 2, 3, 101.0}});
    const Bytes kviGolden = Hex("00 FF FE 08 00 00 00 01 00 7E 00 00 00 80 00 00 80 80 64 00 00 00 40 82 00 00 00 80 "
                                "00 00 80 80");
    EXPECT_EQ(WriteWhole(xPath, 100.0), kviGolden);
    EXPECT_TRUE(modeltest::CLogCapture::Has(
        "Don't use CVisualisationPath::DoYArcNetwork for writing, use CVisualisationPath::CPartUpdate::DoYArcNetwork "
        "instead!!!"));
    ExpectSamePath(ReadNet(kviGolden, 100.0), xPath);
}

TEST(VisPathNet, EveryCutLeavesTheTargetUnchanged)
{
    CVisualisationPath xPath = MakePath({{1, 2, 3, 100.0}, {4, 2, 3, 101.0}, {10, 2, 3, 102.0}});
    xPath.AddRotKey(Quat(), 100.5);
    xPath.AddRotKey(Quat(0, 0, 1, 0), 101.5);
    const Bytes viBytes = WritePart(xPath, 100.0, 102.0, 100.0);
    const CVisualisationPath kxBefore = MakePath({{7, 7, 7, 1.0}, {8, 8, 8, 2.0}});
    // Runs from no bytes at all to one byte short of the full message. The result of ReadBytes is
    // not checked here, only that the target still equals its earlier state; the complete message
    // is read after the loop.
    for (size_t iCut = 0; iCut < viBytes.size(); ++iCut) {
        CVisualisationPath xTarget = kxBefore;
        const Bytes viCut(viBytes.begin(), viBytes.begin() + static_cast<ptrdiff_t>(iCut));
        modeltest::ReadBytes(viCut, [&](YArc& p_rxArc) { xTarget.DoYArcNetwork(p_rxArc, nullptr, 0.0); });
        ExpectSamePath(xTarget, kxBefore);
    }
    CVisualisationPath xRead = ReadNet(viBytes, 100.0);
    ASSERT_EQ(xRead.NumRotKeys(), 2);
    // The ticks read back count from the first rotation key, not from the path start at 100.0: the
    // key at 100.5 gives 0 and the one at 101.5, a second later, gives 50.
    EXPECT_EQ(xRead.GetRotKey(0).m_iTicks, 0);
    EXPECT_EQ(xRead.GetRotKey(1).m_iTicks, 50);
    EXPECT_EQ(KeyXs(xRead), (std::vector<float>{1, 4, 10}));
}

TEST(VisPathNet, RotationKeyCountsBeyondTheLimitAreRefused)
{
    CVisualisationPath xPath = MakePath({{1, 2, 3, 100.0}, {4, 2, 3, 101.0}});
    xPath.AddRotKey(Quat(), 100.5);
    Bytes viBytes = WritePart(xPath, 100.0, 101.0, 100.0);
    // The message ends with the rotation keys. One key takes 18 bytes, two for the ticks and
    // sixteen for four floats, and the 4-byte count sits right before it.
    const size_t kiCountAt = viBytes.size() - 4 - 18;
    // The first two counts are too large in themselves, while 2 asks for one key more than the
    // bytes hold. Each of them must fail the read and leave the target alone.
    for (const uint32_t kdwCount : {0xFFFFFFFFu, 65537u, 2u}) {
        std::memcpy(viBytes.data() + kiCountAt, &kdwCount, 4);
        const CVisualisationPath kxBefore = MakePath({{7, 7, 7, 1.0}});
        CVisualisationPath xTarget = kxBefore;
        EXPECT_FALSE(modeltest::ReadBytes(viBytes, [&](YArc& p_rxArc) {
            xTarget.DoYArcNetwork(p_rxArc, nullptr, 100.0);
        })) << kdwCount;
        ExpectSamePath(xTarget, kxBefore);
    }
}

TEST(VisPathNet, PartialUpdateFarFromTheReferenceSendsZero)
{
    modeltest::CLogCapture xLog;
    CVisualisationPath xPath = MakePath({{0, 0, 0, 500.0}, {5, 0, 0, 501.0}});
    // The start lies 400 seconds after the reference, past the 300 that the message names. A
    // difference of zero is sent instead, so the reader ends up with the reference itself, 100.
    const Bytes viBytes = WritePart(xPath, 500.0, 501.0, 100.0);
    EXPECT_TRUE(modeltest::CLogCapture::Has("CPartUpdate::DoYArcNetwork timediff too large!!! (>5m)"));
    EXPECT_DOUBLE_EQ(ReadNet(viBytes, 100.0).GetStartTime(), 100.0);
}

TEST(VisPathNet, LongSegmentsAreSplitInThePathItself)
{
    CVisualisationPath xPath = MakePath({{0, 1, 2, 10.0}, {60, 1, 2, 11.0}, {70, 1, 2, 12.0}});
    const Bytes viBytes = WritePart(xPath, 10.0, 12.0, 10.0);
    // The step of 60 becomes four steps of 15, while the step of 10 stays whole. The new keys are
    // looked up in the source path, so this has to come after WritePart.
    EXPECT_EQ(KeyXs(xPath), (std::vector<float>{0, 15, 30, 45, 60, 70}));
    const CVisualisationPath xRead = ReadNet(viBytes, 10.0);
    const std::vector<float> vfXs = KeyXs(xRead);
    ASSERT_EQ(vfXs.size(), 6u);
    for (size_t i = 0; i < vfXs.size(); ++i) {
        EXPECT_NEAR(vfXs[i], KeyXs(xPath)[i], 0.1f);
    }
    // The first long step lasts one second, or 50 ticks, so the key halfway along it, at x 30,
    // gets tick 25.
    EXPECT_EQ(xRead.GetPosKey(2).m_iTicks, 25);
}

TEST(VisPathNet, UnsentHeightsComeFromTheProviderOrTheSeaLevel)
{
    const CHeights kxHeights;
    struct SCase
    {
        uint32_t m_dwFlags;
        bool m_bProvider;
        float m_fZ1;  // z of the key at x 4
    };
    // The z of 99 in the source must not survive. At x 4 the provider's ground is 3 and its sea 5:
    // ground alone gives 3, both flags give the higher 5. Without a provider the expected heights
    // are 16 for the sea flag and 0 for the ground flag.
    const SCase kaxCases[] = {
        {VPF_ON_GROUND, true, 3.0f},  {VPF_ON_GROUND | VPF_ABOVE_SEA, true, 5.0f},
        {VPF_ABOVE_SEA, true, 5.0f},  {VPF_ABOVE_SEA, false, 16.0f},
        {VPF_ON_GROUND, false, 0.0f},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_dwFlags);
        CVisualisationPath xPath = MakePath({{0, 0, 99, 1.0}, {4, 0, 99, 2.0}, {20, 0, 99, 3.0}}, krCase.m_dwFlags);
        const Bytes viBytes = WritePart(xPath, 1.0, 3.0, 0.0);
        const CVisualisationPath xRead = ReadNet(viBytes, 0.0, krCase.m_bProvider ? &kxHeights : nullptr);
        ASSERT_EQ(xRead.NumPosKeys(), 3);
        EXPECT_FLOAT_EQ(xRead.GetPosKey(1).m_vPos.z, krCase.m_fZ1);
        if (krCase.m_dwFlags == VPF_ON_GROUND && krCase.m_bProvider) {
            EXPECT_FLOAT_EQ(xRead.GetPosKey(2).m_vPos.z, 11.0f);
        }
    }
}

TEST(VisPathNet, SendReductionSendsFirstAndLastOnly)
{
    const SSendReduction xReduction(0.5f);
    std::vector<SKey> vxKeys;
    for (int32_t i = 0; i < 10; ++i) {
        vxKeys.push_back({static_cast<float>(i * 3), 0, 0, 1.0 + i});
    }
    CVisualisationPath xPath = MakePath(vxKeys);
    const CVisualisationPath xRead = ReadNet(WritePart(xPath, 1.0, 10.0, 0.0), 0.0);
    EXPECT_EQ(KeyXs(xRead), (std::vector<float>{0, 27}));
    // Keys lie one second apart from 1.0 to 10.0, so the last one is 9 seconds, or 450 ticks,
    // after the first.
    EXPECT_EQ(xRead.GetPosKey(1).m_iTicks, 450);
}

TEST(VisPathNet, CloseLastKeysDropTheSecondToLast)
{
    // The last two keys are only 0.3 apart. The one at 10 is dropped and the final one kept, so
    // the path still ends exactly at 10.3.
    CVisualisationPath xPath = MakePath({{0, 0, 0, 1.0}, {5, 0, 0, 2.0}, {10, 0, 0, 3.0}, {10.3f, 0, 0, 4.0}});
    const CVisualisationPath xRead = ReadNet(WritePart(xPath, 1.0, 4.0, 0.0), 0.0);
    const std::vector<float> vfXs = KeyXs(xRead);
    ASSERT_EQ(vfXs.size(), 3u);
    EXPECT_NEAR(vfXs[1], 5.0f, 0.1f);
    EXPECT_FLOAT_EQ(vfXs[2], 10.3f);
}

TEST(VisPathNet, KeyCountsBeyondTheFieldAreCutAndReported)
{
    std::vector<SKey> vxKeys;
    for (int32_t i = 0; i < 200; ++i) {
        vxKeys.push_back({static_cast<float>(i), 0, 0, 1.0 + i * 0.1});
    }
    {
        modeltest::CLogCapture xLog;
        CVisualisationPath xPath = MakePath(vxKeys);
        CVisualisationPath::CPartUpdate xPart(xPath);
        // Static storage lets the lambda count without a capture.
        static int32_t s_iBreaks = 0;
        const auto pfBefore = CVisualisationPath::CPartUpdate::SetTooManyKeysHook([] { ++s_iBreaks; });
        xPart.Init(1.0, 30.0);
        // The earlier hook returns right after Init, as that is the call expected to fire it.
        CVisualisationPath::CPartUpdate::SetTooManyKeysHook(pfBefore);
        EXPECT_TRUE(modeltest::CLogCapture::Has("CVisualisationPath::CPartUpdate::Init() too much keys  (1)"));
        EXPECT_EQ(xPart.m_iNumPosKeys, 127);
        EXPECT_EQ(s_iBreaks, 1);
    }
    {
        modeltest::CLogCapture xLog;
        CVisualisationPath xPath = MakePath(vxKeys);
        const CVisualisationPath xRead = ReadNet(WriteWhole(xPath, 1.0), 1.0);
        // Writing the whole path has no Init to limit the keys, so the 7-bit field does it: 200 is
        // reported, and 127 keys arrive, the last with index 126.
        EXPECT_EQ(modeltest::CLogCapture::Texts(kpkAssertChannel),
                  std::vector<std::string>{"FixPacker ERROR: iNumPK(200) exceeds 7 bits (min: 0)"});
        ASSERT_EQ(xRead.NumPosKeys(), 127);
        EXPECT_FLOAT_EQ(xRead.GetPosKey(126).m_vPos.x, 126.0f);
    }
}

TEST(VisPathNet, StartDifferencesBeyondTheFieldAreReportedAndClamped)
{
    modeltest::CLogCapture xLog;
    CVisualisationPath xPath = MakePath({{0, 0, 0, 500.0}, {1, 0, 0, 501.0}});
    const CVisualisationPath xRead = ReadNet(WriteWhole(xPath, 100.0), 100.0);
    EXPECT_EQ(modeltest::CLogCapture::Texts(kpkAssertChannel),
              std::vector<std::string>{"FixPacker ERROR: iDiff(40000) exceeds 16 bits (min: -32767)"});
    // The 400 seconds are 40000 hundredths. Sixteen bits counted from -32767 reach up to 32768, so
    // 327.68 seconds are sent and 100 + 327.68 is read.
    EXPECT_NEAR(xRead.GetStartTime(), 427.68, 1e-9);
}

TEST(VisPathNet, SplittingEndsOnDifferencesNoSplitCanShrink)
{
    // Splitting a step to infinity leaves an infinite difference behind, so only the limit on the
    // number of keys can end the splitting.
    const float kfInf = std::numeric_limits<float>::infinity();
    CVisualisationPath xPath = MakePath({{0, 0, 0, 1.0}, {kfInf, 0, 0, 2.0}, {0, 0, 0, 3.0}});
    CVisualisationPath::CPartUpdate xPart(xPath);
    xPart.Init(1.0, 3.0);
    modeltest::WriteBytes([&](YArc& p_rxArc) { xPart.DoYArcNetwork(p_rxArc, 0.0); });
    EXPECT_EQ(xPart.m_iNumPosKeys, CVisualisationPath::kiMaxNetKeys);
}

TEST(VisPathNet, TimedPathsTravelInFull)
{
    CVisualisationPath xArc;
    xArc.SetArc(20.0, 22.5, Vec3(1, 2, 3), Vec3(40, 50, 60), 7.0f);
    // The window stops at 21.0 although the arc runs to 22.5; the end time read back must still be
    // 22.5, since an arc is not cut to the window.
    const CVisualisationPath xRead = ReadNet(WritePart(xArc, 20.0, 21.0, 19.0), 19.0);
    ExpectSamePath(xRead, xArc);
}
