#pragma once
// CMiniMapRenderer: the UI-pass module that draws the minimap window on top
// of the UI: its batches come from CMiniMapPainter, its textures live on the
// engine's Direct3D device (it is also the minimap's texture maker).
#include "clnWorld/clnMiniMapHost.h"
#include "clnWorld/clnMiniMapPainter.h"
#include "veskCore/veskModule.h"
#include "yem/yRefPtr.h"

#include <array>
#include <cstdint>
#include <functional>

namespace Vesk {
class CDirectGraphics;
class CDXGVStream;
class CMaterialMgr;
class CMaterialRenderer;
class CTextureMgr;
}  // namespace Vesk

namespace cln {

class CMiniMap;

class CMiniMapRenderer : public Vesk::CModule, public IMiniMapCanvas, public IMiniMapDevice
{
    VESK_MODULE_ID("ZEM::CMiniMapRenderer", "MINIMAP")

public:
    static constexpr const char* kpkLogChannel = "Zem.Client.MiniMapRenderer";
    static constexpr int32_t kiLineVertices = 8;
    static constexpr int32_t kiQuadVertices = 512;
    static constexpr int32_t kiQuadIndices = 768;
    // What the frame's owners say: cut-scene, loading mask, UI alpha, mode.
    using FrameSource = std::function<SMiniMapFrame()>;

    CMiniMapRenderer();
    ~CMiniMapRenderer() override;

    int32_t GetKind() const override { return Vesk::MK_Renderer; }
    const char* GetName() const override { return "MiniMapRenderer"; }
    void OnInit(Vesk::CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode*) override { return true; }
    void PresentPass(Vesk::CUpdateContext& p_rxCtx, Vesk::CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;
    bool TestCooperativeLevel() override { return true; }

    void SetMiniMap(CMiniMap* p_pxMiniMap) { m_pxMiniMap = p_pxMiniMap; }
    CMiniMap* GetMiniMap() const { return m_pxMiniMap; }
    void SetFrameSource(FrameSource p_xSource) { m_xFrameSource = std::move(p_xSource); }
    // Draw calls of the last present pass.
    int32_t GetLastDrawCalls() const { return m_iLastDrawCalls; }

    // IMiniMapDevice.
    std::unique_ptr<IMiniMapTexture> CreateTexture(int32_t p_iWidth, int32_t p_iHeight) override;
    // IMiniMapCanvas.
    void DrawQuads(int32_t p_iTexture, const std::vector<SMiniMapVertex>& p_krvxVertices) override;
    void DrawLines(const std::vector<SMiniMapVertex>& p_krvxVertices) override;

private:
    void CreateResources();
    void ReleaseStreams();
    bool BindTexture(int32_t p_iTexture);
    void ApplyStates(bool p_bTextured);

    Vesk::CModuleRef<Vesk::CDirectGraphics> m_xDevice;
    Vesk::CModuleRef<Vesk::CTextureMgr> m_xTextures;
    Vesk::CModuleRef<Vesk::CMaterialRenderer> m_xRenderer;
    Vesk::CModuleRef<Vesk::CMaterialMgr> m_xMaterials;
    YRefPtr<Vesk::CDXGVStream> m_xLines;
    YRefPtr<Vesk::CDXGVStream> m_xQuads;
    std::array<int32_t, 4> m_aiPings{-1, -1, -1, -1};
    CMiniMap* m_pxMiniMap = nullptr;
    FrameSource m_xFrameSource;
    int64_t m_iLastMarkerUs = -1;
    int32_t m_iLastDrawCalls = 0;
    bool m_bInitialised = false;
};

}  // namespace cln
