// PrepareRender of one object on a recording renderer, TowFollow and
// HorizontalAngle.
#include "ClnObjRenderTestSupport.h"
#include "clnObjects/clnGhost.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace objrender;

namespace {

constexpr float kfPi = 3.14159265f;

Quat TurnZ(float p_fAngle)
{
    Quat xRot;
    xRot.SetRotationZ(p_fAngle);
    return xRot;
}

// The turn about z between two rotations.
float TurnBetween(const Quat& p_krxA, const Quat& p_krxB)
{
    // For unit quaternions the conjugate is the inverse, so this product is the turn that leads
    // from the first rotation to the second.
    const Quat xDelta = Quat(-p_krxA.x, -p_krxA.y, -p_krxA.z, p_krxA.w) * p_krxB;
    // A turn by a about z has z = sin(a / 2) and w = cos(a / 2), so doubling the arc tangent gives
    // a back, for example 1.0 for TurnZ(1.0). It holds only for turns about z, and the result can
    // lie anywhere from -2 pi to 2 pi.
    return 2.0f * std::atan2(xDelta.z, xDelta.w);
}

}  // namespace

TEST(ObjPrepare, AnObjectIsPreparedOncePerPass)
{
    RenderBench xBench;
    RenderObj* pxObj = xBench.Add("CHTR", Vec3(5, 0, 0));
    ASSERT_TRUE(xBench.Prepare(*pxObj));
    // Called directly, so no new pass has begun: the object notices that it was already prepared,
    // returns false and is not drawn again. The bench's Prepare starts a new pass each time.
    EXPECT_FALSE(pxObj->PrepareRender(xBench.m_xRenderer, cln::TObjPrepareArgs()));
    EXPECT_EQ(xBench.m_xRenderer.Count(pxObj), 1);
    EXPECT_TRUE(xBench.Prepare(*pxObj));
    EXPECT_EQ(xBench.m_xRenderer.Count(pxObj), 2);
}

TEST(ObjPrepare, MeshAndTypeSwitchesDecideWhatIsDrawn)
{
    struct Case
    {
        const char* m_pkType;
        bool m_bDynamic;
        bool m_bDynamicSwitch;
        bool m_bStaticSwitch;
        bool m_bCharSwitch;
        bool m_bDrawn;
    };
    const Case axCases[] = {
        {"CHTR", true, true, true, false, false},   // its type switch is off
        {"ANML", true, true, true, false, true},    // another type's switch is off
        {"ANML", true, false, true, true, false},   // no dynamic mesh at all
        {"CHTR", false, false, true, true, true},   // a static one is still drawn
        {"BLDG", false, true, false, true, false},  // no static mesh at all
        {"FRUI", false, true, true, true, true},    // no switch of its own
    };
    for (const Case& krCase : axCases) {
        RenderBench xBench;
        // The switches live outside the bench and are shared, so each case writes all three that
        // it depends on.
        Vesk::CRenderSwitches& rxS = Vesk::RenderSwitches();
        rxS.m_bRenderDynamicMesh = krCase.m_bDynamicSwitch;
        rxS.m_bRenderStaticMesh = krCase.m_bStaticSwitch;
        // The kind with index 2 is the one for "CHTR". The "ANML" and "FRUI" rows show that it
        // leaves other types alone.
        rxS.m_abRenderKinds[2] = krCase.m_bCharSwitch;
        RenderObj* pxObj = xBench.Add(krCase.m_pkType, Vec3(5, 0, 0));
        cln::TObjPrepareArgs xArgs;
        // Chooses which of the two mesh switches applies to the object; the other one then has no
        // effect on it.
        xArgs.m_bDynamic = krCase.m_bDynamic;
        EXPECT_EQ(xBench.Prepare(*pxObj, xArgs), krCase.m_bDrawn) << krCase.m_pkType;
        EXPECT_EQ(xBench.m_xRenderer.Count(pxObj), krCase.m_bDrawn ? 1 : 0) << krCase.m_pkType;
    }
}

TEST(ObjPrepare, LightAndSoundMarkersOnlyInTheEditorWithTheirDisplay)
{
    for (const int32_t iKind : {cln::IModeView::kiKindGame, cln::IModeView::kiKindLevelEditor}) {
        RenderBench xBench;
        xBench.m_xServices.m_xMode.m_iKind = iKind;
        RenderObj* pxLight = xBench.Add("LGHT", Vec3(5, 0, 0));
        RenderObj* pxSound = xBench.Add("SNDP", Vec3(5, 0, 0));
        EXPECT_FALSE(xBench.Prepare(*pxLight));
        xBench.m_xRenderer.m_bShowLightMarkers = true;
        EXPECT_EQ(xBench.Prepare(*pxLight), iKind == cln::IModeView::kiKindLevelEditor);
        // The light display is on by now, but it counts only for lights, so the sound marker stays
        // undrawn in both modes.
        EXPECT_FALSE(xBench.Prepare(*pxSound));
    }
}

TEST(ObjPrepare, AFloatingObjectRidesTheWavesOnlyBelowSeaLevel)
{
    struct Case
    {
        float m_fZ;
        bool m_bSea;
        float m_fDrawnZ;
    };
    // Objects at 10 and 16 are lifted to the wave height of 16.5. One at 20 is already above the
    // water and keeps its height, and without a sea nothing is lifted.
    const Case axCases[] = {{10.0f, true, 16.5f}, {16.0f, true, 16.5f}, {20.0f, true, 20.0f}, {10.0f, false, 10.0f}};
    for (const Case& krCase : axCases) {
        RenderBench xBench;
        xBench.m_xEnv.m_bSea = krCase.m_bSea;
        RenderObj* pxObj = xBench.Add("SHIP", Vec3(5, 0, krCase.m_fZ));
        pxObj->SetFlagsRaw(CObj::kdwSwimming);
        ASSERT_TRUE(xBench.Prepare(*pxObj));
        // Row 3 of the transform holds the position, so this is the drawn height. Only the matrix
        // is lifted; the stored position must not creep upwards from pass to pass.
        EXPECT_FLOAT_EQ(xBench.m_xRenderer.Find(pxObj)->m_xTransform.At(3, 2), krCase.m_fDrawnZ) << krCase.m_fZ;
        // The object itself stays where it is.
        EXPECT_FLOAT_EQ(pxObj->GetPosZ(), krCase.m_fZ);
    }
}

TEST(ObjPrepare, LookAtTurnsTheAdditionalRotationAndItsOwnPositionGivesNoTurn)
{
    RenderBench xBench;
    RenderObj* pxObj = xBench.Add("CHTR", Vec3(5, 5, 0));
    // The target equals the object's own position, so the direction to it has no length.
    // Normalising it would give NaN, which would spread into the drawn matrix; the result has to
    // be no turn instead.
    pxObj->SetLookAtRaw(Vec3(5, 5, 0));
    ASSERT_TRUE(xBench.Prepare(*pxObj));
    const Quat& krAdd = pxObj->GetAdditionalRot();
    EXPECT_FLOAT_EQ(krAdd.z, 0.0f);
    EXPECT_FLOAT_EQ(krAdd.w, 1.0f);
    EXPECT_FALSE(std::isnan(xBench.m_xRenderer.Find(pxObj)->m_xTransform.At(0, 0)));

    // A target straight to the side gives a quarter turn.
    pxObj->SetLookAtRaw(Vec3(15, 5, 0));
    pxObj->SetAdditionalRotDest(TurnZ(-kfPi / 2), 1.0f);
    ASSERT_TRUE(xBench.Prepare(*pxObj));
    EXPECT_NEAR(std::fabs(TurnBetween(Quat(), pxObj->GetAdditionalRot())), kfPi / 2, 1e-4f);
}

TEST(ObjPrepare, TheDrawnTurnIsTheOwnRotationTimesTheAdditionalOneHeldOrBlended)
{
    struct TCase
    {
        Quat m_xAdd;
        Quat m_xDest;
        float m_fDrawn;
        const char* m_pkWhat;
    };
    // The object's own turn is 0.5, so an additional turn of 1.0 must be drawn as 1.5 and none as
    // 0.5. The row with -0 guards against comparing bytes: -0 equals 0 as a number but has other
    // bits.
    const TCase axCases[] = {
        {Quat(), Quat(), 0.5f, "none"},
        {TurnZ(1.0f), TurnZ(1.0f), 1.5f, "held at its target"},
        {Quat(-0.0f, 0.0f, -0.0f, 1.0f), Quat(0.0f, -0.0f, 0.0f, 1.0f), 0.5f, "none, written with -0"},
        {Quat(), TurnZ(1.0f), 1.5f, "blended, ending at once"},
    };
    for (const TCase& krCase : axCases) {
        RenderBench xBench;
        RenderObj* pxObj = xBench.Add("CHTR", Vec3(5, 0, 0));
        const Quat xOwn = TurnZ(0.5f);
        pxObj->SetRot(xOwn.x, xOwn.y, xOwn.z, xOwn.w);
        pxObj->SetAdditionalRot(krCase.m_xAdd);
        pxObj->SetAdditionalRotDest(krCase.m_xDest, 0.0f);
        // Twice: the second pass starts from the state the first left.
        for (int32_t iPass = 0; iPass < 2; ++iPass) {
            // Emptied so that Find can return only the draw of this pass and not the one before.
            xBench.m_xRenderer.m_vxDrawn.clear();
            ASSERT_TRUE(xBench.Prepare(*pxObj)) << krCase.m_pkWhat;
            const Mat4& krM = xBench.m_xRenderer.Find(pxObj)->m_xTransform;
            // Row 0 is the x axis after the rotation, so its angle in the ground plane is the
            // drawn turn.
            EXPECT_NEAR(std::atan2(krM.At(0, 1), krM.At(0, 0)), krCase.m_fDrawn, 1e-5f) << krCase.m_pkWhat;
            // The last column must stay (0, 0, 0, 1) for the matrix to remain a plain placement,
            // however the two rotations were combined.
            EXPECT_FLOAT_EQ(krM.At(0, 3), 0.0f) << krCase.m_pkWhat;
            EXPECT_FLOAT_EQ(krM.At(3, 3), 1.0f) << krCase.m_pkWhat;
        }
    }
}

TEST(ObjPrepare, EachDrawCallCarriesTheRenderStateTheRendererHoldsAtTheDraw)
{
    struct TCase
    {
        int32_t m_iOwner;
        uint32_t m_dwFlags;
    };
    // Owned and not, shading bits off, on and both: every field differs
    // from the object before.
    const TCase axCases[] = {{2, 0x2000000}, {-1, 0x4000000}, {5, 0}, {-1, 0x6000000}};
    // One bench serves all the cases on purpose. The renderer keeps its state between objects, so
    // a value left over from the previous one would show up as a difference.
    RenderBench xBench;
    for (const TCase& krCase : axCases) {
        RenderObj* pxObj = xBench.Add("BLDG", Vec3(5, 0, 0));
        pxObj->SetOwner(krCase.m_iOwner);
        pxObj->SetFlagsRaw(krCase.m_dwFlags);
        ASSERT_TRUE(xBench.Prepare(*pxObj));
    }
    ASSERT_EQ(xBench.m_xRenderer.m_vxDrawn.size(), std::size(axCases));
    for (const Drawn& krDrawn : xBench.m_xRenderer.m_vxDrawn) {
        // Compares the state handed over with the draw call with the state the renderer held at
        // that moment, field by field. A field added to the state needs a line here to be covered.
        EXPECT_EQ(krDrawn.m_xCallState.m_dwMask0, krDrawn.m_xState.m_dwMask0);
        EXPECT_EQ(krDrawn.m_xCallState.m_dwMask1, krDrawn.m_xState.m_dwMask1);
        EXPECT_EQ(krDrawn.m_xCallState.m_iColorEntry, krDrawn.m_xState.m_iColorEntry);
        EXPECT_EQ(krDrawn.m_xCallState.m_bSwitchA, krDrawn.m_xState.m_bSwitchA);
        EXPECT_EQ(krDrawn.m_xCallState.m_bSwitchB, krDrawn.m_xState.m_bSwitchB);
    }
}

TEST(ObjPrepare, AdditionalRotationBlendsToItsTargetAndAZeroDurationEndsAtOnce)
{
    // Besides the normal 2.0 these are durations that cannot be divided by sensibly: 0 / 0 or
    // infinity would give NaN. In each case the turn must end at its target.
    for (const float fDuration : {2.0f, 0.0f, -1.0f, NAN, INFINITY}) {
        RenderBench xBench;
        RenderObj* pxObj = xBench.Add("CHTR", Vec3(5, 0, 0));
        pxObj->SetAdditionalRotDest(TurnZ(1.0f), fDuration);
        cln::TObjPrepareArgs xArgs;
        // With the blend counted from -1, a duration of 2 gives (1 - (-1)) / 2 = 1, so even the
        // regular blend has just reached its target.
        xArgs.m_fTime = 1.0;
        ASSERT_TRUE(xBench.Prepare(*pxObj, xArgs));
        const Mat4& krM = xBench.m_xRenderer.Find(pxObj)->m_xTransform;
        // One NaN in the rotation can reach any element, so the whole matrix is checked and not
        // only its turn.
        for (const float fValue : krM.m) {
            EXPECT_FALSE(std::isnan(fValue)) << fDuration;
        }
        const float fTurn = TurnBetween(Quat(), pxObj->GetAdditionalRot());
        if (fDuration == 2.0f) {
            // No blend start: the blend has run from -1, u = 1.
            EXPECT_NEAR(fTurn, 1.0f, 1e-5f);
        } else {
            EXPECT_NEAR(fTurn, 1.0f, 1e-5f) << fDuration;
        }
    }
}

TEST(ObjPrepare, BeyondViewDepthTheObjectOnlyAnimatesUnlessItIsNeverCulled)
{
    RenderBench xBench;
    RenderObj* pxFar = xBench.Add("CHTR", Vec3(200, 0, -1), 0, "far");
    // False means not drawn, but the animation must still go on, so that the object is not frozen
    // in an old pose when it comes near again.
    EXPECT_FALSE(xBench.Prepare(*pxFar));
    EXPECT_EQ(xBench.m_xRenderer.Count(pxFar), 0);
    EXPECT_EQ(pxFar->m_aiAnimated[0], 1);
    pxFar->SetFlagsRaw(CObj::kdwNoCulling);
    EXPECT_TRUE(xBench.Prepare(*pxFar));
    EXPECT_EQ(xBench.m_xRenderer.Count(pxFar), 1);
    // Still 1: an object that is drawn does not go through the separate animation call, so it is
    // not advanced twice.
    EXPECT_EQ(pxFar->m_aiAnimated[0], 1);
}

TEST(ObjPrepare, AWallNeverGetsTheSelectionVolumeBit)
{
    struct Case
    {
        const char* m_pkKind;
        bool m_bBuildBlend;
        uint32_t m_dwMask1;
    };
    // For other kinds 0x40000 is the base value. The blend adds its own mask 0x5 and also 0x80000,
    // which makes 0xC0005. A wall keeps only the mask of the blend.
    const Case axCases[] = {
        {"Wall", false, 0x0},
        {"Wall", true, 0x5},
        {"Bldg", false, 0x40000},
        {"Bldg", true, 0xC0005},
    };
    for (const Case& krCase : axCases) {
        RenderBench xBench;
        // The kind comes from the description and not from the object's type, which is "BLDG" in
        // all four cases. It is set before the object is created.
        xBench.DescOf(0)->m_dwKind = CFourCC(krCase.m_pkKind).GetValue();
        RenderObj* pxObj = xBench.Add("BLDG", Vec3(5, 0, 0));
        // Unfinished: the blend stays after it has faded in.
        pxObj->SetConstructLevel(2);
        cln::CObjGfxInstance* pxInst = pxObj->UseGfxInstance();
        pxInst->m_bBuildBlend = krCase.m_bBuildBlend;
        // The mask at index 1 goes into m_dwMask1. The value 0x5 does not overlap the bits under
        // test, so it can be recognised in the result.
        pxInst->m_adwBlendMasks[1] = 0x5;
        ASSERT_TRUE(xBench.Prepare(*pxObj));
        EXPECT_EQ(xBench.m_xRenderer.Find(pxObj)->m_xState.m_dwMask1, krCase.m_dwMask1) << krCase.m_pkKind;
    }
}

TEST(ObjPrepare, ScalesFollowTheTypeAndTheObject)
{
    RenderBench xBench;
    RenderObj* pxObj = xBench.Add("BLDG", Vec3(5, 0, 0));
    pxObj->SetScale(2.0f);
    ASSERT_TRUE(xBench.Prepare(*pxObj));
    EXPECT_FLOAT_EQ(xBench.m_xRenderer.Find(pxObj)->m_xTransform.At(0, 0), 2.0f);
    // The position sits in row 3 and must not be scaled along with the axes.
    EXPECT_FLOAT_EQ(xBench.m_xRenderer.Find(pxObj)->m_xTransform.At(3, 0), 5.0f);
    // Each row is an axis turned by the rotation, times the scale.
    const Quat xRot(0.1f, -0.3f, 0.5f, std::sqrt(1.0f - 0.35f));
    pxObj->SetRot(xRot.x, xRot.y, xRot.z, xRot.w);
    ASSERT_TRUE(xBench.Prepare(*pxObj));
    // The draw from before the rotation is still recorded, so the last entry is taken.
    const Mat4& krM = xBench.m_xRenderer.m_vxDrawn.back().m_xTransform;
    const Vec3 avAxes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    for (int32_t i = 0; i < 3; ++i) {
        const Vec3 vRow = cln::ObjQuatTurn(xRot, avAxes[i]);
        EXPECT_NEAR(krM.At(i, 0), 2.0f * vRow.x, 1e-5f) << i;
        EXPECT_NEAR(krM.At(i, 1), 2.0f * vRow.y, 1e-5f) << i;
        EXPECT_NEAR(krM.At(i, 2), 2.0f * vRow.z, 1e-5f) << i;
    }
}

TEST(ObjPrepare, PickTestsMarkHitsAndFillTheDragBoxWithSelectableObjects)
{
    RenderBench xBench;
    RenderObj* pxHit = xBench.Add("CHTR", Vec3(5, 0, 0));
    RenderObj* pxMiss = xBench.Add("CHTR", Vec3(6, 0, 0));
    RenderObj* pxWall = xBench.Add("BLDG", Vec3(7, 0, 0), 1);
    xBench.DescOf(1)->m_dwKind = CFourCC("Wall").GetValue();
    for (RenderObj* pxObj : {pxHit, pxMiss, pxWall}) {
        // Sets by hand what CollectHitList and MarkDragBoxObjs would leave behind: the request for
        // a pick test and a place in the hit list.
        pxObj->SetState(CObj::kdwStatePickTest, true);
        xBench.m_xRenderer.m_xHitList.insert(pxObj);
        xBench.m_xEnv.m_xPicked.insert(pxObj);
    }
    pxHit->SetFlagsRaw(CObj::kdwSelectable);
    // Only this object passes the renderer's exact test. The other two merely had their boxes hit.
    xBench.m_xRenderer.m_xHits.insert(pxHit);
    for (RenderObj* pxObj : {pxHit, pxMiss, pxWall}) {
        ASSERT_TRUE(xBench.Prepare(*pxObj));
        // The request lasts for one test and is cleared for hits and misses alike; otherwise an
        // object would be tested again in each later pass.
        EXPECT_FALSE(pxObj->HasState(CObj::kdwStatePickTest));
    }
    EXPECT_EQ(xBench.m_xRenderer.m_xHitList.count(pxHit), 1u);
    // A failed exact test takes the object out of the hit list again, where the box test had put
    // it.
    EXPECT_EQ(xBench.m_xRenderer.m_xHitList.count(pxMiss), 0u);
    ASSERT_EQ(xBench.m_xRenderer.m_vbPrecise.size(), 3u);
    // Tests run in the order of preparing: the first belongs to the character and is imprecise,
    // the third to the wall and is precise.
    EXPECT_FALSE(xBench.m_xRenderer.m_vbPrecise[0]);
    EXPECT_TRUE(xBench.m_xRenderer.m_vbPrecise[2]);
    // An imprecise test runs with 0x80000 in place of 0x40000.
    EXPECT_EQ(xBench.m_xRenderer.m_vdwMaskAtTest[0] & 0xC0000, 0x80000u);
    // The bits swapped for a test must not remain. The wall was last and carries neither of them.
    EXPECT_EQ(xBench.m_xRenderer.State().m_dwMask1 & 0xC0000, 0x0u);
    // Only the selectable one joins the drag box outside the editor.
    ASSERT_EQ(xBench.m_xMgr.GetDragboxObjs().NumEntries(), 1);
    EXPECT_EQ(xBench.m_xMgr.GetDragboxObjs()[0], pxHit->GetHandle());
}

TEST(ObjPrepare, TheReflectionClipGoesOnlyToObjectsAcrossTheShallowSea)
{
    struct Case
    {
        float m_fZ;
        float m_fBlockMin;
        bool m_bClip;
    };
    // The box is 2 high: from z to z + 2.
    const Case axCases[] = {{15.0f, 10.0f, true},
                            {22.5f, 10.0f, true},
                            {24.0f, 10.0f, false},
                            {14.0f, 10.0f, false},
                            {15.0f, 20.0f, false}};
    for (const Case& krCase : axCases) {
        RenderBench xBench;
        xBench.m_xEnv.m_bReflectionClip = true;
        xBench.m_xEnv.m_fBlockMin = krCase.m_fBlockMin;
        RenderObj* pxObj = xBench.Add("SHIP", Vec3(5, 0, krCase.m_fZ));
        ASSERT_TRUE(xBench.Prepare(*pxObj));
        EXPECT_EQ(xBench.m_xRenderer.Find(pxObj)->m_bWaterClip, krCase.m_bClip) << krCase.m_fZ;
    }
}

TEST(ObjPrepare, ChildrenArePlacedAtTheirLinkPointAndPreparedWithTheParentsShading)
{
    RenderBench xBench;
    RenderObj* pxCart = xBench.Add("VHCL", Vec3(5, 0, 0));
    RenderObj* pxRider = xBench.Add("CHTR", Vec3(0, 0, 0));
    // The link point 1 given here is the index under which the renderer's pose is looked up below.
    ASSERT_TRUE(pxCart->LinkTo(1, *pxRider));
    pxRider->UseLink().m_vOffset = Vec3(0, 0, 1);
    xBench.DescOf(0)->m_dwComponentFlags = 0x80000;
    Mat4 xPose;
    xPose.SetIdentity();
    xPose.At(3, 0) = 8.0f;
    xPose.At(3, 2) = 2.0f;
    // The renderer now declines shading of the child's own, so the child has to take over the
    // parent's.
    xBench.m_xRenderer.m_bOwnShading = false;
    // No pose yet: the child waits.
    ASSERT_TRUE(xBench.Prepare(*pxCart));
    EXPECT_EQ(xBench.m_xRenderer.Count(pxRider), 0);
    // The pose puts the link point at x = 8 and z = 2. With the link offset of (0, 0, 1) the child
    // must end at x = 8 and z = 3.
    xBench.m_xRenderer.m_xPoses[1] = xPose;
    // Only the cart is prepared. The rider is placed and drawn from within that call.
    ASSERT_TRUE(xBench.Prepare(*pxCart));
    const Drawn* pkDrawn = xBench.m_xRenderer.Find(pxRider);
    ASSERT_NE(pkDrawn, nullptr);
    EXPECT_FLOAT_EQ(pxRider->GetPosX(), 8.0f);
    EXPECT_FLOAT_EQ(pxRider->GetPosZ(), 3.0f);
    // Drawn with the parent's shading: the component flag moves the bits.
    EXPECT_EQ(pkDrawn->m_xState.m_dwMask0 & 0x80000, 0x80000u);
    EXPECT_EQ(pkDrawn->m_xState.m_dwMask1 & 0xC0000, 0x40000u);
    // A hidden child is not placed.
    pxRider->SetVisibleRaw(0);
    // The link point moves on to 9 while the rider is hidden. Its position staying at 8 proves
    // that the placing was skipped and not just the drawing.
    xBench.m_xRenderer.m_xPoses[1].At(3, 0) = 9.0f;
    ASSERT_TRUE(xBench.Prepare(*pxCart));
    EXPECT_FLOAT_EQ(pxRider->GetPosX(), 8.0f);
}

TEST(ObjPrepare, AttachedGraphicsLoopTheirAnimationAndZeroFramesGiveFrameZero)
{
    for (const int32_t iFrames : {10, 0}) {
        RenderBench xBench;
        RenderObj* pxObj = xBench.Add("BLDG", Vec3(5, 0, 0));
        ASSERT_TRUE(pxObj->SetLinkDescs({{7, 3, cln::TObjAttachedGfx::kiAtOrigin, 0}}));
        cln::CObjLinkTable* pxTable = pxObj->UseLinkTable();
        ASSERT_NE(pxTable, nullptr);
        // The leading 7 and 3 match the link description above, which ties the animation to that
        // attached graphic. The start of -1 is replaced by the time of the first pass, 2.0.
        pxTable->m_vxAnims = {{7, 3, 0, -1.0, iFrames}};
        cln::TObjPrepareArgs xArgs;
        xArgs.m_fTime = 2.0;
        ASSERT_TRUE(xBench.Prepare(*pxObj, xArgs));
        xArgs.m_fTime = 2.5;
        ASSERT_TRUE(xBench.Prepare(*pxObj, xArgs));
        // Each of the two passes draws the object and its attached graphic, which makes four.
        ASSERT_EQ(xBench.m_xRenderer.m_vxDrawn.size(), 4u);
        const Drawn& krLast = xBench.m_xRenderer.m_vxDrawn.back();
        EXPECT_EQ(krLast.m_iAttached, 0);
        // 0.5 s at 25 frames per second over 10 frames.
        EXPECT_EQ(krLast.m_iFrame, iFrames == 10 ? 2 : 0);
        // A foreign graphic on a building does not share its masks.
        EXPECT_EQ(krLast.m_xState.m_dwMask1, 0xC0000u);
    }
}

TEST(ObjPrepare, InfoIconsFollowTheFlagsAndGoBackWhenHiddenOrRemoved)
{
    RenderBench xBench;
    RenderObj* pxObj = xBench.Add("CHTR", Vec3(5, 0, 0));
    cln::CObjOverlays& rxOverlays = xBench.m_xMgr.GetOverlays();
    pxObj->SetFlagsRaw(CObj::kdwAlarmSign | CObj::kdwDisguiseSign);
    ASSERT_TRUE(xBench.Prepare(*pxObj));
    // The second pass must keep the two icons and not add another pair.
    ASSERT_TRUE(xBench.Prepare(*pxObj));
    EXPECT_EQ(rxOverlays.NumInfoIcons(), 2);
    // The raw call replaces all the flags, so the alarm sign is gone and its icon has to go back.
    pxObj->SetFlagsRaw(CObj::kdwDisguiseSign);
    ASSERT_TRUE(xBench.Prepare(*pxObj));
    EXPECT_EQ(rxOverlays.NumInfoIcons(), 1);
    // A script emptied the list: the next pass shows a new icon.
    rxOverlays.DeleteAllInfoIcons();
    ASSERT_TRUE(xBench.Prepare(*pxObj));
    EXPECT_EQ(rxOverlays.NumInfoIcons(), 1);
    xBench.m_xMgr.RemoveObj(pxObj->GetHandle());
    EXPECT_EQ(rxOverlays.NumInfoIcons(), 0);
    // Removing the object from the manager returns its icons but does not free the object, so the
    // test does that itself.
    pxObj->Destroy();
}

TEST(ObjPrepare, AGhostIsDrawnWithTheTintOfItsColourAsTheRenderersGhost)
{
    struct TCase
    {
        uint32_t m_dwColor;
        int32_t m_iFlags;
    };
    // The whole colour is compared, including its top byte: 0xFFFF0000 adds 0x20000 and 0xFF00FF00
    // adds 0x40000 to the common 0x80000. The same red with the top byte 0x80 gets no tint.
    const TCase axCases[] = {{0xFFFF0000u, 0xA0000}, {0xFF00FF00u, 0xC0000}, {0x80FF0000u, 0x80000}};
    for (const TCase& krCase : axCases) {
        RenderBench xBench;
        xBench.m_xMgr.CreateGhost(YStr("Hut"));
        CGhost* pxGhost = xBench.m_xMgr.GetGhost();
        ASSERT_NE(pxGhost, nullptr);
        // The graphic has to be chosen before the instance is created from it.
        pxGhost->SetGraphicSetEntry(0, 0);
        ASSERT_TRUE(pxGhost->CreateGfxInstance());
        pxGhost->SetColor(krCase.m_dwColor);
        // DrawGhost is called directly and not through the bench's Prepare, so the new pass has to
        // be started by hand.
        ++cln::ObjPrepareStamp();
        ASSERT_TRUE(pxGhost->DrawGhost(xBench.m_xRenderer, 1.0));
        ASSERT_FALSE(xBench.m_xRenderer.m_vxDrawn.empty());
        EXPECT_EQ(xBench.m_xRenderer.m_vxDrawn.back().m_pxObj, pxGhost);
        EXPECT_EQ(xBench.m_xRenderer.m_vxDrawn.back().m_iRenderFlags, krCase.m_iFlags) << std::hex << krCase.m_dwColor;
        // The renderer's pointer is set only for the draw. Left in place, it would make later
        // objects look like the ghost.
        EXPECT_EQ(xBench.m_xRenderer.m_pxCurrentGhost, nullptr);
    }
}

TEST(ObjTow, APoleTurnsTheCartByAtMostTheLimitAndALongPullTakesTheRotation)
{
    struct Case
    {
        float m_fPull;
        float m_fMaxTurn;
        bool m_bTakesRotation;
    };
    // The limit is 0.7 * pull / pole length: a pull of 0.5 on a pole of 3 allows about 0.117
    // radians. A pull of 4 takes over the animal's rotation, and one of 0.005 is too small to turn
    // the cart at all.
    const Case axCases[] = {{0.5f, 0.7f * 0.5f / 3.0f, false}, {4.0f, 0.0f, true}, {0.005f, 0.0f, false}};
    for (const Case& krCase : axCases) {
        RenderBench xBench;
        RenderObj* pxAnimal = xBench.Add("ANML", Vec3(0, 0, 0));
        RenderObj* pxCart = xBench.Add("VHCL", Vec3(0, -3, 0));
        ASSERT_TRUE(pxAnimal->LinkTo(-1, *pxCart));
        // The link value is the length of the pole, equal to the distance at which the cart was
        // placed behind the animal.
        pxCart->UseLink().m_fValue = 3.0f;
        pxCart->UseLink().m_byFlags = 0x2;
        // The animal faces and moves along x; the cart faces along y.
        pxAnimal->SetRot(0.0f, 0.0f, std::sin(-kfPi / 4), std::cos(-kfPi / 4));
        pxAnimal->EnableHistory();
        // The order makes the pull: the old position is recorded, the ring moves on, and only then
        // is the animal moved. The distance between the recorded and the new position is what the
        // cart follows.
        pxAnimal->RecordHistory();
        YVec3History::AdvanceRingPosition();
        pxAnimal->SetPos(krCase.m_fPull, 0.0f, 0.0f);
        // A copy, because TowFollow changes the cart's rotation.
        const Quat xBefore = pxCart->GetRot();
        CObj::TowFollow(*pxAnimal, *pxCart, Mat4());
        const float fTurn = std::fabs(TurnBetween(xBefore, pxCart->GetRot()));
        if (krCase.m_bTakesRotation) {
            EXPECT_NEAR(TurnBetween(pxAnimal->GetRot(), pxCart->GetRot()), 0.0f, 1e-5f);
        } else {
            EXPECT_LE(fTurn, krCase.m_fMaxTurn + 1e-6f) << krCase.m_fPull;
        }
        if (krCase.m_fPull == 0.5f) {
            // Without this, a cart that never turned would also satisfy the upper limit.
            EXPECT_GT(fTurn, 0.0f);
        }
        // On a pole the cart hangs at the hitch.
        EXPECT_FLOAT_EQ(pxCart->GetPosX(), krCase.m_fPull);
    }
}

TEST(ObjTow, ARigidHitchOrANonFiniteLengthFollowsThePlacementLessTheOffset)
{
    // A negative length means a rigid hitch. NaN and infinity must be treated the same way and
    // must not enter the calculation, where they would spoil the rotation.
    for (const float fLength : {-1.0f, NAN, INFINITY}) {
        RenderBench xBench;
        RenderObj* pxParent = xBench.Add("ANML", Vec3(0, 0, 0));
        RenderObj* pxChild = xBench.Add("VHCL", Vec3(0, 0, 0));
        ASSERT_TRUE(pxParent->LinkTo(-1, *pxChild));
        pxChild->UseLink().m_fValue = fLength;
        pxChild->UseLink().m_vOffset = Vec3(0, 2, 0);
        Mat4 xPlace;
        xPlace.SetIdentity();
        xPlace.At(3, 0) = 10.0f;
        // The parent turned by more than a quarter turn against the child.
        pxParent->SetRot(0.0f, 0.0f, std::sin(1.0f), std::cos(1.0f));
        CObj::TowFollow(*pxParent, *pxChild, xPlace);
        const Quat& krRot = pxChild->GetRot();
        EXPECT_FALSE(std::isnan(krRot.w)) << fLength;
        EXPECT_LE(std::fabs(TurnBetween(Quat(), krRot)), 1.5707964f + 1e-5f);
        // The offset is turned by the parent's rotation and then taken from the placement. Here
        // (0, 2, 0) becomes about (-1.82, -0.83), which puts the child near x = 11.82, y = 0.83.
        const Vec3 vHitch = cln::ObjQuatTurn(pxParent->GetRot(), Vec3(0, 2, 0));
        EXPECT_NEAR(pxChild->GetPosX(), 10.0f - vHitch.x, 1e-5f) << fLength;
        EXPECT_NEAR(pxChild->GetPosY(), -vHitch.y, 1e-5f) << fLength;
    }
}

TEST(ObjTow, HorizontalAngleOfGroundProjections)
{
    struct Case
    {
        Vec3 m_vA;
        Vec3 m_vB;
        float m_fAngle;
    };
    // Heights are ignored, so (1, 0, 5) and (2, 0, -3) enclose 0. The angle has no sign: turning
    // from x to y and from (1, 1) back to x both give positive values. A vertical vector has no
    // ground direction, and it gives 0 just as non-finite input does.
    const Case axCases[] = {
        {Vec3(1, 0, 0), Vec3(0, 1, 0), kfPi / 2}, {Vec3(1, 0, 5), Vec3(2, 0, -3), 0.0f},
        {Vec3(1, 0, 0), Vec3(-1, 0, 0), kfPi},    {Vec3(0, 0, 1), Vec3(1, 0, 0), 0.0f},
        {Vec3(NAN, 0, 0), Vec3(1, 0, 0), 0.0f},   {Vec3(INFINITY, 1, 0), Vec3(1, 0, 0), 0.0f},
        {Vec3(1, 1, 0), Vec3(1, 0, 0), kfPi / 4},
    };
    for (const Case& krCase : axCases) {
        EXPECT_NEAR(cln::HorizontalAngle(krCase.m_vA, krCase.m_vB), krCase.m_fAngle, 1e-5f);
    }
}
