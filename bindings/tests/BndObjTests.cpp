// Client objects, their animations, ghosts and the client's placement
// checker as scripts see them: scripts over bound and unbound objects of a
// real object manager, and direct dispatcher calls where the native side
// must be looked at (state bits, kept wrappers, hostile indices).
#include "BndSharedRig.h"
#include "ClnObjAnimTestSupport.h"
#include "bindings/bndBatches.h"
#include "bndObjNatives.h"
#include "clnObjects/clnModeView.h"
#include "yem/yFourCC.h"
#include "zem/zemVisPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Ground below x = 20, water from there on.
class BndObjHeights : public ZEM::IVisPathHeights
{
public:
    float GetGroundHeight(float p_fX, float) const override { return p_fX < 20.0F ? 20.0F : 10.0F; }
    float GetSeaLevel() const override { return 16.0F; }
};

// The animation bench's services with material effects named after what
// they were asked.
class BndObjServices : public animtest::AnimServices
{
public:
    const ZEM::IVisPathHeights* GetTerrainHeights() override { return &m_xHeights; }
    YStr GetMaterialEffect(const YStr& p_krWeapon, const YStr& p_krMaterial, bool p_bSound) override
    {
        return YStr(
            (std::string(p_bSound ? "sfx:" : "gfx:") + p_krWeapon.c_str() + ":" + p_krMaterial.c_str()).c_str());
    }

    BndObjHeights m_xHeights;
};

// A bound "BLDG" a standing in the water at x = 30 and an unbound "UNIT" c
// with GUID 5.
class BndObjBench
{
public:
    BndObjBench()
    {
        m_pxA = new animtest::AnimObj(objtest::TypeCode("BLDG"), 1);
        m_xMgr.AddObj(m_pxA);
        m_pxA->SetGraphicSetEntry(0, 0);
        m_pxA->CreateGfxInstance();
        m_pxA->ZEM::CObjBase::SetPos(30.0F, 0.0F, 0.0F);
        m_pxC = new objtest::TestObj(objtest::TypeCode("UNIT"), 2);
        m_pxC->SetGuid(objtest::MakeObjGuid(5));
        m_xMgr.AddObj(m_pxC);
    }
    // The script's handles and pointers of both objects.
    std::string SetUp() const
    {
        return "        var CClntHndl xA; var CClntHndl xC; var CClntHndl xN; var vec3 vP; var Quat qR;\n"
               "        var CFourCC xF; var CStringArray asS; var real fL;\n"
               "        xA = " +
               std::to_string(m_pxA->GetHandle().AsInt()) + "; xC = " + std::to_string(m_pxC->GetHandle().AsInt()) +
               ";\n        var ^CObj pxA = xA.GetObj(); var ^CObj pxC = xC.GetObj();\n";
    }

    BndObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    animtest::AnimObj* m_pxA = nullptr;
    objtest::TestObj* m_pxC = nullptr;
};

TEST(BndObjScript, IdentityGraphicAndEffectHandles)
{
    BndObjBench xBench;
    BndRunCases(
        xBench.SetUp(),
        {
            {"pxA^.SetName(\"Hut\"); BndByte.Out(pxA^.ToString() + \" \" + pxA^.GetGraphicSetEntryName() + \" \" +"
             " pxA^.GetCurrentGFXName() + \"|\" + pxC^.GetGraphicSetEntryName() + pxC^.GetCurrentGFXName() + \"|\");",
             "Hut Walker Walker||", 0},
            // The array is emptied first; an unbound object has no animations.
            {"asS.AddEntry(\"old\"); pxA^.GetAllAnims(asS); BndByte.OutInt(asS.NumEntries());"
             " BndByte.Out(asS[0] + asS[18] + \" \"); pxC^.GetAllAnims(asS); BndByte.OutInt(asS.NumEntries());",
             "19 idleup 0 ", 0},
            // The handle results are copies: changing them leaves the object's.
            {"var CClntHndl xH = pxA^.GetHandle(); xH.Invalidate(); B(xH.AsInt() == -1); B(pxA^.GetHandle() == xA);"
             " B(pxA^.GetPoisonEffect().AsInt() == -1); pxA^.SetPoisonEffect(xC); xH = pxA^.GetPoisonEffect(); xH = 9;"
             " B(pxA^.GetPoisonEffect() == xC); pxA^.SetTrapEffect(xA); B(pxA^.GetTrapEffect() == xA);"
             " B(pxC^.GetTrapEffect().AsInt() == -1);",
             "t t t t t t ", 0},
            {"BndByte.OutInt(pxA^.GetSelectionType()); pxA^.SetSelectionType(3); BndByte.OutInt(pxA^.GetSelectionType());",
             "-1 3 ", 0},
            // The description's box is 2 x 3.5 x 2 at the origin; the unbound object's is empty.
            {"vP = pxA^.GetBBoxCorner(6); BndByte.OutInt(vP.GetX().ToInt()); BndByte.OutInt((vP.GetY() * 2.0).ToInt());"
             " BndByte.OutInt(vP.GetZ().ToInt()); vP = pxA^.GetSize(); BndByte.OutInt((vP.GetY() * 2.0).ToInt());"
             " vP = pxC^.GetBBoxCorner(7); BndByte.OutInt(vP.GetY().ToInt());",
             "0 7 2 7 0 ", 0},
            {"pxA^.GetBBoxCorner(8);", "", kiVMErrArrayBounds},
            {"pxA^.GetBBoxCorner(-1);", "", kiVMErrArrayBounds},
            // A reference to the object's own set: both calls see one set.
            {"pxA^.GetClientLocalAttribs().SetValue(\"k\", 5); BndByte.OutInt(pxA^.GetClientLocalAttribs().NumEntries());"
             " BndByte.Out(pxA^.GetClientLocalAttribs().GetValue(\"k\") + \" \");"
             " BndByte.OutInt(pxC^.GetClientLocalAttribs().NumEntries());",
             "1 5 0 ", 0},
            // Link point 1 of the description: id "LK01" at (0, 0, 1).
            {"B(pxA^.GetLinkDesc(1, vP, qR, xF)); BndByte.OutInt(vP.GetZ().ToInt()); BndByte.OutInt(pxA^.GetLinkID(xF));"
             " BndByte.OutInt(pxA^.GetNumLinks()); BndByte.OutInt(pxC^.GetNumLinks()); B(pxC^.GetLinkDesc(0, vP, qR, xF));",
             "t 1 1 2 0 f ", 0},
            // Without a path the future is the present; SetPos is the object's own.
            {"vP.SetXYZ(4.0, 5.0, 6.0); pxC^.SetPos(vP); var CGameTime xT; xT.FromString(\"99.0\");"
             " vP = pxC^.GetFuturePos(xT); BndByte.OutInt(vP.GetY().ToInt());",
             "5 ", 0},
            // One argument is the position (-1, -1, -1): the object's own, in the water.
            {"vP.SetXYZ(-1.0, -1.0, -1.0); BndByte.Out(pxA^.GetMaterialEffectGFX(xN) + \" \" +"
             " pxA^.GetMaterialEffectGFX(xN, vP) + \" \"); BndByte.Out(pxA^.GetMaterialEffectSFX(xN) + \" \" +"
             " pxA^.GetMaterialEffectSFX(xN, vP) + \" \"); vP.SetXYZ(5.0, 0.0, 0.0);"
             " BndByte.Out(pxA^.GetMaterialEffectGFX(xN, vP));",
             "gfx::Water gfx::Water sfx::Water sfx::Water gfx::Ground", 0},
        });
    // The scripts' writes reached the object.
    EXPECT_EQ(xBench.m_pxA->UseClientLocalAttribs().GetValue(YStr("k")), YStr("5"));
    EXPECT_EQ(xBench.m_pxA->GetName(), YStr("Hut"));
}

// The reference arguments are written only when the link point exists.
TEST(BndObjScript, LinkQueriesWriteTheCallersValues)
{
    BndObjBench xBench;
    const std::string sLink0 = std::string("\"") + FourCCToYStr(CFourCC(0x30304B4Cu)).c_str() + "\"";
    const std::string sByName = "vP.SetXYZ(9.0, 9.0, 9.0); B(pxA^.GetLinkPosObj(\"none\", vP));"
                                " BndByte.OutInt(vP.GetX().ToInt()); B(pxC^.GetLinkPosObj(" +
                                sLink0 + ", vP)); BndByte.OutInt(vP.GetZ().ToInt()); B(pxA^.GetLinkPosObj(" + sLink0 +
                                ", vP)); BndByte.OutInt(vP.GetZ().ToInt()); BndByte.OutInt(vP.GetX().ToInt());";
    BndRunCases(
        xBench.SetUp(),
        {
            {sByName.c_str(), "f 9 f 9 t 1 0 ", 0},
            // Object space (0, 0, 1) of a building at (30, 0, 0).
            {"B(pxA^.GetLinkDesc(0, vP, qR, xF)); vP.SetXYZ(9.0, 9.0, 9.0); B(pxC^.GetLinkPosRotWorld(xF, vP, qR));"
             " BndByte.OutInt(vP.GetY().ToInt()); B(pxA^.GetLinkPosRotWorld(xF, vP, qR));"
             " BndByte.OutInt(vP.GetX().ToInt()); BndByte.OutInt(vP.GetY().ToInt());"
             " BndByte.OutInt(vP.GetZ().ToInt());",
             "t f 9 t 30 0 1 ", 0},
        });
}

TEST(BndObjScript, AScriptsDeleteGoesThroughTheManagersDeferredDeletion)
{
    BndObjBench xBench;
    const CClntHndl xC = xBench.m_pxC->GetHandle();
    const SBndRun xRun = BndSharedRunWithBool(xBench.SetUp() + "        pxC^.Delete(); B(xC.IsValid());\n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "t ");
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_FALSE(xC.IsValid());
}

// The four-argument form is the five-argument one with the length dropped:
// both queue the same entries.
TEST(BndObjScript, SetSLEAnimWithFourArgumentsQueuesWhatFiveDo)
{
    BndObjBench xBench;
    auto* pxB = new animtest::AnimObj(objtest::TypeCode("BLDG"), 3);
    xBench.m_xMgr.AddObj(pxB);
    pxB->SetGraphicSetEntry(0, 0);
    pxB->CreateGfxInstance();
    const SBndRun xRun = BndSharedRunWithBool(
        xBench.SetUp() + "        var CClntHndl xB; xB = " + std::to_string(pxB->GetHandle().AsInt()) +
        "; var ^CObj pxB = xB.GetObj(); fL = -1.0;\n"
        "        pxA^.SetSLEAnim(\"work\", 2, true, true); pxB^.SetSLEAnim(\"work\", 2, true, true, fL);\n"
        "        BndByte.OutInt((fL * 100.0 + 0.5).ToInt()); pxC^.SetSLEAnim(\"work\", 2, true, true, fL);"
        " BndByte.OutInt(fL.ToInt());\n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "644 0 ");
    const auto& krvxA = animtest::Ctrl(*xBench.m_pxA).GetBaseAnims();
    const auto& krvxB = animtest::Ctrl(*pxB).GetBaseAnims();
    ASSERT_EQ(krvxA.NumEntries(), 3);
    ASSERT_EQ(krvxB.NumEntries(), krvxA.NumEntries());
    for (int32_t i = 0; i < krvxA.NumEntries(); ++i) {
        EXPECT_EQ(krvxA[i].m_iStartFrame, krvxB[i].m_iStartFrame) << i;
        EXPECT_EQ(krvxA[i].m_iFrameCount, krvxB[i].m_iFrameCount) << i;
        EXPECT_EQ(krvxA[i].m_eAnimMode, krvxB[i].m_eAnimMode) << i;
        EXPECT_EQ(krvxA[i].m_fEndTime, krvxB[i].m_fEndTime) << i;
    }
}

// A script builds the description with its keys and hands it over: the
// object gets the script track 50 + id with those keys.
TEST(BndObjScript, ABlendDescriptionBuiltByAScriptBecomesTheObjectsTrack)
{
    BndObjBench xBench;
    const SBndRun xRun = BndSharedRunWithBool(
        xBench.SetUp() +
        "        var CObj.CBlendAnimDesc xD; BndByte.OutInt(xD.NumKeys()); BndByte.OutInt(xD.m_iUniqueID);\n"
        "        B(xD.m_sAnim == \"\"); xD.m_sAnim = \"idle\"; xD.m_iUniqueID = 3; xD.m_iEndFrame = 29;\n"
        "        var CObj.CBlendAnimDesc.CKey xK; xK.m_fWeight = 0.5; xK.m_xTime.FromString(\"12.5\"); xD.AddKey(xK);\n"
        "        xK.m_xTime.FromString(\"13.5\"); xK.m_fWeight = 1.0; xD.AddKey(xK); BndByte.OutInt(xD.NumKeys());\n"
        "        pxA^.SetBlendAnim(xD); pxC^.SetBlendAnim(xD);\n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "0 0 t 2 ");
    const Vesk::CAnimCtrl& krCtrl = animtest::Ctrl(*xBench.m_pxA);
    const int32_t iTrack = krCtrl.FindBlendTrack(53);
    ASSERT_GE(iTrack, 0);
    EXPECT_EQ(krCtrl.GetBlendTrack(iTrack)->m_iEndFrame, 29);
    ASSERT_EQ(krCtrl.GetBlendTrack(iTrack)->m_xWeightCurve.GetKeyCount(), 2);
    EXPECT_EQ(krCtrl.GetBlendTrack(iTrack)->m_xWeightCurve.GetKey(0).m_fValue, 0.5F);
    EXPECT_FALSE(xBench.m_pxC->HasGfxInstance());
}

// The client batch over its bases, with direct calls.
class BndObjIfTest : public BndSharedTest
{
protected:
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }

    // A wrapper tied to the object's life, as a native result is.
    std::unique_ptr<CClassInstance> Kept(const char* p_pkClass, CObj* p_pxObj)
    {
        auto pxWrapper = RefTo(p_pkClass, p_pxObj);
        pxWrapper->TieDataLife(p_pxObj->GetScriptLife());
        return pxWrapper;
    }
    static VMCell Cell(const std::unique_ptr<CClassInstance>& p_krpxInstance)
    {
        return CellFromPointer(p_krpxInstance.get());
    }
    // A vec3 result, freed here.
    static Vec3 Vec3Result(VMCell p_iCell)
    {
        const std::unique_ptr<CClassInstance> pxResult(PointerFromCell<CClassInstance>(p_iCell));
        return pxResult != nullptr ? *static_cast<const Vec3*>(pxResult->GetLiveData()) : Vec3(-9.0F, -9.0F, -9.0F);
    }
};

TEST_F(BndObjIfTest, IsSelectedFollowsBitFourOfTheStateWordAlone)
{
    BndObjBench xBench;
    const auto pxA = Kept("CObj", xBench.m_pxA);
    struct SCase
    {
        uint32_t m_dwState;
        VMCell m_iSelected;
    };
    const SCase axCases[] = {{0x10u, 1}, {0x12u, 1}, {0x0u, 0}, {0xFFFFFFEFu, 0}, {0x8u | 0x20u, 0}, {0xFFFFFFFFu, 1}};
    for (const SCase& krCase : axCases) {
        xBench.m_pxA->SetState(0xFFFFFFFFu, false);
        xBench.m_pxA->SetState(krCase.m_dwState, true);
        EXPECT_EQ(Call("CObj", pxA.get(), 141, {}) & 0xFFu, krCase.m_iSelected) << std::hex << krCase.m_dwState;
    }
}

// The shared base's slots reach the client object's own operations; the
// hidden type setter and the static slot are not handled.
TEST_F(BndObjIfTest, TheSharedSlotsReachTheClientObjectsOperations)
{
    BndObjBench xBench;
    const auto pxA = Kept("CObj", xBench.m_pxA);
    Call("CObj", pxA.get(), 94, {0});
    EXPECT_EQ(xBench.m_pxA->GetOwner(), 0);
    EXPECT_TRUE(xBench.m_xServices.Noted("unit+ " + objtest::HandleText(xBench.m_pxA->GetHandle())));
    CFourCC xType(objtest::TypeCode("UNIT"));
    const auto pxType = RefTo("CFourCC", &xType);
    EXPECT_FALSE(TryCall("CObj", pxA.get(), 102, {Cell(pxType)}));
    EXPECT_FALSE(TryCall("CObj", pxA.get(), 16, {0}));
    EXPECT_EQ(xBench.m_pxA->GetType(), objtest::TypeCode("BLDG"));
    ASSERT_EQ(xBench.m_xMgr.AddGhost(YStr("Wall")), 0);
    const auto pxG = Kept("CGhost", xBench.m_xMgr.GetGhostIndex(0));
    EXPECT_FALSE(TryCall("CGhost", pxG.get(), 102, {Cell(pxType)}));
    EXPECT_EQ(xBench.m_xMgr.GetGhostIndex(0)->GetType(), objtest::TypeCode("BLDG"));
}

TEST_F(BndObjIfTest, TheDebuggerViewShowsTheObjectsDescription)
{
    BndObjBench xBench;
    xBench.m_pxA->SetName(YStr("Hut"));
    const auto pxA = Kept("CObj", xBench.m_pxA);
    const std::string sText = pxA->GetValueText().c_str();
    EXPECT_EQ(sText.rfind("Name: 'Hut'\nType: 'BLDG'\nFlags: 0x", 0), 0u) << sText;
    EXPECT_NE(sText.find("\nVisibleMask: 0x"), std::string::npos) << sText;

    ASSERT_EQ(xBench.m_xMgr.AddGhost(YStr("Wall")), 0);
    CGhost* pxGhost = xBench.m_xMgr.GetGhostIndex(0);
    pxGhost->SetName(YStr("Plan"));
    const auto pxG = Kept("CGhost", pxGhost);
    EXPECT_EQ(std::string(pxG->GetValueText().c_str()).rfind("Name: 'Plan'\nType: 'BLDG'", 0), 0u);

    const std::unique_ptr<CClassInstance> pxEmpty(ZslNewEmptyWrapper(&m_rxProcess, TypeOf("CObj")));
    ASSERT_NE(pxEmpty, nullptr);
    EXPECT_EQ(pxEmpty->GetValueText(), YStr(""));
}

// A server command deletes the object: a wrapper the script kept reports
// error 4 and reads nothing; the same for a ghost after DeleteGhost.
TEST_F(BndObjIfTest, KeptWrappersOfDeletedObjectsAndGhostsReportErrorFour)
{
    BndObjBench xBench;
    ASSERT_EQ(xBench.m_xMgr.GetObj(objtest::MakeObjGuid(5)), xBench.m_pxC);
    const auto pxC = Kept("CObj", xBench.m_pxC);
    EXPECT_EQ(Call("CObj", pxC.get(), 137, {}) & 0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(LastError(), kiVMErrNone);
    ASSERT_TRUE(
        xBench.m_xMgr.HandleObjCmd(objtest::ObjCmd(6, objtest::CPayloadBytes().PutGuid(objtest::MakeObjGuid(5)))));
    xBench.m_xMgr.Update();
    ASSERT_EQ(xBench.m_xMgr.GetObj(objtest::MakeObjGuid(5)), nullptr);
    for (int32_t iSlot : {137, 4, 155}) {
        ClearError();
        Call("CObj", pxC.get(), iSlot, {});
        EXPECT_EQ(LastError(), kiVMErrInvalidPointer) << iSlot;
    }
    EXPECT_EQ(pxC->GetValueText(), YStr(""));

    ASSERT_EQ(xBench.m_xMgr.AddGhost(YStr("Wall")), 0);
    const auto pxG = Kept("CGhost", xBench.m_xMgr.GetGhostIndex(0));
    ClearError();
    Call("CGhost", pxG.get(), 158, {});
    EXPECT_EQ(LastError(), kiVMErrNone);
    xBench.m_xMgr.DeleteGhost();
    for (int32_t iSlot : {157, 124, 4}) {
        ClearError();
        Call("CGhost", pxG.get(), iSlot, {});
        EXPECT_EQ(LastError(), kiVMErrInvalidPointer) << iSlot;
    }
}

TEST_F(BndObjIfTest, TheGhostsOwnOperations)
{
    BndObjBench xBench;
    xBench.m_xServices.m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
    ASSERT_EQ(xBench.m_xMgr.AddGhost(YStr("Wall")), 0);
    CGhost* pxGhost = xBench.m_xMgr.GetGhostIndex(0);
    const auto pxG = Kept("CGhost", pxGhost);
    const std::unique_ptr<CClassInstance> pxClass(PointerFromCell<CClassInstance>(Call("CGhost", pxG.get(), 157, {})));
    ASSERT_NE(pxClass, nullptr);
    EXPECT_EQ(*static_cast<const YStr*>(pxClass->GetLiveData()), YStr("Wall"));

    // SetColored(false) clears bit 2 of the state word and nothing else.
    pxGhost->SetState(0x10u | 0x4u | 0x2u, true);
    EXPECT_EQ(Call("CGhost", pxG.get(), 158, {}) & 0xFFu, 1u);
    Call("CGhost", pxG.get(), 160, {0});
    EXPECT_EQ(Call("CGhost", pxG.get(), 158, {}) & 0xFFu, 0u);
    EXPECT_EQ(pxGhost->GetState() & (0x10u | 0x4u | 0x2u), 0x10u | 0x2u);
    Call("CGhost", pxG.get(), 160, {1});
    EXPECT_TRUE(pxGhost->IsColored());

    CInstColor xColor(&m_rxProcess, YColor(0x8000FF00u));
    Call("CGhost", pxG.get(), 159, {CellFromPointer(&xColor)});
    EXPECT_EQ(pxGhost->GetColor(), 0x8000FF00u);
    const std::unique_ptr<CClassInstance> pxGot(PointerFromCell<CClassInstance>(Call("CGhost", pxG.get(), 156, {})));
    ASSERT_NE(pxGot, nullptr);
    EXPECT_EQ(static_cast<const YColor*>(pxGot->GetLiveData())->GetARGB(), 0x8000FF00u);

    // 150 is the ghost's own position update: no change report in the
    // editor, where the object's SetPos reports one.
    CInstVec3 xPos(&m_rxProcess, Vec3(4.0F, 5.0F, 6.0F));
    const int32_t iPending = xBench.m_xMgr.NumPendingChanges();
    Call("CGhost", pxG.get(), 150, {CellFromPointer(&xPos)});
    EXPECT_EQ(pxGhost->GetPos().y, 5.0F);
    EXPECT_EQ(xBench.m_xMgr.NumPendingChanges(), iPending);
    const auto pxA = Kept("CObj", xBench.m_pxA);
    Call("CObj", pxA.get(), 150, {CellFromPointer(&xPos)});
    EXPECT_EQ(xBench.m_pxA->GetPos().z, 6.0F);
    EXPECT_EQ(xBench.m_xMgr.NumPendingChanges(), iPending + 1);

    // SetRot stores the quaternion; SetRotation turns angles into one.
    Quat xRot(0.0F, 0.0F, std::sin(0.5F), std::cos(0.5F));
    const auto pxRot = RefTo("Quat", &xRot);
    Call("CGhost", pxG.get(), 161, {Cell(pxRot)});
    EXPECT_EQ(pxGhost->GetRot().z, xRot.z);
    CInstVec3 xAngles(&m_rxProcess, Vec3(0.0F, 0.0F, 0.0F));
    Call("CGhost", pxG.get(), 162, {CellFromPointer(&xAngles)});
    EXPECT_EQ(pxGhost->GetRot().w, 1.0F);
    EXPECT_EQ(xBench.m_xMgr.NumPendingChanges(), iPending + 1);
}

// Every index a script hands over, at -1, at the count and at 2^31-1: error
// 6 with (0, 0, 0) for the box corner, false and untouched outputs for the
// link point, nothing attached for LinkGfx.
TEST_F(BndObjIfTest, HostileIndicesGiveNeutralAnswers)
{
    BndObjBench xBench;
    const auto pxA = Kept("CObj", xBench.m_pxA);
    Vec3 vPos(7.0F, 7.0F, 7.0F);
    CInstVec3 xPos(&m_rxProcess, &vPos);
    Quat xRot(0.0F, 0.0F, 0.0F, 1.0F);
    const auto pxRot = RefTo("Quat", &xRot);
    CFourCC xId(0x41424344u);
    const auto pxId = RefTo("CFourCC", &xId);
    for (int32_t iIndex : {-1, 8, INT32_MAX, INT32_MIN}) {
        ClearError();
        const Vec3 vCorner = Vec3Result(Call("CObj", pxA.get(), 110, {static_cast<VMCell>(iIndex)}));
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIndex;
        EXPECT_TRUE(vCorner.x == 0.0F && vCorner.y == 0.0F && vCorner.z == 0.0F) << iIndex;
    }
    for (int32_t iIndex : {-1, 2, INT32_MAX}) {
        ClearError();
        EXPECT_EQ(Call("CObj", pxA.get(), 126,
                       {static_cast<VMCell>(iIndex), CellFromPointer(&xPos), Cell(pxRot), Cell(pxId)}) &
                      0xFFu,
                  0u)
            << iIndex;
        EXPECT_EQ(vPos.x, 7.0F);
        EXPECT_EQ(xId.GetValue(), 0x41424344u);
        CInstString xName(&m_rxProcess, YStr("Walker"));
        Call("CObj", pxA.get(), 143, {static_cast<VMCell>(iIndex), CellFromPointer(&xName)});
        EXPECT_EQ(xBench.m_pxA->GetAttachedGfx(), nullptr) << iIndex;
        EXPECT_EQ(LastError(), kiVMErrNone) << iIndex;
    }
    // A null game time is no time: error 4, the position untouched.
    ClearError();
    Vec3Result(Call("CObj", pxA.get(), 119, {0}));
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}

TEST_F(BndObjIfTest, ThePlacementCheckerAnswersItsOwnSlotsAndSendsFiveToTheBase)
{
    BndObjBench xBench;
    cln::CObjPlaceCheckerCln& rxChecker = xBench.m_xMgr.GetObjPlaceChecker();
    int64_t iNow = 10000;
    rxChecker.SetClock([&iNow] { return iNow; });
    const auto pxChecker = RefTo("CObjPlaceCheckerCln", &rxChecker);
    Call("CObjPlaceCheckerCln", pxChecker.get(), 11, {4});
    EXPECT_EQ(Call("CObjPlaceCheckerCln", pxChecker.get(), 8, {}), 5u);
    EXPECT_EQ(Call("CObjPlaceCheckerCln", pxChecker.get(), 7, {}) & 0xFFu, 0u);
    Call("CObjPlaceCheckerCln", pxChecker.get(), 6, {1});
    EXPECT_EQ(Call("CObjPlaceCheckerCln", pxChecker.get(), 7, {}) & 0xFFu, 1u);
    Call("CObjPlaceCheckerCln", pxChecker.get(), 5, {CellFromFloat(0.75F)});
    EXPECT_EQ(rxChecker.GetMaxSlope(), 0.75F);

    // Within 500 ms of the lock nothing is placeable; after it the client's
    // own check runs and the lock goes.
    Call("CObjPlaceCheckerCln", pxChecker.get(), 10, {});
    EXPECT_TRUE(rxChecker.IsLocked());
    CInstString xClass(&m_rxProcess, YStr("Hut"));
    CInstVec3 xPos(&m_rxProcess, Vec3(8.0F, 8.0F, 0.0F));
    CInstVec3 xRot(&m_rxProcess, Vec3(0.0F, 0.0F, 0.0F));
    const std::initializer_list<VMCell> kxArgs = {CellFromPointer(&xClass), CellFromPointer(&xPos),
                                                  CellFromPointer(&xRot)};
    iNow += 200;
    EXPECT_EQ(Call("CObjPlaceCheckerCln", pxChecker.get(), 3, kxArgs) & 0xFFu, 0u);
    EXPECT_TRUE(rxChecker.IsLocked());
    iNow += 400;
    Call("CObjPlaceCheckerCln", pxChecker.get(), 3, kxArgs);
    EXPECT_FALSE(rxChecker.IsLocked());

    // The destructor slot of the manager's checker frees nothing.
    Call("CObjPlaceCheckerCln", pxChecker.get(), 1, {});
    EXPECT_EQ(rxChecker.GetGridSize(), 5);
}

}  // namespace
