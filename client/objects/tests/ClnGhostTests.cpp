// Ghost objects: the manager's list, class binding and its log lines, the
// linked building's mark and the tint of the draw.
#include "ClnOverlayTestSupport.h"
#include "clnObjects/clnGhost.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

using ovltest::OverlayBench;

// CreateGhost empties the list before it adds, so two calls leave one ghost, the Tower. AddGhost
// keeps what is there and returns the new ghost's index, here 1 for the second entry.
TEST(Ghosts, CreateGhostReplacesTheListAndAddGhostAppends)
{
    OverlayBench xBench;
    // The player is set before any ghost is made, because the new ghost is expected to carry it as
    // its owner.
    xBench.m_xServices.m_xMode.m_iLocalPlayer = 3;
    xBench.m_xMgr.CreateGhost(YStr("Wall"));
    xBench.m_xMgr.CreateGhost(YStr("Tower"));
    ASSERT_EQ(xBench.m_xMgr.NumGhosts(), 1);
    CGhost* pxGhost = xBench.m_xMgr.GetGhost();
    EXPECT_EQ(pxGhost->GetGhostClass(), "Tower");
    EXPECT_EQ(pxGhost->GetOwner(), 3);
    EXPECT_EQ(pxGhost->GetType(), objtest::TypeCode("BLDG"));
    EXPECT_NE(pxGhost->GetFlags() & CGhost::kdwGhostFlag, 0u);
    EXPECT_EQ(pxGhost->GetColor(), 0u);
    EXPECT_EQ(xBench.m_xMgr.AddGhost(YStr("Gate")), 1);
    EXPECT_EQ(xBench.m_xMgr.GetGhostIndex(1)->GetGhostClass(), "Gate");
    // The list holds indices 0 and 1 here, so 2 and -1 probe just past both ends; each must give
    // null.
    EXPECT_EQ(xBench.m_xMgr.GetGhostIndex(2), nullptr);
    EXPECT_EQ(xBench.m_xMgr.GetGhostIndex(-1), nullptr);
    xBench.m_xMgr.DeleteGhost();
    EXPECT_EQ(xBench.m_xMgr.NumGhosts(), 0);
    EXPECT_EQ(xBench.m_xMgr.GetGhost(), nullptr);
}

TEST(Ghosts, LinkingMovesTheMarkAndDeletingTheGhostClearsIt)
{
    OverlayBench xBench;
    CObj* pxA = xBench.AddObj(objtest::TypeCode("BLDG"), Vec3(1.0f, 1.0f, 0.0f));
    CObj* pxB = xBench.AddObj(objtest::TypeCode("BLDG"), Vec3(9.0f, 1.0f, 0.0f));
    xBench.m_xMgr.CreateGhost(YStr("Wall"));
    CGhost* pxGhost = xBench.m_xMgr.GetGhost();
    // The link is given by handle. Setting a second one has to take the mark off the first
    // building, or A would stay marked with no ghost over it.
    pxGhost->SetLinkedObj(pxA->GetHandle());
    EXPECT_TRUE(pxA->HasState(CObj::kdwStateUnderGhost));
    pxGhost->SetLinkedObj(pxB->GetHandle());
    EXPECT_FALSE(pxA->HasState(CObj::kdwStateUnderGhost));
    EXPECT_TRUE(pxB->HasState(CObj::kdwStateUnderGhost));
    xBench.m_xMgr.DeleteGhost();
    EXPECT_FALSE(pxB->HasState(CObj::kdwStateUnderGhost));
}

TEST(Ghosts, UnknownClassesAndGraphicsAreLoggedAndTheGhostStays)
{
    OverlayBench xBench;
    // Three stages of binding: Hut has a class and a loaded graphic, Shed a class whose graphic is
    // not loaded, and Barn, used below, no class at all.
    xBench.m_xServices.LoadGfx({"hut_gfx"});
    xBench.m_xServices.AddClass("Hut", "hut_gfx");
    xBench.m_xServices.AddClass("Shed", "shed_gfx");
    tltest::CLogCapture xLog;
    EXPECT_EQ(xBench.m_xMgr.AddGhost(YStr("Hut")), 0);
    EXPECT_EQ(xBench.m_xMgr.GetGhostIndex(0)->GetGfxEntryIndex(), 0);
    EXPECT_FALSE(xLog.Has("not found!"));
    // A failed binding still appends. The returned index equals the count less one, so a caller
    // can't read a valid index as proof that the graphic was found.
    const int32_t iShed = xBench.m_xMgr.AddGhost(YStr("Shed"));
    EXPECT_EQ(iShed, xBench.m_xMgr.NumGhosts() - 1);
    EXPECT_TRUE(xLog.Has("GraphicSetEntry for Class: 'Shed' not found! (CObjMgr::SetGhostClass()) (shed_gfx)"));
    EXPECT_EQ(xBench.m_xMgr.AddGhost(YStr("Barn")), 2);
    EXPECT_TRUE(xLog.Has("Class: 'Barn' not found! (CObjMgr::SetGhostClass())"));
    EXPECT_EQ(xBench.m_xMgr.GetGhostIndex(2)->GetGhostClass(), "Barn");
    // Only indices 0 to 2 exist, so 5 is refused although Hut is a good class. The Barn ghost at 2
    // can still be bound to Hut afterwards.
    EXPECT_FALSE(xBench.m_xMgr.SetGhostClass(5, YStr("Hut")));
    EXPECT_TRUE(xBench.m_xMgr.SetGhostClass(2, YStr("Hut")));
}

TEST(Ghosts, TheTintFollowsTheColour)
{
    struct TCase
    {
        uint32_t m_dwColor;
        int32_t m_iTint;
    };
    // The top byte counts too: 0xFFFF0000 gives 0xA0000, but 0x80FF0000, with the same lower three
    // bytes, falls back to 0x80000 just as 0 does.
    const TCase axCases[] = {{0xFFFF0000u, 0xA0000}, {0xFF00FF00u, 0xC0000}, {0x80FF0000u, 0x80000}, {0u, 0x80000}};
    for (const TCase& krCase : axCases) {
        EXPECT_EQ(CGhost::TintMode(krCase.m_dwColor), krCase.m_iTint) << std::hex << krCase.m_dwColor;
    }
}

TEST(Ghosts, ColouredMarkAndRotationWriteWithoutChangeReports)
{
    OverlayBench xBench;
    // Even with the mode set to the level editor, the writes to colour, position and rotation
    // below must leave the count of pending changes at 0.
    xBench.m_xServices.m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
    xBench.m_xMgr.CreateGhost(YStr("Wall"));
    CGhost* pxGhost = xBench.m_xMgr.GetGhost();
    pxGhost->SetColored(true);
    EXPECT_TRUE(pxGhost->IsColored());
    pxGhost->SetColor(0xFF00FF00u);
    pxGhost->SetGhostPos(Vec3(4.0f, 5.0f, 6.0f));
    pxGhost->SetRotation(Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(pxGhost->GetPos().y, 5.0f);
    EXPECT_EQ(xBench.m_xMgr.NumPendingChanges(), 0);
    pxGhost->SetColored(false);
    EXPECT_FALSE(pxGhost->IsColored());
}
