// CClientApp's on-screen texts: the cheat menu or the frame statistics
// ("Vesk/RTLogging/ClientOSD" 1 or 2), drawn by the debug drawing module on
// top of the UI pass.
#include "clnAppLog.h"
#include "clnFrameTickSteps.h"
#include "clnApp/win/clnClientApp.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskFrameStats.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace {

constexpr uint32_t kiOsdShadow = 0xC0000000u;
constexpr uint32_t kiOsdText = 0xA0FFFFFFu;
constexpr uint32_t kiOsdMenuShadow = 0xFF000000u;
constexpr uint32_t kiOsdMenuText = 0xFFFFFFFFu;

float OsdFrameMs(float p_fFps)
{
    return p_fFps > 0.0f ? 1000.0f / p_fFps : 0.0f;
}

cln::COsdValues OsdCollect(Vesk::CDXGDevice& p_rxDevice)
{
    Vesk::CFrameStats& rxStats = p_rxDevice.GetFrameStats();
    cln::COsdValues xValues;
    // The current record is still empty: the last presented frame's values.
    xValues.m_iFrame = static_cast<int32_t>(p_rxDevice.GetFrameCounter());
    xValues.m_fFps = static_cast<float>(p_rxDevice.GetFrameRate().GetFps());
    xValues.m_fFpsAvg = static_cast<float>(p_rxDevice.GetFrameRate().GetSmoothedFps());
    xValues.m_fFrameMs = OsdFrameMs(xValues.m_fFps);
    xValues.m_fFrameMsAvg = OsdFrameMs(xValues.m_fFpsAvg);
    xValues.m_fFpsMin = rxStats.GetFloat(Vesk::CFrameStats::kiFpsLowPrevious);
    xValues.m_fFpsMax = rxStats.GetFloat(Vesk::CFrameStats::kiFpsHighPrevious);
    xValues.m_iTriangles = static_cast<int32_t>(rxStats.GetWord(Vesk::CFrameStats::kiPrimitives, true));
    const Vesk::CCameraParams& krCamera = p_rxDevice.GetCamera();
    for (int32_t i = 0; i < 3; ++i) {
        xValues.m_afEye[i] = static_cast<float>(krCamera.GetValue(Vesk::CCameraParams::kiEyeX + i));
        xValues.m_afLookAt[i] = static_cast<float>(krCamera.GetValue(Vesk::CCameraParams::kiLookAtX + i));
    }
    // The terrain's pick point comes with the terrain manager.
    return xValues;
}

}  // namespace

cln::COsdValues CClientApp::CollectOsdValues() const
{
    Vesk::CDXGDevice* pxDevice = GetDevice();
    return pxDevice != nullptr ? OsdCollect(*pxDevice) : cln::COsdValues();
}

// A look-up without a pass searches only the global modules, where the
// debug drawing module is not.
Vesk::CDebugHelper* CClientApp::FindDebugHelper() const
{
    for (int32_t iPass = 0; iPass < kiPassCount; ++iPass) {
        Vesk::CModule* pxModule = m_pxModuleMgr->FindModuleByID(Vesk::CDebugHelper::ModuleID(), iPass);
        if (Vesk::CDebugHelper* pxHelper = dynamic_cast<Vesk::CDebugHelper*>(pxModule)) {
            return pxHelper;
        }
    }
    return nullptr;
}

void CClientApp::DrawOnScreenText()
{
    const bool bMenu = m_xCheats.IsOpen();
    if (!bMenu && m_iClientOSD != 1 && m_iClientOSD != 2) {
        return;
    }
    Vesk::CDebugHelper* pxHelper = FindDebugHelper();
    Vesk::CDXGDevice* pxDevice = m_pxDevice->GetDevice();
    if (pxHelper == nullptr || pxDevice == nullptr) {
        if (!m_bOsdAbsentLogged) {
            ZEM::LogPrint(cln::kpkAppChannel, kiLogWarn, "no debug drawing module: on-screen text not drawn");
            m_bOsdAbsentLogged = true;
        }
        return;
    }
    if (bMenu) {
        const YStr sMenu = m_xCheats.GetMenuText();
        pxHelper->DrawText2D(sMenu.c_str(), 11, 11, kiOsdMenuShadow);
        pxHelper->DrawText2D(sMenu.c_str(), 11, 9, kiOsdMenuShadow);
        pxHelper->DrawText2D(sMenu.c_str(), 9, 9, kiOsdMenuShadow);
        pxHelper->DrawText2D(sMenu.c_str(), 10, 10, kiOsdMenuText);
        return;
    }
    // The mode's selected objects come with the object selection.
    const YStr sText = cln::FormatOnScreenText(m_iClientOSD, OsdCollect(*pxDevice), YStr());
    pxHelper->DrawText2D(sText.c_str(), 11, 11, kiOsdShadow);
    pxHelper->DrawText2D(sText.c_str(), 10, 10, kiOsdText);
}
