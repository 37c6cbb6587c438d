#pragma once
// The UI's render device on the game screen: the UI paints into the tiled
// ARGB4444 canvas in system memory; once a frame, as an engine module of
// the UI pass, the device copies the dirty tiles to 64 x 64 textures and
// draws every tile as a pre-transformed quad over the scene, tinted by the
// texture factor.
#include "veskCore/veskModule.h"
#include "wefa/weveTiledCanvas.h"

#include "yem/yRefPtr.h"

#include <cstdint>
#include <vector>

namespace Vesk {
class CDirectGraphics;
class CDXGSysMemTexture;
class CDXGTexture;
class CDXGVBuffer;
class CMaterialMgr;
class CMaterialRenderer;
class CTextureMgr;
}  // namespace Vesk

namespace Weve {

class CDXGContext : public Vesk::CModule, public CTiledCanvas
{
    VESK_MODULE_ID("Weve::CDXGContext", "WEVE")

public:
    static constexpr uint32_t kiDefaultTint = 0xFF808080u;

    CDXGContext(int32_t p_iWidth, int32_t p_iHeight);
    ~CDXGContext() override;

    int32_t GetKind() const override { return Vesk::MK_Renderer; }
    const char* GetName() const override { return "Wefa-Vesk"; }
    void OnInit(Vesk::CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void PresentPass(Vesk::CUpdateContext& p_rxCtx, Vesk::CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;
    bool TestCooperativeLevel() override { return true; }

    void InvalidateAll() override { CTiledCanvas::InvalidateAll(); }

    void CreateResources();
    void ReleaseResources();
    void UploadDirtyTiles();
    void Render2D();

    // The "CDXGContext::Render2D" tweak (group "RenderTests2").
    static bool& Render2DSwitch();

    // Plain fields: their writers are the game's UI code.
    uint32_t m_iTint = kiDefaultTint;
    bool m_bVisible = true;

    // Tiles copied to video memory and tile quads drawn since construction.
    int64_t GetUploadCount() const { return m_iUploads; }
    int64_t GetDrawCount() const { return m_iDraws; }
    bool HasCanvas() const;

protected:
    bool LockCanvas(int32_t& po_riPitch, void*& po_rpBits) override;
    void UnlockCanvas() override;

private:
    struct STileRes;

    bool CreateTile2D(int32_t p_iTile, STileRes& p_rxTile);
    void ApplyTileStates(Vesk::CMaterialRenderer& p_rxRenderer, bool p_bOpening);
    void Cleanup();

    Vesk::CModuleRef<Vesk::CDirectGraphics> m_xDevice;
    Vesk::CModuleRef<Vesk::CTextureMgr> m_xTextures;
    Vesk::CModuleRef<Vesk::CMaterialRenderer> m_xRenderer;
    // Where the preset state lists come from; bound when there is one.
    Vesk::CModuleRef<Vesk::CMaterialMgr> m_xMaterials;
    YRefPtr<Vesk::CDXGSysMemTexture> m_xCanvas;
    std::vector<STileRes> m_axTiles;
    int64_t m_iUploads = 0;
    int64_t m_iDraws = 0;
};

}  // namespace Weve
