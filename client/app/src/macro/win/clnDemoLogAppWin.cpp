/*
 * Feeds the benchmark flight and demo log with what they need from the running client, and lets
 * the resulting camera steer the view. One function-local object holds the host, the log and the
 * camera override, and the free functions below act on it. InitAppDemoLog must run first, since
 * the other calls do nothing or return false while there is no log. From then on camera queries
 * pass from the override to GetAppDemoCamera and so to the log.
 */
#include "macro/win/clnDemoLogAppWin.h"

#include "clnApp/win/clnClientApp.h"
#include "clnDemoLog.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "clnWorld/clnCameraController.h"
#include "macro/clnMakroGlobal.h"
#include "veskCore/veskClock.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <ctime>
#include <memory>

// After the platform headers: their GetTempPath macro would rename the member.
#ifdef GetTempPath
#undef GetTempPath
#endif

namespace cln {

namespace {

class CDemoHostWin final : public IDemoHost
{
public:
    explicit CDemoHostWin(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    int64_t GetGameTimeUs() override { return static_cast<int64_t>(Vesk::GetGameTimeUsInt()); }
    YStr GetTempFolder() override { return YConfig::GetGlobal().GetTempPath(); }
    // The fog map is not built: its flag is kept here until it is.
    bool GetFogVisible() override { return m_bFog; }
    void SetFogVisible(bool p_bVisible) override
    {
        // The notice is logged on the first call, whatever value is passed; later calls just store
        // the flag.
        if (!m_bFogLogged) {
            m_bFogLogged = true;
            ZEM::LogPrint("Zem.Client.App", kiLogInfo, "demo log: fog-of-war renderer absent");
        }
        m_bFog = p_bVisible;
    }
    SCameraWorld GetCameraWorld() override
    {
        SCameraWorld xWorld;
        // Without a client terrain the struct goes back as constructed. Otherwise it borrows a
        // pointer to the terrain's query object, which the terrain manager keeps owning.
        if (CScapeMgrCln* pxScape = Scape()) {
            xWorld.m_pkScape = &pxScape->GetQuery();
        }
        return xWorld;
    }
    void GetMapSize(float& po_rfWidth, float& po_rfHeight) override
    {
        CScapeMgrCln* pxScape = Scape();
        po_rfWidth = pxScape != nullptr ? static_cast<float>(pxScape->GetQuery().GetMapWidth()) : 0.0f;
        po_rfHeight = pxScape != nullptr ? static_cast<float>(pxScape->GetQuery().GetMapHeight()) : 0.0f;
    }
    // The device counts no level-of-detail steps yet: they read 0.
    bool GetFrameStats(SDemoFrameStats& po_rxStats) override
    {
        const Vesk::CDXGDevice* pkDevice = m_rxApp.GetDevice();
        if (pkDevice == nullptr) {
            return false;
        }
        po_rxStats.m_fFps = static_cast<float>(pkDevice->GetFrameRate().GetFps());
        return true;
    }
    bool GetMacroCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) override
    {
        // Works on a copy of the application's camera, so the macro's override never alters the
        // camera held by the application. On false neither output is written.
        Vesk::CCameraParams xCamera = m_rxApp.GetCamera();
        if (!MakroOverrideCamera(xCamera)) {
            return false;
        }
        po_rvEye = xCamera.m_vEye;
        po_rvLookAt = xCamera.m_vLookAt;
        return true;
    }
    YStr GetLocalTimeText() override
    {
        char acText[32] = {};
        const std::time_t iNow = std::time(nullptr);
        std::tm xLocal{};
        // The Windows form takes the result first and the time second. The formatted text needs 19
        // characters plus the terminator, which fits the 32 bytes.
        localtime_s(&xLocal, &iNow);
        std::strftime(acText, sizeof(acText), "%Y-%m-%d %H:%M:%S", &xLocal);
        return acText;
    }

private:
    // Looked up again on each use because the mode can be absent. A scape manager of another class
    // also gives null, through the failed cast.
    CScapeMgrCln* Scape() const
    {
        const CClient* pkMode = m_rxApp.GetMode();
        return pkMode != nullptr ? dynamic_cast<CScapeMgrCln*>(pkMode->GetScapeMgr()) : nullptr;
    }

    CClientApp& m_rxApp;
    bool m_bFog = true;
    bool m_bFogLogged = false;
};

// Member order matters: members are destroyed in reverse, so the log, which was built over the
// host, goes before it.
struct SAppDemo
{
    std::unique_ptr<CDemoHostWin> m_pxHost;
    std::unique_ptr<CDemoLog> m_pxLog;
    CAppCameraOverride m_xOverride;
};

SAppDemo& AppDemo()
{
    static SAppDemo s_xDemo;
    return s_xDemo;
}

}  // namespace

void InitAppDemoLog(CClientApp& p_rxApp)
{
    SAppDemo& rxDemo = AppDemo();
    // A second call must drop the old log before the host is replaced, or that log would outlive
    // the host it was built on.
    rxDemo.m_pxLog.reset();
    rxDemo.m_pxHost = std::make_unique<CDemoHostWin>(p_rxApp);
    rxDemo.m_pxLog = std::make_unique<CDemoLog>(*rxDemo.m_pxHost);
    // The controllers get the address of a member of a static object, so it stays valid across
    // repeated calls.
    CCameraControllerBase::SetAppOverride(&rxDemo.m_xOverride);
}

void StartAppDemoLog()
{
    if (CDemoLog* pxLog = AppDemo().m_pxLog.get()) {
        pxLog->Start();
    }
}

void StopAppDemoLog()
{
    // The override is removed before the log stops. The log object itself remains, and
    // StartAppDemoLog does not register the override again; that happens in InitAppDemoLog.
    CCameraControllerBase::SetAppOverride(nullptr);
    if (CDemoLog* pxLog = AppDemo().m_pxLog.get()) {
        pxLog->Stop();
    }
}

void ClearAppDemoFrames()
{
    if (CDemoLog* pxLog = AppDemo().m_pxLog.get()) {
        pxLog->ClearFrameCounter();
    }
}

bool GetAppDemoCamera(Vec3& po_rvEye, Vec3& po_rvLookAt)
{
    CDemoLog* pxLog = AppDemo().m_pxLog.get();
    return pxLog != nullptr && pxLog->GetDemoCamera(po_rvEye, po_rvLookAt);
}

}  // namespace cln
