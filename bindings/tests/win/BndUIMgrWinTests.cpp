// The application's own UI manager behind the scripts' CUIMgr: a manager
// that was never started (no device, no text module) keeps the frames the
// scripts place and refuses popup texts it cannot draw.
#include "BndWrapHostBase.h"
#include "BndScriptRig.h"
#include "clnApp/clnClientWrap.h"
#include "clnGui/win/clnUIMgr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct BndUIWinHost : bndtest::CWrapHostBase
{
    cln::IUIMgrScripts* GetScriptUIMgr() override { return &m_xUI; }

    cln::CUIMgr m_xUI;
};

}  // namespace

TEST(BndUIMgrWin, TheApplicationsUIManagerKeepsTheScriptsFrames)
{
    BndUIWinHost xHost;
    cln::CClientWrap::SetHost(&xHost);
    const SBndRun xRun = BndRunScript(BndMainSource(R"(
        var rect xR = {4, 5, 40, 50};
        var color xC = {{0, 255, 0, 255}};
        var int iA = CClientWrap.GetUIMgr().AddFeedbackFrameScreen(xR, 2, xC, xC);
        var int iB = CClientWrap.GetUIMgr().AddFeedbackFrameScreen(xR, 6, xC, xC);
        CClientWrap.GetUIMgr().DelFeedbackFrame(iA);
        CClientWrap.GetUIMgr().SetFeedbackFrameOwnerData(iB, CUIMgr.TFeedbackFrame.OT_Window, 9);
        BndByte.OutInt(iB);
        if (CClientWrap.GetUIMgr().AddPopupText("x", 1.0, 0, 0)) then
            BndByte.Out("popup");
        endif
)"));
    cln::CClientWrap::SetHost(nullptr);
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "1 ");
    cln::CFeedbackFramePool& rxFrames = xHost.m_xUI.GetFrames();
    EXPECT_FALSE(rxFrames.IsInUse(0));
    const cln::SFeedbackFrame* pkFrame = rxFrames.Get(1);
    ASSERT_NE(pkFrame, nullptr);
    EXPECT_EQ(pkFrame->m_iWidth, 6);
    EXPECT_EQ(pkFrame->m_iOwnerData, 9);
    EXPECT_EQ(pkFrame->m_xRect, YRct(4, 5, 40, 50));
}
