/*
 * Checks how a time becomes an animation frame and how the controller uses this for its two kinds
 * of content. Base animations form a queue in which each entry starts where the one before it
 * ends; blend tracks lie side by side, and a weight curve decides when they are active. Evaluate
 * joins the two for one moment, and the controller's start time ties the caller's clock to both.
 * The last tests send the tracks through an archive and feed it damaged bytes.
 */
#include "veskLogic/veskAnimCtrl.h"
#include "yem/yArc.h"

#include "testing/tlByteStream.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace Vesk;

// The frame is elapsed time times speed, cut to a whole number and then folded into the range by
// the mode. With 10 frames at 25 per second, 0.5 s is step 12: a loop gives 12 - 10 = 2, a
// reversed loop 9 - 2 = 7. Ping-pong has a period of 20 steps and shows both end frames twice, so
// step 12 is 7 on the way back and step 22 is 2 again.
TEST(AnimMapTimeToFrameTest, MapsElapsedTimeByMode)
{
    struct CCase
    {
        // Mode 9 stands for a value without special treatment; its rows give the same frames as
        // clamping.
        int32_t m_iMode;
        float m_fElapsed;
        int32_t m_iFrames;
        float m_fSpeed;
        // The result stays within 0 and the frame count less one, and is 0 for a count of 0.
        int32_t m_iFrame;
    };
    // Converting NaN, infinity or a float beyond the integer range to an integer is undefined in
    // C++, so the function has to settle these inputs before it converts.
    const float kfNaN = std::numeric_limits<float>::quiet_NaN();
    const float kfInf = std::numeric_limits<float>::infinity();
    const CCase vxCases[] = {
        {kiAnimFirstFrame, 0.3f, 10, 25.0f, 0},
        {kiAnimClamp, 0.1f, 10, 25.0f, 2},
        {kiAnimClamp, 2.0f, 10, 25.0f, 9},
        {kiAnimReverse, 0.0f, 10, 25.0f, 9},
        {kiAnimReverse, 0.1f, 10, 25.0f, 7},
        {kiAnimReverse, 1.0f, 10, 25.0f, 0},
        {kiAnimLoop, 0.5f, 10, 25.0f, 2},
        {kiAnimReverseLoop, 0.5f, 10, 25.0f, 7},
        {kiAnimPingPong, 0.1f, 10, 25.0f, 2},
        {kiAnimPingPong, 0.4999f, 10, 25.0f, 7},
        {kiAnimPingPong, 0.9f, 10, 25.0f, 2},
        {9, 0.1f, 10, 25.0f, 2},
        {9, 1.0f, 10, 25.0f, 9},
        {kiAnimLoop, 5.0f, 0, 25.0f, 0},
        {kiAnimLoop, 5.0f, 1, 25.0f, 0},
        {kiAnimClamp, -1.0f, 10, 25.0f, 0},
        {kiAnimClamp, kfNaN, 10, 25.0f, 0},
        {kiAnimClamp, 1e30f, 10, 25.0f, 9},
        {9, 1e30f, 10, 25.0f, 9},
        {kiAnimLoop, 1.0f, 10, kfInf, 0},
    };
    for (const CCase& krCase : vxCases) {
        EXPECT_EQ(krCase.m_iFrame,
                  AnimMapTimeToFrame(krCase.m_iMode, krCase.m_fElapsed, krCase.m_iFrames, krCase.m_fSpeed))
            << "mode " << krCase.m_iMode << " elapsed " << krCase.m_fElapsed << " frames " << krCase.m_iFrames;
    }
}

namespace {

// Two base animations: animation 3 until 2.0, then animation 5 open-ended.
CAnimCtrl TwoBaseAnims()
{
    CAnimCtrl xCtrl;
    // This is when the first entry begins; without it the queue would have no place on the clock
    // used by the tests.
    xCtrl.SetStartTime(1.0);
    // The arguments are animation, first frame, frame count, mode, end time and speed. The end is
    // a clock time and not a length, so this entry lasts from 1.0 to 2.0.
    xCtrl.AddBaseAnim(3, 10, 20, kiAnimLoop, 2.0, 25.0f);
    // The call returns the new number of entries, and an end of -1.0 leaves the entry open. EXPECT
    // is used because an ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(2, xCtrl.AddBaseAnim(5, 100, 8, kiAnimClamp, -1.0, 10.0f));
    return xCtrl;
}

}  // namespace

TEST(AnimCtrlBaseTest, QueuedAnimationsFollowEachOtherInTime)
{
    const CAnimCtrl xCtrl = TwoBaseAnims();
    EXPECT_FALSE(xCtrl.IsEmpty());
    EXPECT_EQ(0, xCtrl.FindBaseAnim(1.5));
    // The end time still belongs to the entry that ends there; the next one is found only after
    // it.
    EXPECT_EQ(0, xCtrl.FindBaseAnim(2.0));
    EXPECT_EQ(1, xCtrl.FindBaseAnim(2.1));
    EXPECT_EQ(1, xCtrl.FindBaseAnim(1e9));
    EXPECT_DOUBLE_EQ(1.0, xCtrl.GetBaseAnimStart(0));
    EXPECT_DOUBLE_EQ(2.0, xCtrl.GetBaseAnimStart(1));
    EXPECT_DOUBLE_EQ(-1.0, xCtrl.GetLastBaseAnimEnd());

    // The second counts its frames from 2.0: 0.2 s at 10 fps is frame 2.
    EXPECT_EQ(102, xCtrl.GetBaseAnimFrame(1, 2.2));
    // Half a second at 25 per second is step 12, added to the entry's first frame 10.
    EXPECT_EQ(10 + 12, xCtrl.GetBaseAnimFrame(0, 1.5));
    // Asking an entry for a time outside its own span gives -1 and no clamped frame, whether the
    // time is too late or too early. Indices outside the queue give -1 as well.
    EXPECT_EQ(-1, xCtrl.GetBaseAnimFrame(0, 2.5));
    EXPECT_EQ(-1, xCtrl.GetBaseAnimFrame(0, 0.5));
    EXPECT_EQ(-1, xCtrl.GetBaseAnimFrame(1, 1.5));
    EXPECT_EQ(-1, xCtrl.GetBaseAnimFrame(2, 3.0));
    EXPECT_EQ(-1, xCtrl.GetBaseAnimFrame(-1, 3.0));
}

TEST(AnimCtrlBaseTest, EndedQueueFindsNothing)
{
    CAnimCtrl xCtrl;
    EXPECT_TRUE(xCtrl.IsEmpty());
    EXPECT_EQ(-1, xCtrl.FindBaseAnim(0.0));
    xCtrl.AddBaseAnim(1, 0, 5, kiAnimClamp, 4.0, 25.0f);
    // The last entry is closed at 4.0 here, so nothing is left to find after it. An open end would
    // still be found.
    EXPECT_EQ(-1, xCtrl.FindBaseAnim(4.5));
    EXPECT_DOUBLE_EQ(4.0, xCtrl.GetLastBaseAnimEnd());
    xCtrl.ClearBaseAnims();
    EXPECT_TRUE(xCtrl.IsEmpty());
}

TEST(AnimCtrlBaseTest, EvaluateGivesEntryFrameAndAnimationWithinTheSet)
{
    CAnimCtrl xCtrl = TwoBaseAnims();
    DynArray<CBlendResult> vxResults;
    vxResults.SetArraySize(1);
    // Values that no call returns, so the checks below show that the outputs were really written.
    int32_t iAnim = -7;
    int32_t iFrame = -7;
    int32_t iEntry = -7;
    // The first argument is the size of the animation set: with six, the indices 0 to 5 are valid
    // and animation 5 is just accepted.
    EXPECT_TRUE(xCtrl.Evaluate(6, iAnim, vxResults, iFrame, 2.2, iEntry));
    EXPECT_EQ(1, iEntry);
    EXPECT_EQ(5, iAnim);
    EXPECT_EQ(102, iFrame);
    // Animation 5 is not in a set of five.
    EXPECT_FALSE(xCtrl.Evaluate(5, iAnim, vxResults, iFrame, 2.2, iEntry));

    CAnimCtrl xNone;
    xNone.SetStartTime(0.0);
    // Animation -1 is a valid entry that plays no base animation, so Evaluate succeeds even for a
    // set of size 0.
    xNone.AddBaseAnim(-1, 0, 1, kiAnimClamp, -1.0, 25.0f);
    EXPECT_TRUE(xNone.Evaluate(0, iAnim, vxResults, iFrame, 1.0, iEntry));
    EXPECT_EQ(-1, iAnim);
    // The array was given one result at the start and has been emptied by now.
    EXPECT_EQ(0, vxResults.NumEntries());

    // Indices below -1 come only from damaged data; they must not index the set.
    CAnimCtrl xBad;
    xBad.AddBaseAnim(-5, 0, 1, kiAnimClamp, -1.0, 25.0f);
    EXPECT_FALSE(xBad.Evaluate(10, iAnim, vxResults, iFrame, 1.0, iEntry));
    EXPECT_FALSE(CAnimCtrl().Evaluate(10, iAnim, vxResults, iFrame, 1.0, iEntry));
}

TEST(AnimCtrlBlendTest, WeightCurveDecidesActivityWeightAndFrame)
{
    CAnimCtrl xCtrl;
    const int32_t iTrack = xCtrl.AddBlendTrack(42);
    CAnimCtrl::CBlendTrack* pxTrack = xCtrl.GetBlendTrack(iTrack);
    ASSERT_NE(nullptr, pxTrack);
    // Both ends count, so 20 to 29 are ten frames, and the loop wraps after ten steps.
    pxTrack->m_iStartFrame = 20;
    pxTrack->m_iEndFrame = 29;
    pxTrack->m_iMapMode = kiAnimLoop;
    // The keys are added out of time order and the curve must sort them: weight 0 at 1.0, 1 at 2.0
    // and 0 again at 3.0.
    xCtrl.AddBlendKey(iTrack, 3.0f, 0.0f);
    xCtrl.AddBlendKey(iTrack, 1.0f, 0.0f);
    xCtrl.AddBlendKey(iTrack, 2.0f, 1.0f);

    struct CCase
    {
        // At 1.5 the weight is halfway up, 0.5, and the track has run for half a second since its
        // first key: step 12, looped to 2, so frame 22. At 1.005 the weight is above zero but
        // still too small to make the track active.
        float m_fTime;
        bool m_bActive;
        float m_fWeight;
        int32_t m_iFrame;
    };
    const CCase vxCases[] = {
        {0.5f, false, 0.0f, 0},     {1.0f, false, 0.0f, 0},     {1.005f, false, 0.0f, 0},
        {1.5f, true, 0.5f, 20 + 2}, {2.6f, true, 0.4f, 20 + 0}, {3.5f, false, 0.0f, 0},
    };
    for (const CCase& krCase : vxCases) {
        const CBlendResult xResult = xCtrl.EvalBlendTrack(iTrack, krCase.m_fTime);
        EXPECT_EQ(krCase.m_bActive ? CBlendResult::kiActive : 0u, xResult.m_iFlags) << krCase.m_fTime;
        // Weight and frame are compared for active results only; the zeros in the other rows are
        // fillers.
        if (krCase.m_bActive) {
            EXPECT_NEAR(krCase.m_fWeight, xResult.m_fWeight, 1e-5f) << krCase.m_fTime;
            EXPECT_EQ(krCase.m_iFrame, xResult.m_iFrame) << krCase.m_fTime;
        }
    }
    // The bare weight is not cut off by the activity threshold; 2.75 is a quarter above the last
    // key's zero.
    EXPECT_FLOAT_EQ(0.25f, xCtrl.EvalBlendTrackWeight(iTrack, 2.75f));
    // Just above the threshold is enough.
    EXPECT_EQ(CBlendResult::kiActive, xCtrl.EvalBlendTrack(iTrack, 1.006f).m_iFlags);
}

TEST(AnimCtrlBlendTest, EvaluatesOneResultPerTrackAsFarAsTheResultsReach)
{
    // A result type with data of its own. Evaluate must step through the array by the size of this
    // type and write only the base part.
    struct CPartResult : CBlendResult
    {
        int32_t m_iOwnerData = 77;
    };
    CAnimCtrl xCtrl;
    xCtrl.SetStartTime(10.0);
    xCtrl.AddBaseAnim(0, 0, 1, kiAnimClamp, -1.0, 25.0f);
    for (int32_t iID : {1, 2, 3}) {
        const int32_t iTrack = xCtrl.AddBlendTrack(iID);
        xCtrl.AddBlendKey(iTrack, 0.0f, 1.0f);
        xCtrl.AddBlendKey(iTrack, 1.0f, 1.0f);
    }
    // Moves the second track's keys to 5.0 and 6.0, so it is not active at 0.5 while its
    // neighbours are.
    xCtrl.OffsetBlendTrack(1, 5.0f);
    DynArray<CPartResult> vxResults;
    vxResults.SetArraySize(2);
    // Set beforehand, so that the check for 0 proves the flag was cleared and not merely left
    // alone.
    vxResults[1].m_iFlags = CBlendResult::kiActive;
    int32_t iAnim = 0;
    int32_t iFrame = 0;
    int32_t iEntry = 0;
    // Blend tracks run on controller time: 10.5 is 0.5 into the tracks.
    ASSERT_TRUE(xCtrl.Evaluate(1, iAnim, vxResults, iFrame, 10.5, iEntry));
    EXPECT_EQ(CBlendResult::kiActive, vxResults[0].m_iFlags);
    EXPECT_EQ(0u, vxResults[1].m_iFlags);
    EXPECT_EQ(77, vxResults[1].m_iOwnerData);
    // The third track has no result to go to, and the array is not enlarged for it.
    EXPECT_EQ(2, vxResults.NumEntries());
}

TEST(AnimCtrlBlendTest, TracksAreNamedFoundRemovedAndEdited)
{
    CAnimCtrl xCtrl;
    // Adding returns the index of the new track. IDs may repeat: 7 is used twice, and a search
    // gives the first track that has it.
    EXPECT_EQ(0, xCtrl.AddBlendTrack(7));
    EXPECT_EQ(1, xCtrl.AddBlendTrack(8));
    EXPECT_EQ(2, xCtrl.AddBlendTrack(7));
    const std::string sName = xCtrl.GetBlendTrack(1)->m_sName.c_str();
    // The generated name has 13 readable characters and 16 more. Its number is 1 for the second
    // track, not that track's ID 8.
    ASSERT_EQ(29u, sName.size());
    EXPECT_EQ("Slot_00000001", sName.substr(0, 13));
    EXPECT_NE(std::string(xCtrl.GetBlendTrack(0)->m_sName.c_str()), sName);
    EXPECT_EQ(25.0f, xCtrl.GetBlendTrack(1)->m_fSpeed);
    EXPECT_EQ(kiAnimClamp, xCtrl.GetBlendTrack(1)->m_iMapMode);
    EXPECT_EQ(0, xCtrl.FindBlendTrack(7));
    EXPECT_EQ(-1, xCtrl.FindBlendTrack(9));

    xCtrl.AddBlendKey(1, 2.0f, 1.0f);
    xCtrl.AddBlendKey(1, 0.5f, 0.0f);
    EXPECT_EQ(2, xCtrl.GetBlendKeyCount(1));
    EXPECT_FLOAT_EQ(0.5f, xCtrl.GetBlendTrackStart(1));
    EXPECT_FLOAT_EQ(2.0f, xCtrl.GetBlendTrackEnd(1));
    float fStart = 0.0f;
    float fEnd = 0.0f;
    xCtrl.GetBlendRange(fStart, fEnd);
    // The two tracks without keys are left out; counting their start of 0 would pull the range
    // down to 0.
    EXPECT_FLOAT_EQ(0.5f, fStart);
    EXPECT_FLOAT_EQ(2.0f, fEnd);
    xCtrl.OffsetBlendTrack(1, 1.0f);
    xCtrl.GetBlendRange(fStart, fEnd);
    EXPECT_FLOAT_EQ(3.0f, fEnd);

    xCtrl.RemoveBlendTrack(0);
    // Removal moves the later tracks down by one, so indices held from before are no longer valid.
    EXPECT_EQ(8, xCtrl.GetBlendTrackID(0));
    EXPECT_EQ(1, xCtrl.FindBlendTrack(7));
    // Resetting drops the keys but keeps the track, which the count of 2 further down confirms.
    xCtrl.ResetBlendTrack(0);
    EXPECT_EQ(0, xCtrl.GetBlendKeyCount(0));
    EXPECT_EQ(0.0f, xCtrl.GetBlendTrackStart(0));

    // Indices outside the tracks change nothing.
    for (int32_t iBad : {-1, 2, 100}) {
        xCtrl.AddBlendKey(iBad, 1.0f, 1.0f);
        xCtrl.RemoveBlendTrack(iBad);
        xCtrl.OffsetBlendTrack(iBad, 1.0f);
        EXPECT_EQ(-1, xCtrl.GetBlendTrackID(iBad));
        EXPECT_EQ(0u, xCtrl.EvalBlendTrack(iBad, 1.0f).m_iFlags);
        EXPECT_EQ(nullptr, xCtrl.GetBlendTrack(iBad));
    }
    EXPECT_EQ(2, xCtrl.GetBlendTrackCount());
    xCtrl.ClearBlendTracks();
    EXPECT_EQ(0, xCtrl.GetBlendTrackCount());
}

TEST(AnimCtrlArchiveTest, RoundTripKeepsTracksButNotModes)
{
    CAnimCtrl xCtrl;
    xCtrl.SetStartTime(4.0);
    xCtrl.AddBaseAnim(1, 0, 5, kiAnimLoop, -1.0, 25.0f);
    for (int32_t iID : {11, 12}) {
        const int32_t iTrack = xCtrl.AddBlendTrack(iID);
        CAnimCtrl::CBlendTrack* pxTrack = xCtrl.GetBlendTrack(iTrack);
        pxTrack->m_iStartFrame = iID;
        pxTrack->m_iEndFrame = iID + 9;
        pxTrack->m_fSpeed = 12.5f;
        // Set to something other than the default, so that reading back clamp shows the map mode
        // was not stored. The curve's own mode below does survive.
        pxTrack->m_iMapMode = kiAnimPingPong;
        pxTrack->m_xWeightCurve.SetMode(CKeyTrack::kiCosine);
        xCtrl.AddBlendKey(iTrack, 0.25f, 0.5f);
        xCtrl.AddBlendKey(iTrack, 1.25f, 1.0f);
    }
    tltest::ByteStream xStream;
    YArc xOut;
    ASSERT_TRUE(xOut.OpenWrite(&xStream));
    xCtrl.DoYArc(xOut);
    ASSERT_TRUE(xOut.IsOpen());
    // The writer is closed before the same stream is opened for reading.
    xOut.Close();

    CAnimCtrl xRead;
    YArc xIn;
    ASSERT_TRUE(xIn.OpenRead(&xStream));
    // DoYArc serves both directions; how the archive was opened decides whether it writes or
    // reads.
    xRead.DoYArc(xIn);
    EXPECT_TRUE(xIn.IsOpen());
    ASSERT_EQ(2, xRead.GetBlendTrackCount());
    for (int32_t i = 0; i < 2; ++i) {
        const CAnimCtrl::CBlendTrack* pkTrack = xRead.GetBlendTrack(i);
        EXPECT_STREQ(xCtrl.GetBlendTrack(i)->m_sName.c_str(), pkTrack->m_sName.c_str());
        EXPECT_EQ(11 + i, pkTrack->m_iID);
        EXPECT_EQ(11 + i, pkTrack->m_iStartFrame);
        EXPECT_EQ(20 + i, pkTrack->m_iEndFrame);
        EXPECT_EQ(12.5f, pkTrack->m_fSpeed);
        EXPECT_EQ(kiAnimClamp, pkTrack->m_iMapMode);
        EXPECT_EQ(CKeyTrack::kiCosine, pkTrack->m_xWeightCurve.GetMode());
        EXPECT_EQ(2, xRead.GetBlendKeyCount(i));
        EXPECT_FLOAT_EQ(1.25f, xRead.GetBlendTrackEnd(i));
    }
    // Neither the start time nor the queue travel in this form.
    EXPECT_DOUBLE_EQ(-1.0, xRead.GetStartTime());
    EXPECT_TRUE(xRead.IsEmpty());
}

TEST(AnimCtrlArchiveTest, DamagedTrackCountDropsTheArchiveWithoutAHugeAllocation)
{
    const std::vector<std::vector<uint8_t>> vvCases = {
        {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 0},
        {0x00, 0x00, 0x00, 0x80},
        {2, 0},
    };
    for (const std::vector<uint8_t>& krBytes : vvCases) {
        tltest::ByteStream xStream(krBytes);
        YArc xIn;
        ASSERT_TRUE(xIn.OpenRead(&xStream));
        CAnimCtrl xCtrl;
        xCtrl.DoYArc(xIn);
        // A closed archive is how the reader reports that it gave up.
        EXPECT_FALSE(xIn.IsOpen());
        // Some tracks may have been made before the data ran out, but their number must not follow
        // the damaged count.
        EXPECT_LT(xCtrl.GetBlendTrackCount(), 100000);
    }
}
