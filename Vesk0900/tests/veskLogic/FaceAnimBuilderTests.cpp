/*
 * Checks the three builders that turn a spoken line into blend tracks: one samples the line's
 * expression at fixed steps, one follows a phoneme timing, one scatters random movements. A
 * scripted analyzer stands for the line and records the times it is asked for; a counting set
 * takes the animations. A track time is the analyzer's time less the controller's start time, so
 * most tests set that start before building. For every track the builder also adds an animation to
 * the set, and the two counts have to match when a build begins. The last tests cover refusals and
 * their log lines.
 */
#include "testing/tlLogCapture.h"
#include "veskLogic/veskAnimCtrl.h"
#include "veskLogic/veskFaceAnimBuilder.h"
#include "veskLogic/veskLipSyncDesc.h"
#include "veskLogic/veskLipSyncTiming.h"

#include "yem/yLog.h"
#include "yem/yRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace Vesk;

namespace {

// Answers the expression of the span holding the time, -1 elsewhere, and
// records every time asked.
class CFaceTestAnalyzer : public CFaceAnalyzer
{
public:
    // Half open: the expression holds from m_fFrom up to, but not at, m_fTo, so adjoining spans do
    // not overlap.
    struct SSpan
    {
        double m_fFrom;
        double m_fTo;
        int32_t m_iExpr;
    };

    double GetStartTime() override { return m_fStart; }
    float GetLength() override { return m_fLength; }
    int32_t GetExpressionAt(double p_fTime) override
    {
        // Recorded before the search, so times without an expression count as asked too.
        m_vfAsked.push_back(p_fTime);
        for (const SSpan& krSpan : m_vxSpans) {
            if (p_fTime >= krSpan.m_fFrom && p_fTime < krSpan.m_fTo) {
                return krSpan.m_iExpr;
            }
        }
        return -1;
    }

    // With the length below, the line runs from 10.0 to 12.0 on the clock.
    double m_fStart = 10.0;
    float m_fLength = 2.0f;
    std::vector<SSpan> m_vxSpans;
    std::vector<double> m_vfAsked;
};

// Counts the animations added; refuses while told to.
class CFaceTestAnimSet : public IFaceAnimSet
{
public:
    // The builders compare this with the controller's number of blend tracks and refuse to build
    // if the two differ.
    int32_t NumAnims() const override { return m_iCount; }
    bool AddAnim(const CGFXAnimBinding* p_pkAnim) override
    {
        // Stored before the refusal, so a test can tell an animation that was offered and refused
        // from one that was never offered.
        m_vpkAdded.push_back(p_pkAnim);
        if (m_bRefuse) {
            return false;
        }
        ++m_iCount;
        return true;
    }

    int32_t m_iCount = 0;
    bool m_bRefuse = false;
    std::vector<const CGFXAnimBinding*> m_vpkAdded;
};

using FaceKeys = std::vector<std::pair<float, float>>;

// The index must name an existing track, since the pointer is used unchecked.
FaceKeys FaceTrackKeys(const CAnimCtrl& p_krCtrl, int32_t p_iTrack)
{
    FaceKeys vxKeys;
    const CKeyTrack& krCurve = p_krCtrl.GetBlendTrack(p_iTrack)->m_xWeightCurve;
    for (int32_t i = 0; i < krCurve.GetKeyCount(); ++i) {
        vxKeys.emplace_back(krCurve.GetKey(i).m_fTime, krCurve.GetKey(i).m_fValue);
    }
    return vxKeys;
}

void ExpectFaceKeys(const FaceKeys& p_krExpected, const FaceKeys& p_krActual)
{
    // Stops the loop from reading past the shorter list. An ASSERT leaves only this function, and
    // the calling test goes on.
    ASSERT_EQ(p_krExpected.size(), p_krActual.size());
    for (size_t i = 0; i < p_krExpected.size(); ++i) {
        EXPECT_NEAR(p_krExpected[i].first, p_krActual[i].first, 1e-5) << "key " << i;
        EXPECT_NEAR(p_krExpected[i].second, p_krActual[i].second, 1e-6) << "key " << i;
    }
}

// Happy at frame 7 with strength 0.5; timing min 0.25, norm 0.5, step 0.25.
LipSyncDesc HappyDesc()
{
    LipSyncDesc xDesc;
    xDesc.m_axExpressions[0] = {7, 0.5f};
    // In order: min, norm and step. The blend-in takes min, the fade at the end takes norm if the
    // expression was held long enough, and step is the distance between samples.
    xDesc.m_xTiming = {0.25f, 0.5f, 0.25f};
    return xDesc;
}

// The pointer is only an identity to compare and must not be dereferenced, as it really points to
// an int. The static marker gives the same address on every call.
const CGFXAnimBinding* FaceTestAnim()
{
    static const int s_iMarker = 0;
    return reinterpret_cast<const CGFXAnimBinding*>(&s_iMarker);
}

}  // namespace

TEST(FaceAnimBuilder, ExpressionsFadeInAndOutOverTheLine)
{
    const LipSyncDesc xDesc = HappyDesc();
    CFaceTestAnalyzer xAnalyzer;
    // The sample at 10.5 is the first to see the expression, track time 10.5 - 9.0 = 1.5: up from
    // 0 at 1.25 to 0.5 at 1.5. The sample at 11.25 sees it gone, track time 2.25: held until 2.25
    // - 0.5 = 1.75, then down to 0 at 2.25.
    xAnalyzer.m_vxSpans = {{10.5, 11.25, 0}};
    CAnimCtrl xCtrl;
    xCtrl.SetStartTime(9.0);
    CFaceTestAnimSet xSet;
    CFaceAnimBuilder xBuilder(&xDesc, &xAnalyzer);
    ASSERT_TRUE(xBuilder.BuildExpressions(xCtrl, xSet, FaceTestAnim()));
    ASSERT_EQ(1, xCtrl.GetBlendTrackCount());
    EXPECT_EQ((std::vector<const CGFXAnimBinding*>{FaceTestAnim()}), xSet.m_vpkAdded);
    const CAnimCtrl::CBlendTrack* pkTrack = xCtrl.GetBlendTrack(0);
    EXPECT_EQ(0, pkTrack->m_iID);
    EXPECT_EQ(kiAnimFirstFrame, pkTrack->m_iMapMode);
    // Start and end are the same frame and the mode keeps to the first, so the track is a still
    // pose and only its weight changes.
    EXPECT_EQ(7, pkTrack->m_iStartFrame);
    EXPECT_EQ(7, pkTrack->m_iEndFrame);
    ExpectFaceKeys({{1.25f, 0.0f}, {1.5f, 0.5f}, {1.75f, 0.5f}, {2.25f, 0.0f}}, FaceTrackKeys(xCtrl, 0));
    // Samples go from 10.0 to 11.75 in steps of 0.25; the end of the line, 12.0, is not asked for.
    EXPECT_EQ(8u, xAnalyzer.m_vfAsked.size());
}

// In the case where Happy turns to Sad at 10.75, track time 1.75, Happy was held for only 0.25,
// less than norm. Its fade then takes min, from 1.5 to 1.75, the same stretch in which Sad rises,
// so the two cross over.
TEST(FaceAnimBuilder, ExpressionWalkCases)
{
    struct SCase
    {
        const char* m_pkName;
        float m_fStep;
        std::vector<CFaceTestAnalyzer::SSpan> m_vxSpans;
        // Expected keys of track 0, as pairs of track time and weight; m_vxSad holds those of
        // track 1.
        FaceKeys m_vxHappy;
        FaceKeys m_vxSad;
    };
    // Offset 1; Sad at frame 3 with strength 1.
    const SCase axCases[] = {
        // Sad comes within the blend range min of the last change: no keys
        // of its own, Happy holds.
        {"short sad",
         0.125f,
         {{10.5, 10.625, 0}, {10.625, 10.75, 1}, {10.75, 11.5, 0}},
         {{1.25f, 0.0f}, {1.5f, 0.5f}, {2.0f, 0.5f}, {2.5f, 0.0f}},
         {}},
        // Happy to the end of the line: closed at the first sample past it.
        {"to the end", 0.25f, {{10.5, 20.0, 0}}, {{1.25f, 0.0f}, {1.5f, 0.5f}, {3.0f, 0.5f}, {3.5f, 0.0f}}, {}},
        // From the first sample: no fade-in key before the line.
        {"from the start", 0.25f, {{10.0, 10.5, 0}}, {{1.0f, 0.5f}, {1.0f, 0.5f}, {1.5f, 0.0f}}, {}},
        // Happy changes to Sad before norm: fade out from c - min.
        {"happy then sad",
         0.25f,
         {{10.5, 10.75, 0}, {10.75, 11.5, 1}},
         {{1.25f, 0.0f}, {1.5f, 0.5f}, {1.5f, 0.5f}, {1.75f, 0.0f}},
         {{1.5f, 0.0f}, {1.75f, 1.0f}, {2.0f, 1.0f}, {2.5f, 0.0f}}},
        // An expression without a frame changes nothing.
        {"no track", 0.25f, {{10.5, 11.0, 4}}, {}, {}},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkName);
        LipSyncDesc xDesc = HappyDesc();
        xDesc.m_axExpressions[1] = {3, 1.0f};
        xDesc.m_xTiming.m_fStep = krCase.m_fStep;
        CFaceTestAnalyzer xAnalyzer;
        xAnalyzer.m_vxSpans = krCase.m_vxSpans;
        CAnimCtrl xCtrl;
        xCtrl.SetStartTime(9.0);
        CFaceTestAnimSet xSet;
        ASSERT_TRUE(CFaceAnimBuilder(&xDesc, &xAnalyzer).BuildExpressions(xCtrl, xSet, FaceTestAnim()));
        // Tracks come from the description, one for each expression with a frame, so Sad has a
        // track even in the cases where it gets no key.
        ASSERT_EQ(2, xCtrl.GetBlendTrackCount());
        ExpectFaceKeys(krCase.m_vxHappy, FaceTrackKeys(xCtrl, 0));
        ExpectFaceKeys(krCase.m_vxSad, FaceTrackKeys(xCtrl, 1));
    }
}

TEST(FaceAnimBuilder, NoExpressionFramesAddNoTrackAndOnlySample)
{
    LipSyncDesc xDesc;
    CFaceTestAnalyzer xAnalyzer;
    // The expression holds for the whole line, but the default description gives it no frame, so
    // there is nothing to blend.
    xAnalyzer.m_vxSpans = {{10.0, 12.0, 0}};
    CAnimCtrl xCtrl;
    CFaceTestAnimSet xSet;
    ASSERT_TRUE(CFaceAnimBuilder(&xDesc, &xAnalyzer).BuildExpressions(xCtrl, xSet, FaceTestAnim()));
    EXPECT_EQ(0, xCtrl.GetBlendTrackCount());
    EXPECT_TRUE(xSet.m_vpkAdded.empty());
    // The line is still sampled: 20 times over 2 seconds, which is the default step of 0.1.
    EXPECT_EQ(20u, xAnalyzer.m_vfAsked.size());
}

TEST(FaceAnimBuilder, LipSyncKeysFollowThePhonemeTiming)
{
    LipSyncDesc xDesc;
    xDesc.m_axPhonemes[1].m_iFrame = 11;
    xDesc.m_axPhonemes[20].m_iFrame = 12;
    CFaceTestAnalyzer xAnalyzer;
    CAnimCtrl xCtrl;
    // Both clocks start together, so track times here are simply times within the line.
    xCtrl.SetStartTime(xAnalyzer.m_fStart);
    CFaceTestAnimSet xSet;
    CLipSyncTiming xTiming;
    xTiming.m_iUnitsPerSecond = 100;
    xTiming.m_vxEntries.SetArraySize(2);
    // Times are in the units set above: 50 of 100 per second is 0.5 s. The 0.25 passed to the
    // builder is added, which puts the key at 0.75; the entry at 100 lands at 1.25.
    xTiming.m_vxEntries[0].m_iTime = 50;
    xTiming.m_vxEntries[0].m_vxKeys.AddEntry({1, 0.8f});
    xTiming.m_vxEntries[0].m_vxKeys.AddEntry({20, 1.0f});
    xTiming.m_vxEntries[1].m_iTime = 100;
    xTiming.m_vxEntries[1].m_vxKeys.AddEntry({5, 1.0f});   // no track
    xTiming.m_vxEntries[1].m_vxKeys.AddEntry({44, 1.0f});  // made in code, outside the table
    // A weight of 0 is written as a key like any other, which brings the phoneme back down.
    xTiming.m_vxEntries[1].m_vxKeys.AddEntry({1, 0.0f});
    ASSERT_TRUE(CFaceAnimBuilder(&xDesc, &xAnalyzer).BuildLipSync(xCtrl, xSet, FaceTestAnim(), xTiming, 0.25f));
    ASSERT_EQ(2, xCtrl.GetBlendTrackCount());
    EXPECT_EQ(11, xCtrl.GetBlendTrack(0)->m_iStartFrame);
    EXPECT_EQ(12, xCtrl.GetBlendTrack(1)->m_iEndFrame);
    // Tracks are numbered one after another, so the second has ID 1 and not its phoneme's number
    // 20.
    EXPECT_EQ(1, xCtrl.GetBlendTrack(1)->m_iID);
    ExpectFaceKeys({{0.75f, 0.8f}, {1.25f, 0.0f}}, FaceTrackKeys(xCtrl, 0));
    ExpectFaceKeys({{0.75f, 1.0f}}, FaceTrackKeys(xCtrl, 1));
}

TEST(FaceAnimBuilder, RandomMovementsComeAtRandomDistances)
{
    LipSyncDesc xDesc;
    xDesc.m_vxRandoms.SetArraySize(2);
    LipSyncDesc::CRandomDesc& rxBlink = xDesc.m_vxRandoms[0];
    rxBlink.m_iFrame = 30;
    rxBlink.m_fBlendStr = 0.75f;
    rxBlink.m_fBlendIn = 0.5f;
    rxBlink.m_fBlendOut = 0.25f;
    rxBlink.m_fDistMin = 0.4f;
    rxBlink.m_fDistMax = 0.9f;
    // Allows the movement only while no expression is shown, as -1 is the analyzer's answer for
    // none.
    rxBlink.m_iAllowedExpr = LipSyncDesc::ExprBit(-1);
    xDesc.m_vxRandoms[1].m_iFrame = 31;  // invalid: no track
    CFaceTestAnalyzer xAnalyzer;
    xAnalyzer.m_fLength = 6.0f;
    xAnalyzer.m_vxSpans = {{12.0, 13.0, 2}};
    CAnimCtrl xCtrl;
    xCtrl.SetStartTime(9.5);
    CFaceTestAnimSet xSet;
    // The builder draws from this shared generator, so it has to be seeded right before the build
    // for the draws to be repeatable.
    g_xRandom.Seed(77);
    ASSERT_TRUE(CFaceAnimBuilder(&xDesc, &xAnalyzer).BuildRandoms(xCtrl, xSet, FaceTestAnim()));
    ASSERT_EQ(1, xCtrl.GetBlendTrackCount());
    EXPECT_EQ(30, xCtrl.GetBlendTrack(0)->m_iStartFrame);

    // The same draws give the expected occurrences.
    YRandom xSame;
    xSame.Seed(77);
    FaceKeys vxExpected;
    std::vector<double> vfAsked;
    const double fMin = rxBlink.m_fDistMin;
    const double fSpan = static_cast<double>(rxBlink.m_fDistMax) - fMin;
    // Replays the builder's walk: each distance is min plus a draw times the span, between 0.4 and
    // 0.9, counted from the previous occurrence. This matches only while the builder makes exactly
    // one draw per step.
    for (double fDist = fMin + xSame.RandF() * fSpan; fDist < 6.0; fDist += fMin + xSame.RandF() * fSpan) {
        vfAsked.push_back(10.0 + fDist);
        if (fDist >= 2.0 && fDist < 3.0) {
            continue;  // Angry is not allowed
        }
        // Rise, peak and fall, shifted by the 0.5 between the two clocks. At distance 1.0 the keys
        // lie at 1.0, 1.5 and 1.75; at 0.4 the rise would begin before the line and is held at its
        // start, 0.5.
        vxExpected.push_back({static_cast<float>(0.5 + std::max(0.0, fDist - 0.5)), 0.0f});
        vxExpected.push_back({static_cast<float>(0.5 + fDist), 0.75f});
        vxExpected.push_back({static_cast<float>(0.5 + fDist + 0.25), 0.0f});
    }
    // Occurrences can be 0.4 apart while one takes 0.75 from rise to fall, so neighbours may
    // overlap. The curve keeps its keys by time, and the stable sort leaves equal times in the
    // order they were added.
    std::stable_sort(vxExpected.begin(), vxExpected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The analyzer is asked once per occurrence, including those where the movement is then not
    // allowed.
    ASSERT_EQ(vfAsked.size(), xAnalyzer.m_vfAsked.size());
    for (size_t i = 0; i < vfAsked.size(); ++i) {
        EXPECT_NEAR(vfAsked[i], xAnalyzer.m_vfAsked[i], 1e-9);
        if (i > 0) {
            const double fGap = xAnalyzer.m_vfAsked[i] - xAnalyzer.m_vfAsked[i - 1];
            EXPECT_TRUE(fGap >= 0.4 - 1e-6 && fGap <= 0.9 + 1e-6) << fGap;
        }
    }
    ExpectFaceKeys(vxExpected, FaceTrackKeys(xCtrl, 0));
}

TEST(FaceAnimBuilder, EveryBuilderRefusesWhatItCannotBuild)
{
    tltest::CLogCapture xLog;
    // The values index the two name tables below, so the orders must agree.
    enum EBuild
    {
        Expressions,
        LipSync,
        Randoms
    };
    const char* const apkNames[] = {"BuildExpressions", "BuildLipSync", "BuildRandoms"};
    // The name a builder logs for a missing analyzer; a star at the start of an expected line is
    // replaced by it.
    const char* const apkAnalyzer[] = {"TextAnalyzer", "FaceAnalyzer", "FaceAnalyzer"};
    struct SCase
    {
        const char* m_pkName;
        bool m_bDesc;
        bool m_bAnalyzer;
        float m_fLength;
        // The controller never has a track at the start, so a count of 1 makes set and controller
        // differ. The case with length 0 has it too and still succeeds: an empty line is accepted
        // before the counts are compared.
        int32_t m_iSetCount;
        bool m_bResult;
        std::string m_sLine;  // after "CFaceAnimBuilder::<builder> "
    };
    const float kfNaN = std::numeric_limits<float>::quiet_NaN();
    const SCase axCases[] = {
        {"no description", false, true, 2.0f, 0, false, "ImageAnimMap is NULL"},
        {"no analyzer", true, false, 2.0f, 0, false, "* is NULL"},
        {"differ", true, true, 2.0f, 1, false, "Animset and AnimCtrl differ!"},
        {"length 0", true, true, 0.0f, 1, true, ""},
        {"length NaN", true, true, kfNaN, 0, false, "line of "},
        {"length past a day", true, true, 1e9f, 0, false, "line of "},
    };
    for (int32_t iBuild : {Expressions, LipSync, Randoms}) {
        for (const SCase& krCase : axCases) {
            SCOPED_TRACE(std::string(apkNames[iBuild]) + ": " + krCase.m_pkName);
            LipSyncDesc xDesc = HappyDesc();
            // Gives the lip sync builder a phoneme with a frame, so that an empty controller is
            // due to the refusal and not to a lack of work.
            xDesc.m_axPhonemes[3].m_iFrame = 2;
            CFaceTestAnalyzer xAnalyzer;
            xAnalyzer.m_fLength = krCase.m_fLength;
            CFaceTestAnimSet xSet;
            xSet.m_iCount = krCase.m_iSetCount;
            CAnimCtrl xCtrl;
            CLipSyncTiming xTiming;
            xTiming.m_iUnitsPerSecond = 10;
            CFaceAnimBuilder xBuilder(krCase.m_bDesc ? &xDesc : nullptr, krCase.m_bAnalyzer ? &xAnalyzer : nullptr);
            // Drops the lines of the case before, as the check below expects exactly one.
            xLog.Clear();
            bool bResult = false;
            if (iBuild == Expressions) {
                bResult = xBuilder.BuildExpressions(xCtrl, xSet, FaceTestAnim());
            } else if (iBuild == LipSync) {
                bResult = xBuilder.BuildLipSync(xCtrl, xSet, FaceTestAnim(), xTiming, 0.0f);
            } else {
                bResult = xBuilder.BuildRandoms(xCtrl, xSet, FaceTestAnim());
            }
            EXPECT_EQ(krCase.m_bResult, bResult);
            // A refusal must come before anything is added, so that the set and the controller
            // still match.
            EXPECT_EQ(0, xCtrl.GetBlendTrackCount());
            EXPECT_TRUE(xSet.m_vpkAdded.empty());
            std::string sLine = krCase.m_sLine;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. Cutting off the star turns the text into, for example, TextAnalyzer is NULL.
            if (sLine.rfind("* ", 0) == 0) {
                sLine = apkAnalyzer[iBuild] + sLine.substr(1);
            }
            // One line that begins with the expected text (the refused
            // length's own figures follow).
            const std::vector<std::string> vsLines = tltest::CLogCapture::Texts("VeskGfx.AnimCtrl");
            if (sLine.empty()) {
                EXPECT_TRUE(vsLines.empty());
            } else {
                ASSERT_EQ(1u, vsLines.size());
                EXPECT_EQ(0u, vsLines[0].rfind(std::string("CFaceAnimBuilder::") + apkNames[iBuild] + " " + sLine, 0))
                    << vsLines[0];
            }
        }
    }
}

TEST(FaceAnimBuilder, InvalidTimingsAreRefused)
{
    tltest::CLogCapture xLog;
    LipSyncDesc xDesc = HappyDesc();
    // With a step of 0 the sampling would never move forward.
    xDesc.m_xTiming.m_fStep = 0.0f;
    CFaceTestAnalyzer xAnalyzer;
    CAnimCtrl xCtrl;
    CFaceTestAnimSet xSet;
    CFaceAnimBuilder xBuilder(&xDesc, &xAnalyzer);
    EXPECT_FALSE(xBuilder.BuildExpressions(xCtrl, xSet, FaceTestAnim()));
    CLipSyncTiming xTiming;
    // A freshly made timing has no valid number of units per second and is refused. Once that is
    // set, the infinite offset is all that is left to refuse in the next call.
    EXPECT_FALSE(xBuilder.BuildLipSync(xCtrl, xSet, FaceTestAnim(), xTiming, 0.0f));
    xTiming.m_iUnitsPerSecond = 100;
    EXPECT_FALSE(xBuilder.BuildLipSync(xCtrl, xSet, FaceTestAnim(), xTiming, std::numeric_limits<float>::infinity()));
    // One line for each refusal, in the order of the calls.
    EXPECT_EQ((std::vector<std::string>{"CFaceAnimBuilder::BuildExpressions timings are invalid!",
                                        "CFaceAnimBuilder::BuildLipSync timing is invalid!",
                                        "CFaceAnimBuilder::BuildLipSync timing is invalid!"}),
              tltest::CLogCapture::Texts("VeskGfx.AnimCtrl"));
    EXPECT_EQ(kiLogError, tltest::CLogCapture::Records().front().m_iLevel);
    EXPECT_EQ(0, xCtrl.GetBlendTrackCount());
}

TEST(FaceAnimBuilder, ASetThatRefusesTheAnimationGivesNoTrack)
{
    const LipSyncDesc xDesc = HappyDesc();
    CFaceTestAnalyzer xAnalyzer;
    xAnalyzer.m_vxSpans = {{10.5, 11.25, 0}};
    CAnimCtrl xCtrl;
    CFaceTestAnimSet xSet;
    xSet.m_bRefuse = true;
    // A refused animation is no failure of the build: the track is left out, so the counts of set
    // and controller stay equal, and the call still succeeds.
    EXPECT_TRUE(CFaceAnimBuilder(&xDesc, &xAnalyzer).BuildExpressions(xCtrl, xSet, FaceTestAnim()));
    EXPECT_EQ(0, xCtrl.GetBlendTrackCount());
    // The animation was offered once and not tried again.
    EXPECT_EQ(1u, xSet.m_vpkAdded.size());
}
