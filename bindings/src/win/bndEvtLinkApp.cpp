// The program's event link: the application's connection manager, the
// current mode's level data and the client objects of the object manager.
#include "bindings/bndClientEvents.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnGameCmdHandler.h"
#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "zem/zemLog.h"

namespace {

constexpr const char* kpkLinkChannel = "Zem.Client.Events";

class CBndAppEvtLink : public bnd::IEvtLink
{
public:
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        CClientConMgr* pxConMgr = ConMgr();
        return pxConMgr != nullptr && pxConMgr->SendToServer(p_krMsg);
    }
    void LeaveServer() override
    {
        if (CClientConMgr* pxConMgr = ConMgr()) {
            pxConMgr->LeaveServer();
        }
    }
    bool ResolveGuid(const CClntHndl& p_krHandle, CGuid& po_rxGuid) override
    {
        const CObj* pkObj = p_krHandle.GetObj();
        if (pkObj == nullptr) {
            return false;
        }
        pkObj->GetGuid(po_rxGuid);
        return true;
    }
    int32_t GetModeKind() override
    {
        const CClient* pkMode = Mode();
        return pkMode != nullptr ? pkMode->GetModeKind() : -1;
    }
    CPropDB* GetModeSettings() override
    {
        CClientApp* pxApp = App();
        return pxApp != nullptr ? pxApp->GetDataServerSettings() : nullptr;
    }
    // The level's own camera, as the level command handler reads it.
    void GetLevelCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) override
    {
        const CClient* pkMode = Mode();
        if (pkMode == nullptr ||
            !cln::ReadLevelCamera(pkMode->GetLevelDataText("ClientSettings/0/Camera/Eye"),
                                  pkMode->GetLevelDataText("ClientSettings/0/Camera/LookAt"), po_rvEye, po_rvLookAt)) {
            po_rvEye = Vec3(0.0F, 0.0F, 0.0F);
            po_rvLookAt = Vec3(0.0F, 0.0F, 0.0F);
        }
    }
    // The placement just asked for is not offered again while the server
    // has not answered.
    void LockPlaceChecker() override
    {
        if (CClientApp* pxApp = App()) {
            pxApp->GetObjMgr().GetObjPlaceChecker().LockTimed();
        }
    }

private:
    static CClientApp* App() { return dynamic_cast<CClientApp*>(YApp::Get()); }
    static CClientConMgr* ConMgr()
    {
        CClientApp* pxApp = App();
        return pxApp != nullptr ? pxApp->GetConMgr() : nullptr;
    }
    static const CClient* Mode()
    {
        CClientApp* pxApp = App();
        return pxApp != nullptr ? pxApp->GetMode() : nullptr;
    }
};

CBndAppEvtLink g_xBndAppEvtLink;

}  // namespace

namespace bnd {

void InstallAppEvtLink()
{
    SetEvtLink(&g_xBndAppEvtLink);
}

}  // namespace bnd
