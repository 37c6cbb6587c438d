// The minimap's program host and the application's fog-of-war player: the
// loading mask the renderer tests is the server's process mask, and the
// player choice reaches the minimap's fog flag.
#include "clnApp/win/clnClientApp.h"
#include "clnApp/win/clnMiniMapAppHost.h"
#include "zem/zemCmdGame.h"

#include <gtest/gtest.h>

namespace {

uint32_t LoadingMaskAfter(CClientApp& p_rxApp, const cln::CMiniMapAppHost& p_krHost, bool p_bBegin, int32_t p_iType)
{
    CEvtPointer xMsg;
    EXPECT_TRUE(p_bBegin ? ZEM::BuildSGameCmd5(xMsg, p_iType) : ZEM::BuildSGameCmd6(xMsg, p_iType));
    p_rxApp.HandleGameCmd(xMsg);
    cln::SMiniMapFrame xFrame;
    p_krHost.FillFrame(xFrame);
    return static_cast<uint32_t>(xFrame.m_iLoadingMask);
}

}  // namespace

TEST(MiniMapAppHost, TheLoadingMaskIsTheServersProcessMask)
{
    CClientApp xApp(false);
    cln::CMiniMapAppHost xHost(xApp);
    EXPECT_EQ(LoadingMaskAfter(xApp, xHost, true, 3), 0x8u);
    EXPECT_EQ(LoadingMaskAfter(xApp, xHost, true, 33), 0xAu);
    EXPECT_EQ(LoadingMaskAfter(xApp, xHost, false, 3), 0x2u);
    EXPECT_EQ(LoadingMaskAfter(xApp, xHost, false, 1), 0x0u);
}

TEST(MiniMapAppHost, TheFogOfWarPlayerSwitchesTheMinimapsFogFlag)
{
    CClientApp xApp(false);
    cln::CMiniMapAppHost xHost(xApp);
    EXPECT_EQ(xApp.GetFogOfWarPlayer(), -1);
    // Without a minimap the choice is only stored.
    xApp.SetFogOfWarPlayer(3);
    EXPECT_EQ(xApp.GetFogOfWarPlayer(), 3);
    xApp.GetUIMgr().CreateMiniMap(&xHost);
    cln::CMiniMap* pxMap = xApp.GetUIMgr().GetMiniMap();
    ASSERT_NE(pxMap, nullptr);
    // "Vesk/Rendering/FOW/Visible" is on by default.
    EXPECT_TRUE(pxMap->IsFogOfWarShown());
    xApp.SetFogOfWarPlayer(-1);
    EXPECT_FALSE(pxMap->IsFogOfWarShown());
    xApp.SetFogOfWarPlayer(0);
    EXPECT_TRUE(pxMap->IsFogOfWarShown());
    xApp.GetUIMgr().DestroyMiniMap();
}
