// The program's fog world: the sight update over a real fog-of-war map,
// object manager and diplomacy. Which cells the sight circles light, which
// objects end up fogged or hidden, and what the fog bits leave alone.
#include "ClnObjTestSupport.h"
#include "clnApp/clnFogWorld.h"
#include "clnWorld/clnDiplomacyClnMgr.h"
#include "veskGfx/veskFOWMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace objtest;

namespace {

constexpr int32_t kiLocal = 0;
constexpr int32_t kiEnemy = 1;
constexpr int32_t kiAlly = 2;

class FogDiploHost : public cln::IDiplomacyHost
{
public:
    int32_t GetLocalPlayer() override { return kiLocal; }
    bool SendToServer(const CEvtPointer&) override { return true; }
    void OnDiplomacyUpdated(const CProcRef&) override {}
};

// A 16 x 16 cell map (256 x 256 world units); player 2 is allied towards
// the local player 0, player 1 is not.
struct FogWorldBench
{
    FogWorldBench()
    {
        EXPECT_TRUE(m_xMap.Init(16, 16));
        m_xDiplomacy.OnDiplomacyUpdate(0, static_cast<uint8_t>(1u << kiAlly), 0);
        m_xWorld.SetMap(&m_xMap);
    }
    TestObj* Add(int32_t p_iOwner, const char* p_pkType, const Vec3& p_krvPos, float p_fSight = -1.0f)
    {
        auto* pxObj = new TestObj(TypeCode(p_pkType), m_iNextSrv++);
        pxObj->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
        m_xMgr.AddObj(pxObj);
        pxObj->SetOwner(p_iOwner);
        pxObj->SetFOW(p_fSight);
        return pxObj;
    }
    int32_t IndexOf(const CObj* p_pkObj) const
    {
        for (int32_t i = 0; i < m_xMgr.NumObjects(); ++i) {
            if (m_xMgr.GetObjByID(i) == p_pkObj) {
                return i;
            }
        }
        return -1;
    }
    void SetBrightness(int32_t p_iColumn, int32_t p_iRow, uint8_t p_iValue)
    {
        m_xMap.FadeGrid()[static_cast<size_t>(p_iRow * 16 + p_iColumn)] = p_iValue;
    }
    // The game mode's frame update at game time t.
    void Frame(double p_fTime)
    {
        m_xSight.Update(m_xWorld, p_fTime, cln::kfFogRefreshInterval, kiLocal, true, nullptr);
    }

    ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    FogDiploHost m_xDiploHost;
    cln::CDiplomacyClnMgr m_xDiplomacy{m_xDiploHost};
    Vesk::CFOWMap m_xMap;
    cln::CFogWorld m_xWorld{m_xMgr, m_xDiplomacy};
    cln::CFogSight m_xSight;
    int32_t m_iNextSrv = 1;
};

bool IsFogged(const CObj& p_krObj)
{
    return p_krObj.HasState(CObj::kdwStateFogged);
}

bool IsShown(const CObj& p_krObj)
{
    return p_krObj.HasState(CObj::kdwStateFOWVisible);
}

TEST(FogWorld, OwnAndAlliedSightCirclesLightTheirCellsOthersDoNot)
{
    FogWorldBench xBench;
    // Cell (2, 2) centre (40, 40), cell (12, 12) centre (200, 200).
    xBench.Add(kiLocal, "VHCL", Vec3(40, 40, 0), 8.0f);
    xBench.Add(kiAlly, "BLDG", Vec3(200, 200, 0), 8.0f);
    // No circle: an enemy's sight, an own unit without sight or hidden from
    // its owner, an unowned object.
    xBench.Add(kiEnemy, "VHCL", Vec3(120, 120, 0), 100.0f);
    xBench.Add(kiLocal, "VHCL", Vec3(40, 200, 0));
    xBench.Add(kiLocal, "VHCL", Vec3(200, 40, 0), 8.0f)->SetVisibleMask(0xFE);
    xBench.Add(-1, "VHCL", Vec3(120, 40, 0), 8.0f);
    xBench.Frame(0.0);
    xBench.Frame(0.25);
    // Six whole fade steps after the refresh: 36 up in sight, 0 elsewhere.
    EXPECT_EQ(xBench.m_xWorld.GetBrightness(2, 2), 36);
    EXPECT_EQ(xBench.m_xWorld.GetBrightness(12, 12), 36);
    // Radius 8 plus half a cell reaches the neighbours' centres (16 away).
    EXPECT_EQ(xBench.m_xWorld.GetBrightness(3, 2), 36);
    EXPECT_EQ(xBench.m_xWorld.GetBrightness(4, 2), 0);
    for (const auto& [iColumn, iRow] : {std::pair{7, 7}, {2, 12}, {12, 2}, {7, 2}}) {
        EXPECT_EQ(xBench.m_xWorld.GetBrightness(iColumn, iRow), 0) << iColumn << "," << iRow;
    }
    // The in-sight and explored bits of the sighted cells.
    EXPECT_EQ(xBench.m_xMap.GetLayer(0)->GetCell(2, 2), 3);
    EXPECT_EQ(xBench.m_xMap.GetLayer(0)->GetCell(7, 7), 0);
}

TEST(FogWorld, TheCellsBrightnessDecidesFoggedAndUnitsHideUnderIt)
{
    FogWorldBench xBench;
    // Cell (1, 1) at the hiding limit 127, cell (5, 5) just above it.
    xBench.SetBrightness(1, 1, 127);
    xBench.SetBrightness(5, 5, 128);
    const Vec3 vDim(20, 20, 0);
    const Vec3 vLit(90, 90, 0);
    struct SCase
    {
        const char* m_pkName;
        int32_t m_iOwner;
        const char* m_pkType;
        Vec3 m_vPos;
        uint32_t m_dwFlags;
        bool m_bShownBefore;
        bool m_bShown;
        bool m_bFogged;
    };
    const SCase axCases[] = {
        {"enemy vehicle, dim", kiEnemy, "VHCL", vDim, 0, true, false, true},
        {"enemy vehicle, lit", kiEnemy, "VHCL", vLit, 0, false, true, false},
        {"enemy animal, dim", kiEnemy, "ANML", vDim, 0, true, false, true},
        {"allied ship, dim", kiAlly, "SHIP", vDim, 0, true, false, true},
        {"enemy character, lit, hidden flag", kiEnemy, "CHTR", vLit, 0x8000000, true, false, false},
        {"enemy vehicle, dim, no-update flag", kiEnemy, "VHCL", vDim, 0x100, true, true, true},
        {"enemy building, dim, seen", kiEnemy, "BLDG", vDim, 0, true, true, true},
        {"enemy building, lit, unseen", kiEnemy, "BLDG", vLit, 0, false, false, false},
        {"own vehicle, dim, hidden", kiLocal, "VHCL", vDim, 0, false, true, false},
    };
    std::vector<TestObj*> vpxObjs;
    for (const SCase& krCase : axCases) {
        TestObj* pxObj = xBench.Add(krCase.m_iOwner, krCase.m_pkType, krCase.m_vPos);
        pxObj->SetFlagsRaw(krCase.m_dwFlags);
        pxObj->SetState(CObj::kdwStateFOWVisible, krCase.m_bShownBefore);
        vpxObjs.push_back(pxObj);
    }
    xBench.m_xServices.m_vsJournal.clear();
    xBench.Frame(0.0);
    xBench.Frame(0.21);
    for (size_t i = 0; i < vpxObjs.size(); ++i) {
        EXPECT_EQ(IsShown(*vpxObjs[i]), axCases[i].m_bShown) << axCases[i].m_pkName;
        EXPECT_EQ(IsFogged(*vpxObjs[i]), axCases[i].m_bFogged) << axCases[i].m_pkName;
    }
    // The fog bits are the client's own: nothing reaches the object
    // services or the server.
    EXPECT_TRUE(xBench.m_xServices.m_vsJournal.empty());
    EXPECT_TRUE(xBench.m_xServices.m_vxSent.empty());
}

TEST(FogWorld, AScoutRevealsAVehicleThatHidesAgainWhenTheFogReturnsABuildingStaysShown)
{
    FogWorldBench xBench;
    TestObj* pxScout = xBench.Add(kiLocal, "VHCL", Vec3(40, 40, 0), 24.0f);
    TestObj* pxTank = xBench.Add(kiEnemy, "VHCL", Vec3(56, 40, 0));
    TestObj* pxDepot = xBench.Add(kiEnemy, "BLDG", Vec3(40, 56, 0));
    pxTank->SetState(CObj::kdwStateFOWVisible, false);
    double fTime = 0.0;
    xBench.Frame(fTime);
    // The cells clear at 6 per 0.04 s: above 127 after 22 steps.
    int32_t iFramesHidden = 0;
    for (; fTime < 1.5; fTime += 0.02) {
        xBench.Frame(fTime);
        iFramesHidden += IsShown(*pxTank) ? 0 : 1;
    }
    EXPECT_GT(iFramesHidden, 20);
    EXPECT_TRUE(IsShown(*pxTank));
    EXPECT_FALSE(IsFogged(*pxTank));
    EXPECT_TRUE(IsShown(*pxDepot));
    EXPECT_FALSE(IsFogged(*pxDepot));
    EXPECT_TRUE(IsShown(*pxScout));
    // The scout leaves; the cells fog over at 2 per step.
    pxScout->SetPos(230, 230, 0);
    for (const double fEnd = fTime + 5.2; fTime < fEnd; fTime += 0.02) {
        xBench.Frame(fTime);
    }
    EXPECT_LE(xBench.m_xWorld.GetBrightness(3, 2), cln::kiFogHiddenBrightness);
    EXPECT_FALSE(IsShown(*pxTank));
    EXPECT_TRUE(IsFogged(*pxTank));
    EXPECT_TRUE(IsShown(*pxDepot));
    EXPECT_TRUE(IsFogged(*pxDepot));
    EXPECT_TRUE(IsShown(*pxScout));
    EXPECT_FALSE(IsFogged(*pxScout));
}

TEST(FogWorld, WithoutAGridEveryCellIsBrightAndNoObjectChanges)
{
    FogWorldBench xBench;
    TestObj* pxTank = xBench.Add(kiEnemy, "VHCL", Vec3(56, 40, 0));
    xBench.m_xWorld.SetMap(nullptr);
    for (double fTime = 0.0; fTime < 1.0; fTime += 0.05) {
        xBench.Frame(fTime);
    }
    EXPECT_FALSE(xBench.m_xWorld.HasFogGrid());
    EXPECT_EQ(xBench.m_xWorld.GetBrightness(3, 2), 255);
    EXPECT_TRUE(IsShown(*pxTank));
    EXPECT_FALSE(IsFogged(*pxTank));
    // A map whose grid was reset (a level change) has no grid either; a
    // grid's outside is dark.
    xBench.m_xWorld.SetMap(&xBench.m_xMap);
    EXPECT_EQ(xBench.m_xWorld.GetBrightness(16, 0), 0);
    EXPECT_EQ(xBench.m_xWorld.GetBrightness(-1, 0), 0);
    xBench.m_xMap.Reset();
    EXPECT_FALSE(xBench.m_xWorld.HasFogGrid());
    EXPECT_EQ(xBench.m_xWorld.GetBrightness(3, 2), 255);
}

TEST(FogWorld, TheFogBitsToggleAloneAndReadBack)
{
    FogWorldBench xBench;
    TestObj* pxObj = xBench.Add(kiEnemy, "VHCL", Vec3(56, 40, 0), 12.5f);
    pxObj->SetSelected(true);
    const int32_t iIndex = xBench.IndexOf(pxObj);
    ASSERT_GE(iIndex, 0);
    const uint32_t dwOthers = pxObj->GetState() & ~(CObj::kdwStateFOWVisible | CObj::kdwStateFogged);
    for (const auto& [bShown, bFogged] : {std::pair{false, true}, {true, true}, {true, false}, {false, false}}) {
        xBench.m_xWorld.SetObjectFogState(iIndex, bShown, bFogged);
        const cln::CFogObjectView xView = xBench.m_xWorld.GetObject(iIndex);
        EXPECT_EQ(xView.m_bVisible, bShown);
        EXPECT_EQ(xView.m_bFogged, bFogged);
        EXPECT_EQ(pxObj->GetState() & ~(CObj::kdwStateFOWVisible | CObj::kdwStateFogged), dwOthers);
    }
    const cln::CFogObjectView xView = xBench.m_xWorld.GetObject(iIndex);
    EXPECT_EQ(xView.m_iOwner, kiEnemy);
    EXPECT_EQ(xView.m_fSightRadius, 12.5f);
    EXPECT_EQ(xView.m_xType, CFourCC("VHCL"));
    // Indexes outside the list read as nobody's and change nothing.
    EXPECT_EQ(xBench.m_xWorld.GetObject(-1).m_iOwner, -1);
    EXPECT_EQ(xBench.m_xWorld.GetObject(xBench.m_xMgr.NumObjects()).m_fSightRadius, 0.0f);
    xBench.m_xWorld.SetObjectFogState(xBench.m_xMgr.NumObjects(), true, true);
}

}  // namespace

// A newly registered object, before any sight refresh: the local player's
// own is shown, the others take the fog of their cell; the level editor and
// a missing mode leave the bits as they are.
TEST(FogWorld, ANewObjectIsShownWhenOwnAndTakesItsCellsFogOtherwise)
{
    FogWorldBench xBench;
    xBench.SetBrightness(1, 1, 100);
    xBench.SetBrightness(5, 5, 200);
    const Vec3 vDim(20, 20, 0);
    const Vec3 vLit(90, 90, 0);
    struct SCase
    {
        const char* m_pkName;
        int32_t m_iKind;
        int32_t m_iOwner;
        const char* m_pkType;
        Vec3 m_vPos;
        bool m_bShown;
        bool m_bFogged;
    };
    constexpr int32_t kiGame = cln::IModeView::kiKindGame;
    constexpr int32_t kiEditor = cln::IModeView::kiKindLevelEditor;
    const SCase axCases[] = {
        {"own vehicle, dim", kiGame, kiLocal, "VHCL", vDim, true, false},
        {"enemy vehicle, dim", kiGame, kiEnemy, "VHCL", vDim, false, true},
        {"enemy building, dim", kiGame, kiEnemy, "BLDG", vDim, true, true},
        {"enemy vehicle, lit", kiGame, kiEnemy, "VHCL", vLit, true, false},
        {"enemy vehicle, dim, level editor", kiEditor, kiEnemy, "VHCL", vDim, true, false},
    };
    for (const SCase& krCase : axCases) {
        TestObj* pxObj = xBench.Add(krCase.m_iOwner, krCase.m_pkType, krCase.m_vPos);
        // Not shown before, so the own object's bit is the note's doing.
        pxObj->SetState(CObj::kdwStateFOWVisible, krCase.m_iOwner != kiLocal);
        xBench.m_xServices.m_xMode.m_iKind = krCase.m_iKind;
        xBench.m_xWorld.NoteNewObject(*pxObj, xBench.IndexOf(pxObj), &xBench.m_xServices.m_xMode);
        EXPECT_EQ(IsShown(*pxObj), krCase.m_bShown) << krCase.m_pkName;
        EXPECT_EQ(IsFogged(*pxObj), krCase.m_bFogged) << krCase.m_pkName;
    }
    TestObj* pxNoMode = xBench.Add(kiEnemy, "VHCL", vDim);
    xBench.m_xWorld.NoteNewObject(*pxNoMode, xBench.IndexOf(pxNoMode), nullptr);
    EXPECT_TRUE(IsShown(*pxNoMode));
    EXPECT_FALSE(IsFogged(*pxNoMode));
    // An object the manager does not hold at the index is left alone, and
    // so is the object at that index.
    TestObj xStray(TypeCode("VHCL"), 99);
    xBench.m_xServices.m_xMode.m_iKind = kiGame;
    const CObj* pkFirst = xBench.m_xMgr.GetObjByID(0);
    const bool bFirstFogged = IsFogged(*pkFirst);
    for (int32_t iIndex : {-1, 0, xBench.m_xMgr.NumObjects()}) {
        xBench.m_xWorld.NoteNewObject(xStray, iIndex, &xBench.m_xServices.m_xMode);
        EXPECT_TRUE(IsShown(xStray)) << iIndex;
        EXPECT_EQ(IsFogged(*pkFirst), bFirstFogged) << iIndex;
    }
}
