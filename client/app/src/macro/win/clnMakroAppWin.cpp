/*
 * Connects the macro player to the client by answering its host calls from the application's mode,
 * objects, connections and configuration. StartMakroPlayer places one host in a static slot and
 * hands it to the player, and StopMakroPlayer tears both down. Where the mode, window or device
 * may be missing, the host answers with a neutral value such as 0, false or an empty list.
 * Screenshots take two steps: the host notes the file name, and MakroTakeFrameShot later captures
 * the frame and writes it.
 */
#include "macro/win/clnMakroAppWin.h"

#include "clnFrameTickSteps.h"
#include "clnApp/clnGameInst.h"
#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "macro/clnMakroGlobal.h"
#include "macro/clnMakroHost.h"
#include "veskCore/veskClock.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "wefa/wefaWindow.h"
#include "yem/yConfig.h"
#include "yem/yFileScan.h"
#include "yem/yPathFuncs.h"
#include "yem/yPlatform.h"
#include "yem/yWindow.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemLog.h"

#include <memory>

namespace cln {

namespace {

constexpr const char* kpkMakroChannel = "Zem.Client.Makro";

class CMakroHostWin final : public IMakroHost
{
public:
    explicit CMakroHostWin(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    // File name of the requested screenshot; empty means that none is waiting. MakroTakeFrameShot
    // reads and clears it.
    YStr m_sPendingShot;

    double GetTimeSec() override { return Vesk::CClock::GetTimeSec(); }
    bool KeyWentDown(int32_t p_iKey) override { return m_rxApp.GetKeys().WentDown(p_iKey); }
    void GetClientSize(int32_t& po_riWidth, int32_t& po_riHeight) override
    {
        // The rectangle starts zeroed, so without a main window the size comes out as 0 by 0.
        RECT xRect = {};
        if (m_rxApp.GetMainWnd() != nullptr) {
            GetClientRect(m_rxApp.GetMainWnd()->GetHandle(), &xRect);
        }
        po_riWidth = xRect.right - xRect.left;
        po_riHeight = xRect.bottom - xRect.top;
    }
    bool IsLevelLoaded() override
    {
        const CClient* pkMode = m_rxApp.GetMode();
        const IScapeMgr* pkScape = pkMode != nullptr ? pkMode->GetScapeMgr() : nullptr;
        // A present scape manager is not enough: its width, its height and the level-running flag
        // must also pass IsFullView.
        return pkScape != nullptr &&
               IsFullView(false, pkScape->GetWidth(), pkScape->GetHeight(), m_rxApp.GetGameCmdState().m_bLevelRunning);
    }
    bool HasMode() override { return m_rxApp.GetMode() != nullptr; }
    void SetUIHidden(bool p_bHidden) override
    {
        CClient* pxMode = m_rxApp.GetMode();
        if (Weve::CWindow* pxDesktop = pxMode != nullptr ? pxMode->GetDesktopWindow() : nullptr) {
            pxDesktop->SetVisible(!p_bHidden);
        }
        // Runs even when there is no mode or desktop window, so the overlay follows the flag in
        // either case.
        m_rxApp.GetInfoOverlay().SetHidden(p_bHidden);
    }
    void DrawText(int32_t p_iX, int32_t p_iY, uint32_t p_iColour, const YStr& p_krText) override
    {
        if (Vesk::CDebugHelper* pxHelper = m_rxApp.FindDebugHelper()) {
            pxHelper->DrawText2D(p_krText.c_str(), p_iX, p_iY, p_iColour);
        }
    }
    void DebugPrint(const YStr& p_krText) override
    {
        // The text is passed as an argument, not as the format, so a percent sign in a macro's
        // text is printed as it stands.
        ZEM::LogPrint(kpkMakroChannel, kiLogInfo, "%s", p_krText.c_str());
    }
    bool SendToServer(const CEvtPointer& p_krMsg) override { return m_rxApp.GetConMgr()->SendToServer(p_krMsg); }
    void SendToLocalData(const CEvtPointer& p_krMsg) override { m_rxApp.GetConMgr()->SendToLocalData(p_krMsg); }
    bool IsConnected() override { return m_rxApp.GetConMgr()->IsConnected(); }
    void PumpConnections() override { m_rxApp.GetConMgr()->Pump(); }
    void LeaveServer() override { m_rxApp.GetConMgr()->LeaveServer(); }
    void Sleep(uint32_t p_iMs) override { YSleep(p_iMs); }
    int32_t GetNumPlayers() override
    {
        CClient* pxMode = m_rxApp.GetMode();
        const ZEM::CLevelInfo* pkInfo = pxMode != nullptr ? pxMode->FindLevelInfo() : nullptr;
        return pkInfo != nullptr ? pkInfo->GetNumPlayers() : 0;
    }
    void Quit() override
    {
        m_rxApp.Quit();
        PostQuitMessage(0);
    }
    bool FindObj(const CGuid& p_krGuid, SMakroObj& po_rxObj) override
    {
        // An unknown GUID returns false and leaves the output struct as the caller passed it.
        const CObj* pkObj = m_rxApp.GetObjMgr().GetObj(p_krGuid);
        if (pkObj == nullptr) {
            return false;
        }
        Fill(*pkObj, po_rxObj);
        return true;
    }
    void ForEachObj(const std::function<void(const SMakroObj&)>& p_krVisit) override
    {
        CObjMgr& rxObjs = m_rxApp.GetObjMgr();
        // Walks the ids from 0 up to the object count and skips ids without an object. The count
        // is read again on each pass, so a visit that changes it also changes where the loop ends.
        for (int32_t i = 0; i < rxObjs.NumObjects(); ++i) {
            if (const CObj* pkObj = rxObjs.GetObjByID(i)) {
                // Built anew for each object and gone after the visit; a visitor that wants to
                // keep the data must copy it.
                SMakroObj xObj;
                Fill(*pkObj, xObj);
                p_krVisit(xObj);
            }
        }
    }
    std::vector<CGuid> GetSelection() override
    {
        std::vector<CGuid> vxGuids;
        // A selection is taken from a game instance; with another mode, or none, the list stays
        // empty.
        CGameInst* pxGame = dynamic_cast<CGameInst*>(m_rxApp.GetMode());
        if (pxGame == nullptr) {
            return vxGuids;
        }
        const CObjSelection& rkSel = pxGame->GetSelection();
        for (int32_t i = 0; i < rkSel.NumEntries(); ++i) {
            // Handles that no longer resolve to an object are left out, so the result can be
            // shorter than the selection.
            if (const CObj* pkObj = m_rxApp.GetObjMgr().GetObjByHandle(rkSel[i])) {
                vxGuids.push_back(pkObj->GetGuid());
            }
        }
        return vxGuids;
    }
    Vec3 GetPickPoint() override
    {
        CClient* pxMode = m_rxApp.GetMode();
        CScapeMgrCln* pxScape = pxMode != nullptr ? dynamic_cast<CScapeMgrCln*>(pxMode->GetScapeMgr()) : nullptr;
        // Without a client terrain the caller gets a default vector and no sign that the pick
        // failed.
        return pxScape != nullptr ? pxScape->GetQuery().GetPickPoint() : Vec3();
    }
    const Vesk::CCameraParams& GetAppCamera() override { return m_rxApp.GetCamera(); }
    float GetFps() override
    {
        const Vesk::CDXGDevice* pkDevice = m_rxApp.GetDevice();
        return pkDevice != nullptr ? static_cast<float>(pkDevice->GetFrameRate().GetFps()) : 0.0f;
    }
    // Just records the request. A second one made before the frame is taken replaces the first, so
    // one file is written.
    void CaptureScreen(const YStr& p_krFile) override { m_sPendingShot = p_krFile; }
    YConfig& GetConfig() override { return YConfig::GetGlobal(); }
    YStr GetDataRoot() override { return m_rxApp.GetDataRoot(); }
    YStr GetDocumentsFolder() override { return YConfig::GetGlobal().GetDocumentsProductPath(); }
    YStr GetSaveGamePath() override
    {
        CUserProfileList* pxProfiles = static_cast<IClientWrapHost&>(m_rxApp).GetUserProfileList();
        return pxProfiles != nullptr ? pxProfiles->GetSaveGamePath() : YStr();
    }
    // The leading :: is needed: without it the name would resolve to this member and call itself.
    bool FileExists(const YStr& p_krPath) override { return ::FileExists(p_krPath.c_str()); }
    std::vector<YStr> ListFiles(const YStr& p_krFolder, const char* p_pkSpec, bool p_bRecursive) override
    {
        DynArray<YStr> asFiles;
        FindFiles(asFiles, p_krFolder.c_str(), p_bRecursive, p_pkSpec, nullptr);
        std::vector<YStr> vsFiles;
        for (int32_t i = 0; i < asFiles.NumEntries(); ++i) {
            vsFiles.push_back(asFiles[i]);
        }
        return vsFiles;
    }

private:
    // Copies the values out, so the struct stays usable without the object. The box top is origin
    // plus size in z: an origin of 10 and a size of 4 give 14.
    static void Fill(const CObj& p_krObj, SMakroObj& po_rxObj)
    {
        po_rxObj.m_xGuid = p_krObj.GetGuid();
        po_rxObj.m_vPos = p_krObj.GetPos();
        const Vesk::CAABox xBox = p_krObj.GetAABox();
        po_rxObj.m_fBoxMaxZ = xBox.m_vOrigin.z + xBox.m_vSize.z;
        po_rxObj.m_iType = p_krObj.GetType();
        po_rxObj.m_iOwner = p_krObj.GetOwner();
        po_rxObj.m_sName = p_krObj.GetName();
    }

    CClientApp& m_rxApp;
};

// Creates the empty slot on first use. StartMakroPlayer fills it and StopMakroPlayer empties it.
std::unique_ptr<CMakroHostWin>& MakroHostSlot()
{
    static std::unique_ptr<CMakroHostWin> s_pxHost;
    return s_pxHost;
}

}  // namespace

bool StartMakroPlayer(CClientApp& p_rxApp)
{
    // The old player must end before the assignment below frees the host it was created with. If
    // MakroCreate fails, the new host stays in the slot until the next start or stop.
    MakroDestroy();
    MakroHostSlot() = std::make_unique<CMakroHostWin>(p_rxApp);
    return MakroCreate(*MakroHostSlot());
}

void StopMakroPlayer()
{
    // Player first, host second, since the player was created over a reference to the host.
    MakroDestroy();
    MakroHostSlot().reset();
}

void MakroTakeFrameShot(CClientApp& p_rxApp)
{
    CMakroHostWin* pxHost = MakroHostSlot().get();
    if (pxHost == nullptr || pxHost->m_sPendingShot.IsEmpty()) {
        return;
    }
    const YStr sFile = pxHost->m_sPendingShot;
    // Cleared before the capture, so a failed shot is logged once and not tried again on each
    // following frame. The name was copied above because this empties the original.
    pxHost->m_sPendingShot.Empty();
    const int32_t iSlash = sFile.FindRev('/');
    // Creates the folder part first: for "shots/a.png" the slash is at 5 and "shots" is made. A
    // slash at position 0 leaves no folder name to create. Forward slashes alone are looked for.
    if (iSlash > 0) {
        MakeDirPath(sFile.Left(iSlash).c_str());
    }
    if (!p_rxApp.GetGraphics().CaptureScreen(sFile.c_str())) {
        ZEM::LogPrint(kpkMakroChannel, kiLogWarn, "macro screenshot %s not written", sFile.c_str());
        return;
    }
    ZEM::LogPrint(kpkMakroChannel, kiLogInfo, "macro screenshot %s", sFile.c_str());
}

}  // namespace cln
