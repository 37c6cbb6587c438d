// The sequence object: its start on the frame grid, its role as the mode's
// current sequence, its region and filters, the actor and camera look-ups,
// length and marks, translation and the dirty bit, the option bits, and
// the life records scripts hold.
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqCamera.h"
#include "testing/tlLogCapture.h"
#include "veskCore/veskCamParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace seqtest;

namespace {

constexpr float kfNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Sequence, StartsOnTheFrameGridAndBecomesTheModesCurrentSequenceUntilANewerOne)
{
    SeqBench xBench(12.345);
    CSequence& rxFirst = *xBench.m_pxSequence;
    EXPECT_NEAR(rxFirst.GetStartTime(), 12.3201, 1e-9);
    EXPECT_EQ(rxFirst.GetLength(), 25.0);
    EXPECT_EQ(rxFirst.GetMarkIn(), 0.0);
    EXPECT_EQ(rxFirst.GetMarkOut(), 25.0);
    EXPECT_EQ(rxFirst.GetOptionFlags(), CSequence::kdwOptPlayLipSyncSounds);
    EXPECT_EQ(rxFirst.GetStateFlags(), 0u);
    EXPECT_EQ(rxFirst.GetActiveCameraIdx(), -1);
    EXPECT_EQ(xBench.m_xHost.m_xMode.GetSequence(), &rxFirst);

    auto pxSecond = std::make_unique<CSequence>(1.0);
    EXPECT_EQ(xBench.m_xHost.m_xMode.GetSequence(), pxSecond.get());
    // The older one goes: the newer stays registered.
    xBench.m_pxSequence.reset();
    EXPECT_EQ(xBench.m_xHost.m_xMode.GetSequence(), pxSecond.get());
    pxSecond.reset();
    EXPECT_EQ(xBench.m_xHost.m_xMode.GetSequence(), nullptr);
}

TEST(Sequence, OwnsItsRegionAndResetsTheFiltersForItsLife)
{
    SeqBench xBench;
    const CGuid xRegion = xBench.m_pxSequence->GetRegionGuid();
    EXPECT_FALSE(xRegion.IsNull());
    EXPECT_TRUE(xBench.m_xHost.m_xRegions.HasRegion(xRegion));
    EXPECT_EQ(xBench.m_xHost.m_xJournal.m_vsLines,
              (std::vector<std::string>{"region+ SeqRegion 3", "bars reset", "overlay clear", "overlay on"}));
    xBench.m_xHost.m_xJournal.m_vsLines.clear();
    xBench.m_pxSequence.reset();
    EXPECT_FALSE(xBench.m_xHost.m_xRegions.HasRegion(xRegion));
    EXPECT_EQ(xBench.m_xHost.m_xJournal.m_vsLines,
              (std::vector<std::string>{"region-", "overlay clear", "overlay off"}));
}

TEST(Sequence, WithoutAHostItLivesAloneAndLogsEachAbsentServiceOnce)
{
    tltest::CLogCapture xLog;
    {
        CSequence xFirst(3.0);
        CSequence xSecond(4.0);
        EXPECT_NEAR(xFirst.GetStartTime(), 3.0001, 1e-9);
    }
    int32_t iRegionLines = 0;
    for (const std::string& krText : xLog.Texts(cln::kpkSeqChannel)) {
        iRegionLines += krText == "absent: sequence regions" ? 1 : 0;
    }
    EXPECT_LE(iRegionLines, 1);
}

TEST(Sequence, FindsActorsOnlyForLiveObjectsByGuidIndexAndName)
{
    SeqBench xBench;
    CSequence& rxSeq = *xBench.m_pxSequence;
    objtest::TestObj* pxHero = xBench.AddObj("hero");
    objtest::TestObj* pxFoe = xBench.AddObj("foe");
    EXPECT_EQ(rxSeq.AddActor(cln::SeqNewGuid()), nullptr);
    CActor* pxHeroActor = rxSeq.AddActor(pxHero->GetGuid());
    CActor* pxFoeActor = rxSeq.AddActor(pxFoe->GetGuid());
    ASSERT_NE(pxHeroActor, nullptr);
    ASSERT_NE(pxFoeActor, nullptr);
    EXPECT_EQ(pxHeroActor->GetName(), "hero");
    EXPECT_EQ(pxHeroActor->GetObjType(), objtest::TypeCode("CHTR"));
    EXPECT_EQ(pxHeroActor->GetObj(), pxHero);
    EXPECT_EQ(rxSeq.NumActors(), 2);
    EXPECT_EQ(rxSeq.FindActor(pxFoe->GetGuid()), 1);
    EXPECT_EQ(rxSeq.GetActor(0), pxHeroActor);
    EXPECT_EQ(rxSeq.GetActor(2), nullptr);
    EXPECT_EQ(rxSeq.GetActor(-1), nullptr);
    EXPECT_EQ(rxSeq.GetActor(pxFoe->GetGuid()), pxFoeActor);
    EXPECT_EQ(rxSeq.GetActorByName(YStr("foe")), pxFoeActor);
    EXPECT_EQ(rxSeq.GetActorByName(YStr("nobody")), nullptr);
    rxSeq.DelActor(pxHero->GetGuid());
    EXPECT_EQ(rxSeq.NumActors(), 1);
    EXPECT_EQ(rxSeq.FindActor(pxHero->GetGuid()), -1);
    rxSeq.Clear();
    EXPECT_EQ(rxSeq.NumActors(), 0);
}

TEST(Sequence, FindsCamerasAndLowersTheActiveIndexToTheLastCamera)
{
    SeqBench xBench;
    CSequence& rxSeq = *xBench.m_pxSequence;
    rxSeq.SetActiveCameraIdx(0);
    EXPECT_EQ(rxSeq.GetActiveSeqCamera(), nullptr);
    CSeqCamera* pxA = rxSeq.AddCamera(YStr("wide"), Vesk::CCameraParams());
    CSeqCamera* pxB = rxSeq.AddCamera(YStr("close"), Vesk::CCameraParams());
    EXPECT_NE(pxA->GetGuid(), pxB->GetGuid());
    EXPECT_EQ(rxSeq.GetCamera(1), pxB);
    EXPECT_EQ(rxSeq.GetCamera(2), nullptr);
    EXPECT_EQ(rxSeq.GetCamera(-1), nullptr);
    EXPECT_EQ(rxSeq.GetCamera(pxA->GetGuid()), pxA);
    EXPECT_EQ(rxSeq.GetCameraByName(YStr("close")), pxB);
    rxSeq.SetActiveCameraIdx(7);
    EXPECT_EQ(rxSeq.GetActiveSeqCamera(), pxB);
    EXPECT_EQ(rxSeq.GetActiveCameraIdx(), 1);
    rxSeq.SetActiveCameraIdx(-1);
    EXPECT_EQ(rxSeq.GetActiveSeqCamera(), nullptr);
    rxSeq.DelCamera(pxB->GetGuid());
    EXPECT_EQ(rxSeq.NumCameras(), 1);
    rxSeq.Clear();
    EXPECT_EQ(rxSeq.NumCameras(), 0);
}

TEST(Sequence, LengthLowersTheMarksAndSeeksBackWhenTimeLiesBeyondIt)
{
    SeqBench xBench(100.0);
    CSequence& rxSeq = *xBench.m_pxSequence;
    rxSeq.SetMarkIn(12.0);
    rxSeq.SetLength(10.0);
    EXPECT_EQ(rxSeq.GetMarkOut(), 10.0);
    EXPECT_EQ(rxSeq.GetMarkIn(), 10.0);
    EXPECT_EQ(xBench.m_xHost.m_xTime.m_iSetTimes, 0);

    xBench.m_xHost.m_xTime.m_fNow = rxSeq.GetStartTime() + 8.0;
    rxSeq.SetLength(5.0);
    EXPECT_NEAR(rxSeq.GetTime(), 5.0, 1e-9);
    EXPECT_EQ(rxSeq.GetTimeOffset(), 5.0);
    // Marks are lowered to the length but nothing keeps mark in below out.
    rxSeq.SetMarkOut(30.0);
    rxSeq.SetMarkIn(4.0);
    EXPECT_EQ(rxSeq.GetMarkOut(), 5.0);
    EXPECT_EQ(rxSeq.GetMarkIn(), 4.0);
}

TEST(Sequence, RefusesTimesAndVectorsThatAreNotFinite)
{
    SeqBench xBench;
    CSequence& rxSeq = *xBench.m_pxSequence;
    tltest::CLogCapture xLog;
    rxSeq.SetLength(std::nan(""));
    rxSeq.SetLength(-1.0);
    rxSeq.SetLength(90000.0);
    rxSeq.SetMarkIn(std::numeric_limits<double>::infinity());
    rxSeq.SetMarkOut(std::nan(""));
    rxSeq.SetTime(std::nan(""), false);
    rxSeq.TranslatePos(Vec3{kfNaN, 0.0f, 0.0f});
    EXPECT_EQ(rxSeq.GetLength(), 25.0);
    EXPECT_EQ(rxSeq.GetMarkIn(), 0.0);
    EXPECT_EQ(rxSeq.GetMarkOut(), 25.0);
    EXPECT_EQ(rxSeq.GetTimeOffset(), 0.0);
    EXPECT_EQ(rxSeq.GetWorldPos().x, 0.0f);
    EXPECT_FALSE(rxSeq.IsDirty());
    EXPECT_EQ(xLog.Texts(cln::kpkSeqChannel).size(), 7u);
}

TEST(Sequence, TranslationAddsUpAndMarksDirtyExceptForTheZeroVectorOrWhilePlaying)
{
    SeqBench xBench;
    CSequence& rxSeq = *xBench.m_pxSequence;
    rxSeq.TranslatePos(Vec3{});
    EXPECT_FALSE(rxSeq.IsDirty());
    rxSeq.TranslatePos(Vec3{1.0f, 2.0f, 3.0f});
    rxSeq.TranslatePos(Vec3{1.0f, 0.0f, -1.0f});
    EXPECT_EQ(rxSeq.GetWorldPos().x, 2.0f);
    EXPECT_EQ(rxSeq.GetWorldPos().z, 2.0f);
    EXPECT_TRUE(rxSeq.IsDirty());

    rxSeq.ClearDirty();
    rxSeq.SetPlaying(true);
    rxSeq.MarkDirty();
    rxSeq.TranslatePos(Vec3{1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(rxSeq.IsDirty());
    EXPECT_EQ(rxSeq.GetWorldPos().x, 3.0f);
    rxSeq.SetPlaying(false);
    rxSeq.MarkDirty();
    EXPECT_TRUE(rxSeq.IsDirty());
}

TEST(Sequence, OptionBitsAndTheLipSyncModeOfTheGameMode)
{
    SeqBench xBench;
    CSequence& rxSeq = *xBench.m_pxSequence;
    SeqEditor xEditor;
    rxSeq.SetEditor(&xEditor);
    rxSeq.SetRepeat(true);
    EXPECT_EQ(xEditor.m_iButtonRefreshes, 1);
    rxSeq.SetDisableFOW(true);
    rxSeq.SetHideSeqRegObjs(true);
    rxSeq.SetPlayLipSyncSounds(false);
    EXPECT_EQ(rxSeq.GetOptionFlags(), CSequence::kdwOptDisableFOW | CSequence::kdwOptHideSeqRegObjs);

    struct Case
    {
        int32_t m_iStored;
        int32_t m_iModeKind;
        bool m_bHasMode;
        int32_t m_iRead;
    };
    const Case kaxCases[] = {
        {2, cln::IModeView::kiKindGame, true, 1},        {2, cln::IModeView::kiKindLevelEditor, true, 2},
        {2, cln::IModeView::kiKindGame, false, 2},       {0, cln::IModeView::kiKindGame, true, 0},
        {1, cln::IModeView::kiKindLevelEditor, true, 1},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_iStored * 10 + krCase.m_iModeKind);
        xBench.m_xHost.m_xMode.m_iKind = krCase.m_iModeKind;
        xBench.m_xHost.m_bHasMode = krCase.m_bHasMode;
        rxSeq.SetLipSyncSoundMode(krCase.m_iStored);
        EXPECT_EQ(rxSeq.GetLipSyncSoundMode(), krCase.m_iRead);
    }
    xBench.m_xHost.m_bHasMode = true;
    rxSeq.SetEditor(nullptr);
}

TEST(Sequence, ClearDeletesTheObjectsItCreated)
{
    SeqBench xBench;
    objtest::TestObj* pxMade = xBench.AddObj("made");
    xBench.m_pxSequence->AddCreatedObj(pxMade->GetHandle());
    xBench.m_pxSequence->Clear();
    EXPECT_EQ(xBench.m_pxSequence->NumCreatedObjs(), 0);
    EXPECT_TRUE(pxMade->HasState(CObj::kdwStateDeleting));
}

TEST(Sequence, LifeRecordsEndWithTheirObjects)
{
    SeqBench xBench;
    objtest::TestObj* pxObj = xBench.AddObj("hero");
    CActor* pxActor = xBench.m_pxSequence->AddActor(pxObj->GetGuid());
    CSeqCamera* pxCamera = xBench.m_pxSequence->AddCamera(YStr("cam"), Vesk::CCameraParams());
    TestGlobalItem xItem(SeqGlobalKind::Cut, 0.0f);
    auto pxCtrl = xItem.NewPropCtrl(nullptr);
    const CClassInstance::CLifePtr axLives[] = {
        CZslNativeLife<CSequence>::Of(xBench.m_pxSequence.get()),
        CZslNativeLife<CActor>::Of(pxActor),
        CZslNativeLife<CSeqCamera>::Of(pxCamera),
        CZslNativeLife<CItemPropCtrl>::Of(pxCtrl.get()),
    };
    for (const CClassInstance::CLifePtr& krxLife : axLives) {
        ASSERT_NE(krxLife, nullptr);
        EXPECT_TRUE(krxLife->m_bAlive);
    }
    pxCtrl.reset();
    EXPECT_FALSE(axLives[3]->m_bAlive);
    xBench.m_pxSequence->DelActor(pxObj->GetGuid());
    EXPECT_FALSE(axLives[1]->m_bAlive);
    EXPECT_TRUE(axLives[2]->m_bAlive);
    xBench.m_pxSequence.reset();
    EXPECT_FALSE(axLives[0]->m_bAlive);
    EXPECT_FALSE(axLives[2]->m_bAlive);
}

}  // namespace
