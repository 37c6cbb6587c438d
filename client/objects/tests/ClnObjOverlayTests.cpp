// Object overlays: the lists, the position marker, the items' methods and
// the per-frame drawing, with a recording debris renderer and debug drawing.
#include "ClnOverlayTestSupport.h"
#include "clnObjects/clnObjOverlays.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using ovltest::OverlayBench;

namespace {

uint32_t OvlType(const char* p_pkCode)
{
    return objtest::TypeCode(p_pkCode);
}

// An entry shorter than the prefix fails to match, since compare stops at the entry's end; an
// empty prefix would match every entry.
int32_t OvlCount(const std::vector<std::string>& p_krvsJournal, const std::string& p_krPrefix)
{
    return static_cast<int32_t>(std::count_if(p_krvsJournal.begin(), p_krvsJournal.end(), [&](const std::string& s) {
        return s.compare(0, p_krPrefix.size(), p_krPrefix) == 0;
    }));
}

}  // namespace

TEST(ObjOverlays, PositionMarkerKeepsTheGraphicAndARingOnlyForAPositiveRadius)
{
    struct TCase
    {
        const char* m_pkGfx;
        float m_fRadius;
        bool m_bMarker;
        bool m_bRing;
    };
    // The radius matters only once the graphic is found: flag with 0 gives a marker without a
    // ring, flag with 3 gives both. An unloaded or empty name gives neither in spite of its radius
    // of 3, and it still takes the old marker and ring away.
    const TCase axCases[] = {{"flag", 0.0f, true, false},
                             {"flag", 3.0f, true, true},
                             {"nothere", 3.0f, false, false},
                             {"", 3.0f, false, false}};
    for (const TCase& krCase : axCases) {
        OverlayBench xBench;
        // The order of this list sets the indices checked below: crane is 0 and flag is 1.
        xBench.m_xServices.LoadGfx({"crane", "flag"});
        // A marker from before is replaced, its ring included.
        xBench.m_xMgr.SetPosiotionMarker(YStr("crane"), Vec3(1.0f, 1.0f, 0.0f), 5.0f);
        xBench.m_xMgr.SetPosiotionMarker(YStr(krCase.m_pkGfx), Vec3(10.0f, 20.0f, 3.0f), krCase.m_fRadius);
        cln::CObjOverlays& rxOverlays = xBench.m_xMgr.GetOverlays();
        int32_t iGfx = -1;
        Vec3 vPos;
        EXPECT_EQ(rxOverlays.GetPositionMarker(iGfx, vPos), krCase.m_bMarker) << krCase.m_pkGfx;
        EXPECT_EQ(rxOverlays.NumRangeMarkers(), krCase.m_bRing ? 1 : 0) << krCase.m_pkGfx;
        if (krCase.m_bMarker) {
            EXPECT_EQ(iGfx, 1);
            EXPECT_EQ(vPos.y, 20.0f);
        }
        const cln::CRangeMarker* pkRing = rxOverlays.GetPositionRing();
        ASSERT_EQ(pkRing != nullptr, krCase.m_bRing);
        if (pkRing != nullptr) {
            EXPECT_TRUE(pkRing->m_bVisible);
            EXPECT_EQ(pkRing->m_fRange, 3.0f);
            EXPECT_EQ(pkRing->m_fWidth1, 0.2f);
            EXPECT_EQ(pkRing->m_xColor1.GetARGB(), 0xFFFFFF00u);
            EXPECT_EQ(pkRing->m_vPos.x, 10.0f);
        }
    }
}

// A position or radius that is no number leaves the marker and its ring as
// they were, with a line.
TEST(ObjOverlays, APositionMarkerOutsideTheNumbersIsRefused)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    struct TCase
    {
        Vec3 m_vPos;
        float m_fRadius;
    };
    // One value is bad in each row, except that the third adds a radius of -1, which asks for no
    // ring: the position has to be checked even then.
    const TCase axCases[] = {{Vec3(fNaN, 0.0f, 0.0f), 1.0f},
                             {Vec3(0.0f, -fInf, 0.0f), 1.0f},
                             {Vec3(0.0f, 0.0f, fInf), -1.0f},
                             {Vec3(1.0f, 1.0f, 1.0f), fInf},
                             {Vec3(1.0f, 1.0f, 1.0f), fNaN}};
    for (const TCase& krCase : axCases) {
        OverlayBench xBench;
        xBench.m_xServices.LoadGfx({"crane", "flag"});
        xBench.m_xMgr.SetPosiotionMarker(YStr("crane"), Vec3(4.0f, 5.0f, 6.0f), 2.0f);
        tltest::CLogCapture xLog;
        xBench.m_xMgr.SetPosiotionMarker(YStr("flag"), krCase.m_vPos, krCase.m_fRadius);
        EXPECT_TRUE(xLog.Has("SetPosiotionMarker: a position or radius that is no number"));
        int32_t iGfx = -1;
        Vec3 vPos;
        ASSERT_TRUE(xBench.m_xMgr.GetOverlays().GetPositionMarker(iGfx, vPos));
        EXPECT_EQ(iGfx, 0);
        EXPECT_EQ(vPos.x, 4.0f);
        const cln::CRangeMarker* pkRing = xBench.m_xMgr.GetOverlays().GetPositionRing();
        ASSERT_NE(pkRing, nullptr);
        EXPECT_EQ(pkRing->m_fRange, 2.0f);
    }
}

TEST(ObjOverlays, ClearingTheMarkerTakesItsRingAndAForgottenEntryIsLookedUpAgain)
{
    OverlayBench xBench;
    xBench.m_xServices.LoadGfx({"crane", "flag"});
    xBench.m_xMgr.SetPosiotionMarker(YStr("flag"), Vec3(1.0f, 2.0f, 0.0f), 2.0f);
    // Drops the remembered graphic entry but not the marker. The next GetPositionMarker has to
    // find flag again by itself and return 1, with the ring untouched.
    xBench.m_xMgr.ForgetMarkerGfx();
    int32_t iGfx = -1;
    Vec3 vPos;
    EXPECT_TRUE(xBench.m_xMgr.GetOverlays().GetPositionMarker(iGfx, vPos));
    EXPECT_EQ(iGfx, 1);
    EXPECT_EQ(xBench.m_xMgr.GetOverlays().NumRangeMarkers(), 1);
    xBench.m_xMgr.ClearPosiotionMarker();
    EXPECT_FALSE(xBench.m_xMgr.GetOverlays().GetPositionMarker(iGfx, vPos));
    EXPECT_EQ(xBench.m_xMgr.GetOverlays().NumRangeMarkers(), 0);
}

// An attached item stores an offset, and the object's position is added when it is drawn. Removing
// the object from the manager deletes whatever hangs on it, even a line whose other end belongs to
// an object that is still listed.
TEST(ObjOverlays, AttachedTextsAndLinesFollowTheirObjectAndGoWithIt)
{
    OverlayBench xBench;
    CObj* pxA = xBench.AddObj(OvlType("BLDG"), Vec3(10.0f, 0.0f, 0.0f));
    CObj* pxB = xBench.AddObj(OvlType("BLDG"), Vec3(0.0f, 30.0f, 0.0f));
    cln::CObjOverlays& rxOverlays = xBench.m_xMgr.GetOverlays();
    cln::CInfoText* pxText = rxOverlays.CreateInfoText();
    pxText->SetObject(pxA);
    pxText->SetPos(Vec3(0.0f, 0.0f, 5.0f));
    pxText->SetText(YStr("hut"));
    pxText->SetColor(0xFF112233u);
    cln::CObjLineConnection* pxLine = rxOverlays.CreateObjLineConnection();
    pxLine->SetObject1(pxA);
    pxLine->SetObject2(pxB);
    pxLine->m_vPos2 = Vec3(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(pxLine->m_xColor.GetARGB(), 0x00FFFFFFu);
    cln::CObjLineConnection* pxFree = rxOverlays.CreateObjLineConnection();
    // This line has no object at either end, so its points are world positions; the second keeps
    // its default of 0,0,0.
    pxFree->m_vPos1 = Vec3(1.0f, 1.0f, 1.0f);

    // Moved after attaching and before drawing: the text offset 0,0,5 now gives 20,0,5, while a
    // position copied at SetObject would still show x 10.
    pxA->SetPos(20.0f, 0.0f, 0.0f);
    rxOverlays.DrawInfoTexts();
    rxOverlays.DrawLineConnections();
    // Each draw call flushes before and after its own items, which is why two flush entries meet
    // where the texts end and the lines begin.
    const std::vector<std::string> vsExpected = {"flush", "text3d 'hut' 20,0,5 FF112233", "flush",
                                                 "flush", "line 20,0,0 0,30,1 00FFFFFF",  "line 1,1,1 0,0,0 00FFFFFF",
                                                 "flush"};
    EXPECT_EQ(xBench.m_vsJournal, vsExpected);

    // RemoveObj has to run while pxA is alive, since the handle is read from it; the test destroys
    // the object afterwards. The text and the first line go, and the free line remains.
    xBench.m_xMgr.RemoveObj(pxA->GetHandle());
    EXPECT_EQ(rxOverlays.NumInfoTexts(), 0);
    EXPECT_EQ(rxOverlays.NumLineConnections(), 1);
    pxA->Destroy();
    // A pointer that is not listed is passed over.
    rxOverlays.DeleteObjLineConnection(pxLine);
    rxOverlays.DeleteObjLineConnection(nullptr);
    EXPECT_EQ(rxOverlays.NumLineConnections(), 1);
}

TEST(ObjOverlays, RangeMarkersKeepOrderAndOnlyVisibleOnesMarkTheGround)
{
    OverlayBench xBench;
    CObj* pxA = xBench.AddObj(OvlType("CHTR"), Vec3(5.0f, 5.0f, 0.0f));
    cln::CObjOverlays& rxOverlays = xBench.m_xMgr.GetOverlays();
    cln::CRangeMarker* pxFirst = rxOverlays.CreateRangeMarker();
    cln::CRangeMarker* pxHidden = rxOverlays.CreateRangeMarker();
    cln::CRangeMarker* pxAttached = rxOverlays.CreateRangeMarker();
    EXPECT_EQ(pxFirst->m_fRange, 10.0f);
    pxHidden->m_bVisible = false;
    pxAttached->SetObject(pxA);
    pxAttached->m_vPos = Vec3(1.0f, 0.0f, 0.0f);
    rxOverlays.DrawRangeMarkers();
    // The hidden marker is skipped, and the attached one is drawn at its object's 5,5,0 plus the
    // offset 1,0,0.
    EXPECT_EQ(xBench.m_vsJournal, (std::vector<std::string>{"mark 0,0,0 10 0 00FFFFFF", "mark 6,5,0 10 0 00FFFFFF"}));
    rxOverlays.DeleteRangeMarker(pxFirst);
    xBench.m_vsJournal.clear();
    // With pxFirst deleted, the marker shown now has the same default values, so the expected
    // journal looks the same as before. It comes ahead of the attached marker because it was
    // created earlier.
    pxHidden->m_bVisible = true;
    rxOverlays.DrawRangeMarkers();
    EXPECT_EQ(xBench.m_vsJournal, (std::vector<std::string>{"mark 0,0,0 10 0 00FFFFFF", "mark 6,5,0 10 0 00FFFFFF"}));
    rxOverlays.DeleteRangeMarkersForObj(pxA);
    EXPECT_EQ(rxOverlays.NumRangeMarkers(), 1);
}

TEST(ObjOverlays, RangeMarkersWithValuesThatAreNotFiniteAreNotDrawn)
{
    const float kfNaN = std::numeric_limits<float>::quiet_NaN();
    const float kfInf = std::numeric_limits<float>::infinity();
    OverlayBench xBench;
    cln::CObjOverlays& rxOverlays = xBench.m_xMgr.GetOverlays();
    // Five markers each carry one bad value: x, z, the range and the two widths in turn. The good
    // one is created last, so it is drawn only if a bad marker is skipped without ending the loop.
    rxOverlays.CreateRangeMarker()->m_vPos = Vec3(kfNaN, 0.0f, 0.0f);
    rxOverlays.CreateRangeMarker()->m_vPos = Vec3(0.0f, 0.0f, kfInf);
    rxOverlays.CreateRangeMarker()->m_fRange = kfInf;
    rxOverlays.CreateRangeMarker()->m_fWidth1 = kfNaN;
    rxOverlays.CreateRangeMarker()->m_fWidth2 = -kfInf;
    rxOverlays.CreateRangeMarker()->m_vPos = Vec3(2.0f, 3.0f, 0.0f);
    rxOverlays.DrawRangeMarkers();
    EXPECT_EQ(xBench.m_vsJournal, (std::vector<std::string>{"mark 2,3,0 10 0 00FFFFFF"}));
}

// The wrapper and the renderer's item have separate lives: the renderer can drop the item while
// the wrapper is still listed. From then on the wrapper's methods must leave the item's record
// alone.
TEST(ObjOverlays, IconMethodsOnADroppedItemDoNothing)
{
    OverlayBench xBench;
    cln::CObjOverlays& rxOverlays = xBench.m_xMgr.GetOverlays();
    cln::CInfoIcon* pxIcon = rxOverlays.CreateInfoIcon();
    EXPECT_EQ(xBench.m_xDebris.m_fLastLife, 10000.0f);
    EXPECT_EQ(pxIcon->AddIcon(4), 1);
    EXPECT_EQ(pxIcon->AddIcon(6), 2);
    // An index equal to the count is outside the list.
    pxIcon->ReplaceIcon(2, 9);
    pxIcon->ReplaceIcon(-1, 9);
    pxIcon->ReplaceIcon(1, 7);
    EXPECT_EQ(xBench.m_xDebris.Item(0)->m_viIcons, (std::vector<int32_t>{4, 7}));
    pxIcon->SetSize(2.0f, 3.0f);
    pxIcon->SetColor2(0xFF0000FFu);
    EXPECT_EQ(xBench.m_xDebris.Item(0)->m_xSettings.m_afSize[1], 3.0f);
    EXPECT_EQ(xBench.m_xDebris.Item(0)->m_xSettings.m_adwColors[1], 0xFF0000FFu);

    // Stands for the renderer ending the item by itself. The wrapper is not told and has to find
    // out when it is next used.
    xBench.m_xDebris.Item(0)->m_bAlive = false;
    EXPECT_EQ(pxIcon->AddIcon(5), 0);
    EXPECT_EQ(pxIcon->GetNumIcons(), -1);
    pxIcon->Clear();
    pxIcon->SetSize(9.0f, 9.0f);
    pxIcon->SetPos(Vec3(3.0f, 3.0f, 3.0f));
    // The recorder keeps the dead item's values, so a write after the drop would show: the icons
    // would be empty, the size 9 and x 3.
    EXPECT_EQ(xBench.m_xDebris.Item(0)->m_viIcons, (std::vector<int32_t>{4, 7}));
    EXPECT_EQ(xBench.m_xDebris.Item(0)->m_xSettings.m_afSize[1], 3.0f);
    EXPECT_EQ(xBench.m_xDebris.Item(0)->m_vPos.x, 0.0f);
    // Deleting a dropped item's wrapper asks the renderer for nothing.
    rxOverlays.DeleteInfoIcon(pxIcon);
    EXPECT_EQ(OvlCount(xBench.m_vsJournal, "item-"), 0);
    EXPECT_EQ(rxOverlays.NumInfoIcons(), 0);
}

TEST(ObjOverlays, AttachedIconsMoveWithTheirObjectAndGoWithIt)
{
    OverlayBench xBench;
    CObj* pxA = xBench.AddObj(OvlType("CHTR"), Vec3(5.0f, 6.0f, 0.0f));
    cln::CObjOverlays& rxOverlays = xBench.m_xMgr.GetOverlays();
    cln::CInfoIcon* pxFree = rxOverlays.CreateInfoIcon();
    pxFree->SetPos(Vec3(1.0f, 1.0f, 1.0f));
    cln::CInfoIcon* pxIcon = rxOverlays.CreateInfoIcon();
    pxIcon->SetObject(pxA);
    pxIcon->SetPos(Vec3(0.0f, 0.0f, 4.0f));
    // SetPos on an attached icon just stores the offset. The item stays at 0 until DrawInfoIcons
    // adds the object's position, and 5,6,0 plus 0,0,4 then gives 5,6,4.
    EXPECT_EQ(xBench.m_xDebris.Item(1)->m_vPos.z, 0.0f);
    rxOverlays.DrawInfoIcons(true);
    EXPECT_EQ(xBench.m_vsJournal, (std::vector<std::string>{"icons off"}));
    EXPECT_EQ(ovltest::At(xBench.m_xDebris.Item(1)->m_vPos), "5,6,4");
    EXPECT_EQ(ovltest::At(xBench.m_xDebris.Item(0)->m_vPos), "1,1,1");
    xBench.m_xMgr.RemoveObj(pxA->GetHandle());
    pxA->Destroy();
    EXPECT_EQ(rxOverlays.NumInfoIcons(), 1);
    EXPECT_EQ(xBench.m_vsJournal.back(), "item- 1");
}

TEST(ObjOverlays, AnObjectsInfoIconsTakeTheirLookAndADeletedOneIsMadeAnew)
{
    OverlayBench xBench;
    struct TCase
    {
        int32_t m_iKind;
        int32_t m_iIcon;
        uint32_t m_dwColor1;
        uint32_t m_dwColor2;
    };
    const TCase axCases[] = {{0, 13, 0xFFFF0000u, 0xFFFF7F7Fu}, {1, 12, 0xFF0000FFu, 0xFF7F7FFFu}};
    for (const TCase& krCase : axCases) {
        // -1 means that there is no icon yet, so one is made and its number returned. Handing that
        // number back in the second call moves the same icon from 1,2,3 to 4,5,6.
        const int32_t iIcon = xBench.m_xMgr.ShowInfoIcon(krCase.m_iKind, -1, Vec3(1.0f, 2.0f, 3.0f));
        cln::CInfoIcon* pxIcon = xBench.m_xMgr.GetOverlays().FindInfoIcon(iIcon);
        ASSERT_NE(pxIcon, nullptr);
        EXPECT_EQ(xBench.m_xMgr.ShowInfoIcon(krCase.m_iKind, iIcon, Vec3(4.0f, 5.0f, 6.0f)), iIcon);
        // The item number is read while the wrapper is still listed, since hiding deletes the
        // wrapper. The recorder's entry stays readable after the item has ended, and the checks
        // after HideInfoIcon depend on that.
        const ovltest::RecDebris::TItem& krItem = *xBench.m_xDebris.Item(pxIcon->GetItem());
        EXPECT_EQ(krItem.m_viIcons, std::vector<int32_t>{krCase.m_iIcon});
        EXPECT_EQ(krItem.m_xSettings.m_afSize[0], 2.0f);
        EXPECT_EQ(krItem.m_xSettings.m_afSize[1], 2.0f);
        EXPECT_EQ(krItem.m_xSettings.m_adwColors[0], krCase.m_dwColor1);
        EXPECT_EQ(krItem.m_xSettings.m_adwColors[1], krCase.m_dwColor2);
        EXPECT_EQ(krItem.m_xSettings.m_adwColors[2], 0u);
        EXPECT_FALSE(krItem.m_xSettings.m_bAdditive);
        EXPECT_EQ(ovltest::At(krItem.m_vPos), "4,5,6");
        xBench.m_xMgr.HideInfoIcon(iIcon);
        EXPECT_EQ(krItem.m_xSettings.m_fTimeToLive, 0.0f);
        EXPECT_TRUE(krItem.m_viIcons.empty());
        EXPECT_FALSE(krItem.m_bAlive);
    }
    EXPECT_EQ(xBench.m_xMgr.GetOverlays().NumInfoIcons(), 0);
    // Deleted by a script: the old number is neither used nor hidden, and
    // the next icon gets a new one.
    const int32_t iOld = xBench.m_xMgr.ShowInfoIcon(0, -1, Vec3());
    xBench.m_xMgr.GetOverlays().DeleteAllInfoIcons();
    xBench.m_xMgr.HideInfoIcon(iOld);
    // iOld is not -1 but no longer names an icon, so it has to be treated like -1.
    const int32_t iNew = xBench.m_xMgr.ShowInfoIcon(0, iOld, Vec3());
    EXPECT_NE(iNew, iOld);
    EXPECT_NE(xBench.m_xMgr.GetOverlays().FindInfoIcon(iNew), nullptr);
    EXPECT_EQ(xBench.m_xMgr.GetOverlays().NumInfoIcons(), 1);
}

TEST(ObjOverlays, WaypointPathDrawsCirclesRaisedAndLinesBetween)
{
    OverlayBench xBench;
    cln::CWaypointPath& rxPath = xBench.m_xMgr.GetOverlays().GetWaypointPath();
    rxPath.AddWaypoint(Vec3(1.0f, 2.0f, 3.0f))->m_bPicked = true;
    xBench.m_xMgr.GetOverlays().DrawWaypointPath();
    // Drawing is off by default, and while it is off not even the flush is issued.
    EXPECT_TRUE(xBench.m_vsJournal.empty());
    rxPath.SetDraw(true);
    xBench.m_xMgr.GetOverlays().DrawWaypointPath();
    // Points are raised by 2 when drawn, so z 3 becomes 5. A picked waypoint is green, and a
    // single one has no neighbour to draw a line to.
    EXPECT_EQ(xBench.m_vsJournal, (std::vector<std::string>{"circle 1,2,5 1 FF00FF00", "flush"}));

    rxPath.AddWaypoint(Vec3(4.0f, 2.0f, 0.0f));
    xBench.m_vsJournal.clear();
    xBench.m_xMgr.GetOverlays().DrawWaypointPath();
    // The line comes before the circles, and both use the raised points: 4,2,0 becomes 4,2,2. The
    // second waypoint is not picked and is red.
    EXPECT_EQ(xBench.m_vsJournal, (std::vector<std::string>{"line 1,2,5 4,2,2 FFFFFFFF", "circle 1,2,5 1 FF00FF00",
                                                            "circle 4,2,2 1 FFFF0000", "flush"}));
    EXPECT_EQ(rxPath.GetWaypoint(2), nullptr);
    EXPECT_EQ(rxPath.GetWaypoint(-1), nullptr);
    rxPath.RemWaypoint(2);
    rxPath.RemWaypoint(-1);
    EXPECT_EQ(rxPath.NumWaypoints(), 2);
    rxPath.RemWaypoint(0);
    EXPECT_EQ(rxPath.GetWaypoint(0)->m_vPos.x, 4.0f);
}

TEST(ObjOverlays, TextsAt200OrBeyondAreNotDrawn)
{
    OverlayBench xBench;
    cln::CObjOverlays& rxOverlays = xBench.m_xMgr.GetOverlays();
    const float afX[] = {199.5f, 200.0f, 250.0f};
    for (float fX : afX) {
        rxOverlays.CreateInfoText()->SetPos(Vec3(fX, 0.0f, 0.0f));
    }
    rxOverlays.DrawInfoTexts();
    EXPECT_EQ(xBench.m_vsJournal, (std::vector<std::string>{"flush", "text3d '' 199.5,0,0 00000000", "flush"}));
}

TEST(ObjOverlays, GroundMarkersDrawRingsFirstThenDecals)
{
    OverlayBench xBench;
    // A marker with a tile becomes a decal and one with just a radius becomes a ring. The ring
    // sits between two decals in the list, so the journal shows that it is moved to the front
    // while the decals keep their order, 7 before 2.
    std::vector<cln::TOverlayGroundMarker> vxMarkers(3);
    vxMarkers[0].m_iTile = 7;
    vxMarkers[1].m_fRadius = 3.0f;
    vxMarkers[2].m_iTile = 2;
    xBench.m_xMgr.GetOverlays().DrawGroundMarkers(vxMarkers);
    EXPECT_EQ(xBench.m_vsJournal,
              (std::vector<std::string>{"jobs", "ring 0,0,0 3", "decal 7", "decal 2", "jobs flush"}));
}

namespace {

// Writes the region names call into the bench's own journal, so that it can be placed among the
// other drawing calls. It holds a reference, so the journal must outlive it.
class OvlPassEnv : public cln::IObjRenderEnv
{
public:
    explicit OvlPassEnv(std::vector<std::string>& p_rvsJournal) : m_rvsJournal(p_rvsJournal) {}
    void DrawRegionNames() override { m_rvsJournal.push_back("region names"); }
    std::vector<std::string>& m_rvsJournal;
};

}  // namespace

TEST(ObjOverlays, TheGameModesObjectPassRunsInItsOrder)
{
    OverlayBench xBench;
    OvlPassEnv xEnv(xBench.m_vsJournal);
    xBench.m_xMgr.SetRenderEnv(&xEnv);
    xBench.m_xMgr.ShowRegionNamesEnable(true);
    xBench.m_xMgr.ShowObjNamesEnable(true);
    xBench.m_xMgr.ShowObjNamesSetType(OvlType("CHTR"), true, 0xFFFFFFFFu);
    xBench.m_xMgr.ShowHeroGlowsEnable(true);
    xBench.m_xDraw.m_vEye = Vec3(0.0f, 0.0f, 50.0f);
    xBench.AddObj(OvlType("CHTR"), Vec3(1.0f, 1.0f, 0.0f), "Ann");
    cln::CObjOverlays& rxOverlays = xBench.m_xMgr.GetOverlays();
    rxOverlays.CreateObjLineConnection();
    rxOverlays.CreateRangeMarker();
    rxOverlays.CreateInfoText()->SetText(YStr("t"));
    xBench.m_xMgr.GetObjPlaceChecker().EnableGridRendering(true);
    // The simple shadows between grid and lines are the manager's own: with
    // nothing listed they draw nothing (their tests show the rest).
    xBench.m_xMgr.RenderGameObjectPass();
    // Lines, range markers, icons, texts, object names and region names follow the grid in that
    // order. The name is written twice: a dark copy at 11,11 and then the coloured one over it at
    // 10,10, where the alpha FF given above has become B0.
    const std::vector<std::string> vsExpected = {"grid 11",
                                                 "flush",
                                                 "line 0,0,0 0,0,0 00FFFFFF",
                                                 "flush",
                                                 "mark 0,0,0 10 0 00FFFFFF",
                                                 "icons on",
                                                 "flush",
                                                 "text3d 't' 0,0,0 00000000",
                                                 "flush",
                                                 "text2d 'Ann' 11,11 A0000000",
                                                 "text2d 'Ann' 10,10 B0FFFFFF",
                                                 "flush",
                                                 "region names",
                                                 "jobs",
                                                 "jobs flush"};
    EXPECT_EQ(xBench.m_vsJournal, vsExpected);
    // xEnv was created after xBench and so is destroyed before it. Taking it out here keeps the
    // manager from holding a pointer to a dead object while the bench is torn down.
    xBench.m_xMgr.SetRenderEnv(nullptr);
}
