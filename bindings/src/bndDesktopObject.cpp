/*
 * Gives a native desktop its script object on demand and keeps that object in the desktop.
 * ShowDesktop makes an instance that borrows the desktop, ties it to the desktop's script life and
 * hands it over inside a CDesktopObject. That object owns the instance and deletes it in its
 * destructor.
 */
#include "bndDesktopObject.h"
#include "bndClient.zslbind.h"

#include "clnApp/clnDesktop.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"

#include <memory>

namespace bnd {

CDesktopObject::~CDesktopObject()
{
    delete m_pxInstance;
}

YStr CDesktopObject::GetClassName() const
{
    return m_pxInstance->GetName();
}

void CDesktopObject::DeleteInstance()
{
    ZEM::LogPrint(ZEM::CDesktop::kpkLogChannel, kiLogWarn, "the mode's desktop is not deleted by a script");
}

bool ShowDesktop(ZEM::CDesktop& p_rxDesktop, CZSLProcess* p_pxProcess)
{
    // The stored object wins whatever process is passed, so a later call from another process
    // makes no second one.
    if (p_rxDesktop.GetScriptObject() != nullptr) {
        return true;
    }
    const int32_t iType =
        p_pxProcess != nullptr ? p_pxProcess->GetTypeMgr().GetTypeFromGlobalTypeID(ZslGwid_CDesktop) : -1;
    CClassInstance* pxInstance = ZslNewBorrowingWrapper(p_pxProcess, iType, &p_rxDesktop);
    if (pxInstance == nullptr) {
        ZEM::LogPrint(ZEM::CDesktop::kpkLogChannel, kiLogError, "the desktop has no script class here");
        return false;
    }
    pxInstance->TieDataLife(p_rxDesktop.GetScriptLife());
    p_rxDesktop.HoldScriptObject(std::make_unique<CDesktopObject>(pxInstance));
    return true;
}

}  // namespace bnd
