#pragma once
// CUIMgr: connects the UI toolkit to the engine. It points the window
// manager at the UI data folder, makes the UI render device with the
// desktop screen, registers the game skins, puts its render module into
// the UI pass, holds the tooltip table and keeps the feedback frames and
// popup texts that scripts place.
#include "clnGui/clnFeedbackFrames.h"
#include "clnGui/clnPopupTexts.h"
#include "clnGui/clnTooltipTable.h"
#include "clnGui/clnUIMgrScripts.h"
#include "clnWorld/clnMiniMap.h"
#include "clnWorld/win/clnMiniMapRenderer.h"
#include "veskCore/veskModule.h"

#include "yem/yColor.h"
#include "yem/yRefPtr.h"
#include "yem/yStr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class YConfig;

namespace Vesk {
class CDirectGraphics;
class CDXGVStream;
class CMaterialMgr;
class CMaterialRenderer;
class CModuleMgr;
class CTextureMgr;
}  // namespace Vesk

namespace Weve {
class CDXGContext;
}

namespace cln {

class IUIMgrHost;

class CUIMgr : public IUIMgrScripts
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Client.UIMgr";
    static constexpr int32_t kiUIPass = 2;
    static constexpr int32_t kiFadeHides = 200;
    static constexpr const char* kpkDataPathKey = "UI/DataBasePath2";
    static constexpr const char* kpkDefaultDataPath = "Data/Base/UI";

    // The render module of the UI pass: popup texts and feedback frames.
    class CUIRender : public Vesk::CModule, public IPopupTextTextures
    {
        VESK_MODULE_ID("ZEM::CUIMgr::CUIRender", "Z_UIMGR")

    public:
        static constexpr int32_t kiStreamVertices = 200;

        explicit CUIRender(CUIMgr& p_rxOwner);
        ~CUIRender() override;

        int32_t GetKind() const override { return Vesk::MK_Renderer; }
        const char* GetName() const override { return "ZEM UIMgr"; }
        void OnInit(Vesk::CModuleParam* p_pxParam) override;
        void OnDone() override;
        bool WriteConfig(CPropDB::CNode* p_pxNode) override;
        void OnBeginFrame(Vesk::CUpdateContext& p_rxCtx) override;
        void PresentPass(Vesk::CUpdateContext& p_rxCtx, Vesk::CRenderContext& p_rxRCtx) override;
        void OnResetReleaseRessources() override;
        void OnResetRecreateRessources() override;
        bool TestCooperativeLevel() override { return true; }

        uint32_t CreateText(const YStr& p_krText, const YStr& p_krFace, int32_t p_iSize) override;
        void ReleaseText(uint32_t p_iHandle) override;

        CPopupTextList& GetPopupTexts() { return m_xPopupTexts; }
        Vesk::CDirectGraphics* GetGraphics() const { return m_xDevice.Get(); }
        bool HasStream() const { return m_xStream.Get() != nullptr; }
        // Draw calls of the last present pass (popup batches and rings).
        int32_t GetLastDrawCalls() const { return m_iLastDrawCalls; }
        // The pulse's clock: the UI platform's milliseconds by default.
        void SetTickSource(std::function<uint64_t()> p_fnTicks) { m_fnTicks = std::move(p_fnTicks); }

        // The popup texts, then the feedback frames (no visibility checks).
        void DrawDecorations();

    private:
        bool PrepareDevice(bool p_bFrames);
        void DrawPopupTexts();
        void DrawFeedbackFrames();
        uint64_t TickMs() const;

        CUIMgr& m_rxOwner;
        Vesk::CModuleRef<Vesk::CTextureMgr> m_xTextures;
        Vesk::CModuleRef<Vesk::CMaterialRenderer> m_xRenderer;
        Vesk::CModuleRef<Vesk::CMaterialMgr> m_xMaterials;
        Vesk::CModuleRef<Vesk::CDirectGraphics> m_xDevice;
        CPopupTextList m_xPopupTexts;
        YRefPtr<Vesk::CDXGVStream> m_xStream;
        std::vector<SFeedbackRing> m_axRings;
        std::function<uint64_t()> m_fnTicks;
        int32_t m_iLastDrawCalls = 0;
    };

    CUIMgr();
    ~CUIMgr();
    CUIMgr(const CUIMgr&) = delete;
    CUIMgr& operator=(const CUIMgr&) = delete;

    // The UI start-up; always true.
    bool Init(Vesk::CModuleMgr& p_rxModules, const YStr& p_krRootFolder, int32_t p_iWidth, int32_t p_iHeight,
              YConfig& p_rxConfig);
    void Shutdown();
    void SetHost(IUIMgrHost* p_pxHost) { m_pxHost = p_pxHost; }
    IUIMgrHost* GetHost() const { return m_pxHost; }

    // The minimap: made hidden at the desktop's bottom right with its
    // client, handed to its renderer; ticked each frame; gone with the mode.
    void CreateMiniMap(IMiniMapHost* p_pxHost);
    void DestroyMiniMap();
    void SetMiniMapFogOfWar(bool p_bShown);
    // The minimap's per-frame steps (Tick, UpdateCamera); nothing without one.
    void TickMiniMap();
    CMiniMap* GetMiniMap() const override { return m_pxMiniMap.get(); }
    CMiniMapRenderer& GetMiniMapRenderer() { return m_xMiniMapRender; }

    bool MakroRunning() const override;

    // Feedback frames (ids are pool indices).
    int32_t AddFeedbackButtonToggle(int32_t p_iWindowHandle) override;
    int32_t AddFeedbackFrameObj(int32_t p_iObject, const YPnt& p_krAddSize, int32_t p_iWidth, YColor p_xColor1,
                                YColor p_xColor2) override;
    int32_t AddFeedbackFrameScreen(const YRct& p_krFrame, int32_t p_iWidth, YColor p_xColor1,
                                   YColor p_xColor2) override;
    int32_t AddFeedbackFrameWorld(const Vec3& p_krvPos, const YPnt& p_krSize, int32_t p_iWidth, YColor p_xColor1,
                                  YColor p_xColor2) override;
    void SetFeedbackFrameOwnerData(int32_t p_iId, int32_t p_iOwnerType, int32_t p_iOwnerData) override;
    void DelFeedbackFrame(int32_t p_iId) override;
    void DelAllFeedbackFrames() override { m_xFrames.Clear(); }
    // Popup texts.
    bool AddPopupText(const YStr& p_krText, float p_fFadeTime, int32_t p_iX, int32_t p_iY, const YStr& p_krFace,
                      int32_t p_iSize) override;
    bool AddPopupText(const YStr& p_krText, float p_fFadeTime, int32_t p_iX, int32_t p_iY) override;
    void RemPopupTextNear(int32_t p_iX, int32_t p_iY, int32_t p_iMaxDiff) override;
    YStr GetToopTipText(const YStr& p_krID, YStr& po_rsTitle) const override
    {
        return m_xTooltips.GetToopTipText(p_krID, po_rsTitle);
    }
    YStr GetToopTipTextLong(const YStr& p_krID, YStr& po_rsTitle) const override
    {
        return m_xTooltips.GetToopTipTextLong(p_krID, po_rsTitle);
    }

    // Off stops the UI render device and the render module drawing.
    void SetVisible(bool p_bVisible);
    bool IsVisible() const { return m_bVisible; }
    // The UI colour; its alpha is the global alpha of the UI. It tints the
    // render device (white shows the UI as painted, alpha 0 hides it).
    void SetUIColor(YColor p_xColor);
    // The render device's tint of a UI colour: the device doubles colours.
    static uint32_t UITint(YColor p_xColor);
    YColor GetUIColor() const { return m_xUIColor; }

    Weve::CDXGContext* GetRenderDevice() const { return m_pxRenderDevice.get(); }
    CUIRender& GetRender() { return m_xRender; }
    CTooltipTable& GetTooltips() { return m_xTooltips; }
    CFeedbackFramePool& GetFrames() { return m_xFrames; }
    IFeedbackFrameView& GetFrameView();
    bool HasMiniMap() const { return m_pxMiniMap != nullptr; }

private:
    class CFrameView;

    void LeavePass();

    std::unique_ptr<Weve::CDXGContext> m_pxRenderDevice;
    CUIRender m_xRender;
    CMiniMapRenderer m_xMiniMapRender;
    std::unique_ptr<CMiniMap> m_pxMiniMap;
    CTooltipTable m_xTooltips;
    CFeedbackFramePool m_xFrames;
    std::unique_ptr<CFrameView> m_pxFrameView;
    Vesk::CModuleMgr* m_pxModules = nullptr;
    IUIMgrHost* m_pxHost = nullptr;
    YColor m_xUIColor{0xFFFFFFFFu};
    bool m_bVisible = true;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
};

}  // namespace cln
