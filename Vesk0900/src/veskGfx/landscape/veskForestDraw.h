#pragma once
// The forest renderer's per-tree work, free of the device: the level of
// detail of each tree of a cell, model draws through the object renderer's
// forest face, and the cross-hatch billboards of far trees written into a
// stream. The module (win/veskForestRenderer.h) binds it to the device.
#include "veskCore/veskBox.h"
#include "veskCore/veskGeometry.h"
#include "veskGfx/veskForestModels.h"
#include "yem/yMat.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CCameraView;
class CForestCell;
class CForestMgr;
class CTerrain;
class CVStreamWriter;
struct CVisibleBlock;

struct SForestSettings
{
    bool m_bEnable = true;
    bool m_bFadeBillboards = true;
    // Upper distances of levels 0..4; trees are drawn up to 1.2 x the last.
    float m_afLOD[5] = {0.0f, 25.0f, 50.0f, 75.0f, 100.0f};
};

// A tree or bush kind: model ids (-1 none) and its size.
struct SForestKind
{
    int32_t m_iModel = -1;  // trees of state 2 or 3; bushes
    int32_t m_iModelState1 = -1;
    float m_fWidth = 0.0f;
    float m_fDepth = 0.0f;
    float m_fHeight = 0.0f;
};

// A standing tree or bush of a shown block: on the ground, with its entry
// index in the cell and its state (1..3).
struct SForestShownTree
{
    Vec3 m_vPos;
    int32_t m_iEntry = 0;
    int32_t m_iState = 0;
};

// Vertex format 1.
struct SForestVertex
{
    float m_fX, m_fY, m_fZ;
    float m_fNX, m_fNY, m_fNZ;
    uint32_t m_iColor;
    float m_fU, m_fV;
};
static_assert(sizeof(SForestVertex) == 36, "a fake-tree vertex is 36 bytes");

class CForestDraw
{
public:
    static constexpr int32_t kiTreeKinds = 5;
    static constexpr int32_t kiBushKinds = 8;
    static constexpr int32_t kiRecords = 18;
    static constexpr int32_t kiFadeVertices = 12;
    static constexpr int32_t kiFadeIndices = 18;
    static constexpr int32_t kiPlainVertices = 8;
    static constexpr int32_t kiPlainIndices = 12;

    // What one drawing call works with; models and writer may be null.
    struct SFrame
    {
        const CCameraView* m_pkView = nullptr;
        const CTerrain* m_pkTerrain = nullptr;
        const CForestMgr* m_pkForest = nullptr;
        IForestModels* m_pxModels = nullptr;
        CVStreamWriter* m_pxWriter = nullptr;
        bool m_bShadowPass = false;
        // The shadow module asks for the casters in their normal mode.
        bool m_bNormalCasters = false;
    };

    CForestDraw();

    // 0..4, or 5 beyond the last distance.
    int32_t LevelOf(float p_fDistance) const;
    void DrawCell(const SFrame& p_krFrame, int32_t p_iX, int32_t p_iY);
    void DrawTreeModel(const SFrame& p_krFrame, bool p_bState1, int32_t p_iKind, int32_t p_iRotation,
                       const Vec3& p_krvPos, float p_fScale, int32_t p_iLevel, uint32_t p_iKey);
    void DrawBushModel(const SFrame& p_krFrame, int32_t p_iKind, const Vec3& p_krvPos, int32_t p_iLevel,
                       uint32_t p_iKey, float p_fDistance);
    // False when nothing was added (state 1, or the lock failed).
    bool AddFakeTree(CVStreamWriter& p_rxWriter, bool p_bState1, int32_t p_iKind, const Vec3& p_krvPos,
                     const Vec3& p_krvView, float p_fScaleWidth, float p_fScaleHeight) const;

    // The trees of the forest cells under the shown blocks, for the simple
    // shadows; appended to po_rvxTrees.
    static void CollectShownTrees(const CTerrain& p_krTerrain, const CForestMgr& p_krForest,
                                  const std::vector<CVisibleBlock>& p_krvxBlocks,
                                  std::vector<SForestShownTree>& po_rvxTrees);

    // ((((Y & 0xFFF) | X << 12) << 7) | k) x 2 + 1, in unsigned 32 bits.
    static uint32_t InstanceKey(int32_t p_iX, int32_t p_iY, int32_t p_iEntry);
    // The two fade curves over t = 0 (looking level) .. 1 (straight down).
    static float SideFade(float p_fT);
    static float TopFade(float p_fT);

    SForestSettings m_xSettings;
    SForestKind m_axTrees[kiTreeKinds];
    SForestKind m_axBushes[kiBushKinds];
    // 0-4 trees of kinds 0-4 in states 2 and 3, 5-9 in state 1, 10-17 bushes.
    SForestGfxRecord m_axRecords[kiRecords];

private:
    bool MayDraw(const CForestCell& p_krCell, int32_t p_iEntry, uint32_t p_iWord) const;
    void DrawModel(const SFrame& p_krFrame, int32_t p_iModel, int32_t p_iRecord, const Mat4& p_krxMatrix,
                   int32_t p_iLevel, uint32_t p_iKey, float p_fDistance);
};

}  // namespace Vesk
