#pragma once
// The graphic instance of a client object: the per-object state that the
// object renderer keeps between frames (caches of cloth, particle sources,
// collision points, shading-volume frames and speed lines, link records,
// the bounds record, visibility bits and per-component offsets). The
// client owns it; the renderer creates the caches on first use.
#include "veskGfx/veskObjShading.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CClothSim;
class CModuleList;
class CScratchBufferPool;
class CSpeedLine;
class CGeneralObject;
struct SClothComponentState;

class CGfxCache
{
public:
    virtual ~CGfxCache() = default;
    virtual void ReleaseResources(const CModuleList& /*p_krModules*/) {}
    virtual void Destroy() { delete this; }
};

// Particle-source handles (-1 none), freed through the particle manager
// found in the module list.
class CGfxParticleCache : public CGfxCache
{
public:
    void ReleaseResources(const CModuleList& p_krModules) override;
    std::vector<int32_t> m_viHandles;
};

struct SGfxPoint
{
    float m_afXYZ[3];
};

class CGfxPointCache : public CGfxCache
{
public:
    std::vector<SGfxPoint> m_vxPoints;
};

class CGfxFrameCache : public CGfxCache
{
public:
    std::vector<std::array<float, 16>> m_vxFrames;
};

// One record per speed-line component, filled on first use.
class CGfxSpeedLineCache : public CGfxCache
{
public:
    explicit CGfxSpeedLineCache(int32_t p_iCount);
    ~CGfxSpeedLineCache() override;

    std::vector<CSpeedLine> m_vxLines;
};

// One simulation and one clock state per cloth component of the object.
class CGfxClothCache : public CGfxCache
{
public:
    explicit CGfxClothCache(int32_t p_iCount);
    ~CGfxClothCache() override;

    std::vector<CClothSim> m_vxSims;
    std::vector<SClothComponentState> m_vxStates;
};

// Deletes a cache through its own Destroy.
struct SGfxCacheDeleter
{
    void operator()(CGfxCache* p_pxCache) const
    {
        if (p_pxCache != nullptr) {
            p_pxCache->Destroy();
        }
    }
};
template <class T>
using TGfxCachePtr = std::unique_ptr<T, SGfxCacheDeleter>;

// Bounds grown by skinned meshes this frame, in the space of the inverse
// world matrix stored with them.
struct SGfxBounds
{
    static constexpr uint32_t kiReset = 1;
    static constexpr uint32_t kiValid = 2;
    uint32_t m_iLead = 0;
    float m_afMin[3] = {};
    float m_afMax[3] = {};
    float m_afMatrix[16] = {};
    uint32_t m_iFlags = 0;
};

struct SGfxLinkRecord
{
    uint8_t m_iRide = 255;
    uint8_t m_iEvaluated = 0;
    float m_afFrame[16] = {};
};

class CGfxInstance
{
public:
    static constexpr uint8_t kiNoLink = 255;
    static constexpr int32_t kiLinkMap = 16;

    CGfxInstance();
    // Releases the caches with the module list (particle sources go back to
    // their manager) and forgets the current object.
    void Release(const CModuleList& p_krModules);

    // The per-component visibility bit; true without a bit set.
    bool IsPartVisible(int32_t p_iComponent) const;
    // The per-component offset, zero beyond the table.
    void GetOffset(int32_t p_iComponent, float po_afOffset[3]) const;

    const CGeneralObject* m_pkObject = nullptr;
    TGfxCachePtr<CGfxClothCache> m_pxCloth;
    TGfxCachePtr<CGfxParticleCache> m_pxParticles;
    TGfxCachePtr<CGfxPointCache> m_pxCollision;
    TGfxCachePtr<CGfxFrameCache> m_pxShadingFrames;
    uint8_t m_aiLinkMap[kiLinkMap];
    std::vector<SGfxLinkRecord> m_vxLinks;
    std::vector<CRideSim> m_vxRides;
    TGfxCachePtr<CGfxSpeedLineCache> m_pxSpeedLines;
    SGfxBounds m_xBounds;
    // Visibility bits; no bits at all means every part is visible.
    std::vector<bool> m_vbParts;
    bool m_bHasPartBits = false;
    TGfxCachePtr<CGfxPointCache> m_pxOffsets;
    CScratchBufferPool* m_pxScratch = nullptr;
};

}  // namespace Vesk
