/*
 * Gives the camera code its view of the application: mode, desktop, application camera and script
 * context. The mode is fetched at each call and may be absent, so the queries have a neutral
 * answer for that case: false, zero or null.
 */
#include "clnApp/win/clnCameraHostWin.h"

#include "clnAppLog.h"
#include "clnApp/clnCameraDesktopInput.h"
#include "clnApp/win/clnClientApp.h"
#include "clnWorld/clnCamera.h"
#include "wefa/wefaWindowMgr.h"
#include "zem/zemLog.h"
#include "zsl/zslProcess.h"
#include "zsl/zslValue.h"

namespace cln {

bool CCameraHostWin::InGameMode() const
{
    const CClient* pkMode = m_rxApp.GetMode();
    return pkMode != nullptr && pkMode->GetModeKind() == IModeView::kiKindGame;
}

void CCameraHostWin::GetDesktopSize(int32_t& po_riWidth, int32_t& po_riHeight)
{
    const CClient* pkMode = m_rxApp.GetMode();
    const Weve::CWindow* pkDesktop = pkMode != nullptr ? pkMode->GetDesktopWindow() : nullptr;
    // Without a desktop the size is 0 by 0, so a caller that divides by it has to test first.
    po_riWidth = pkDesktop != nullptr ? pkDesktop->GetSize().x : 0;
    po_riHeight = pkDesktop != nullptr ? pkDesktop->GetSize().y : 0;
}

bool CCameraHostWin::IsFullScreen()
{
    return m_rxApp.IsFullScreen();
}

bool CCameraHostWin::IsDesktopHovered()
{
    const CClient* pkMode = m_rxApp.GetMode();
    return ZEM::CameraDesktopHovered(Weve::CWindowMgr::Get().GetHoveredWindow(),
                                     pkMode != nullptr ? pkMode->GetDesktopWindow() : nullptr);
}

void CCameraHostWin::StartMouseWrap()
{
    if (InGameMode()) {
        m_rxApp.StartMouseWrap();
    }
}

bool CCameraHostWin::GetAppCamera(CCamera& po_rxCamera)
{
    // On false the caller's camera is left untouched.
    if (!InGameMode()) {
        return false;
    }
    const Vesk::CCameraParams& rkApp = m_rxApp.GetCamera();
    // Four values are copied one by one; whatever else po_rxCamera holds stays as it was.
    po_rxCamera.m_vEye = rkApp.m_vEye;
    po_rxCamera.m_vLookAt = rkApp.m_vLookAt;
    po_rxCamera.m_vUp = rkApp.m_vUp;
    po_rxCamera.m_fFOV = rkApp.m_fFov;
    return true;
}

CVMContext* CCameraHostWin::GetScriptContext()
{
    CClient* pxMode = m_rxApp.GetMode();
    CZSLProcess* pxProcess = pxMode != nullptr ? pxMode->GetScripts().GetSystem().GetProcess() : nullptr;
    return pxProcess != nullptr ? &pxProcess->GetDefCtx() : nullptr;
}

CScriptValue CCameraHostWin::WrapCamera(CCamera*)
{
    // The flag limits the message to once per host, however often a camera is asked for.
    if (!m_bWrapLogged) {
        m_bWrapLogged = true;
        ZEM::LogPrint(kpkAppChannel, kiLogInfo, "no camera script class: camera modules get no camera");
    }
    return CScriptValue();
}

void CCameraHostWin::DeleteScriptObject(CClassInstance* p_pxScript)
{
    CClient* pxMode = m_rxApp.GetMode();
    CZSLProcess* pxProcess = pxMode != nullptr ? pxMode->GetScripts().GetSystem().GetProcess() : nullptr;
    // No script process counts as a failed deletion too; it is tested first because the call needs
    // the process.
    if (pxProcess == nullptr || !pxProcess->DeleteInstance(p_pxScript)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "a script camera module could not be deleted");
    }
}

}  // namespace cln
