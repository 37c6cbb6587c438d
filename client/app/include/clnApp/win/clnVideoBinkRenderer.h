#pragma once
// CBinkRenderer: the background video as an engine render module of the
// after-scene pass. The playback rules decode the video into 12 tile
// textures of 256 x 256; the present step draws them scaled to the screen
// width with black bars above and below.
#include "clnApp/clnBinkPlayback.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskModule.h"

#include "yem/yRefPtr.h"

#include <cstdint>

namespace Vesk {
class CDirectGraphics;
class CDXGSysMemTexture;
class CDXGTexture;
class CMaterialMgr;
class CMaterialRenderer;
class CTextureMgr;
}  // namespace Vesk

namespace ZEM {

class CBinkRenderer : public Vesk::CModule, private cln::IBinkTileSink
{
    VESK_MODULE_ID("ZEM::CBinkRenderer", "BINKBG")

public:
    static constexpr const char* kpkLogChannel = "Zem.Client.BinkRenderer";
    static constexpr const char* kpkTweakGroup = "Bink";
    static constexpr const char* kpkTweakSkip = "SkipPresentPass";

    explicit CBinkRenderer(cln::IBinkHost& p_rxHost);
    ~CBinkRenderer() override;

    int32_t GetKind() const override { return Vesk::MK_Renderer; }
    const char* GetName() const override { return "BinkRenderer"; }
    void OnInit(Vesk::CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    void OnBeginFrame(Vesk::CUpdateContext& p_rxCtx) override;
    void PresentPass(Vesk::CUpdateContext& p_rxCtx, Vesk::CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;
    bool TestCooperativeLevel() override { return true; }

    void SetActive(bool p_bActive) { m_xPlayback.SetActive(p_bActive); }
    bool IsActive() const { return m_xPlayback.IsActive(); }
    void SetFadeTime(double p_dSeconds) { m_xPlayback.SetFadeTime(p_dSeconds); }
    void Switch(const char* p_pkPath, bool p_bFade);
    bool Open(const char* p_pkPath) { return m_xPlayback.Open(p_pkPath); }
    void Close() { m_xPlayback.Close(); }

    // Set by the frame tick and the main loop around the intro videos:
    // decoding goes on, nothing is drawn.
    void SetDrawingSuppressed(bool p_bOn) { m_bDrawingSuppressed = p_bOn; }
    bool IsDrawingSuppressed() const { return m_bDrawingSuppressed; }
    // The application's video-cover flag: set while the picture is at full
    // level, cleared at every frame update.
    bool IsCovering() const { return m_xPlayback.IsCovering(); }

    // A device without dynamic textures gets plain tiles, filled through
    // system-memory copies. Forcing that path on any device takes effect
    // when the resources are made next (start or device reset).
    void SetSysMemUploadForced(bool p_bOn) { m_bSysMemForced = p_bOn; }
    bool UsesSysMemUploads() const { return m_bSysMemUploads; }

    const cln::CBinkPlayback& GetPlayback() const { return m_xPlayback; }
    bool HasResources() const { return m_xWriter.GetStream() != nullptr; }
    Vesk::CDXGTexture* GetTile(uint32_t p_iTile) const;

private:
    void CreateResources();
    void ReleaseResources();
    void* LockTile(uint32_t p_iTile, uint32_t& po_riPitch) override;
    void UnlockTile(uint32_t p_iTile) override;
    void DrawTiles(const cln::SBinkLayout& p_krLayout);
    bool WriteQuad(const cln::SBinkQuad& p_krQuad, uint32_t p_iColour);
    void ApplyBarStates();

    cln::IBinkHost& m_rxHost;
    cln::CBinkPlayback m_xPlayback;
    bool m_bDrawingSuppressed = false;
    bool m_bSysMemForced = false;
    bool m_bSysMemUploads = false;
    Vesk::CModuleRef<Vesk::CDirectGraphics> m_xDevice;
    Vesk::CModuleRef<Vesk::CMaterialRenderer> m_xRenderer;
    Vesk::CModuleRef<Vesk::CTextureMgr> m_xTextures;
    Vesk::CModuleRef<Vesk::CMaterialMgr> m_xMaterials;
    Vesk::CVStreamWriter m_xWriter;
    YRefPtr<Vesk::CDXGTexture> m_axTiles[cln::kiBinkTileCount];
    YRefPtr<Vesk::CDXGSysMemTexture> m_axUploads[cln::kiBinkTileCount];
};

}  // namespace ZEM
