// Object animations: the script operations, hit reactions, overlay pruning,
// server queues and the per-frame step, growth, build blend and ride tracks.
#include "ClnObjAnimTestSupport.h"
#include "clnObjAnim.h"
#include "testing/tlLogCapture.h"
#include "yem/yLog.h"
#include "yem/yRandom.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace animtest;

namespace {

// Settings as they were, whatever a test changed.
struct AnimSettingsGuard
{
    // The accessor returns a reference to shared settings, so a test's writes outlast it. The
    // guard copies the whole struct on entry and assigns it back on destruction, which also covers
    // an early return from a failed ASSERT.
    AnimSettingsGuard() : m_xSaved(cln::ObjAnimSettingsForTest()) {}
    ~AnimSettingsGuard() { cln::ObjAnimSettingsForTest() = m_xSaved; }
    cln::TObjAnimSettings m_xSaved;
};

// One expected base animation. The animation index is not part of it, so ExpectQueue cannot tell
// two animations with equal frames and mode apart.
struct QueueEntry
{
    int32_t m_iStart;
    int32_t m_iFrames;
    int32_t m_iMode;
    // In seconds. Any negative value is read as open-ended, so an end before t0 cannot be
    // expressed here.
    double m_fEnd;  // after t0; -1: open
};

// Compares the whole queue in order. Speed is fixed at 25, so queues whose speed was varied, such
// as those from ApplyServerAnim, need their own checks.
void ExpectQueue(CObj& p_rxObj, double p_fT0, const std::vector<QueueEntry>& p_krvxExpected)
{
    const DynArray<Vesk::CAnimCtrl::CBaseAnim>& krvxQueue = Ctrl(p_rxObj).GetBaseAnims();
    // The sizes must match before the loop indexes the queue. A failing ASSERT only leaves this
    // helper; the calling test goes on.
    ASSERT_EQ(krvxQueue.NumEntries(), static_cast<int32_t>(p_krvxExpected.size()));
    for (size_t i = 0; i < p_krvxExpected.size(); ++i) {
        SCOPED_TRACE(i);
        const Vesk::CAnimCtrl::CBaseAnim& krEntry = krvxQueue[static_cast<int32_t>(i)];
        EXPECT_EQ(krEntry.m_iStartFrame, p_krvxExpected[i].m_iStart);
        EXPECT_EQ(krEntry.m_iFrameCount, p_krvxExpected[i].m_iFrames);
        EXPECT_EQ(krEntry.m_eAnimMode, p_krvxExpected[i].m_iMode);
        EXPECT_EQ(krEntry.m_fSpeed, 25.0f);
        if (p_krvxExpected[i].m_fEnd < 0.0) {
            EXPECT_TRUE(krEntry.IsOpenEnded());
        } else {
            EXPECT_NEAR(krEntry.m_fEndTime, p_fT0 + p_krvxExpected[i].m_fEnd, 1e-9);
        }
    }
}

// A blend description of the track id (id - 50 as unique id) with keys at
// the game times.
CObj::CBlendAnimDesc AnimBlend(int32_t p_iTrack, const std::vector<double>& p_krvfTimes)
{
    CObj::CBlendAnimDesc xDesc;
    xDesc.m_sAnim = YStr("idle");
    // The controller shows the track under the unique id plus 50, which is what TrackIds and
    // FindBlendTrack are asked for: 52 here becomes unique id 2, while 42 becomes -8.
    xDesc.m_iUniqueID = p_iTrack - 50;
    for (const double fTime : p_krvfTimes) {
        // Each key has weight 1, so only the key times differ between the blends the tests build.
        // The times are absolute game times, not offsets from the controller's start.
        xDesc.AddKey({Vesk::CGameTime(fTime), 1.0f});
    }
    return xDesc;
}

}  // namespace

// A start of -1 stands for the last frame: "idle" has 30 frames, so the entry starts at 29. The
// frame count stays 30 and is not cut to what is left.
TEST(ObjAnim, SetAnimFromTheLastFrameRunsOpenAt25FramesFromNow)
{
    AnimBench xBench;
    AnimObj* pxObj = xBench.Add("CHTR");
    pxObj->SetAnim(YStr("idle"), Vesk::kiAnimClamp, -1);
    EXPECT_EQ(Ctrl(*pxObj).GetStartTime(), xBench.Now());
    ExpectQueue(*pxObj, xBench.Now(), {{29, 30, Vesk::kiAnimClamp, -1.0}});
    EXPECT_EQ(pxObj->GetCurrentAnimName(), YStr("idle"));
    EXPECT_EQ(pxObj->GetCurrentAnimMode(), Vesk::kiAnimClamp);
    // The length covers only what remains from the start frame: frame 29 of 30 leaves one frame, 1
    // / 25 = 0.04 s.
    EXPECT_NEAR(pxObj->GetCurrentAnimLength(), 1.0f / 25.0f, 1e-6f);
    // An unknown name, and a start frame outside the animation, leave it.
    for (const int32_t iStart : {0, 30, -2}) {
        // Start 0 is valid and is paired with the unknown name, so the name alone causes that
        // refusal. 30 is one past the last frame, and -2 shows that -1 is the only negative start
        // with a meaning.
        pxObj->SetAnim(YStr(iStart == 0 ? "none" : "idle"), Vesk::kiAnimLoop, iStart);
        ExpectQueue(*pxObj, xBench.Now(), {{29, 30, Vesk::kiAnimClamp, -1.0}});
    }
}

// SetSLEAnim splits an animation at its loop section and queues up to three entries, returning the
// total length through its last argument. "work" has 100 frames and loops over 20 to 79.
TEST(ObjAnim, SetSLEAnimQueuesStartLoopsAndEnd)
{
    struct Case
    {
        const char* m_pkName;
        const char* m_pkAnim;
        int32_t m_iLoops;
        bool m_bStart;
        bool m_bEnd;
        std::vector<QueueEntry> m_vxQueue;
        double m_fLength;
    };
    // Traced for the first row: 20 start frames take 0.8 s, two loops of 60 frames add 4.8 s to
    // reach 5.6, and the end runs from the last loop frame 79 through 99, 21 frames or 0.84 s,
    // giving 6.44. A held or open last entry adds nothing beyond its frames played: the third row
    // stays at 5.6. Mode 3 is what SetAnim queues for kiAnimLoop.
    const Case kaxCases[] = {
        {"start, two loops, end", "work", 2, true, true, {{0, 20, 1, 0.8}, {20, 60, 3, 5.6}, {79, 21, 1, -1.0}}, 6.44},
        {"start alone stays open", "work", 0, true, false, {{0, 20, 1, -1.0}}, 0.8},
        {"loops without end hold the last loop frame",
         "work",
         2,
         true,
         false,
         {{0, 20, 1, 0.8}, {20, 60, 3, 5.6}, {79, 1, 0, -1.0}},
         5.6},
        {"no loop section", "idle", 2, true, true, {{0, 30, 3, -1.0}}, 0.0},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        AnimBench xBench;
        AnimObj* pxObj = xBench.Add("CHTR");
        // Gives the queue something to lose. In the "no loop section" row this entry is the one
        // expected afterwards, so the refused call must leave it alone.
        pxObj->SetAnim(YStr("idle"), Vesk::kiAnimLoop, 0);
        // Starts at a value no case expects, so the 0.0 of a refused call proves that the output
        // is written even then.
        double fLength = -1.0;
        pxObj->SetSLEAnim(YStr(krCase.m_pkAnim), krCase.m_iLoops, krCase.m_bStart, krCase.m_bEnd, fLength);
        ExpectQueue(*pxObj, xBench.Now(), krCase.m_vxQueue);
        EXPECT_NEAR(fLength, krCase.m_fLength, 1e-9);
    }
}

// The three pairs break one rule each: the last frame before the first, the last frame at 100
// where "work" ends at 99, and a negative first frame.
TEST(ObjAnim, ALoopSectionOutsideTheAnimationCountsAsNone)
{
    for (const auto& [iFirst, iLast] : {std::pair{50, 40}, std::pair{20, 100}, std::pair{-1, 10}}) {
        AnimBench xBench;
        // The section is changed before the object is added, so the object meets the altered
        // description from the start.
        xBench.m_xServices.m_xSource.m_xDesc.m_iLoopFirst = iFirst;
        xBench.m_xServices.m_xSource.m_xDesc.m_iLoopLast = iLast;
        AnimObj* pxObj = xBench.Add("CHTR");
        double fLength = -1.0;
        pxObj->SetSLEAnim(YStr("work"), 2, true, true, fLength);
        // No base animation was set here, so a refused call leaves the queue empty rather than
        // holding an earlier entry.
        EXPECT_TRUE(Ctrl(*pxObj).IsEmpty()) << iFirst << ".." << iLast;
        EXPECT_EQ(fLength, 0.0);
    }
}

// A reaction is a blend on track 46 that holds a single frame while its weight rises and falls.
// The rows cover which directions react, which set and flags are used, and how old a hit may be.
TEST(ObjAnim, HitReactions)
{
    struct Case
    {
        const char* m_pkName;
        int32_t m_iDirection;
        double m_fAge;
        bool m_bUseB;
        bool m_bBlend;
        bool m_bAddObjSpace;
        int32_t m_iAnim;  // -1: no reaction
        int32_t m_iFlags;
    };
    // Directions 0, 2, 4 and 6 react, while odd and negative ones do not. The expected flags are 1
    // for a plain hit, 3 with blending and 5 in object space. The age limit is exclusive: 0.39 s
    // still reacts, 0.4 s does not.
    const Case kaxCases[] = {
        {"direction 3", 3, 0.0, false, true, false, -1, 0},
        {"direction 1", 1, 0.0, false, true, false, -1, 0},
        {"direction 7", 7, 0.0, false, true, false, -1, 0},
        {"direction -2", -2, 0.0, false, true, false, -1, 0},
        {"direction 2 blends", 2, 0.0, false, true, false, keHitA2, 3},
        {"direction 6 of set B", 6, 0.0, true, true, false, keHitB6, 3},
        {"object space", 4, 0.0, false, false, true, keHitA4, 5},
        {"plain", 0, 0.0, false, false, false, keHitA0, 1},
        {"just young enough", 2, 0.39, false, true, false, keHitA2, 3},
        {"too old", 2, 0.4, false, true, false, -1, 0},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // Made anew in each round, so one row's settings never reach the next, even when the row
        // ends at the continue below.
        AnimSettingsGuard xGuard;
        cln::TObjAnimSettings& rxSettings = cln::ObjAnimSettingsForTest();
        rxSettings.m_bHitUseB = krCase.m_bUseB;
        rxSettings.m_bHitBlend = krCase.m_bBlend;
        rxSettings.m_bHitAddObjSpace = krCase.m_bAddObjSpace;
        AnimBench xBench;
        AnimObj* pxObj = xBench.Add("CHTR");
        // The age is made by dating the hit back, not by moving the clock, so a young hit's curve
        // starts in the past.
        const double fHit = xBench.Now() - krCase.m_fAge;
        pxObj->HitReaction(krCase.m_iDirection, fHit);
        const int32_t iTrack = Ctrl(*pxObj).FindBlendTrack(46);
        if (krCase.m_iAnim < 0) {
            EXPECT_EQ(iTrack, -1);
            continue;
        }
        ASSERT_GE(iTrack, 0);
        // Blend parts run parallel to the controller's tracks: the same index names both halves of
        // one overlay. Code that adds or removes one must do the same to the other.
        const cln::TObjBlendPart& krPart = pxObj->GetGfxInstance()->m_vxBlendParts[static_cast<size_t>(iTrack)];
        EXPECT_EQ(krPart.m_iAnimIndex, krCase.m_iAnim);
        EXPECT_EQ(krPart.m_iBindFlags, krCase.m_iFlags);
        const Vesk::CAnimCtrl::CBlendTrack& krTrack = *Ctrl(*pxObj).GetBlendTrack(iTrack);
        EXPECT_EQ(krTrack.m_iMapMode, Vesk::kiAnimFirstFrame);
        // Equal start and end frames make it a still pose. The exact frame is left open and only
        // has to lie in 0 to 19, so the test does not depend on how it is picked.
        EXPECT_EQ(krTrack.m_iStartFrame, krTrack.m_iEndFrame);
        EXPECT_GE(krTrack.m_iStartFrame, 0);
        EXPECT_LT(krTrack.m_iStartFrame, 20);
        // 0 -> 0.3 over 4 frames of 0.04 s, back to 0 over 7.
        const float fRel = static_cast<float>(fHit - Ctrl(*pxObj).GetStartTime());
        // Key times count from the controller's start, which is why the hit time was made relative
        // first. The last key lies 4 + 7 = 11 frames of 0.04 s after the hit, at 0.44.
        ASSERT_EQ(krTrack.m_xWeightCurve.GetKeyCount(), 3);
        const float afTimes[3] = {fRel, fRel + 0.16f, fRel + 0.44f};
        const float afWeights[3] = {0.0f, 0.3f, 0.0f};
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(krTrack.m_xWeightCurve.GetKey(k).m_fTime, afTimes[k], 1e-4f);
            EXPECT_FLOAT_EQ(krTrack.m_xWeightCurve.GetKey(k).m_fValue, afWeights[k]);
        }
    }
}

// The first reaction runs for 0.44 s, so a hit 0.1 s later falls inside it and must neither add a
// second track 46 nor restart the first.
TEST(ObjAnim, ASecondHitWaitsForTheFirstOnesLastKey)
{
    AnimBench xBench;
    AnimObj* pxObj = xBench.Add("CHTR");
    pxObj->HitReaction(2, xBench.Now());
    const float fFirst = Ctrl(*pxObj).GetBlendTrackStart(0);
    pxObj->HitReaction(0, xBench.Now() + 0.1);
    EXPECT_EQ(TrackIds(*pxObj), std::vector<int32_t>{46});
    EXPECT_EQ(Ctrl(*pxObj).GetBlendTrackStart(0), fFirst);
    // Once it has ended, the track is reused for the next.
    xBench.m_xServices.m_fTime += 1.0;
    // A full second has passed, beyond the 0.44 s. The new reaction takes index 0 again with its
    // own animation, and its later start shows that the curve was rebuilt.
    pxObj->HitReaction(0, xBench.Now());
    EXPECT_EQ(TrackIds(*pxObj), std::vector<int32_t>{46});
    EXPECT_EQ(pxObj->GetGfxInstance()->m_vxBlendParts[0].m_iAnimIndex, keHitA0);
    EXPECT_GT(Ctrl(*pxObj).GetBlendTrackStart(0), fFirst);
}

// SetAnim prunes the overlays as it replaces the base queue. Eight tracks go in and five stay: 47
// goes although its keys still run, 51 because its last key has passed, and 45, begun 61 s ago,
// goes although its last key is still ahead.
TEST(ObjAnim, AChangeOfTheBaseAnimationKeepsTheLastingOverlays)
{
    AnimBench xBench;
    AnimObj* pxObj = xBench.Add("CHTR");
    const double fNow = xBench.Now();
    // Puts the controller's start one second back, so that SetAnim, which starts at the current
    // time, has to shift every kept key.
    Ctrl(*pxObj).SetStartTime(fNow - 1.0);
    // Turn, ride, growth, a young hit and script blend, an old hit, a flap.
    for (const int32_t iTrack : {42, 43, 44, 47}) {
        pxObj->SetBlendAnim(AnimBlend(iTrack, {fNow, fNow + 1.0}));
    }
    pxObj->SetBlendAnim(AnimBlend(46, {fNow - 0.5, fNow + 0.5}));
    pxObj->SetBlendAnim(AnimBlend(45, {fNow - 61.0, fNow + 100.0}));
    pxObj->SetBlendAnim(AnimBlend(51, {fNow - 2.0, fNow - 0.5}));
    // FLT_MAX as the last key time makes a blend that does not end by itself.
    pxObj->SetBlendAnim(AnimBlend(52, {fNow, FLT_MAX}));
    // Track 42 was added first and survives, so index 0 names the same track before and after. Its
    // first key lies at 1.0 here and at 0.0 under the new start.
    const float fBefore = Ctrl(*pxObj).GetBlendTrackStart(0);
    pxObj->SetAnim(YStr("walk"), Vesk::kiAnimLoop, 0);
    EXPECT_EQ(TrackIds(*pxObj), (std::vector<int32_t>{42, 43, 44, 46, 52}));
    // The parts are pruned together with the tracks; a count other than five would leave the two
    // lists out of step.
    EXPECT_EQ(pxObj->GetGfxInstance()->m_vxBlendParts.size(), 5u);
    // The keys keep their game times under the new start.
    EXPECT_NEAR(Ctrl(*pxObj).GetBlendTrackStart(0), fBefore - 1.0f, 1e-4f);
}

// The flap's track 47 is derived from the object's attributes, so a base change may drop it:
// UpdateFlap makes it again from the end time and direction.
TEST(ObjAnim, TheFlapTrackIsRemovedByAChangeAndRebuiltByUpdateFlap)
{
    AnimBench xBench;
    AnimObj* pxFlag = xBench.Add("DOFL");
    ZEM::CAttribs& rxAttribs = pxFlag->UseAttribs();
    // The end time is absolute. Two seconds remain here, and after the clock moves on by 0.5 the
    // rebuilt curve has 1.5 left.
    rxAttribs.SetValue(YStr("endtime"), Vesk::CGameTime(xBench.Now() + 2.0));
    rxAttribs.SetValue(YStr("updown_dir"), "up");
    xBench.m_xMgr.UpdateFlaps();
    EXPECT_EQ(TrackIds(*pxFlag), std::vector<int32_t>{47});
    pxFlag->SetAnim(YStr("idle"), Vesk::kiAnimLoop, 0);
    EXPECT_TRUE(TrackIds(*pxFlag).empty());
    xBench.m_xServices.m_fTime += 0.5;
    pxFlag->UpdateFlap();
    ASSERT_EQ(TrackIds(*pxFlag), std::vector<int32_t>{47});
    // SetAnim had set the start to the earlier time, so this shows that UpdateFlap moves the
    // controller's start to the present, which is why the first key below lies at 0.
    EXPECT_EQ(Ctrl(*pxFlag).GetStartTime(), xBench.Now());
    const Vesk::CKeyTrack& krCurve = Ctrl(*pxFlag).GetBlendTrack(0)->m_xWeightCurve;
    ASSERT_EQ(krCurve.GetKeyCount(), 3);
    // The third key holds the final weight for good. Without it the overlay would count as ended
    // once the flap reached its position.
    const float afTimes[3] = {0.0f, 1.5f, FLT_MAX};
    const float afWeights[3] = {0.0f, 1.0f, 1.0f};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(krCurve.GetKey(k).m_fTime, afTimes[k]);
        EXPECT_FLOAT_EQ(krCurve.GetKey(k).m_fValue, afWeights[k]);
    }
    // Half way down from there starts at the weight reached.
    rxAttribs.SetValue(YStr("updown_dir"), "down");
    // 0.75 s is half of the 1.5 s rise, so the weight stands at 0.5. This time the track still
    // exists, and the new curve takes over from that weight instead of jumping to an end position.
    xBench.m_xServices.m_fTime += 0.75;
    pxFlag->UpdateFlap();
    EXPECT_NEAR(Ctrl(*pxFlag).GetBlendTrack(0)->m_xWeightCurve.GetKey(0).m_fValue, 0.5f, 1e-4f);
}

// Tracks and parts are matched by index alone, so once their counts differ there is no telling
// which part belongs to which track. The whole overlay set is dropped with a warning.
TEST(ObjAnim, TracksThatDisagreeWithTheirPartsAreAllCleared)
{
    AnimBench xBench;
    AnimObj* pxObj = xBench.Add("CHTR");
    pxObj->SetBlendAnim(AnimBlend(42, {xBench.Now()}));
    pxObj->SetBlendAnim(AnimBlend(43, {xBench.Now()}));
    // Leaves two tracks with one part, the mismatch that ApplyServerAnim has to notice.
    pxObj->UseGfxInstance()->m_vxBlendParts.pop_back();
    // Gives the lean a real value, so that finding -FLT_MAX afterwards proves a reset. A
    // remembered lean would otherwise outlive the turn track 42 it belongs to.
    pxObj->SetTurnLean(0.5f);
    tltest::CLogCapture xLog;
    Vesk::CAnimCtrl xServer;
    xServer.SetStartTime(xBench.Now());
    pxObj->ApplyServerAnim(xServer);
    EXPECT_TRUE(TrackIds(*pxObj).empty());
    EXPECT_TRUE(pxObj->GetGfxInstance()->m_vxBlendParts.empty());
    EXPECT_EQ(pxObj->GetTurnLean(), -FLT_MAX);
    EXPECT_NE(tltest::CLogCapture::Joined(kiLogWarn).find("Overlay Anims corrupted!"), std::string::npos);
}

namespace {

// Builds a controller as the server would send it: one open-ended entry from frame 0 at speed 25.
// The start time decides whether ApplyServerAnim switches at once or later.
Vesk::CAnimCtrl AnimServerCtrl(double p_fStart, int32_t p_iAnim, int32_t p_iMode, int32_t p_iFrames)
{
    Vesk::CAnimCtrl xCtrl;
    xCtrl.SetStartTime(p_fStart);
    xCtrl.AddBaseAnim(p_iAnim, 0, p_iFrames, p_iMode, -1.0, 25.0f);
    return xCtrl;
}

// The walking speed of the recurrence, from server handle x graphic id 9.
float AnimWalkSpeed(uint32_t p_iSrvHandle)
{
    // Repeats the expected arithmetic on its own, in unsigned 32 bits so that overflow wraps. The
    // second step is fed the 15-bit result of the first, not its full state. Handle 1 gives seed
    // 9, then 68, then 260, so the speed is 24 + 520 / 32767, about 24.016. The range is 24 to 26.
    const uint32_t iSeed = p_iSrvHandle * 9u;
    const uint32_t iW = ((iSeed * 214013u + 2531011u) >> 16) & 0x7fffu;
    const uint32_t iV = ((iW * 214013u + 2531011u) >> 16) & 0x7fffu;
    return 24.0f + 2.0f * static_cast<float>(iV) / 32767.0f;
}

}  // namespace

// The sent speed of 25 is replaced by one derived from the server handle. The second round proves
// that applying again gives the same speed, so a walker does not change pace with each update.
TEST(ObjAnimServer, EachObjectWalksAtItsOwnFixedSpeed)
{
    AnimBench xBench;
    AnimObj* pxOne = xBench.Add("CHTR", 1);
    AnimObj* pxTwo = xBench.Add("CHTR", 2);
    for (int32_t iRound = 0; iRound < 2; ++iRound) {
        pxOne->ApplyServerAnim(AnimServerCtrl(xBench.Now(), keWalk, Vesk::kiAnimLoop, 40));
        pxTwo->ApplyServerAnim(AnimServerCtrl(xBench.Now(), keWalk, Vesk::kiAnimLoop, 40));
        EXPECT_FLOAT_EQ(Ctrl(*pxOne).GetBaseAnims()[0].m_fSpeed, AnimWalkSpeed(1));
        EXPECT_FLOAT_EQ(Ctrl(*pxTwo).GetBaseAnims()[0].m_fSpeed, AnimWalkSpeed(2));
    }
    EXPECT_NE(AnimWalkSpeed(1), AnimWalkSpeed(2));
}

TEST(ObjAnimServer, AFlaggedLoopAloneIsVariedByUpToATenth)
{
    // A fixed seed makes the fifty draws repeatable, which the spread checks below rely on.
    g_xRandom.Seed(7);
    float fMin = 100.0f;
    float fMax = 0.0f;
    for (int32_t i = 0; i < 50; ++i) {
        AnimBench xBench;
        AnimObj* pxObj = xBench.Add("CHTR");
        pxObj->ApplyServerAnim(AnimServerCtrl(xBench.Now(), keWork, Vesk::kiAnimLoop, 100));
        const float fSpeed = Ctrl(*pxObj).GetBaseAnims()[0].m_fSpeed;
        fMin = std::min(fMin, fSpeed);
        fMax = std::max(fMax, fSpeed);
    }
    // A tenth of 25 is 2.5, hence 22.5 to 27.5. The two checks after the bounds fail if the speed
    // is left at 25 or varied to one side only.
    EXPECT_GE(fMin, 22.5f);
    EXPECT_LE(fMax, 27.5f);
    EXPECT_LT(fMin, 24.0f);
    EXPECT_GT(fMax, 26.0f);
    // Not looping, or not flagged: as sent.
    AnimBench xBench;
    AnimObj* pxObj = xBench.Add("CHTR");
    // Each pair lacks one of the two conditions: "work" is flagged but clamped, "idle" loops but
    // is not flagged.
    for (const auto& [iAnim, iMode] : {std::pair{keWork, Vesk::kiAnimClamp}, std::pair{keIdle, Vesk::kiAnimLoop}}) {
        pxObj->ApplyServerAnim(AnimServerCtrl(xBench.Now(), iAnim, iMode, kaiAnimFrames[iAnim]));
        EXPECT_EQ(Ctrl(*pxObj).GetBaseAnims()[0].m_fSpeed, 25.0f);
    }
}

// Indices and frames from the server are checked against the object's own description before use.
// One bad entry refuses the whole queue.
TEST(ObjAnimServer, AQueueNamingAnAnimationOrFramesOutsideTheDescriptionIsRefused)
{
    struct Case
    {
        int32_t m_iAnim;
        int32_t m_iStart;
        int32_t m_iFrames;
    };
    // With 30 frames in "idle", 0 frames, start 30 and start -1 are all outside. Unlike in
    // SetAnim, -1 has no special meaning here.
    const Case kaxCases[] = {{-1, 0, 30}, {keAnims, 0, 30}, {keIdle, 0, 0}, {keIdle, 30, 30}, {keIdle, -1, 30}};
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(std::to_string(krCase.m_iAnim) + " " + std::to_string(krCase.m_iStart));
        AnimBench xBench;
        AnimObj* pxObj = xBench.Add("CHTR");
        Vesk::CAnimCtrl xCtrl;
        xCtrl.SetStartTime(xBench.Now());
        // A valid entry comes first, so the empty queue below shows that nothing is kept up to the
        // bad one.
        xCtrl.AddBaseAnim(keWalk, 0, 40, Vesk::kiAnimLoop, xBench.Now() + 1.0, 25.0f);
        xCtrl.AddBaseAnim(krCase.m_iAnim, krCase.m_iStart, krCase.m_iFrames, Vesk::kiAnimLoop, -1.0, 25.0f);
        tltest::CLogCapture xLog;
        pxObj->ApplyServerAnim(xCtrl);
        EXPECT_TRUE(Ctrl(*pxObj).IsEmpty());
        EXPECT_NE(tltest::CLogCapture::Joined(kiLogWarn).find("ApplyServerAnim"), std::string::npos);
    }
    // A script blend likewise.
    AnimBench xBench;
    AnimObj* pxObj = xBench.Add("CHTR");
    CObj::CBlendAnimDesc xBlend = AnimBlend(60, {xBench.Now()});
    // One past the last frame, 29. The blend is refused as a whole rather than cut to fit.
    xBlend.m_iEndFrame = 30;
    pxObj->SetBlendAnim(xBlend);
    EXPECT_TRUE(TrackIds(*pxObj).empty());
}

// A controller whose start lies ahead is kept pending, and AnimateInstance puts it in place once
// its time is reached. Only the base animations come from the server; the overlays stay the
// client's.
TEST(ObjAnimServer, AControllerStartingLaterSwitchesAtItsTimeKeepingTheClientsOverlays)
{
    AnimBench xBench;
    AnimObj* pxObj = xBench.Add("CHTR");
    pxObj->SetAnim(YStr("idle"), Vesk::kiAnimLoop, 0);
    pxObj->SetBlendAnim(AnimBlend(52, {xBench.Now(), FLT_MAX}));
    Vesk::CAnimCtrl xLater = AnimServerCtrl(xBench.Now() + 1.0, keWork, Vesk::kiAnimClamp, 100);
    // A track of the server's own, which must not show up among the object's tracks after the
    // switch.
    xLater.AddBlendTrack(99);
    pxObj->ApplyServerAnim(xLater);
    (void)pxObj->AnimateInstance(xBench.Now() + 0.5);
    EXPECT_EQ(Ctrl(*pxObj).GetBaseAnims()[0].m_iAnimIndex, keIdle);
    // Lands exactly on the pending start, so the switch has to happen at that time and not only
    // after it.
    xBench.m_xServices.m_fTime += 1.0;
    (void)pxObj->AnimateInstance(xBench.Now());
    EXPECT_EQ(Ctrl(*pxObj).GetBaseAnims()[0].m_iAnimIndex, keWork);
    EXPECT_EQ(TrackIds(*pxObj), std::vector<int32_t>{52});
    EXPECT_EQ(pxObj->GetGfxInstance()->m_vxBlendParts.size(), 1u);
    // The pending mark must go with the switch, or the same controller would be put in place again
    // on later steps.
    EXPECT_FALSE(pxObj->GetGfxInstance()->m_bPending);
    // One that starts now switches at once, overlays kept too.
    pxObj->ApplyServerAnim(xLater = AnimServerCtrl(xBench.Now(), keWalk, Vesk::kiAnimLoop, 40));
    EXPECT_EQ(Ctrl(*pxObj).GetBaseAnims()[0].m_iAnimIndex, keWalk);
    EXPECT_EQ(TrackIds(*pxObj), std::vector<int32_t>{52});
}

TEST(ObjAnimServer, AShipWithoutCrewHoldsItsStateLayer)
{
    AnimBench xBench;
    AnimObj* pxShip = xBench.Add("SHIP");
    // Set before the server animation is applied, so that the state is already there when the
    // overlays are looked at.
    pxShip->SetState(CObj::kdwStateNoCrew, true);
    pxShip->ApplyServerAnim(AnimServerCtrl(xBench.Now(), keIdle, Vesk::kiAnimLoop, 30));
    const int32_t iTrack = Ctrl(*pxShip).FindBlendTrack(45);
    ASSERT_GE(iTrack, 0);
    const Vesk::CAnimCtrl::CBlendTrack& krTrack = *Ctrl(*pxShip).GetBlendTrack(iTrack);
    EXPECT_EQ(krTrack.m_iMapMode, Vesk::kiAnimFirstFrame);
    EXPECT_EQ(krTrack.m_iStartFrame, 11);
    EXPECT_EQ(pxShip->GetGfxInstance()->m_vxBlendParts[static_cast<size_t>(iTrack)].m_iAnimIndex, keStateOn);
    // "Off" plays once from the start and replaces it.
    pxShip->SetStateLayer(false, false);
    // A single 45 shows that the new layer took the old one's place instead of being added beside
    // it.
    EXPECT_EQ(TrackIds(*pxShip), std::vector<int32_t>{45});
    EXPECT_EQ(Ctrl(*pxShip).GetBlendTrack(0)->m_iMapMode, Vesk::kiAnimClamp);
    EXPECT_EQ(Ctrl(*pxShip).GetBlendTrack(0)->m_iStartFrame, 0);
}

// Effects run for the frames after the last one shown, up to and including the new one. The
// journal of the bench's services records each.
TEST(ObjAnimStep, TheSameTimeGivesTheCachedFrameAndEffectsRunBetweenFrames)
{
    AnimBench xBench;
    // Effect descriptions of animation 0 of the object's entry (set 0,
    // entry 0) at these frames; one of another animation.
    for (int32_t iFrame : {-1, 0, 5, 6, 17, 18}) {
        // Frame -1 sits on the open lower bound and must not run. 5 and 6 lie on either side of
        // the first step's end, 17 and 18 on either side of the second's.
        ZEM::CEffectInfo xInfo;
        xInfo.m_sEffectClass = ("f" + std::to_string(iFrame)).c_str();
        xInfo.m_iFrame = iFrame;
        xBench.m_xMgr.GetAnimEvents().Add(xInfo);
    }
    ZEM::CEffectInfo xOther;
    xOther.m_sEffectClass = "other";
    // Frame 3 lies within the first step, so this effect would run if the event index were
    // ignored.
    xOther.m_wEventIndex = 1;
    xOther.m_iFrame = 3;
    xBench.m_xMgr.GetAnimEvents().Add(xOther);
    AnimObj* pxObj = xBench.Add("CHTR");
    pxObj->SetAnim(YStr("idle"), Vesk::kiAnimClamp, 0);
    const double fNow = xBench.Now();
    EXPECT_EQ(pxObj->AnimateInstance(fNow + 0.2), 5);
    // A new entry: from its start frame - 1, so frame 0 counts.
    EXPECT_TRUE(xBench.m_xServices.Noted("fx f0"));
    EXPECT_TRUE(xBench.m_xServices.Noted("fx f5"));
    EXPECT_EQ(xBench.m_xServices.CountNotes("fx"), 2);
    // Changed behind the object's back: computing anew would give 10 + 5 = 15, so the 5 that
    // follows can only be the cached frame.
    Ctrl(*pxObj).GetBaseAnims()[0].m_iStartFrame = 10;
    EXPECT_EQ(pxObj->AnimateInstance(fNow + 0.2), 5);
    EXPECT_EQ(pxObj->GetCurrentAnimFrame(), 5);
    // 0.3 s is 7.5 frames from the altered start 10, so 17. The step covers the frames after 5 up
    // to 17.
    EXPECT_EQ(pxObj->AnimateInstance(fNow + 0.3), 17);
    EXPECT_TRUE(xBench.m_xServices.Noted("fx f6"));
    EXPECT_TRUE(xBench.m_xServices.Noted("fx f17"));
    const size_t iNotes = xBench.m_xServices.m_vsJournal.size();
    // 0.301 s still falls in frame 17. The time differs, so the cache does not answer, yet no
    // frame was passed and nothing may be noted.
    EXPECT_EQ(pxObj->AnimateInstance(fNow + 0.301), 17);
    EXPECT_EQ(xBench.m_xServices.CountNotes("fx"), 4);
    EXPECT_EQ(xBench.m_xServices.m_vsJournal.size(), iNotes);
}

TEST(ObjAnimStep, AFrameSoundPlaysOnceAndOnlyWithSoundOnAndTheClockRunning)
{
    struct Case
    {
        const char* m_pkName;
        bool m_bSoundOn;
        bool m_bClockRuns;
        double m_fTo;
        int32_t m_iPlayed;
    };
    // At 25 frames a second, 0.3 s reaches frame 7 and passes 5. The last row first steps to 0.24
    // s, past frame 5, and then to 0.55 s, frame 13, so that only the two unusable sounds lie
    // between.
    const Case kaxCases[] = {
        {"frame 5 passed", true, true, 0.3, 1},
        {"sound off", false, true, 0.3, 0},
        {"clock stopped", true, false, 0.3, 0},
        // Frame 10's sound has no name; 12's lies beyond the table.
        {"frames 6 to 13", true, true, 0.55, 0},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        AnimBench xBench;
        AnimObj* pxObj = xBench.Add("CHTR");
        pxObj->SetAnim(YStr("idle"), Vesk::kiAnimClamp, 0);
        const double fNow = xBench.Now();
        xBench.m_xServices.m_bSoundOn = krCase.m_bSoundOn;
        xBench.m_xServices.m_bClockRuns = krCase.m_bClockRuns;
        (void)pxObj->AnimateInstance(krCase.m_fTo > 0.5 ? fNow + 0.24 : fNow);
        // Drops what the first step noted, so only the step under test is counted. That step is
        // then made twice at the same time to show that the sound is not repeated.
        xBench.m_xServices.m_vsJournal.clear();
        (void)pxObj->AnimateInstance(fNow + krCase.m_fTo);
        (void)pxObj->AnimateInstance(fNow + krCase.m_fTo);
        EXPECT_EQ(xBench.m_xServices.CountNotes("sound step.wav"), krCase.m_iPlayed);
        // Counting without the file name also catches a sound noted under another or an empty
        // name.
        EXPECT_EQ(xBench.m_xServices.CountNotes("sound"), krCase.m_iPlayed);
    }
}

TEST(ObjAnimStep, TheBuildBlendFadesInOverHalfASecondAndGoesWhenFinished)
{
    // Level 4 counts as finished and loses its blend after the fade; level 2 keeps it.
    for (const int32_t iLevel : {2, 4}) {
        AnimBench xBench;
        AnimObj* pxHall = xBench.Add("BLDG");
        pxHall->SetConstructLevel(iLevel);
        pxHall->UpdateBuildBlend(pxHall->GetFlags());
        const cln::CObjGfxInstance* pkInst = pxHall->GetGfxInstance();
        ASSERT_TRUE(pkInst->m_bBuildBlend);
        (void)pxHall->AnimateInstance(xBench.Now() + 0.25);
        // The front element is the part fading in: 0.25 s of the 0.5 s fade gives weight 0.5.
        EXPECT_FLOAT_EQ(pkInst->m_vxBuildElems.front().m_fWeight, 0.5f);
        (void)pxHall->AnimateInstance(xBench.Now() + 0.5);
        EXPECT_EQ(pkInst->m_bBuildBlend, iLevel != 4) << iLevel;
    }
}

TEST(ObjAnimOverlays, GrowthWeightsTheGrowthTrackByWhatRemains)
{
    struct Case
    {
        const char* m_pkName;
        double m_fVirtual;
        float m_fDuration;
        double m_fDayLength;
        float m_fWeight;  // -1: no track
    };
    // Duration is in days: 2 days of length 100 make 200. At 110, with birth at 10, half has
    // passed and 0.5 remains. At 209.5 only 0.0025 remains, which is too little for a track. A
    // zero duration or day length would otherwise end up as a divisor.
    const Case kaxCases[] = {
        {"half grown", 110.0, 2.0f, 100.0, 0.5f},
        {"nearly grown", 209.5, 2.0f, 100.0, -1.0f},
        {"no duration", 60.0, 0.0f, 100.0, -1.0f},
        {"no day length", 60.0, 2.0f, 0.0, -1.0f},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        AnimBench xBench;
        xBench.m_xServices.m_fVirtualTime = krCase.m_fVirtual;
        xBench.m_xServices.m_fDayLength = krCase.m_fDayLength;
        AnimObj* pxFood = xBench.Add("FOOD");
        ZEM::CAttribs& rxAttribs = pxFood->UseAttribs();
        rxAttribs.SetValue(YStr("birth_time"), 10.0f);
        rxAttribs.SetValue(YStr("die_time"), 0.0f);
        rxAttribs.SetValue(YStr("growup_duration"), krCase.m_fDuration);
        if (krCase.m_fWeight < 0.0f) {
            // Without a track to begin with, finding none would prove nothing; this way
            // UpdateGrowth has to remove it.
            pxFood->SetBlendAnim(AnimBlend(44, {xBench.Now()}));
        }
        pxFood->UpdateGrowth();
        const int32_t iTrack = Ctrl(*pxFood).FindBlendTrack(44);
        if (krCase.m_fWeight < 0.0f) {
            EXPECT_EQ(iTrack, -1);
            continue;
        }
        ASSERT_GE(iTrack, 0);
        const cln::TObjBlendPart& krPart = pxFood->GetGfxInstance()->m_vxBlendParts[static_cast<size_t>(iTrack)];
        EXPECT_FLOAT_EQ(krPart.m_fWeight, krCase.m_fWeight);
        EXPECT_TRUE(krPart.m_bActive);
    }
}

// The object is a BLDG in every row. Only the kind in the graphic description changes, so the
// masks must come from there. "Tree" has none and still gets its elements, with zero masks.
TEST(ObjAnimOverlays, TheBuildBlendMasksFollowTheDescriptionKind)
{
    struct Case
    {
        const char* m_pkKind;
        uint32_t m_adwMasks[3];  // a, b, c
    };
    const Case kaxCases[] = {
        {"Bldg", {64, 32, 384}},
        {"Wall", {524288, 262144, 1610612736}},
        {"Fiel", {1024, 512, 6144}},
        {"Tree", {0, 0, 0}},
    };
    for (const Case& krCase : kaxCases) {
        for (const int32_t iLevel : {0, 2, 4}) {
            SCOPED_TRACE(std::string(krCase.m_pkKind) + " " + std::to_string(iLevel));
            AnimBench xBench;
            xBench.m_xServices.m_xSource.m_xDesc.m_dwKind = objtest::TypeCode(krCase.m_pkKind);
            AnimObj* pxHall = xBench.Add("BLDG");
            pxHall->SetConstructLevel(iLevel);
            pxHall->UpdateBuildBlend(pxHall->GetFlags());
            const std::vector<cln::TObjBuildBlendElem>& krvxElems = pxHall->GetGfxInstance()->m_vxBuildElems;
            // Level 2 has an element fading in and one fading out. Level 0 has nothing to bring in
            // and level 4 nothing left to take out, so each has one, which is why front and back
            // are checked under separate conditions.
            ASSERT_EQ(krvxElems.size(), iLevel == 2 ? 2u : 1u);
            EXPECT_EQ(pxHall->GetGfxInstance()->m_viBuildParts.size(), 6u);
            const uint32_t a = krCase.m_adwMasks[0], b = krCase.m_adwMasks[1], c = krCase.m_adwMasks[2];
            if (iLevel > 0) {
                const cln::TObjBuildBlendElem& krIn = krvxElems.front();
                EXPECT_EQ(krIn.m_adwMasks[0], c);
                EXPECT_EQ(krIn.m_adwMasks[1], 0u);
                EXPECT_EQ(krIn.m_adwMasks[2], a);
                EXPECT_TRUE(krIn.m_bOn);
                // The level as a single bit: level 2 gives 4, level 4 gives 16.
                EXPECT_EQ(krIn.m_vdwTo, std::vector<uint32_t>{1u << iLevel});
            }
            if (iLevel < 4) {
                const cln::TObjBuildBlendElem& krOut = krvxElems.back();
                EXPECT_EQ(krOut.m_adwMasks[0], c);
                EXPECT_EQ(krOut.m_adwMasks[1], b);
                EXPECT_EQ(krOut.m_adwMasks[2], 0u);
                EXPECT_FALSE(krOut.m_bOn);
                EXPECT_EQ(krOut.m_vdwFrom, std::vector<uint32_t>{1u << iLevel});
            }
        }
    }
}

// One ride uses four tracks that share id 43, so a search by id finds only one of them. Setting up
// again must remove all four first.
TEST(ObjAnimOverlays, RideTracksNeverPileUp)
{
    AnimBench xBench;
    AnimObj* pxHorse = xBench.Add("ANML", 1);
    AnimObj* pxRider = xBench.Add("CHTR", 2);
    ASSERT_TRUE(pxHorse->LinkTo(1, *pxRider));
    pxRider->UseLink().m_byFlags = 1;
    pxRider->UpdateRideSim();
    EXPECT_EQ(TrackIds(*pxRider), (std::vector<int32_t>{43, 43, 43, 43}));
    EXPECT_TRUE(pxRider->IsRideSim());
    // The update is called on the rider, but the simulation is kept in the link table of the
    // horse. The reference is read only before the Unlink below.
    const cln::CObjLinkTable& krTable = *pxHorse->GetLinkTable();
    ASSERT_EQ(krTable.m_vxRides.size(), 1u);
    EXPECT_EQ(krTable.m_vxRides[0].m_vScale.z, 12.0f);
    EXPECT_EQ(krTable.m_vxRides[0].m_iState, Vesk::CRideSim::kiActive);
    EXPECT_EQ(krTable.m_viSlotSprings.at(krTable.m_abyMap[1]), 0);
    for (int32_t k = 0; k < 4; ++k) {
        // The four tracks differ only in start frame and bound part, both 1 to 4 in track order.
        EXPECT_EQ(Ctrl(*pxRider).GetBlendTrack(k)->m_iStartFrame, k + 1);
        EXPECT_EQ(pxRider->GetGfxInstance()->m_vxBlendParts[static_cast<size_t>(k)].m_iBindA, k + 1);
    }
    // A change of the base animation turns the simulation off but keeps the
    // tracks; setting it up again makes four, not eight.
    pxRider->SetAnim(YStr("idle"), Vesk::kiAnimLoop, 0);
    EXPECT_FALSE(pxRider->IsRideSim());
    pxRider->UpdateRideSim();
    EXPECT_EQ(TrackIds(*pxRider), (std::vector<int32_t>{43, 43, 43, 43}));
    EXPECT_EQ(pxRider->GetGfxInstance()->m_vxBlendParts.size(), 4u);
    pxRider->Unlink();
    pxRider->UpdateRideSim();
    // With the link gone, the update is what clears the tracks; a base change alone leaves them.
    EXPECT_TRUE(TrackIds(*pxRider).empty());
    EXPECT_FALSE(pxRider->IsRideSim());
}
