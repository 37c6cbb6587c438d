/*
 * Serves the script-driven desktop with what only the application can reach: script calls, video
 * playback, folders, screen capture and screenshots. Requests that need a mode, a script process
 * or an engine module look it up at the time of the call and end quietly, with false or with a log
 * line when it is missing.
 */
#include "clnApp/win/clnUIDesktopHostWin.h"

#include "clnAppLog.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/win/clnClientApp.h"
#include "veskCore/win/veskDXGCapture.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"

namespace cln {

namespace {

// Looks a module up by T's static ModuleID() with -1 as the pass. A missing manager, a missing
// module and one of another type all give null.
template <class T>
T* DesktopHostModule(CClientApp& p_rxApp)
{
    Vesk::CModuleMgr* pxMgr = p_rxApp.GetModuleMgr();
    return pxMgr != nullptr ? dynamic_cast<T*>(pxMgr->FindModuleByID(T::ModuleID(), -1)) : nullptr;
}

}  // namespace

bool CDesktopHostWin::HasMode()
{
    return m_rxApp.GetMode() != nullptr;
}

void CDesktopHostWin::CallScriptMethod(CClassInstance* p_pxInstance, int32_t p_iIndex,
                                       const std::vector<int32_t>& p_kviArgs)
{
    CClient* pxMode = m_rxApp.GetMode();
    // The process supplies the default context in which the method runs, so without one the call
    // cannot be made and is dropped.
    CZSLProcess* pxProcess = pxMode != nullptr ? pxMode->GetScripts().GetSystem().GetProcess() : nullptr;
    if (pxProcess == nullptr) {
        return;
    }
    // In parameter order; the flags (the second argument) are a bitset.
    DynArray<CScriptValue> xArgs;
    for (size_t i = 0; i < p_kviArgs.size(); ++i) {
        // The argument's C++ type selects the kind of script value, so the second one is made
        // unsigned: {5, -1, 7} is passed as 5, 4294967295 and 7. The method's result is not handed
        // back.
        xArgs.AddEntry(i == 1 ? CScriptValue(static_cast<uint32_t>(p_kviArgs[i])) : CScriptValue(p_kviArgs[i]));
    }
    CScriptValue xResult;
    p_pxInstance->CallWithArgs(p_iIndex, &xArgs, &xResult, pxProcess->GetDefCtx());
}

Vesk::CDebugHelper* CDesktopHostWin::GetDebugHelper()
{
    return m_rxApp.FindDebugHelper();
}

void CDesktopHostWin::SetVideoActive(bool p_bActive)
{
    m_rxApp.SetVideoActive(p_bActive);
}

bool CDesktopHostWin::IsVideoActive()
{
    return m_rxApp.GetBinkRenderer().IsActive();
}

void CDesktopHostWin::SetVideoFadeTime(double p_dSeconds)
{
    m_rxApp.GetBinkRenderer().SetFadeTime(p_dSeconds);
}

void CDesktopHostWin::SwitchVideo(const char* p_pkPath, bool p_bFade)
{
    m_rxApp.GetBinkRenderer().Switch(p_pkPath, p_bFade);
}

const YStr& CDesktopHostWin::GetDataRoot()
{
    return m_rxApp.GetDataRoot();
}

YStr CDesktopHostWin::GetDocumentsFolder()
{
    return YConfig::GetGlobal().GetDocumentsProductPath();
}

bool CDesktopHostWin::StartCapture(const char* p_pkPath, int32_t p_iMode)
{
    Vesk::CDXGCapture* pxCapture = DesktopHostModule<Vesk::CDXGCapture>(m_rxApp);
    if (pxCapture == nullptr) {
        // Logged because the false returned here would otherwise look the same as a refusal by the
        // capture module itself.
        ZEM::LogPrint(kpkAppChannel, kiLogInfo, "no capture module: %s not captured", p_pkPath);
        return false;
    }
    return pxCapture->StartCapture(p_pkPath, p_iMode);
}

void CDesktopHostWin::StopCapture()
{
    if (Vesk::CDXGCapture* pxCapture = DesktopHostModule<Vesk::CDXGCapture>(m_rxApp)) {
        pxCapture->StopCapture();
    }
}

bool CDesktopHostWin::SaveScreenShot(const char* p_pkPath)
{
    Vesk::CDirectGraphics* pxDevice = DesktopHostModule<Vesk::CDirectGraphics>(m_rxApp);
    // The module can be present before or without its device, so both are tested in turn; each &&
    // keeps the next call from going through a null pointer.
    return pxDevice != nullptr && pxDevice->GetDevice() != nullptr && pxDevice->GetDevice()->CaptureScreen(p_pkPath);
}

}  // namespace cln
