#pragma once
// The grass renderer's frame, free of the device: the fades and sway of the
// frame, the grass cells in view sorted far to near, and the blades, flowers
// and stones of those cells written into a stream. The module
// (win/veskGrassRenderer.h) applies materials, flushes and binds it to the
// device.
#include "veskCore/veskBox.h"
#include "veskGfx/landscape/veskGrassGeometry.h"

#include "yem/yRandom.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CForestMgr;
class CTerrain;
class CVStreamWriter;
struct CVisibleBlock;

struct SGrassSettings
{
    bool m_bDraw = true;
    float m_fUmbraDistance = 90.0f;
    float m_fPenUmbraDistance = 120.0f;
    float m_fUmbraHeight = 20.0f;
    float m_fPenUmbraHeight = 60.0f;
    float m_fDirtScale = 2.0f;
    float m_fFlowerScale = 8.0f;
    // Held at 1 or more: the blade loop steps by it and divides by it.
    int32_t m_iBladeSkip = 2;
};

// The "Grass" tweak switches and "GrassVScale"/"GrassHScale": one set for
// the process, shared by every instance.
struct SGrassSwitches
{
    bool m_bRenderGrass = true;
    bool m_bRenderFlower = true;
    bool m_bRenderStone = false;
    bool m_bRenderDebugVolumes = false;
    bool m_bRenderNormals = false;
    bool m_bCulling = true;
    bool m_bDepthPass = false;
    bool m_bSelfShadowing = true;
    bool m_bAlphaSoft = true;
    bool m_bDistanceScale = false;
    bool m_bDistanceAlpha = true;
    int32_t m_iStoneCnt = 40;
    float m_fVScale = 2.0f;
    float m_fHScale = 4.0f;
};
SGrassSwitches& GrassSwitches();

// What the cell walk asks of the device and the debug drawing.
class IGrassFrameHooks
{
public:
    virtual ~IGrassFrameHooks() = default;
    virtual bool IsBoxVisible(const CAABox& p_krBox) = 0;
    virtual void DrawBox(const CAABox& p_krBox) = 0;
    virtual void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo) = 0;
};

struct SGrassFrameInput
{
    Vec3 m_vEye;
    Vec3 m_vLookAt;
    float m_fWaterHeight = 16.0f;
    double m_fTime = 0.0;  // game time in seconds
};

class CGrassDraw
{
public:
    static constexpr int32_t kiScatterEntries = 256;
    static constexpr int32_t kiSwayEntries = 32;

    // The scatter table from the shared generator and the runtime's rand.
    CGrassDraw();

    void BuildScatter(YRandom& p_rxRandom, int (*p_pfRand)());
    // The height fade, side vector and sway of the frame; false when the
    // eye is too high above the ground for any grass.
    bool BeginFrame(const CTerrain& p_krTerrain, const SGrassFrameInput& p_krIn);
    // The grass cells of the in-map records within range; hooks may be null
    // (no culling, no debug drawing).
    void BuildVisibleCells(CTerrain& p_rxTerrain, const std::vector<CVisibleBlock>& p_krvxBlocks,
                           IGrassFrameHooks* p_pxHooks);
    // Each writes into the locked stream; the caller flushes.
    void RenderBlades(CTerrain& p_rxTerrain, const CForestMgr& p_krForest, CVStreamWriter& p_rxWriter) const;
    void RenderFlowers(CTerrain& p_rxTerrain, const CForestMgr& p_krForest, CVStreamWriter& p_rxWriter) const;
    void RenderStones(CTerrain& p_rxTerrain, CVStreamWriter& p_rxWriter) const;

    const std::vector<SGrassCell>& GetCells() const { return m_vxCells; }
    const std::vector<SGrassCell*>& GetSortedCells() const { return m_vpxSorted; }
    const SGrassScatter& GetScatter(int32_t p_iIndex) const { return m_axScatter[p_iIndex & 255]; }
    float GetHeightFade() const { return m_fHeightFade; }
    const Vec3& GetSide() const { return m_vSide; }
    float GetSway(int32_t p_iIndex) const { return m_afSway[p_iIndex & (kiSwayEntries - 1)]; }

    SGrassSettings m_xSettings;

private:
    int32_t BladeSkip() const { return m_xSettings.m_iBladeSkip < 1 ? 1 : m_xSettings.m_iBladeSkip; }
    // The point of a cell at pattern offset (x, y) / 8; false when a corner
    // without grass or the water takes it.
    bool CellPoint(CTerrain& p_rxTerrain, const SGrassCell& p_krCell, const int32_t p_kaiFlags[4], float p_fPX,
                   float p_fPY, Vec3& po_rvPos) const;
    void AddCell(CTerrain& p_rxTerrain, int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iCellX, int32_t p_iCellY,
                 const float p_kafCorners[4], IGrassFrameHooks* p_pxHooks);
    void WriteStones(CTerrain& p_rxTerrain, const SGrassCell& p_krCell, float p_fScale,
                     CVStreamWriter& p_rxWriter) const;

    SGrassScatter m_axScatter[kiScatterEntries];
    std::vector<SGrassCell> m_vxCells;
    std::vector<SGrassCell*> m_vpxSorted;
    Vec3 m_vEye;
    Vec3 m_vSide;
    float m_fHeightFade = 0.0f;
    float m_afSway[kiSwayEntries] = {};
    float m_fWaterHeight = 16.0f;
};

}  // namespace Vesk
