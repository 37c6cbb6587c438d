/*
 * Gives a window the program owns one script object, made on the first request and kept by the
 * window. ShowNativeWindow wraps the window in a borrowing instance, which CNativeWindowObject
 * then owns and deletes. A script's delete is answered with a log line and changes nothing.
 */
#include "bndNativeWindowObject.h"
#include "bndClient.zslbind.h"

#include "clnApp/clnDesktop.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemLog.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"

#include <memory>

namespace bnd {

CNativeWindowObject::~CNativeWindowObject()
{
    delete m_pxInstance;
}

YStr CNativeWindowObject::GetClassName() const
{
    return m_pxInstance->GetName();
}

void CNativeWindowObject::DeleteInstance()
{
    YLogHook::Log(m_pkChannel, kiLogWarn, "%s", m_pkRefusal);
}

bool ShowNativeWindow(Weve::CWindow& p_rxWindow, void* p_pNative, CZSLProcess* p_pxProcess, int32_t p_iGlobalTypeId,
                      const char* p_pkChannel, const char* p_pkRefusal)
{
    if (p_rxWindow.GetScriptObject() != nullptr) {
        return true;
    }
    // Without a process the type is -1, and the call then ends in the null test below.
    const int32_t iType =
        p_pxProcess != nullptr ? p_pxProcess->GetTypeMgr().GetTypeFromGlobalTypeID(p_iGlobalTypeId) : -1;
    CClassInstance* pxInstance = ZslNewBorrowingWrapper(p_pxProcess, iType, p_pNative);
    if (pxInstance == nullptr) {
        return false;
    }
    // Tied before the window takes the object, so a script's reference cannot outlast the window's
    // data unnoticed.
    pxInstance->TieDataLife(p_rxWindow.GetScriptLife());
    p_rxWindow.HoldScriptObject(std::make_unique<CNativeWindowObject>(pxInstance, p_pkChannel, p_pkRefusal));
    return true;
}

bool ShowDesktop(ZEM::CDesktop& p_rxDesktop, CZSLProcess* p_pxProcess)
{
    if (ShowNativeWindow(p_rxDesktop, &p_rxDesktop, p_pxProcess, ZslGwid_CDesktop, ZEM::CDesktop::kpkLogChannel,
                         "the mode's desktop is not deleted by a script")) {
        return true;
    }
    ZEM::LogPrint(ZEM::CDesktop::kpkLogChannel, kiLogError, "the desktop has no script class here");
    return false;
}

}  // namespace bnd
