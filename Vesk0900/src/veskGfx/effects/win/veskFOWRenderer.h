#pragma once
// CFOWRenderer: the stencil fog of war. Over the landscape tiles drawn this
// frame it builds a lid that stands above the ground where the fog-of-war
// map's fade grid says fogged and sinks below it where it says clear; the
// lid's faces invert one stencil bit per layer, so a pixel ends with the
// bit of the lowest layer whose volume holds its surface. Stencil overdraw
// filters paint the marks afterwards.
#include "veskCore/veskModule.h"
#include "veskGfx/effects/veskFOWLids.h"

#include "yem/yRefPtr.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CDirectGraphics;
class CDXGDevice;
class CDXGVStream;
class CFOWMap;
class CForestMgr;
class CForestRenderer;
class CMaterialRenderer;
class CStencilShapeRenderer;
class IFOWDrawnTiles;
class IFOWTerrain;

class CFOWRenderer : public CModule
{
    VESK_MODULE_ID("Vesk::CFOWRenderer", "FOWRND")

public:
    static constexpr const char* kpkChannel = "VeskGfx.FOWRenderer";
    static constexpr int32_t kiMaxLayers = 8;
    static constexpr uint32_t kiLidVertices = 512;
    static constexpr uint32_t kiLidIndices = 768;

    CFOWRenderer();
    ~CFOWRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "FogOfWarRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    // "ScapeOffset", "SoftnessLayers" (used within 1..8), "SoftnessWidth";
    // layered softness from two layers on.
    void SetLook(float p_fLidOffset, int32_t p_iLayers, float p_fSoftnessWidth);
    void SetShown(bool p_bOn) { m_bShown = p_bOn; }
    bool IsShown() const { return m_bShown; }
    float GetLidOffset() const { return m_fLidOffset; }
    int32_t GetLayerCount() const { return m_iLayers; }
    bool IsSoft() const { return m_bSoft; }
    float GetSoftnessWidth() const { return m_fSoftnessWidth; }
    CDXGVStream* GetLidStream() const { return m_xLids.Get(); }
    // The last layer's near cap.
    const CFOWNearCap& GetNearCap() const { return m_xCap; }

    void Render();

private:
    enum EStateSet : int32_t
    {
        kiRestoreSet = 0,
        kiFogVolumeSet = 1
    };

    CDXGDevice* Device() const;
    template <class T>
    T* BindPart(int32_t p_iRow, const char* p_pkId, const char* p_pkClass);
    void CreateStream(const char* p_pkCaller, const char* p_pkName);
    void ApplyWanted();
    void DrawLids();
    void RenderLayer(int32_t p_iLayer, int32_t p_iLayers);
    void NearRectangle(Vec3 (&po_ravRect)[4]) const;
    void WriteCell(int32_t p_iM, int32_t p_iL, const float (&p_krafCorners)[4], const SFOWLidParams& p_krParams);
    void WriteCap();
    // Room for the counts in the stream; draws it once when full.
    bool LockLids(uint32_t p_iVertices, uint32_t p_iIndices, void*& po_rpVertices, uint16_t*& po_rpiIndices,
                  uint32_t& po_riBase);

    CModuleRef<CFOWMap> m_xMap;
    IFOWDrawnTiles* m_pxTiles = nullptr;
    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CMaterialRenderer> m_xMaterials;
    IFOWTerrain* m_pxTerrain = nullptr;
    CModuleRef<CStencilShapeRenderer> m_xShapes;
    CModuleRef<CForestMgr> m_xForest;
    CModuleRef<CForestRenderer> m_xForestRenderer;
    float m_fLidOffset = 18.0f;
    bool m_bSoft = false;
    int32_t m_iLayers = 1;
    float m_fSoftnessWidth = 4.0f;
    int32_t m_iCurrentSet = kiRestoreSet;
    int32_t m_iWantedSet = kiRestoreSet;
    bool m_bShown = true;
    uint32_t m_iLayerRead = 255;
    uint32_t m_iLayerWrite = 255;
    CFOWNearCap m_xCap;
    std::vector<Vec3> m_vvCapVertices;
    std::vector<uint16_t> m_viCapIndices;
    YRefPtr<CDXGVStream> m_xLids;
};

}  // namespace Vesk
