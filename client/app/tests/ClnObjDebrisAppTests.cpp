// The object manager's overlays on the application's debris renderer: each
// overlay operation reaches the renderer's own, icon items follow the
// renderer's records, and what it lacks is logged once.
#include "ClnDebrisSceneRec.h"
#include "ClnOverlayTestSupport.h"
#include "clnApp/clnObjDebrisApp.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct DebrisAppBench
{
    DebrisAppBench() { m_xMgr.SetDebris(&m_xDebris); }
    ~DebrisAppBench() { m_xMgr.GetOverlays().DeleteAll(); }

    cln::CObjOverlays& Overlays() { return m_xMgr.GetOverlays(); }
    std::vector<std::string>& Journal() { return m_xScene.m_vsJournal; }

    clntest::CDebrisSceneRec m_xScene;
    cln::CObjDebrisApp m_xDebris{m_xScene};
    ovltest::OvlServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

int32_t CountOf(const std::vector<std::string>& p_krvsLines, const std::string& p_krText)
{
    return static_cast<int32_t>(std::count(p_krvsLines.begin(), p_krvsLines.end(), p_krText));
}

}  // namespace

TEST(ObjDebrisApp, TheManagersOverlaysReachTheDebrisRenderersOperations)
{
    DebrisAppBench xBench;
    // The position marker's ring is a ground mark of the renderer.
    xBench.Overlays().SetPositionMarker(3, Vec3(8, 4, 2), 3.0f);
    xBench.Overlays().DrawRangeMarkers();
    // Glow rings first, then the decals, inside one job batch.
    std::vector<cln::TOverlayGroundMarker> vxMarkers(3);
    vxMarkers[0] = {5, Vec3(1, 2, 3), 3.0f, 0xFFFFFFFFu};
    vxMarkers[1] = {-1, Vec3(4, 5, 6), 1.4f, 0xFF0000FFu};
    vxMarkers[2] = {-1, Vec3(7, 8, 9), 3.0f, 0xFF00FF00u};
    xBench.Overlays().DrawGroundMarkers(vxMarkers);
    const std::vector<std::string> vsExpected = {
        "mark 8,4,2 3 0.2 0 FFFFFF00 00FFFFFF",
        "jobs reset",
        "glow default 4,5,6 1.4 FF0000FF",
        "glow default 7,8,9 3 FF00FF00",
        "glow 5 1,2,3 3 FFFFFFFF",
        "jobs flush",
    };
    EXPECT_EQ(xBench.Journal(), vsExpected);
}

TEST(ObjDebrisApp, TheGridFieldIsCentredOnItsPointWithTouchingCells)
{
    clntest::CDebrisSceneRec xScene;
    cln::CObjDebrisApp xDebris(xScene);
    const uint32_t adwColours[9] = {0x40000000u};
    xDebris.RenderGridField(Vec3(22, 30, 0), 4.0f, 3, adwColours);
    // No cells or no colours: nothing drawn.
    xDebris.RenderGridField(Vec3(22, 30, 0), 4.0f, 0, adwColours);
    xDebris.RenderGridField(Vec3(22, 30, 0), 4.0f, 3, nullptr);
    const std::vector<std::string> vsExpected = {"grid 16,24,0 3x3 col 4,0,0 row 0,4,0 cell 4 4 first 40000000"};
    EXPECT_EQ(xScene.m_vsJournal, vsExpected);
}

TEST(ObjDebrisApp, InfoIconsWriteTheirRecordAndDropWithIt)
{
    DebrisAppBench xBench;
    cln::CInfoIcon* pxIcon = xBench.Overlays().CreateInfoIcon();
    ASSERT_EQ(xBench.m_xScene.m_vpxAdded.size(), 1u);
    Vesk::SFloatIcon* pxRecord = xBench.m_xScene.m_vpxAdded[0];
    // The record keeps the renderer's defaults until a setter changes one.
    EXPECT_TRUE(pxRecord->m_bAdditive);
    EXPECT_EQ(pxRecord->m_fTimeToLive, 10000.0f);
    pxIcon->AddIcon(12);
    pxIcon->AddIcon(7);
    pxIcon->ReplaceIcon(1, 9);
    pxIcon->SetSize(2.0f, 3.0f);
    pxIcon->SetDrift(Vec3(0.1f, 0.5f, 0.25f));
    pxIcon->SetColor2(0x80FF0000u);
    pxIcon->SetAdditive(false);
    EXPECT_EQ(pxRecord->m_viIcons, (std::vector<int32_t>{12, 9}));
    EXPECT_EQ(pxIcon->GetNumIcons(), 2);
    // Settings reach the record with the frame's icon pass, without an
    // object to follow.
    EXPECT_EQ(pxRecord->m_fWidth, 1.0f);
    xBench.Overlays().DrawInfoIcons(true);
    EXPECT_EQ(pxRecord->m_fWidth, 2.0f);
    EXPECT_EQ(pxRecord->m_fHeight, 3.0f);
    EXPECT_EQ(pxRecord->m_fSpacingGrowth, 0.1f);
    EXPECT_EQ(pxRecord->m_fRise, 0.5f);
    EXPECT_EQ(pxRecord->m_fSizeGrowth, 0.25f);
    EXPECT_EQ(pxRecord->m_aiColour[1], 0x80FF0000u);
    EXPECT_FALSE(pxRecord->m_bAdditive);
    EXPECT_EQ(xBench.Journal().back(), "icons off");
    // A grown record is not set back to the stored size by later frames.
    pxRecord->m_fWidth = 2.5f;
    xBench.Overlays().DrawInfoIcons(false);
    EXPECT_EQ(pxRecord->m_fWidth, 2.5f);
    pxIcon->SetPos(Vec3(3, 4, 5));
    EXPECT_EQ(pxRecord->m_afPos[2], 5.0f);

    // Dropped by the renderer (expired): the item is gone for good, even
    // when a later record takes the same address.
    xBench.m_xScene.RemoveEntry(pxRecord);
    EXPECT_FALSE(pxIcon->IsAlive());
    EXPECT_EQ(pxIcon->GetNumIcons(), -1);
    cln::CInfoIcon* pxNext = xBench.Overlays().CreateInfoIcon();
    EXPECT_TRUE(pxNext->IsAlive());
    EXPECT_NE(pxNext->GetItem(), pxIcon->GetItem());
    EXPECT_FALSE(pxIcon->IsAlive());
    pxIcon->AddIcon(4);
    EXPECT_TRUE(xBench.m_xScene.m_vpxAdded[1]->m_viIcons.empty());

    // Deleting the overlay removes its record.
    xBench.Overlays().DeleteInfoIcon(pxNext);
    EXPECT_EQ(xBench.m_xScene.m_xIcons.Count(), 0u);
}

TEST(ObjDebrisApp, AFullIconListGivesNoItemAndIndexOutsideTheIconsChangesNothing)
{
    clntest::CDebrisSceneRec xScene;
    cln::CObjDebrisApp xDebris(xScene);
    xScene.m_bIconsFull = true;
    EXPECT_EQ(xDebris.CreateIconItem(0, 0, 0, 1.0f), -1);
    EXPECT_EQ(xDebris.UseIconSettings(-1), nullptr);
    EXPECT_EQ(xDebris.NumIcons(0), -1);
    xScene.m_bIconsFull = false;
    const int32_t iItem = xDebris.CreateIconItem(0, 0, 0, 1.0f);
    xDebris.AddIcon(iItem, 1);
    for (int32_t iIndex : {-1, 1, 2}) {
        xDebris.SetIcon(iItem, iIndex, 5);
    }
    EXPECT_EQ(xScene.m_vpxAdded[0]->m_viIcons, (std::vector<int32_t>{1}));
}

TEST(ObjDebrisApp, ShadowQuadsAreMissingInTheRendererAndSaidOnce)
{
    tltest::CLogCapture xLog;
    clntest::CDebrisSceneRec xScene;
    cln::CObjDebrisApp xDebris(xScene);
    const Vec3 avCorners[4] = {};
    xDebris.AddShadowQuad(avCorners);
    xDebris.AddShadowQuad(avCorners);
    xDebris.FlushShadowQuads();
    EXPECT_EQ(CountOf(tltest::CLogCapture::Texts(cln::kpkObjMgrChannel),
                      "The debris renderer has no shadow quads: no simple shadows"),
              1);
    EXPECT_TRUE(xScene.m_vsJournal.empty());
}
