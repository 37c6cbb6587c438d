/*
 * Ties the window toolkit, the feedback frames, the popup texts and the mini map to the render
 * modules of the UI pass. Init creates the toolkit's render device, registers the window skins and
 * adds three modules to the pass; Shutdown and the destructor undo this in a fixed order. Feedback
 * frames go to m_xFrames, which sees windows, objects and the camera through CFrameView, and popup
 * texts go to the render module. Colour and visibility are kept here as well as in the device, so
 * they can be set before Init.
 */
#include "clnGui/win/clnUIMgr.h"

#include "clnGui/clnGameVisualization.h"
#include "clnGui/clnUIMgrHost.h"
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnObj.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/win/weveDXGContext.h"

#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

// Objects farther than this get no frame.
constexpr float kfFrameObjectDistance = 500.0f;

}  // namespace

// The windows, objects and camera as the frames see them.
class CUIMgr::CFrameView : public IFeedbackFrameView
{
public:
    explicit CFrameView(CUIMgr& p_rxOwner) : m_rxOwner(p_rxOwner) {}

    // The handle is looked up again on each call, so a window destroyed meanwhile is reported as
    // missing; so is any window when there is no window manager.
    EWindowState GetWindowState(int32_t p_iHandle) override
    {
        const Weve::CWindow* pkWindow =
            Weve::CWindowMgr::Exists() ? Weve::CWindowMgr::Get().GetWindow(static_cast<Weve::CWindowHandle>(p_iHandle))
                                       : nullptr;
        if (pkWindow == nullptr) {
            return WS_Missing;
        }
        return pkWindow->IsShown() ? WS_Shown : WS_Hidden;
    }

    void SetToggleBitmap(int32_t p_iHandle, bool p_bOn) override
    {
        // A window that is already gone is skipped, so a toggle may outlive its button.
        if (Weve::CWindow* pxWindow = Weve::CWindowMgr::Get().GetWindow(static_cast<Weve::CWindowHandle>(p_iHandle))) {
            pxWindow->SetAttrib("togglebitmap", p_bOn ? "1" : "0");
        }
    }

    // The four outputs are written only when the result is OB_Shown; for a missing or culled
    // object they keep their old values.
    EObjectBox GetObjectScreenBox(int32_t p_iObject, float& po_rfLeft, float& po_rfTop, float& po_rfRight,
                                  float& po_rfBottom) override
    {
        const CObj* pkObj = CClntHndl(p_iObject).GetObj();
        if (pkObj == nullptr) {
            return OB_Gone;
        }
        const Vesk::CDXGDevice* pkDevice = Device();
        const Vesk::CAABox xBox = pkObj->GetAABox();
        if (pkDevice == nullptr || pkDevice->GetViewDistance(xBox, kfFrameObjectDistance) == 0.0f) {
            return OB_Culled;
        }
        // Starts with an inverted box so that the first corner sets all four sides. Corners at x
        // 10, 40 and 25 then end as left 10 and right 40. All eight are needed, since any of them
        // can be outermost once projected.
        po_rfLeft = po_rfTop = INFINITY;
        po_rfRight = po_rfBottom = -INFINITY;
        for (int32_t iCorner = 0; iCorner < 8; ++iCorner) {
            const Vec3 vScreen = pkDevice->ProjectPoint(xBox.GetCorner(iCorner));
            po_rfLeft = std::min(po_rfLeft, vScreen.x);
            po_rfTop = std::min(po_rfTop, vScreen.y);
            po_rfRight = std::max(po_rfRight, vScreen.x);
            po_rfBottom = std::max(po_rfBottom, vScreen.y);
        }
        return OB_Shown;
    }

    void Project(const Vec3& p_krvPos, float& po_rfX, float& po_rfY, float& po_rfDepth) override
    {
        const Vesk::CDXGDevice* pkDevice = Device();
        if (pkDevice == nullptr) {
            // Without a device only the depth is set, to a negative value; x and y are left alone,
            // so callers must test the depth before they use them.
            po_rfDepth = -1.0f;
            return;
        }
        const Vec3 vScreen = pkDevice->ProjectPoint(p_krvPos);
        po_rfX = vScreen.x;
        po_rfY = vScreen.y;
        po_rfDepth = vScreen.z;
    }

private:
    // Asked for anew each time, because the graphics module is bound after this view is built and
    // may be absent.
    const Vesk::CDXGDevice* Device() const
    {
        const Vesk::CDirectGraphics* pkGraphics = m_rxOwner.m_xRender.GetGraphics();
        return pkGraphics != nullptr ? pkGraphics->GetDevice() : nullptr;
    }

    CUIMgr& m_rxOwner;
};

IFeedbackFrameView& CUIMgr::GetFrameView()
{
    return *m_pxFrameView;
}

// Both members keep a reference to this manager and must not use it until construction is over.
CUIMgr::CUIMgr() : m_xRender(*this), m_pxFrameView(std::make_unique<CFrameView>(*this)) {}

// The mini map goes first, while the window manager can still release its handle, and the render
// device goes last, after the window manager and the pass have let go of it.
CUIMgr::~CUIMgr()
{
    DestroyMiniMap();
    m_xFrames.Clear();
    if (m_pxRenderDevice != nullptr && Weve::CWindowMgr::Exists()) {
        Weve::CWindowMgr::Get().RemoveDevice(m_pxRenderDevice.get());
    }
    // Out of the pass first: the manager must not call a deleted module.
    LeavePass();
    m_pxRenderDevice.reset();
    m_xFrames.Clear();
}

bool CUIMgr::Init(Vesk::CModuleMgr& p_rxModules, const YStr& p_krRootFolder, int32_t p_iWidth, int32_t p_iHeight,
                  YConfig& p_rxConfig)
{
    m_pxModules = &p_rxModules;
    Weve::CWindowMgr& rxWindows = Weve::CWindowMgr::Get();
    rxWindows.SetResourcePath(p_krRootFolder + "/" + p_rxConfig.GetSetS(kpkDataPathKey, kpkDefaultDataPath));
    Weve::CLocalizer::Get().SetEncodingOverride(Weve::LE_UTF8);
    m_pxRenderDevice = std::make_unique<Weve::CDXGContext>(p_iWidth, p_iHeight);
    // Takes over a colour and visibility set before the device existed.
    m_pxRenderDevice->m_iTint = UITint(m_xUIColor);
    m_pxRenderDevice->m_bVisible = m_bVisible;
    SGameVisSources xSources;
    xSources.m_pxConfig = &p_rxConfig;
    xSources.m_sRootFolder = p_krRootFolder;
    // SetSources gets a whole new struct, so the card source set earlier is carried over;
    // otherwise it would be lost.
    xSources.m_pxCards = CGameVisualization::GetSources().m_pxCards;
    CGameVisualization::SetSources(xSources);
    const bool bOverride = p_rxConfig.GetSetB("UI/GameVisOverride", false);
    Weve::CVisualizationMgr& rxSkins = Weve::CVisualizationMgr::Get();
    // With the override on, both codes create CGameVisualization2; with it off, GAME creates
    // CGameVisualization and GAM2 still the second one.
    rxSkins.Register(bOverride ? &CGameVisualization2::Create : &CGameVisualization::Create, CFourCC("GAME"));
    rxSkins.Register(&CGameVisualization2::Create, CFourCC("GAM2"));
    rxWindows.AddDevice(m_pxRenderDevice.get(), 0, 0, p_iWidth, p_iHeight, nullptr);
    // The order of these calls matters: the windows come first, then the popup texts and frames
    // that lie over them.
    p_rxModules.AddModuleToPass(kiUIPass, m_pxRenderDevice.get(), true);
    p_rxModules.AddModuleToPass(kiUIPass, &m_xRender, true);
    // After the UI, so that the map lies on the window it belongs to.
    p_rxModules.AddModuleToPass(kiUIPass, &m_xMiniMapRender, true);
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    m_xTooltips.SetDataRoot(p_krRootFolder);
    m_xTooltips.SetConfig(&p_rxConfig);
    m_xTooltips.SetCacheFolder(p_rxConfig.GetTempPath());
    m_xTooltips.LoadHelp();
    // The table is a member of this object and is shared by pointer, so Shutdown must withdraw it
    // before the manager dies.
    CTooltipTable::SetShared(&m_xTooltips);
    m_xFrames.Clear();
    return true;
}

// Detaches the UI but does not free the render device, which stays allocated and in the pass until
// LeavePass and the destructor deal with it.
void CUIMgr::Shutdown()
{
    // Before the desktop goes, which would delete its children.
    DestroyMiniMap();
    m_xFrames.Clear();
    if (m_pxRenderDevice != nullptr && Weve::CWindowMgr::Exists()) {
        Weve::CWindowMgr::Get().RemoveDevice(m_pxRenderDevice.get());
    }
    CTooltipTable::SetShared(nullptr);
}

// Must run while m_pxRenderDevice still exists, since its address is what identifies the module to
// remove. Clearing m_pxModules turns a second call into a no-op.
void CUIMgr::LeavePass()
{
    if (m_pxModules == nullptr) {
        return;
    }
    m_pxModules->RemoveModuleFromPass(kiUIPass, &m_xRender);
    m_pxModules->RemoveModuleFromPass(kiUIPass, &m_xMiniMapRender);
    m_pxModules->RemoveModuleFromPass(kiUIPass, m_pxRenderDevice.get());
    m_pxModules = nullptr;
}

// Replaces any earlier map. The host is set before the colour map is loaded, and the render module
// learns of the map only once it is complete.
void CUIMgr::CreateMiniMap(IMiniMapHost* p_pxHost)
{
    DestroyMiniMap();
    m_pxMiniMap = std::make_unique<CMiniMap>();
    // The desktop takes it as a child but does not delete it.
    m_pxMiniMap->SetKeptByOwner(true);
    const YPnt xSize = m_pxMiniMap->GetDisplaySize();
    // Bottom right corner of the screen: a map of 200 by 150 on 1024 by 768 goes to 824, 618.
    m_pxMiniMap->SetPos(m_iWidth - xSize.x, m_iHeight - xSize.y);
    m_pxMiniMap->SetClient(p_pxHost);
    // A map type applied under an earlier mode is not applied again.
    if (p_pxHost != nullptr && !p_pxHost->GetTerrainSetName().IsEmpty()) {
        m_pxMiniMap->LoadColorMap();
    }
    if (Weve::CWindowMgr::Exists()) {
        Weve::CWindowMgr::Get().AddTopLevelWindow(m_pxMiniMap->GetHandle());
    }
    m_xMiniMapRender.SetMiniMap(m_pxMiniMap.get());
    // The lambda reads m_pxMiniMap at each call instead of capturing it, so it stays valid when
    // the map is replaced or destroyed. With no map or host the frame keeps its defaults apart
    // from the alpha.
    m_xMiniMapRender.SetFrameSource([this]() {
        SMiniMapFrame xFrame;
        if (m_pxMiniMap != nullptr && m_pxMiniMap->GetHost() != nullptr) {
            m_pxMiniMap->GetHost()->FillFrame(xFrame);
        }
        xFrame.m_iUIAlpha = static_cast<uint32_t>(m_xUIColor.GetAlpha());
        return xFrame;
    });
}

// The render module drops its pointer first, and the window manager gives up the handle before the
// map is deleted. May be called when there is no map.
void CUIMgr::DestroyMiniMap()
{
    m_xMiniMapRender.SetMiniMap(nullptr);
    if (m_pxMiniMap == nullptr) {
        return;
    }
    if (Weve::CWindowMgr::Exists()) {
        Weve::CWindowMgr::Get().RemoveTopLevelWindow(m_pxMiniMap->GetHandle());
    }
    m_pxMiniMap.reset();
}

// Called by the render module at the start of each frame, so the map moves on even when the
// decorations are not drawn.
void CUIMgr::TickMiniMap()
{
    if (m_pxMiniMap != nullptr) {
        m_pxMiniMap->Tick();
        m_pxMiniMap->UpdateCamera();
    }
}

void CUIMgr::SetMiniMapFogOfWar(bool p_bShown)
{
    if (m_pxMiniMap != nullptr) {
        m_pxMiniMap->SetFogOfWarShown(p_bShown);
    }
}

bool CUIMgr::MakroRunning() const
{
    return m_pxHost != nullptr && m_pxHost->IsMakroRunning();
}

// The frame calls below only pass their data on; the number returned is the id by which the owner
// data is set and the frame is deleted.
int32_t CUIMgr::AddFeedbackButtonToggle(int32_t p_iWindowHandle)
{
    return m_xFrames.AddButtonToggle(p_iWindowHandle);
}

int32_t CUIMgr::AddFeedbackFrameObj(int32_t p_iObject, const YPnt& p_krAddSize, int32_t p_iWidth, YColor p_xColor1,
                                    YColor p_xColor2)
{
    return m_xFrames.AddObject(p_iObject, p_krAddSize, p_iWidth, p_xColor1, p_xColor2);
}

int32_t CUIMgr::AddFeedbackFrameScreen(const YRct& p_krFrame, int32_t p_iWidth, YColor p_xColor1, YColor p_xColor2)
{
    return m_xFrames.AddScreen(p_krFrame, p_iWidth, p_xColor1, p_xColor2);
}

int32_t CUIMgr::AddFeedbackFrameWorld(const Vec3& p_krvPos, const YPnt& p_krSize, int32_t p_iWidth, YColor p_xColor1,
                                      YColor p_xColor2)
{
    return m_xFrames.AddWorld(p_krvPos, p_krSize, p_iWidth, p_xColor1, p_xColor2);
}

void CUIMgr::SetFeedbackFrameOwnerData(int32_t p_iId, int32_t p_iOwnerType, int32_t p_iOwnerData)
{
    m_xFrames.SetOwnerData(p_iId, p_iOwnerType, p_iOwnerData);
}

void CUIMgr::DelFeedbackFrame(int32_t p_iId)
{
    m_xFrames.Delete(p_iId, *m_pxFrameView);
}

bool CUIMgr::AddPopupText(const YStr& p_krText, float p_fFadeTime, int32_t p_iX, int32_t p_iY, const YStr& p_krFace,
                          int32_t p_iSize)
{
    return m_xRender.GetPopupTexts().Add(p_krText, p_fFadeTime, p_iX, p_iY, p_krFace, p_iSize);
}

bool CUIMgr::AddPopupText(const YStr& p_krText, float p_fFadeTime, int32_t p_iX, int32_t p_iY)
{
    return AddPopupText(p_krText, p_fFadeTime, p_iX, p_iY, CPopupTextList::kpkDefaultFace,
                        CPopupTextList::kiDefaultSize);
}

void CUIMgr::RemPopupTextNear(int32_t p_iX, int32_t p_iY, int32_t p_iMaxDiff)
{
    m_xRender.GetPopupTexts().RemoveNear(p_iX, p_iY, p_iMaxDiff);
}

// Halves red, green and blue, rounding up, and keeps the alpha: 255 becomes 128, 1 stays 1 and 0
// stays 0, so opaque white gives 0xFF808080.
uint32_t CUIMgr::UITint(YColor p_xColor)
{
    const auto fnHalf = [](int32_t p_iChannel) { return static_cast<uint32_t>((p_iChannel + 1) / 2); };
    return static_cast<uint32_t>(p_xColor.GetAlpha()) << 24 | fnHalf(p_xColor.GetRed()) << 16 |
           fnHalf(p_xColor.GetGreen()) << 8 | fnHalf(p_xColor.GetBlue());
}

void CUIMgr::SetUIColor(YColor p_xColor)
{
    // The full colour is stored, not the halved tint, because the mini map's frame takes its alpha
    // from here. Before Init there is no device, and Init applies the colour later.
    m_xUIColor = p_xColor;
    if (m_pxRenderDevice != nullptr) {
        m_pxRenderDevice->m_iTint = UITint(p_xColor);
    }
}

void CUIMgr::SetVisible(bool p_bVisible)
{
    // Kept here too because the render module asks the manager, not the device, whether to draw
    // popup texts and frames.
    m_bVisible = p_bVisible;
    if (m_pxRenderDevice != nullptr) {
        m_pxRenderDevice->m_bVisible = p_bVisible;
    }
}

}  // namespace cln
