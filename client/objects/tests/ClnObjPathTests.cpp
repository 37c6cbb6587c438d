// Movement along paths: merging with a transition path, the rotation blend
// time and turn smoothing, the per-frame step, children, the turn lean and
// the turn layers, and a server record carrying a path and an animation.
#include "ClnObjAnimTestSupport.h"
#include "clnObjAnim.h"
#include "clnObjects/clnObjRenderIf.h"
#include "qor/qorMemChannel.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemAnimCtrlNet.h"
#include "zem/zemObjBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>

using namespace animtest;

namespace {

constexpr float kfPathPi = 3.14159265f;

Quat PathYawRot(float p_fDegrees)
{
    Quat xRot;
    xRot.SetRotationZ(p_fDegrees * kfPathPi / 180.0f);
    return xRot;
}

float PathYawDegrees(const Quat& p_krxRot)
{
    return cln::ObjAnimYaw(p_krxRot.x, p_krxRot.y, p_krxRot.z, p_krxRot.w) * 180.0f / kfPathPi;
}

// Position keys at the times, each with its position.
ZEM::CVisualisationPath PathOf(const std::vector<std::pair<double, Vec3>>& p_krvxKeys, uint32_t p_dwFlags = 0)
{
    ZEM::CVisualisationPath xPath;
    // Reads the first key's time, so the list must not be empty. The path starts at that key.
    xPath.Reset(p_krvxKeys.front().first, true);
    xPath.SetFlags(p_dwFlags);
    for (const auto& [fTime, vPos] : p_krvxKeys) {
        xPath.AddPosKey(vPos, fTime);
    }
    // Must follow the keys, because the end time is worked out from them.
    xPath.CalcEndTime();
    return xPath;
}

}  // namespace

TEST(ObjPath, APathStartingSoonIsBridgedFromWhereTheObjectStands)
{
    struct Case
    {
        const char* m_pkName;
        double m_fAhead;
        uint32_t m_dwFlags;
        int32_t m_iEntries;
    };
    // Only the first case gets a bridge: 12 s ahead is too far off, 0.05 s is too short a gap, and
    // a ballistic path is left alone even at 2 s.
    const Case kaxCases[] = {
        {"2 s ahead", 2.0, 0, 2},
        {"12 s ahead", 12.0, 0, 1},
        {"0.05 s ahead", 0.05, 0, 1},
        {"special", 2.0, ZEM::VPF_BALLISTIC, 1},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        AnimBench xBench;
        AnimObj* pxObj = xBench.Add("CHTR");
        pxObj->SetPos(0, 0, 0);
        pxObj->SetRot(PathYawRot(90).x, PathYawRot(90).y, PathYawRot(90).z, PathYawRot(90).w);
        const double fStart = xBench.Now() + krCase.m_fAhead;
        ZEM::CVisualisationPath xPath = PathOf({{fStart, Vec3(10, 0, 0)}, {fStart + 2.0, Vec3(20, 0, 0)}},
                                               krCase.m_dwFlags | ZEM::VPF_TURN_WITH_MOTION);
        pxObj->MergePath(xPath);
        const ZEM::CVisPathList& krvxPaths = pxObj->GetPaths();
        ASSERT_EQ(krvxPaths.NumEntries(), krCase.m_iEntries);
        if (krCase.m_iEntries == 1) {
            continue;
        }
        // The bridge runs from now, at the object's position 0 and turn of 90 degrees, to the
        // start of the given path at x 10. The given path follows it as the second entry with its
        // start time unchanged.
        const ZEM::CVisualisationPath& krLead = krvxPaths[0];
        EXPECT_EQ(krLead.GetStartTime(), xBench.Now());
        ASSERT_EQ(krLead.NumPosKeys(), 2);
        EXPECT_EQ(krLead.GetPosKey(0).m_vPos.x, 0.0f);
        EXPECT_NEAR(krLead.PosKeyTime(1), fStart, 0.02);
        EXPECT_EQ(krLead.GetPosKey(1).m_vPos.x, 10.0f);
        ASSERT_EQ(krLead.NumRotKeys(), 2);
        EXPECT_NEAR(PathYawDegrees(krLead.GetRotKey(0).m_xRot), 90.0f, 1e-3f);
        EXPECT_NEAR(krLead.RotKeyTime(1), fStart, 0.02);
        EXPECT_EQ(krvxPaths[1].GetStartTime(), fStart);
    }
}

TEST(ObjPath, LargeSlowObjectsTurnSlowly)
{
    struct Case
    {
        float m_fSpeed;
        uint32_t m_dwFlags;
        float m_fBlend;
    };
    // The keys lie 1 s apart, so the second key's x is also the speed. The longest blend, 0.5,
    // needs a moderate speed and the turning flag; nearly standing still or without the flag it is
    // 0.3, and at speed 10 it drops to 0.2.
    const Case kaxCases[] = {
        {1.0f, ZEM::VPF_TURN_WITH_MOTION, 0.5f},
        {0.05f, ZEM::VPF_TURN_WITH_MOTION, 0.3f},
        {10.0f, ZEM::VPF_TURN_WITH_MOTION, 0.2f},
        {1.0f, 0, 0.3f},
    };
    for (const Case& krCase : kaxCases) {
        AnimBench xBench;
        AnimObj* pxObj = xBench.Add("CHTR");
        pxObj->SetBoxSizeRaw(Vec3(2, 3.5f, 2));
        const double fNow = xBench.Now();
        pxObj->MergePath(PathOf({{fNow, Vec3(0, 0, 0)}, {fNow + 1.0, Vec3(krCase.m_fSpeed, 0, 0)}}, krCase.m_dwFlags));
        EXPECT_NEAR(pxObj->GetRotBlendTime(), krCase.m_fBlend, 1e-5f) << krCase.m_fSpeed << " " << krCase.m_dwFlags;
    }
}

TEST(ObjPath, ASmallTurnIsBlendedAndALargeOneJumps)
{
    for (const float fTurn : {30.0f, 60.0f}) {
        AnimBench xBench;
        AnimObj* pxObj = xBench.Add("CHTR");
        const double fNow = xBench.Now();
        // Both position keys are at the origin and both rotation keys hold the same angle, so a
        // changing yaw can come from the blend alone.
        ZEM::CVisualisationPath xPath = PathOf({{fNow, Vec3(0, 0, 0)}, {fNow + 10.0, Vec3(0, 0, 0)}});
        xPath.AddRotKey(PathYawRot(fTurn), fNow);
        xPath.AddRotKey(PathYawRot(fTurn), fNow + 10.0);
        pxObj->MergePath(xPath);
        pxObj->FollowPath(fNow + pxObj->GetRotBlendTime() / 2.0);
        // Half the blend time gives half the turn: 30 degrees stands at 15, while 60 is too large
        // to be blended and is already fully reached.
        EXPECT_NEAR(PathYawDegrees(pxObj->GetRot()), fTurn == 30.0f ? 15.0f : 60.0f, 0.1f) << fTurn;
        pxObj->FollowPath(fNow + 1.0);
        EXPECT_NEAR(PathYawDegrees(pxObj->GetRot()), fTurn, 0.1f);
        // -1 marks that no blend is running. One second is well past the blend times expected in
        // the test above, 0.2 to 0.5.
        EXPECT_EQ(pxObj->GetRotBlendStart(), -1.0);
    }
}

TEST(ObjPath, TheStepPlacesTheObjectOnItsPath)
{
    struct Case
    {
        const char* m_pkName;
        double m_fAt;
        bool m_bSuspended;
        bool m_bSecondWithoutKeys;
        float m_fX;
        bool m_bMoved;
    };
    // At 1 s of a 2 s path from 0 to 10 the object is at 5. After the end it is put on the last
    // key, but does not count as moved. Suspended, it keeps the -3 it was given. In the last row
    // the entry covering 2.5 has no position keys, so the last key of the earlier entry is used
    // and the object does count as moved.
    const Case kaxCases[] = {
        {"inside", 1.0, false, false, 5.0f, true},
        {"after the end", 5.0, false, false, 10.0f, false},
        {"suspended", 1.0, true, false, -3.0f, false},
        {"keys only in the earlier entry", 2.5, false, true, 10.0f, true},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        AnimBench xBench;
        AnimObj* pxObj = xBench.Add("CHTR");
        pxObj->SetPos(-3, 0, 0);
        pxObj->SetState(CObj::kdwStatePathSuspended, krCase.m_bSuspended);
        pxObj->SetPath(PathOf({{0.0, Vec3(0, 0, 0)}, {2.0, Vec3(10, 0, 0)}}));
        if (krCase.m_bSecondWithoutKeys) {
            ZEM::CVisualisationPath xLater;
            xLater.Reset(2.0, true);
            xLater.SetEndTime(4.0);
            pxObj->UsePaths().AddEntry(xLater);
        }
        pxObj->FollowPath(krCase.m_fAt);
        EXPECT_NEAR(pxObj->GetPos().x, krCase.m_fX, 1e-4f);
        EXPECT_EQ(pxObj->HasState(CObj::kdwStatePathMoved), krCase.m_bMoved);
    }
}

TEST(ObjPath, ChildrenFollowUnlessTowed)
{
    AnimBench xBench;
    AnimObj* pxCart = xBench.Add("VHCL", 1);
    AnimObj* pxRider = xBench.Add("CHTR", 2);
    AnimObj* pxTowed = xBench.Add("VHCL", 3);
    ASSERT_TRUE(pxCart->LinkTo(0, *pxRider));
    ASSERT_TRUE(pxCart->LinkTo(1, *pxTowed));
    // The value 2 in the link's flags makes this child a towed one, which FollowPath on the parent
    // must leave alone. The rider has no such flag set here and is carried along to x 5.
    pxTowed->UseLink().m_byFlags = 2;
    pxTowed->SetPos(-5, 0, 0);
    pxCart->SetPath(PathOf({{0.0, Vec3(0, 0, 0)}, {2.0, Vec3(10, 0, 0)}}));
    pxCart->FollowPath(1.0);
    EXPECT_NEAR(pxRider->GetPos().x, 5.0f, 1e-4f);
    EXPECT_EQ(pxTowed->GetPos().x, -5.0f);
}

TEST(ObjPath, TheTurnLeanStaysInRangeAndMovesSlowly)
{
    AnimBench xBench;
    AnimObj* pxObj = xBench.Add("CHTR");
    // Makes the turn layers, and with them a lean of 0. Without layers the lean is -FLT_MAX, and
    // the range checks below would fail at once.
    pxObj->UpdateTurnLayers();
    ASSERT_EQ(pxObj->GetTurnLean(), 0.0f);
    // A zigzag the object turns with.
    std::vector<std::pair<double, Vec3>> vxKeys;
    // The x grows by 3 each second while y jumps between 0 and 4, so the heading swings from about
    // +53 to -53 degrees and back. The last key is at 59 s, where the loop ends.
    for (int32_t i = 0; i < 60; ++i) {
        vxKeys.push_back({i * 1.0, Vec3(i * 3.0f, (i % 2) * 4.0f, 0)});
    }
    pxObj->SetPath(PathOf(vxKeys, ZEM::VPF_TURN_WITH_MOTION));
    std::mt19937 xSteps(11);
    std::uniform_real_distribution<double> xDt(0.0, 0.4);
    double fTime = 0.0;
    float fLean = pxObj->GetTurnLean();
    bool bLeaned = false;
    while (fTime < 59.0) {
        const double fDt = xDt(xSteps);
        fTime += fDt;
        pxObj->FollowPath(fTime);
        const float fNew = pxObj->GetTurnLean();
        ASSERT_GE(fNew, -1.0f);
        ASSERT_LE(fNew, 1.0f);
        // The lean may change by 1.1 per second, and a frame counts for at most 0.2 s: a step of
        // 0.1 s allows 0.11, a step of 0.4 s just 0.22.
        ASSERT_LE(std::fabs(fNew - fLean), 1.1f * std::min(static_cast<float>(fDt), 0.2f) + 1e-5f) << fTime;
        // Guards against a lean that stays at 0, which would meet all the bounds above.
        bLeaned = bLeaned || std::fabs(fNew) > 0.1f;
        fLean = fNew;
    }
    EXPECT_TRUE(bLeaned);
}

TEST(ObjPath, TurnLayersNeedBothTurnAnimations)
{
    for (const bool bBoth : {true, false}) {
        AnimBench xBench;
        if (!bBoth) {
            xBench.m_xServices.m_xSource.m_xEntry.m_axFrames[0].m_aiValues[cln::TObjAnimFields::kiTurnSecond] = -1;
        }
        AnimObj* pxObj = xBench.Add("CHTR");
        pxObj->UpdateTurnLayers();
        // The second call must find the layers in place and not add them again: the tracks checked
        // below are still two.
        pxObj->UpdateTurnLayers();
        if (bBoth) {
            EXPECT_EQ(TrackIds(*pxObj), (std::vector<int32_t>{42, 42}));
            EXPECT_EQ(pxObj->GetGfxInstance()->m_vxBlendParts[0].m_iAnimIndex, keTurnSecond);
            EXPECT_EQ(pxObj->GetGfxInstance()->m_vxBlendParts[1].m_iBindFlags, 5);
            EXPECT_EQ(pxObj->GetGfxInstance()->m_iBaseAnim, keTurnFirst);
            EXPECT_EQ(pxObj->GetTurnLean(), 0.0f);
        } else {
            EXPECT_TRUE(TrackIds(*pxObj).empty());
            EXPECT_EQ(pxObj->GetTurnLean(), -FLT_MAX);
        }
    }
}

TEST(ObjPath, AServerRecordWithAPathAndAnAnimationReachesTheListAndTheController)
{
    AnimBench xBench;
    AnimObj* pxObj = xBench.Add("CHTR", 5);
    const double fNow = xBench.Now();
    CMemChannel xOut;
    YArc xWrite;
    xWrite.OpenWrite(&xOut);
    // The mask goes first and tells the reader which parts follow. The animation is written before
    // the path, and ApplyUpdate has to read them in that order.
    uint32_t dwMask = ZEM::UF_Anim | ZEM::UF_VisPath;
    ::DoYArc(xWrite, dwMask);
    Vesk::CAnimCtrl xCtrl;
    xCtrl.SetStartTime(fNow);
    xCtrl.AddBaseAnim(keWalk, 0, 40, Vesk::kiAnimLoop, -1.0, 25.0f);
    ZEM::DoAnimCtrlNetwork(xWrite, xCtrl, fNow);
    ZEM::CVisualisationPath xPath = PathOf({{fNow, Vec3(1, 1, 0)}, {fNow + 2.0, Vec3(5, 1, 0)}});
    ZEM::CVisualisationPath::CPartUpdate xPart(xPath);
    xPart.Init(fNow, fNow + 2.0);
    xPart.DoYArcNetwork(xWrite, fNow);
    xWrite.Close();
    for (const bool bWhole : {true, false}) {
        SCOPED_TRACE(bWhole);
        CMemChannel xIn;
        // Without its last 2 bytes the record breaks off inside the path, which was written last.
        // The animation before it is whole and still arrives.
        xIn.SetData(xOut.GetSize() - (bWhole ? 0 : 2), xOut.GetData());
        YArc xRead;
        xRead.OpenRead(&xIn);
        uint32_t dwRead = 0;
        // The first round leaves a path on the object; the second expects none, so it has to go
        // first.
        pxObj->ClearPaths();
        EXPECT_EQ(pxObj->ApplyUpdate(xRead, dwRead, fNow), bWhole);
        ASSERT_EQ(Ctrl(*pxObj).GetBaseAnims().NumEntries(), 1);
        EXPECT_EQ(Ctrl(*pxObj).GetBaseAnims()[0].m_iAnimIndex, keWalk);
        // A path that did not arrive whole changes nothing.
        ASSERT_EQ(pxObj->GetPaths().NumEntries(), bWhole ? 1 : 0);
        if (bWhole) {
            EXPECT_EQ(pxObj->GetPaths()[0].NumPosKeys(), 2);
        }
    }
}

TEST(ObjPath, APathWhoseTimesAreNoNumbersIsDropped)
{
    AnimBench xBench;
    AnimObj* pxObj = xBench.Add("CHTR");
    pxObj->SetPath(PathOf({{0.0, Vec3(0, 0, 0)}, {2.0, Vec3(10, 0, 0)}}));
    CMemChannel xOut;
    YArc xWrite;
    xWrite.OpenWrite(&xOut);
    ZEM::CVisualisationPath xPath = PathOf({{1.0, Vec3(1, 1, 0)}, {3.0, Vec3(5, 1, 0)}});
    ZEM::CVisualisationPath::CPartUpdate xPart(xPath);
    xPart.Init(1.0, 3.0);
    xPart.DoYArcNetwork(xWrite, 0.0);
    xWrite.Close();
    CMemChannel xIn;
    xIn.SetData(xOut.GetSize(), xOut.GetData());
    YArc xRead;
    xRead.OpenRead(&xIn);
    tltest::CLogCapture xLog;
    // The time passed in is no number and spoils the times of the path being read. The call still
    // returns true: dropping such a path is not a failed read, and the old one stays.
    EXPECT_TRUE(pxObj->ReceivePath(xRead, std::nan("")));
    ASSERT_EQ(pxObj->GetPaths().NumEntries(), 1);
    EXPECT_EQ(pxObj->GetPaths()[0].GetStartTime(), 0.0);
    EXPECT_NE(tltest::CLogCapture::Joined(kiLogWarn).find("ReceivePath"), std::string::npos);
}

namespace {

class PathLines : public ZEM::IVisPathLines
{
public:
    void DrawLine(const Vec3&, const Vec3&, uint32_t p_dwColor) override { m_vdwColors.push_back(p_dwColor); }
    std::vector<uint32_t> m_vdwColors;
};

class PathLineServices : public AnimServices
{
public:
    ZEM::IVisPathLines* GetDebugLines() override { return m_bHasLines ? &m_xLines : nullptr; }
    PathLines m_xLines;
    bool m_bHasLines = true;
};

}  // namespace

TEST(ObjPath, ThePathDebugDrawingShowsEveryPathInTwoColours)
{
    for (const bool bHasLines : {true, false}) {
        PathLineServices xServices;
        xServices.m_bHasLines = bHasLines;
        CObjMgr xMgr(xServices);
        auto* pxObj = new AnimObj(objtest::TypeCode("CHTR"));
        xMgr.AddObj(pxObj);
        pxObj->SetPath(PathOf({{0.0, Vec3(0, 0, 0)}, {2.0, Vec3(10, 0, 0)}, {4.0, Vec3(10, 10, 0)}}));
        pxObj->UsePaths().AddEntry(PathOf({{4.0, Vec3(10, 10, 0)}, {6.0, Vec3(0, 10, 0)}}));
        cln::IObjRenderEnv xEnv;
        tltest::CLogCapture xLog;
        // The time 1 lies in the first path, 0 to 4, and before the second, 4 to 6, so one is
        // current and the other is still to come.
        xEnv.DrawPathDebug(*pxObj, 1.0);
        std::vector<uint32_t> vdwColors = xServices.m_xLines.m_vdwColors;
        // unique removes only equal neighbours, so the colours are sorted first. What is left is
        // the number of different colours, whatever the count of lines.
        std::sort(vdwColors.begin(), vdwColors.end());
        vdwColors.erase(std::unique(vdwColors.begin(), vdwColors.end()), vdwColors.end());
        EXPECT_EQ(vdwColors.size(), bHasLines ? 2u : 0u);
        EXPECT_EQ(tltest::CLogCapture::Joined(kiLogInfo).find("debug drawing") != std::string::npos, !bHasLines);
    }
}
