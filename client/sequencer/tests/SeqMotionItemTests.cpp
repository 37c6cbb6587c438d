// The motion items: visualisation paths keyed from world objects, and the
// rotation and walk actions that ask the game server ("SSeqEd" 0 and 2)
// and take its answers (1 and 3). A recording host stands for the server.
#include "SeqFakeObjs.h"
#include "SeqItemRecord.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemRotAct.h"
#include "clnSeq/clnItemVisPath.h"
#include "clnSeq/clnItemWalkAct.h"
#include "clnSeq/clnSeqFactory.h"
#include "clnSeq/clnSeqPathKeys.h"
#include "clnSeq/clnSeqServerMotion.h"
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"
#include "zem/zemAnimCtrlNet.h"
#include "zem/zemCmdWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace seqtest;

namespace {

// A hero with an actor in a sequence that starts at 50.0, away from zero, so that times counted
// from the item, the sequence and the server can't be mixed up unseen. Member order matters:
// m_xHero is made by m_xObjs, the constructor body needs the sequence, and the host and objects,
// being declared first, outlive the sequence's items.
struct MotionBench
{
    MotionBench() : m_xHero(m_xObjs.Add("hero", 1))
    {
        m_pxActor = m_pxSequence->AddActor(m_xObjs.GetGuid(m_xHero));
        // The placement is set before items are added, because they take their first keys or
        // request values from it. (0, 0, 0.6, 0.8) is a unit quaternion, 0.36 + 0.64 = 1, and
        // turns about z.
        m_pxActor->GetPlacement().m_vPos = Vec3(4.0f, 5.0f, 6.0f);
        m_pxActor->GetPlacement().m_xRot = Quat(0.0f, 0.0f, 0.6f, 0.8f);
    }

    template <class T>
    T& Add(float p_fStart)
    {
        auto pxItem = std::make_unique<T>();
        // The start has to be set before AddItem: attaching already acts on the item, sending its
        // request or taking its first key from where an earlier path ends.
        pxItem->SetStart(p_fStart, false);
        T& rxItem = *pxItem;
        m_pxActor->AddItem(std::move(pxItem));
        return rxItem;
    }
    const ZEM::CVisPathList& Paths() { return m_xObjs.Obj(m_xHero).m_xPaths; }
    const DynArray<Vesk::CAnimCtrl::CBaseAnim>& Queue() { return m_xObjs.GetAnimCtrl(m_xHero)->GetBaseAnims(); }
    void GiveWalkSets(std::initializer_list<const char*> p_xCodes)
    {
        for (const char* pkCode : p_xCodes) {
            cln::SeqWalkSet xSet;
            xSet.m_dwCode = cln::SeqCodeOf(pkCode);
            // Entries 0 and 2 become the rows "Speed 1" and "Speed 3": speed n belongs to entry n
            // - 1, and an entry not set here offers no speed.
            xSet.m_aiAnims[0] = 1;
            xSet.m_aiAnims[2] = 1;
            m_xObjs.Obj(m_xHero).m_vxWalkSets.push_back(xSet);
        }
    }

    SeqHost m_xHost;
    FakeObjs m_xObjs;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(50.0);
    CClntHndl m_xHero;
    CActor* m_pxActor = nullptr;
};

// A controller of one entry of animation 1 ending p_fEnd after its start.
Vesk::CAnimCtrl MotionCtrl(double p_fStart, double p_fEnd)
{
    Vesk::CAnimCtrl xCtrl;
    xCtrl.SetStartTime(p_fStart);
    // The end is absolute: MotionCtrl(300.0, 1.5) has its entry end at 301.5. Animation 1 with 12
    // frames is the pair that the tests look for in the actor's queue through MotionCount.
    xCtrl.AddBaseAnim(1, 0, 12, 3, p_fStart + p_fEnd, 25.0f);
    return xCtrl;
}

// A path from p_fStart through the positions, one key every p_iStep ticks,
// with a rotation key at its start and end.
ZEM::CVisualisationPath MotionPath(double p_fStart, const std::vector<Vec3>& p_krvPoints, int32_t p_iStep)
{
    ZEM::CVisualisationPath xPath;
    xPath.Reset(p_fStart, false);
    for (size_t i = 0; i < p_krvPoints.size(); ++i) {
        // Position keys take ticks, 50 to the second, while the rotation keys below take absolute
        // times. Three points at a step of 30 give ticks 0, 30 and 60.
        cln::SeqAppendPosKey(xPath, static_cast<uint16_t>(i * static_cast<size_t>(p_iStep)), p_krvPoints[i]);
    }
    xPath.AddRotKey(Quat(), p_fStart);
    // With those three points the last rotation key lies 2 * 30 / 50 = 1.2 s after the start, plus
    // 1 ms, well below the 20 ms of a tick. At least one point is needed, as size() - 1 wraps
    // round on an empty list.
    xPath.AddRotKey(Quat(0.0f, 0.0f, 1.0f, 0.0f), p_fStart + (p_krvPoints.size() - 1) * p_iStep / 50.0 + 0.001);
    xPath.CalcEndTime();
    return xPath;
}

CEvtPointer MotionAnswer(int16_t p_iCommand, const CGuid& p_krItem, ZEM::CVisualisationPath p_xPath,
                         Vesk::CAnimCtrl p_xCtrl, double p_fStart)
{
    CEvtPointer xBlock;
    const auto xPath = [&](YArc& p_rxArc) { p_xPath.DoYArc(p_rxArc); };
    const auto xCtrl = [&](YArc& p_rxArc) { ZEM::DoAnimCtrlNetwork(p_rxArc, p_xCtrl, p_fStart); };
    // The two answers take their parts in opposite order: command 1 wants the path and then the
    // animations, command 3 the animations and then the path. Any command other than 1 is built as
    // 3.
    const bool bBuilt = p_iCommand == 1 ? ZEM::BuildSSeqEd1(xBlock, p_krItem, p_fStart, xPath, xCtrl)
                                        : ZEM::BuildSSeqEd3(xBlock, p_krItem, p_fStart, xCtrl, xPath);
    EXPECT_TRUE(bBuilt);
    return xBlock;
}

size_t MotionCount(const DynArray<Vesk::CAnimCtrl::CBaseAnim>& p_krQueue, int32_t p_iAnim, int32_t p_iFrames)
{
    size_t iCount = 0;
    for (const Vesk::CAnimCtrl::CBaseAnim& krEntry : p_krQueue) {
        // The conditional binds after the && and the comparisons, so an entry adds 1 when both the
        // animation and the frame count match, and 0 otherwise.
        iCount += krEntry.m_iAnimIndex == p_iAnim && krEntry.m_iFrameCount == p_iFrames ? 1 : 0;
    }
    return iCount;
}

// The ground is at 7 everywhere, a height that the paths built here with z = 0 can take only from
// the terrain.
struct HeightsAt7 : ZEM::IVisPathHeights
{
    float GetGroundHeight(float, float) const override { return 7.0f; }
    float GetSeaLevel() const override { return 0.0f; }
};

}  // namespace

// A ruler frame is 1/25 s and a tick 1/50 s, so one frame is two ticks, and ticks count from the
// item's start. The item starts at frame 30 (1.2 s); a move at frame 40 lands on tick (40 - 30) *
// 2 = 20.
TEST(SeqItemVisPath, KeysFromWorldObjectsSitAtTheirFramesAndTheFirstFollowsTheActor)
{
    MotionBench xBench;
    CItemVisPath& rxPath = xBench.Add<CItemVisPath>(30.0f / 25.0f);
    const ZEM::CVisualisationPath& krKeys = *rxPath.GetVisPath();
    ASSERT_EQ(krKeys.NumPosKeys(), 1);
    ASSERT_EQ(krKeys.NumRotKeys(), 1);
    EXPECT_EQ(krKeys.GetPosKey(0).m_vPos.y, 5.0f);
    EXPECT_EQ(krKeys.GetRotKey(0).m_xRot.z, 0.6f);
    EXPECT_EQ(rxPath.GetLength(), 0.0f);

    // Ruler frame 50, item at frame 30: ticks 40; a later key sorts first.
    rxPath.ObjectMoved(Vec3(10.0f, 0.0f, 0.0f), 50);
    rxPath.ObjectMoved(Vec3(7.0f, 0.0f, 0.0f), 40);
    ASSERT_EQ(krKeys.NumPosKeys(), 3);
    EXPECT_EQ(krKeys.GetPosKey(1).m_iTicks, 20);
    EXPECT_EQ(krKeys.GetPosKey(2).m_iTicks, 40);
    EXPECT_FLOAT_EQ(rxPath.GetLength(), 0.8f);
    // The same frame again replaces the key.
    rxPath.ObjectMoved(Vec3(12.0f, 0.0f, 0.0f), 50);
    ASSERT_EQ(krKeys.NumPosKeys(), 3);
    EXPECT_EQ(krKeys.GetPosKey(2).m_vPos.x, 12.0f);
    rxPath.ObjectRotated(Quat(0.0f, 0.0f, 1.0f, 0.0f), 55);
    EXPECT_EQ(krKeys.GetRotKey(1).m_iTicks, 50);
    // The length follows the latest key of either sort: rotation tick 50 gives 1.0 s, past the
    // position key's 40. Once the rotation key is deleted further down, it falls back to 0.8 s.
    EXPECT_FLOAT_EQ(rxPath.GetLength(), 1.0f);

    std::vector<SeqKeyEntry> vxKeys;
    rxPath.GetKeys(vxKeys, nullptr);
    // Positions come first, then rotations: indices 0 to 2 and 3 to 4. The frames count from the
    // item's start, so tick 40 is listed as frame 20.
    ASSERT_EQ(vxKeys.size(), 5u);
    EXPECT_EQ(vxKeys[2].m_iFrame, 20);
    EXPECT_EQ(vxKeys[2].m_sText, YStr("[12 0 0]"));
    EXPECT_EQ(vxKeys[4].m_iKind, cln::kiSeqKeyRot);
    EXPECT_EQ(vxKeys[4].m_iFrame, 25);
    EXPECT_EQ(vxKeys[4].m_dwColour, 0xFF000000u);

    // A frame no key has deletes nothing; then the rotation key goes.
    SeqKeyEntry xEntry = vxKeys[4];
    xEntry.m_iFrame = 24;
    rxPath.DeleteKey(xEntry);
    EXPECT_EQ(krKeys.NumRotKeys(), 2);
    rxPath.DeleteKey(vxKeys[4]);
    // The second call names a key that has gone by then and must not take the first rotation key
    // with it.
    rxPath.DeleteKey(vxKeys[4]);
    EXPECT_EQ(krKeys.NumRotKeys(), 1);
    EXPECT_FLOAT_EQ(rxPath.GetLength(), 0.8f);

    // The object's path starts at the item; a later path starts at its end,
    // and follows when the earlier one changes.
    xBench.m_pxActor->RebuildAnims(xBench.m_pxSequence->GetStartTime());
    ASSERT_EQ(xBench.Paths().NumEntries(), 1);
    EXPECT_NEAR(xBench.Paths()[0].GetStartTime(), xBench.m_pxSequence->GetStartTime() + 1.2, 1e-6);
    CItemVisPath& rxLater = xBench.Add<CItemVisPath>(3.0f);
    // The later item's first key copies the end of the earlier path, x = 12, and not the actor's
    // placement at x = 4.
    EXPECT_EQ(rxLater.GetVisPath()->GetPosKey(0).m_vPos.x, 12.0f);
    rxPath.ObjectMoved(Vec3(20.0f, 0.0f, 0.0f), 50);
    EXPECT_EQ(rxLater.GetVisPath()->GetPosKey(0).m_vPos.x, 20.0f);
    rxPath.Translate(Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(krKeys.GetPosKey(2).m_vPos.x, 21.0f);
}

TEST(SeqItemVisPath, AVersionZeroRecordReadsTheNetworkFormAndWritesVersionOne)
{
    SeqHost xHost;
    CItemVisPath xItem;
    xItem.SetStart(1.0f, false);
    xItem.ObjectMoved(Vec3(2.0f, 3.0f, 0.0f), 25);
    xItem.ObjectMoved(Vec3(4.0f, 3.0f, 0.0f), 50);
    std::vector<uint8_t> viBytes = ItemWritten(xItem);
    // The base fields, then kind version 0 and the path's network form.
    viBytes.resize(32);
    viBytes.insert(viBytes.end(), 4, 0);
    ZEM::CVisualisationPath xSent = *xItem.GetVisPath();
    tltest::ByteStream xNet;
    YArc xArc;
    xArc.OpenWrite(&xNet);
    xSent.DoYArcNetwork(xArc, nullptr, 0.0);
    viBytes.insert(viBytes.end(), xNet.m_viBytes.begin(), xNet.m_viBytes.end());

    CItemVisPath xRead;
    ASSERT_EQ(ItemRead(xRead, viBytes), YArc::kiReading);
    ASSERT_EQ(xRead.GetVisPath()->NumPosKeys(), 2);
    // The network form is checked within 0.01, while the version 1 record has to come back byte
    // for byte at the end.
    EXPECT_NEAR(xRead.GetVisPath()->GetPosKey(1).m_vPos.x, 4.0f, 0.01f);
    const std::vector<uint8_t> viBack = ItemWritten(xRead);
    ASSERT_GT(viBack.size(), 36u);
    EXPECT_EQ(viBack[32], 1);
    CItemVisPath xAgain;
    ASSERT_EQ(ItemRead(xAgain, viBack), YArc::kiReading);
    EXPECT_EQ(ItemWritten(xAgain), viBack);
}

TEST(SeqItemRotAct, TheRequestCarriesTheStartAndTheTurnedRotation)
{
    MotionBench xBench;
    // Without an actor nothing is sent.
    CItemRotAct xLoose;
    xLoose.OnAttached();
    EXPECT_TRUE(xBench.m_xHost.m_vxSent.empty());

    CItemRotAct& rxRot = xBench.Add<CItemRotAct>(1.0f);
    ASSERT_EQ(xBench.m_xHost.m_vxSent.size(), 1u);
    ZEM::CSeqEdActorMsg xMsg;
    ASSERT_TRUE(ZEM::ReadSSeqEd0(*xBench.m_xHost.m_vxSent[0], xMsg));
    EXPECT_EQ(xMsg.m_sActor, YStr("Hero"));
    EXPECT_EQ(xMsg.m_xItem, rxRot.GetGuid());
    // m_vPos carries the actor's present rotation here, with z and w as 0.6 and 0.8, and m_xRot
    // the rotation to reach.
    EXPECT_EQ(xMsg.m_vPos.z, 0.6f);
    EXPECT_EQ(xMsg.m_vPos.w, 0.8f);
    const Quat xS(0.0f, 0.0f, 0.6f, 0.8f);
    // Half of a quarter turn has sine and cosine 0.7071, so the factor is 90 degrees about z, the
    // 1.57 shown in the angle row. The product has z = 0.99 and w = 0.141.
    const Quat xT = xS * Quat(0.0f, 0.0f, 0.7071068f, 0.7071068f);
    EXPECT_NEAR(xMsg.m_xRot.z, xT.z, 1e-6);
    EXPECT_NEAR(xMsg.m_xRot.w, xT.w, 1e-6);
    EXPECT_EQ(xMsg.m_xRot.x, 0.0f);

    std::unique_ptr<CItemPropCtrl> pxRows = rxRot.NewPropCtrl(nullptr);
    ASSERT_EQ(pxRows->GetNumProperties(), 3);
    EXPECT_EQ(pxRows->GetProperty(2).m_sValue, YStr("1.57"));
    // An angle of 0 makes the target equal to the start. The call returns false, yet the angle is
    // stored and a second request goes out.
    EXPECT_FALSE(pxRows->SetProperty(2, YStr("0")));
    ASSERT_EQ(xBench.m_xHost.m_vxSent.size(), 2u);
    ASSERT_TRUE(ZEM::ReadSSeqEd0(*xBench.m_xHost.m_vxSent[1], xMsg));
    EXPECT_EQ(xMsg.m_xRot.z, 0.6f);
    EXPECT_EQ(xMsg.m_xRot.w, 0.8f);
    // An angle that is no number is refused and sends nothing.
    EXPECT_FALSE(pxRows->SetProperty(2, YStr("nan")));
    EXPECT_EQ(xBench.m_xHost.m_vxSent.size(), 2u);
    EXPECT_EQ(rxRot.GetAngle(), 0.0f);
}

TEST(SeqItemRotAct, TheAnswerGivesTheLengthTheTurnAndTheQueuedAnimations)
{
    MotionBench xBench;
    CItemRotAct& rxRot = xBench.Add<CItemRotAct>(1.0f);
    // Three points 30 ticks apart last 1.2 s and the animation 1.5 s; the item takes the longer of
    // the two as its length.
    const ZEM::CVisualisationPath xPath =
        MotionPath(300.0, {Vec3(1.0f, 1.0f, 0.0f), Vec3(2.0f, 1.0f, 0.0f), Vec3(3.0f, 1.0f, 0.0f)}, 30);
    EXPECT_TRUE(
        xBench.m_pxSequence->OnSeqEdMessage(*MotionAnswer(1, rxRot.GetGuid(), xPath, MotionCtrl(300.0, 1.5), 300.0)));
    EXPECT_NEAR(rxRot.GetLength(), 1.5f, 0.011f);
    EXPECT_EQ(rxRot.GetPath().NumPosKeys(), 0);
    EXPECT_EQ(rxRot.GetPath().NumRotKeys(), 2);
    Vec3 vPos;
    EXPECT_FALSE(rxRot.GetEndPos(vPos));
    Quat xRot;
    ASSERT_TRUE(rxRot.GetEndRot(xRot));
    EXPECT_EQ(xRot.z, 1.0f);
    // The actor's rebuilt queue holds the answer's entry within the item.
    ASSERT_EQ(MotionCount(xBench.Queue(), 1, 12), 1u);
    for (const Vesk::CAnimCtrl::CBaseAnim& krEntry : xBench.Queue()) {
        if (krEntry.m_iAnimIndex == 1) {
            // The answer's times are based on the server's 300.0 and have to be moved to the item:
            // with the sequence at 50 that is 50 + 1 + 1.5 = 52.5.
            EXPECT_NEAR(krEntry.m_fEndTime, xBench.m_pxSequence->GetStartTime() + 1.0 + 1.5, 0.011);
        }
    }
    ASSERT_GE(xBench.Paths().NumEntries(), 1);
    EXPECT_NEAR(xBench.Paths()[0].GetStartTime(), xBench.m_pxSequence->GetStartTime() + 1.0, 1e-9);

    // A longer path wins over the animations.
    const ZEM::CVisualisationPath xLong = MotionPath(0.0, {Vec3(), Vec3(), Vec3()}, 100);
    ASSERT_TRUE(
        xBench.m_pxSequence->OnSeqEdMessage(*MotionAnswer(1, rxRot.GetGuid(), xLong, MotionCtrl(0.0, 1.5), 0.0)));
    EXPECT_NEAR(rxRot.GetLength(), 4.0f, 0.001f);
    // An unknown GUID changes nothing; nor does a path with times that are
    // not finite (logged).
    EXPECT_FALSE(
        xBench.m_pxSequence->OnSeqEdMessage(*MotionAnswer(1, cln::SeqNewGuid(), xPath, MotionCtrl(300.0, 9.0), 300.0)));
    tltest::CLogCapture xLog;
    ZEM::CVisualisationPath xBad = xPath;
    // NaN as the start makes the path's times not finite. The animation's 9 s would show in the
    // length if the answer were taken in part.
    xBad.Reset(std::nan(""), false);
    xBench.m_pxSequence->OnSeqEdMessage(*MotionAnswer(1, rxRot.GetGuid(), xBad, MotionCtrl(300.0, 9.0), 300.0));
    EXPECT_NEAR(rxRot.GetLength(), 4.0f, 0.001f);
    EXPECT_FALSE(xLog.Texts(cln::kpkSeqRotActChannel).empty());
}

TEST(SeqItemWalkAct, TheRequestCarriesTheWayPointsWalkSetAndSpeed)
{
    MotionBench xBench;
    // The walk set is given before the item is used, because a move on an object without walk sets
    // adds no way points.
    xBench.GiveWalkSets({"def"});
    CItemWalkAct& rxWalk = xBench.Add<CItemWalkAct>(0.0f);
    ASSERT_EQ(xBench.m_xHost.m_vxSent.size(), 1u);
    rxWalk.ObjectMoved(Vec3(10.0f, 5.0f, 6.0f), 50);
    ASSERT_EQ(rxWalk.GetVisPath()->NumPosKeys(), 2);
    EXPECT_EQ(rxWalk.GetVisPath()->GetPosKey(0).m_vPos.x, 4.0f);
    EXPECT_FLOAT_EQ(rxWalk.GetLength(), 2.0f);

    ZEM::CSeqEdItemPathMsg xMsg;
    ZEM::CVisualisationPath xSent;
    // ReadSSeqEd2 leaves the path to the callback. The empty callback in the last read of this
    // test unpacks nothing, as that check needs just a flag.
    ASSERT_TRUE(ZEM::ReadSSeqEd2(*xBench.m_xHost.m_vxSent.back(), xMsg, [&](YArc& p_rxArc) { xSent.DoYArc(p_rxArc); }));
    EXPECT_EQ(xMsg.m_sActor, YStr("Hero"));
    EXPECT_EQ(xMsg.m_xItem, rxWalk.GetGuid());
    EXPECT_EQ(xMsg.m_viFlag[0], 0);
    EXPECT_EQ(xMsg.m_viFlag[1], 1);
    EXPECT_EQ(static_cast<uint32_t>(xMsg.m_viValue[0]), cln::SeqCodeOf("def"));
    EXPECT_EQ(xMsg.m_viValue[1], 1);
    ASSERT_EQ(xSent.NumPosKeys(), 2);
    EXPECT_EQ(xSent.GetPosKey(1).m_iTicks, 100);

    std::unique_ptr<CItemPropCtrl> pxRows = rxWalk.NewPropCtrl(nullptr);
    ASSERT_EQ(pxRows->GetNumProperties(), 5);
    EXPECT_EQ(pxRows->GetProperty(3).m_sChoices, YStr("def"));
    EXPECT_EQ(pxRows->GetProperty(4).m_sChoices, YStr("Speed 1\tSpeed 3\t"));
    EXPECT_FALSE(pxRows->SetProperty(4, YStr("Speed 3")));
    EXPECT_EQ(rxWalk.GetSpeed(), 3);
    // Text that names no speed falls back to speed 1 and is not refused.
    EXPECT_FALSE(pxRows->SetProperty(4, YStr("fast")));
    EXPECT_EQ(rxWalk.GetSpeed(), 1);
    EXPECT_FALSE(pxRows->SetProperty(2, YStr("false")));
    EXPECT_EQ(rxWalk.GetFlags(), 0u);
    ASSERT_TRUE(ZEM::ReadSSeqEd2(*xBench.m_xHost.m_vxSent.back(), xMsg, [](YArc&) {}));
    EXPECT_EQ(xMsg.m_viFlag[1], 0);
}

TEST(SeqItemWalkAct, WalkSetRowsAndAnObjectWithoutWalkSets)
{
    MotionBench xBench;
    CItemWalkAct& rxWalk = xBench.Add<CItemWalkAct>(0.0f);
    std::unique_ptr<CItemPropCtrl> pxRows = rxWalk.NewPropCtrl(nullptr);
    tltest::CLogCapture xLog;
    rxWalk.ObjectMoved(Vec3(10.0f, 0.0f, 0.0f), 50);
    EXPECT_EQ(rxWalk.GetVisPath()->NumPosKeys(), 0);
    EXPECT_EQ(xLog.Texts(cln::kpkSeqWalkActChannel), std::vector<std::string>{"Actor 'hero' hat keine walkanims"});
    EXPECT_EQ(pxRows->GetProperty(4).m_sChoices, YStr("no walksets available"));
    EXPECT_FALSE(pxRows->GetProperty(4).m_bEnabled);

    // The same row control stays in use and shows the new walk sets, so its rows have to reflect
    // the object's present state.
    xBench.GiveWalkSets({"a", "b"});
    EXPECT_EQ(pxRows->GetProperty(3).m_sChoices, YStr("a\tb\t"));
    EXPECT_EQ(pxRows->GetProperty(3).m_sValue, YStr("def"));
    // Neither set is the item's: no speeds until one is chosen.
    EXPECT_FALSE(pxRows->GetProperty(4).m_bEnabled);
    const size_t iSent = xBench.m_xHost.m_vxSent.size();
    // A code the object lacks is stored and sent all the same. Together with the change to "b"
    // that makes the two requests counted below.
    EXPECT_FALSE(pxRows->SetProperty(3, YStr("bxyz")));
    EXPECT_EQ(rxWalk.GetWalkSet(), cln::SeqCodeOf("bxyz"));
    EXPECT_FALSE(pxRows->SetProperty(3, YStr("b")));
    EXPECT_EQ(pxRows->GetProperty(4).m_sChoices, YStr("Speed 1\tSpeed 3\t"));
    EXPECT_EQ(xBench.m_xHost.m_vxSent.size(), iSent + 2);
    // The same code again sends nothing.
    EXPECT_FALSE(pxRows->SetProperty(3, YStr("b")));
    EXPECT_EQ(xBench.m_xHost.m_vxSent.size(), iSent + 2);
}

TEST(SeqItemWalkAct, TheAnswerRetimesTheWayPointsToTheWalk)
{
    MotionBench xBench;
    xBench.GiveWalkSets({"def"});
    xBench.m_pxActor->GetPlacement().m_vPos = Vec3(0.0f, 0.0f, 0.0f);
    CItemWalkAct& rxWalk = xBench.Add<CItemWalkAct>(0.0f);
    rxWalk.ObjectMoved(Vec3(10.0f, 0.5f, 0.0f), 50);
    rxWalk.ObjectMoved(Vec3(20.0f, 0.0f, 3.0f), 100);
    ASSERT_EQ(rxWalk.GetVisPath()->NumPosKeys(), 3);

    // The walk covers 20 units in 6 s: the middle point is passed at 3 s.
    const ZEM::CVisualisationPath xWalked = MotionPath(80.0, {Vec3(), Vec3(20.0f, 0.0f, 0.0f)}, 300);
    ASSERT_TRUE(
        xBench.m_pxSequence->OnSeqEdMessage(*MotionAnswer(3, rxWalk.GetGuid(), xWalked, MotionCtrl(80.0, 5.0), 80.0)));
    const ZEM::CVisualisationPath& krPoints = *rxWalk.GetVisPath();
    ASSERT_EQ(krPoints.NumPosKeys(), 3);
    EXPECT_EQ(krPoints.GetPosKey(0).m_iTicks, 0);
    // The point at x = 10 is halfway along the 20 units, so it moves from tick 100 to 300 / 2 =
    // 150. Its y of 0.5 stays although the walked path runs along y = 0: the answer gives this
    // point a new time and not a new place.
    EXPECT_EQ(krPoints.GetPosKey(1).m_iTicks, 150);
    EXPECT_EQ(krPoints.GetPosKey(2).m_iTicks, 300);
    EXPECT_EQ(krPoints.GetPosKey(1).m_vPos.y, 0.5f);
    EXPECT_NEAR(rxWalk.GetLength(), 6.0f, 1e-3);
    Vec3 vEnd;
    ASSERT_TRUE(rxWalk.GetEndPos(vEnd));
    EXPECT_EQ(vEnd.x, 20.0f);
    EXPECT_EQ(MotionCount(xBench.Queue(), 1, 12), 1u);
}

TEST(SeqItemWalkAct, TwoPointWalksKeepTheEndsAndGroundPathsMeetTheTerrain)
{
    MotionBench xBench;
    HeightsAt7 xGround;
    xBench.m_xHost.m_pkHeights = &xGround;
    CItemWalkAct& rxWalk = xBench.Add<CItemWalkAct>(0.0f);
    rxWalk.SetFlags(CItemWalkAct::kdwTwoPoints);
    // Five points 25 ticks apart end at tick 100. With kdwTwoPoints the way points become the
    // first and last of these, while GetWalkPath still has the points between.
    ZEM::CVisualisationPath xWalked = MotionPath(
        10.0, {Vec3(), Vec3(1.0f, 0.0f, 0.0f), Vec3(2.0f, 0.0f, 0.0f), Vec3(3.0f, 0.0f, 0.0f), Vec3(4.0f, 0.0f, 0.0f)},
        25);
    // With this flag the walked path takes its z from the host's heights, so key 2 rises from 0 to
    // 7.
    xWalked.SetFlags(ZEM::VPF_ON_GROUND);
    ASSERT_TRUE(
        xBench.m_pxSequence->OnSeqEdMessage(*MotionAnswer(3, rxWalk.GetGuid(), xWalked, MotionCtrl(10.0, 1.0), 10.0)));
    const ZEM::CVisualisationPath& krPoints = *rxWalk.GetVisPath();
    ASSERT_EQ(krPoints.NumPosKeys(), 2);
    EXPECT_EQ(krPoints.GetPosKey(1).m_iTicks, 100);
    EXPECT_EQ(krPoints.GetPosKey(1).m_vPos.x, 4.0f);
    EXPECT_EQ(rxWalk.GetWalkPath().GetPosKey(2).m_vPos.z, 7.0f);
}

namespace {

struct RecordCase
{
    const char* m_pkName;
    SeqItemKind m_eKind;
    std::function<void(CSeqItem&)> m_fnFill;
};

}  // namespace

TEST(SeqMotionRecord, EveryKindRoundTripsAndACutRecordLeavesTheArchiveClosed)
{
    SeqHost xHost;
    const RecordCase kaxCases[] = {
        {"anim", SeqItemKind::Anim, [](CSeqItem&) {}},
        {"anim act", SeqItemKind::AnimAct, [](CSeqItem&) {}},
        {"vis path", SeqItemKind::VisPath,
         [](CSeqItem& p_rxItem) {
             static_cast<CItemVisPath&>(p_rxItem).ObjectMoved(Vec3(1.0f, 2.0f, 3.0f), 80);
             static_cast<CItemVisPath&>(p_rxItem).ObjectRotated(Quat(0.0f, 0.6f, 0.0f, 0.8f), 90);
         }},
        {"rot act", SeqItemKind::RotAct,
         [](CSeqItem& p_rxItem) {
             static_cast<CItemRotAct&>(p_rxItem).SetAxisFlags(3);
             static_cast<CItemRotAct&>(p_rxItem).SetAngle(-2.5f);
         }},
        {"walk act", SeqItemKind::WalkAct,
         [](CSeqItem& p_rxItem) {
             auto& rxWalk = static_cast<CItemWalkAct&>(p_rxItem);
             rxWalk.SetWalkSet(cln::SeqCodeOf("slow"));
             rxWalk.SetSpeed(4);
             // The key is put in directly, because this item has no actor and ObjectMoved adds no
             // way point without an object's walk sets.
             rxWalk.GetVisPath()->Reset(0.0, false);
             cln::SeqPutPosKey(*rxWalk.GetVisPath(), 20, Vec3(5.0f, 6.0f, 7.0f));
         }},
    };
    for (const RecordCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        std::unique_ptr<CSeqItem> pxItem = cln::NewSeqItem(static_cast<int32_t>(krCase.m_eKind));
        ASSERT_NE(pxItem, nullptr);
        // The start has to be set before the fill, which gives ruler frames: with the start at 2
        // s, frame 50, the move at frame 80 lands on tick 60.
        pxItem->SetStart(2.0f, false);
        pxItem->SetLength(3.5f, false);
        krCase.m_fnFill(*pxItem);
        const std::vector<uint8_t> viFull = ItemWritten(*pxItem);
        std::unique_ptr<CSeqItem> pxRead = cln::NewSeqItem(static_cast<int32_t>(krCase.m_eKind));
        ASSERT_EQ(ItemRead(*pxRead, viFull), YArc::kiReading);
        EXPECT_EQ(pxRead->GetGuid(), pxItem->GetGuid());
        EXPECT_EQ(ItemWritten(*pxRead), viFull);
        // Cuts the record at each length from 0 to one byte short of the whole. A new item per cut
        // keeps what one failed read left behind from reaching the next.
        for (size_t iCut = 0; iCut < viFull.size(); ++iCut) {
            std::unique_ptr<CSeqItem> pxCut = cln::NewSeqItem(static_cast<int32_t>(krCase.m_eKind));
            const std::vector<uint8_t> viCut(viFull.begin(), viFull.begin() + static_cast<std::ptrdiff_t>(iCut));
            EXPECT_EQ(ItemRead(*pxCut, viCut), YArc::kiClosed) << iCut;
        }
    }
}

TEST(SeqMotionRecord, OlderWalkActionVersionsKeepTheDefaultsOfWhatTheyLack)
{
    SeqHost xHost;
    CItemWalkAct xItem;
    xItem.SetWalkSet(cln::SeqCodeOf("slow"));
    xItem.SetSpeed(3);
    const std::vector<uint8_t> viFull = ItemWritten(xItem);
    // Version 1: flags, then the way points (no walk set, no speed).
    std::vector<uint8_t> viOld(viFull.begin(), viFull.begin() + 32);
    // In the full record bytes 0 to 31 are the base fields, 32 to 35 the version, 36 to 39 the
    // flags and 40 to 47 the walk set and speed, with the way points after them. The copies below
    // leave out 40 to 47, so "slow" and 3 are lost and the defaults "def" and 1 have to show.
    const uint8_t aiVersion[4] = {1, 0, 0, 0};
    viOld.insert(viOld.end(), aiVersion, aiVersion + 4);
    viOld.insert(viOld.end(), viFull.begin() + 36, viFull.begin() + 40);
    viOld.insert(viOld.end(), viFull.begin() + 48, viFull.end());
    CItemWalkAct xRead;
    ASSERT_EQ(ItemRead(xRead, viOld), YArc::kiReading);
    EXPECT_EQ(xRead.GetWalkSet(), cln::SeqCodeOf("def"));
    EXPECT_EQ(xRead.GetSpeed(), 1);
    EXPECT_EQ(xRead.GetFlags(), CItemWalkAct::kdwHeightAdapt);
}

TEST(SeqMotionHost, TheProgramsHostSendsThroughTheObjectManagersServices)
{
    // A plain ISeqHost and not the recording SeqHost, so that the default SendToServer and
    // GetTerrainHeights run.
    cln::ISeqHost xPlain;
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSSeqEd0(xMsg, ZEM::CSeqEdActorMsg()));
    {
        // Without an object manager nothing goes out.
        tltest::CLogCapture xLog;
        EXPECT_FALSE(xPlain.SendToServer(xMsg));
        EXPECT_EQ(xPlain.GetTerrainHeights(), nullptr);
    }
    objtest::ObjServices xServices;
    // Constructing the object manager is all it takes for the host to find it: the same message
    // that was refused above now reaches the services.
    CObjMgr xObjMgr(xServices);
    EXPECT_TRUE(xPlain.SendToServer(xMsg));
    ASSERT_EQ(xServices.m_vxSent.size(), 1u);
    EXPECT_EQ(xServices.m_vxSent[0], xMsg);
}
