#pragma once
// The terrain renderer's visibility walk: the blocks of the map in view,
// near rows first along the view direction, and the blocks outside the map
// that show sea. The walk is repeated only when the view or the terrain
// changed; otherwise the lists of the last walk stay.
#include "veskCore/veskCamera.h"
#include "veskGfx/landscape/veskScapeBlocks.h"

#include "yem/yRect.h"

#include <cstdint>
#include <vector>

namespace Vesk {

struct SScapeWalkInput
{
    const CCameraView* m_pkView = nullptr;
    float m_fFarDistance = 10.0f;
    float m_fSeaLevel = 16.0f;
    float m_fFogEnd = 0.0f;
    bool m_bNoCulling = false;
    // Inclusive block rectangle of the culling module, when it runs.
    bool m_bHasCullRect = false;
    YRct m_xCullRect;
};

class CScapeVisibility
{
public:
    // Blocks beyond the map that the outside list looks at, on every side.
    static constexpr int32_t kiOutsideMargin = 64;

    CScapeVisibility() { SetCapacity(16, 16); }

    // Capacity of step 9 for the far distance, each list capped at what it
    // can hold; a distance that is not finite keeps the capacities.
    void SetFarDistance(float p_fFar, int32_t p_iWidthBlocks, int32_t p_iHeightBlocks);
    void SetCapacity(int32_t p_iInMap, int32_t p_iOutside);
    int32_t GetCapacity() const { return m_iCapacity; }
    int32_t GetOutsideCapacity() const { return m_iOutsideCapacity; }
    void Clear();

    // True when the walk was repeated (the caller then returns its page
    // buffers). Builds the blocks it lists that are not built.
    bool Update(CTerrain& p_rxTerrain, const IScapePages& p_krPages, CScapeBlockStore& p_rxStore,
                const SScapeWalkInput& p_krIn);

    const std::vector<CVisibleBlock>& GetInMap() const { return m_vxInMap; }
    const std::vector<CVisibleBlock>& GetOutside() const { return m_vxOutside; }
    // Inclusive block rectangles; the visible one starts inverted.
    const YRct& GetVisibleRect() const { return m_xVisible; }
    const YRct& GetWaterRect() const { return m_xWater; }
    bool IsWaterInView() const { return m_bWaterInView; }
    int32_t GetExamined() const { return m_iExamined; }

private:
    struct SWalkKey
    {
        YRct m_xRect;
        int32_t m_iStepX = 0;
        int32_t m_iStepY = 0;
        bool m_bOuterX = false;
        int32_t m_iCamX = 0;
        int32_t m_iCamY = 0;
    };

    bool NeedsWalk(const SWalkKey& p_krKey, const Vec3& p_krvAhead, bool p_bTerrainChanged) const;
    void Walk(CTerrain& p_rxTerrain, const IScapePages& p_krPages, CScapeBlockStore& p_rxStore,
              const SScapeWalkInput& p_krIn, const SWalkKey& p_krKey);
    void VisitBlock(CTerrain& p_rxTerrain, const IScapePages& p_krPages, CScapeBlockStore& p_rxStore,
                    const SScapeWalkInput& p_krIn, int32_t p_iX, int32_t p_iY, const Vec3& p_krvCam);
    void WalkOutside(const CTerrain& p_krTerrain, const SScapeWalkInput& p_krIn, const Vec3& p_krvCam);
    void MarkInRange(const SScapeWalkInput& p_krIn);

    std::vector<CVisibleBlock> m_vxInMap;
    std::vector<CVisibleBlock> m_vxOutside;
    int32_t m_iCapacity = 16;
    int32_t m_iOutsideCapacity = 16;
    YRct m_xVisible;
    YRct m_xWater;
    bool m_bWaterInView = true;
    int32_t m_iExamined = 0;
    bool m_bHasKey = false;
    SWalkKey m_xKey;
    Vec3 m_vAhead;
};

}  // namespace Vesk
