// An actor's face animations: the lip-sync description from the sequence's
// settings feeding the builder on every rebuild, the cases that build
// nothing, and animation names read from a client object's graphic entry.
#include "ClnObjAnimTestSupport.h"
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace seqtest;

namespace {

constexpr int32_t kiFaceAnim = 2;  // "faceanim" of the stand-in's objects

// Happy at frame 7; a blink at frame 4 every second while no expression
// shows, fading in and out over 0.1 s.
void FaceSetup(CPropDB& p_rxSettings)
{
    CPropDB::CNode* pxSetup = p_rxSettings.GetRoot()->AddValue("LipSyncSetup", "");
    pxSetup->AddValue("Expressions", "")->AddValue("Happy", "7,0.5");
    CPropDB::CNode* pxBlink = pxSetup->AddValue("Randoms", "")->AddValue("Blink", "");
    // Equal DistMin and DistMax leave the random distance no room, so the blinks fall exactly one
    // second apart and the tests can name key times and counts.
    for (const auto& [pkKey, pkValue] : {std::pair<const char*, const char*>{"Frame", "4"},
                                         {"BlendIn", "0.1"},
                                         {"BlendOut", "0.1"},
                                         {"DistMin", "1"},
                                         {"DistMax", "1"},
                                         {"AllowedExpr", "Norm"}}) {
        pxBlink->AddValue(pkKey, pkValue);
    }
}

// A hero and an empty sequence. No actor is added here, because AddActor already builds the face
// tracks and each test must first prepare the settings or the object. m_xObjs is declared before
// m_xHero, whose initialiser calls it.
struct FaceBench
{
    FaceBench() : m_xHero(m_xObjs.Add("hero", 1)) {}

    SeqHost m_xHost;
    FakeObjs m_xObjs;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
    CClntHndl m_xHero;
};

TEST(SeqActorFace, TheSetupNodeFeedsTheBuilderOnEveryRebuild)
{
    FaceBench xBench;
    // The settings must be filled before AddActor, as the first pass of the loop checks the tracks
    // which that call built.
    FaceSetup(xBench.m_pxSequence->UseSettings());
    CActor* pxActor = xBench.m_pxSequence->AddActor(xBench.m_xObjs.GetGuid(xBench.m_xHero));
    ASSERT_NE(pxActor, nullptr);

    // The first pass sees the build made by AddActor, the second the one made by RebuildAnims at
    // the end of the first. Both expect the same counts, so a rebuild has to replace the tracks:
    // appending would give four records instead of two.
    for (int32_t iRebuild = 0; iRebuild < 2; ++iRebuild) {
        SCOPED_TRACE(iRebuild);
        // One record per track, each of the face animation.
        const FakeObj& krHero = xBench.m_xObjs.Obj(xBench.m_xHero);
        EXPECT_EQ(krHero.m_xFace.m_vpkRecords,
                  (std::vector<const Vesk::CGFXAnimBinding*>{FakeAnimRecord(kiFaceAnim), FakeAnimRecord(kiFaceAnim)}));
        const Vesk::CAnimCtrl& krCtrl = *pxActor->GetAnimCtrl();
        // The tracks are dereferenced by index below, so a wrong count must end the test here.
        ASSERT_EQ(krCtrl.GetBlendTrackCount(), 2);
        // No expression item: the expression track stays without keys.
        EXPECT_EQ(krCtrl.GetBlendTrack(0)->m_iStartFrame, 7);
        EXPECT_EQ(krCtrl.GetBlendTrack(0)->m_xWeightCurve.GetKeyCount(), 0);
        // The blink at 1, 2, ... 24 s of the 25 s sequence, three keys each.
        const Vesk::CKeyTrack& krBlink = krCtrl.GetBlendTrack(1)->m_xWeightCurve;
        EXPECT_EQ(krCtrl.GetBlendTrack(1)->m_iStartFrame, 4);
        // 24 blinks with three keys each make 72. The blink at 1 s has its keys at 0.9, 1.0 and
        // 1.1 s with full weight in the middle; the one at 24 s holds keys 69 to 71 and ends at
        // 24.1 s.
        ASSERT_EQ(krBlink.GetKeyCount(), 72);
        EXPECT_NEAR(krBlink.GetKey(0).m_fTime, 0.9f, 1e-5);
        EXPECT_NEAR(krBlink.GetKey(1).m_fTime, 1.0f, 1e-5);
        EXPECT_EQ(krBlink.GetKey(1).m_fValue, 1.0f);
        EXPECT_NEAR(krBlink.GetKey(71).m_fTime, 24.1f, 1e-4);
        pxActor->RebuildAnims(xBench.m_pxSequence->GetStartTime());
    }
}

TEST(SeqActorFace, WithoutSetupFaceAnimationOrGraphicNothingIsBuilt)
{
    // Each case takes away one of the three things a build needs. m_pkError is the one line
    // expected on the actor channel; null means that the build is skipped silently.
    struct Case
    {
        const char* m_pkName;
        bool m_bSetup;
        bool m_bFaceAnim;
        bool m_bGfx;
        const char* m_pkError;  // null: none
    };
    const Case kaxCases[] = {
        {"no setup node", false, true, true, "invalid setup node: 'LipSyncSetup'"},
        {"no face animation", true, false, true, nullptr},
        {"no graphic instance", true, true, false, "CalcFaceAnims() failed. animinfo is null"},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // The capture starts before the bench, so it also holds what AddActor logs while it
        // builds.
        tltest::CLogCapture xLog;
        FaceBench xBench;
        FakeObj& rxHero = xBench.m_xObjs.Obj(xBench.m_xHero);
        if (krCase.m_bSetup) {
            FaceSetup(xBench.m_pxSequence->UseSettings());
        }
        if (!krCase.m_bFaceAnim) {
            // The face animation is the last of the fake object's list, at index 2, so removing
            // the last entry takes away just that one.
            rxHero.m_vxAnims.pop_back();
        }
        CActor* pxActor = xBench.m_pxSequence->AddActor(xBench.m_xObjs.GetGuid(xBench.m_xHero));
        // The actor is added in all three cases: a face that cannot be built does not stop it.
        ASSERT_NE(pxActor, nullptr);
        if (!krCase.m_bGfx) {
            // The take-over gave it a fresh instance: lose it and rebuild.
            rxHero.m_pxGfx.reset();
            // AddActor had a graphic instance and did build. Its records and log lines are dropped
            // so that the checks below speak for the rebuild alone.
            rxHero.m_xFace.m_vpkRecords.clear();
            tltest::CLogCapture::Clear();
            pxActor->RebuildAnims(xBench.m_pxSequence->GetStartTime());
        }
        EXPECT_TRUE(rxHero.m_xFace.m_vpkRecords.empty());
        // In the last case the instance is gone, so there is no track list to ask.
        if (rxHero.m_pxGfx != nullptr) {
            EXPECT_EQ(rxHero.m_pxGfx->m_xCtrl.GetBlendTrackCount(), 0);
        }
        const std::vector<std::string> vsErrors = tltest::CLogCapture::Texts(cln::kpkSeqActorChannel);
        if (krCase.m_pkError != nullptr) {
            // The whole list is compared, so a repeated or additional line fails too.
            EXPECT_EQ(vsErrors, std::vector<std::string>{krCase.m_pkError});
        } else {
            EXPECT_TRUE(vsErrors.empty());
        }
    }
}

TEST(SeqActorCObj, AnimationNamesComeFromTheGraphicSetEntry)
{
    animtest::AnimBench xBench;
    CObj* pxWalker = xBench.Add("CHTR");
    // Registered with the manager but never given a graphic entry or instance, so its lookups must
    // come back with -1 or null.
    auto* pxBare = new objtest::TestObj(objtest::TypeCode("CHTR"));
    xBench.m_xMgr.AddObj(pxBare);
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();

    EXPECT_EQ(rxObjs.FindAnim(pxWalker->GetHandle(), YStr("walk")), animtest::keWalk);
    // Names are matched with their case.
    EXPECT_EQ(rxObjs.FindAnim(pxWalker->GetHandle(), YStr("Walk")), -1);
    EXPECT_EQ(rxObjs.FindAnim(pxBare->GetHandle(), YStr("walk")), -1);
    EXPECT_EQ(rxObjs.FindAnim(CClntHndl(), YStr("walk")), -1);
    // Alias lookups take the name of a graphic set and need no object.
    EXPECT_EQ(rxObjs.FindAliasAnim(YStr("Walker"), YStr("turnR")), animtest::keTurnSecond);
    EXPECT_EQ(rxObjs.GetAliasAnimName(YStr("Walker"), animtest::keUp), YStr("up"));
    // The two indices just outside the valid range: -1 lies below the first animation, and keAnims
    // is one past the last.
    for (const int32_t iOutside : {-1, static_cast<int32_t>(animtest::keAnims)}) {
        EXPECT_TRUE(rxObjs.GetAliasAnimName(YStr("Walker"), iOutside).IsEmpty()) << iOutside;
    }
    // The face-track list is the graphic instance's; none without one.
    EXPECT_NE(rxObjs.GetFaceTracks(pxWalker->GetHandle()), nullptr);
    EXPECT_EQ(rxObjs.GetFaceTracks(pxBare->GetHandle()), nullptr);
}

TEST(SeqActorCObj, FaceTracksAreBuiltIntoTheClientObjectsPartList)
{
    SeqHost xHost;
    animtest::AnimBench xBench;
    const Vesk::CGFXAnimBinding* pkFace = &xBench.m_xServices.m_xSource.m_xDesc.m_axRecords[animtest::keWork];
    // Face animation is looked up by name. Giving this part the name "faceanim" makes keWork the
    // face animation, and it must happen before AddActor builds the tracks.
    xBench.m_xServices.m_xSource.m_xEntry.m_axParts[animtest::keWork].m_sName = YStr("faceanim");
    auto* pxHero = new animtest::AnimObj(objtest::TypeCode("CHTR"));
    // The actor finds its object by GUID, so the object gets one before it joins the manager.
    pxHero->SetGuid(cln::SeqNewGuid());
    xBench.m_xMgr.AddObj(pxHero);
    // The entry is chosen before the instance is created, and the actor comes last, since the
    // build needs the instance to put its parts into.
    pxHero->SetGraphicSetEntry(0, 0);
    pxHero->CreateGfxInstance();
    auto pxSequence = std::make_unique<CSequence>(0.0);
    FaceSetup(pxSequence->UseSettings());
    CActor* pxActor = pxSequence->AddActor(pxHero->GetGuid());
    ASSERT_NE(pxActor, nullptr);

    for (int32_t iRebuild = 0; iRebuild < 2; ++iRebuild) {
        SCOPED_TRACE(iRebuild);
        // The expression and the blink: one part each, at its track's index,
        // showing the face animation.
        const cln::CObjGfxInstance& krInst = *pxHero->GetGfxInstance();
        // Two parts on both passes: the rebuild must empty the instance's part list before it
        // fills it again.
        ASSERT_EQ(krInst.m_vxBlendParts.size(), 2u);
        ASSERT_EQ(krInst.m_xCtrl.GetBlendTrackCount(), 2);
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(krInst.m_vxBlendParts[static_cast<size_t>(i)].m_iTrackId, i);
            EXPECT_EQ(krInst.m_vxBlendParts[static_cast<size_t>(i)].m_iAnimIndex, animtest::keWork);
            EXPECT_EQ(krInst.m_xCtrl.GetBlendTrackID(i), i);
        }
        EXPECT_EQ(krInst.m_xCtrl.GetBlendTrack(1)->m_xWeightCurve.GetKeyCount(), 72);
        pxActor->RebuildAnims(pxSequence->GetStartTime());
    }

    // A record of another description is refused and adds nothing.
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    Vesk::IFaceAnimSet* pxTracks = rxObjs.GetFaceTracks(pxHero->GetHandle());
    ASSERT_NE(pxTracks, nullptr);
    // A default record that stands alone and does not belong to the hero's graphic description.
    const Vesk::CGFXAnimBinding xOther;
    EXPECT_FALSE(pxTracks->AddAnim(&xOther));
    EXPECT_FALSE(pxTracks->AddAnim(nullptr));
    EXPECT_EQ(pxTracks->NumAnims(), 2);
    // The same face record is already used by both tracks. Repeats are allowed, so the count goes
    // from 2 to 3.
    EXPECT_TRUE(pxTracks->AddAnim(pkFace));
    EXPECT_EQ(pxTracks->NumAnims(), 3);
    rxObjs.ClearFaceTracks(pxHero->GetHandle());
    // Read through the pointer fetched before the clearing: the list is emptied in place and not
    // replaced.
    EXPECT_EQ(pxTracks->NumAnims(), 0);
    // keAnims is one past the last animation, so there is no record to return.
    EXPECT_EQ(rxObjs.GetAnimRecord(pxHero->GetHandle(), animtest::keAnims), nullptr);
}

}  // namespace
