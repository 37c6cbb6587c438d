#pragma once
// The requests of the object renderer's two mesh stream functions, the
// record a deferred request is kept in until the pass is flushed, its
// replay order, and the animation state the per-object pass reads.
#include <cstdint>
#include <vector>

namespace Vesk {

class CGFXAnimList;
class CScratchBufferPool;
struct CGFXAnimBinding;
struct SGeomBlock;
struct SMeshBounds;
struct SMeshSub;

struct SStreamMeshRequest
{
    const SMeshSub* m_pkSub = nullptr;
    const SGeomBlock* m_pkGeom = nullptr;
    const float* m_pkWorld = nullptr;
    int32_t m_iMaterial = -1;
    bool m_bFlushNow = false;
    CScratchBufferPool* m_pxPool = nullptr;
    uint32_t m_iKeyLo = 0;
    uint32_t m_iKeyHi = 0;
    const void* m_pkValue = nullptr;
    bool m_bCacheable = false;
    uint32_t m_iBoneWeights = 0;
    uint32_t m_iBoneIndices = 0;
    int32_t m_iRecordWord = -1;
    const int32_t* m_pkPosition = nullptr;
    bool m_bDynamic = false;
    uint32_t m_iFormat = 0;
    const void* m_pkObjectKey = nullptr;
};

struct SStreamSkinnedRequest
{
    bool m_bReduced = false;
    bool m_bTangents = false;
    int32_t m_iGroup = 1;
    int32_t m_iMaterial = -1;
    const SMeshSub* m_pkSub = nullptr;
    int32_t m_iSkeleton = -1;
    const float* m_pkBones = nullptr;  // 16 floats per bone, with slot -1
    const SGeomBlock* m_pkGeom = nullptr;
    const float* m_pkMatrix = nullptr;
    const float* m_pkPosition = nullptr;
    bool m_bNormal9 = false;
    uint32_t m_iKeyLo = 0;
    uint32_t m_iKeyHi = 0;
    CScratchBufferPool* m_pxPool = nullptr;
    SMeshBounds* m_pxBounds = nullptr;
    const void* m_pkValue = nullptr;
    const void* m_pkObjectKey = nullptr;
    bool m_bDynamic = false;
};

// A stream request kept for the sorted replay; the matrix and position are
// copies, everything else refers to records that outlive the pass.
struct SDeferredStream
{
    int32_t m_iKind = 0;  // 0 mesh, 1 skinned
    const void* m_pkObjectKey = nullptr;
    float m_afMatrix[16] = {};
    int32_t m_iMaterial = -1;
    const SGeomBlock* m_pkGeom = nullptr;
    const SMeshSub* m_pkSub = nullptr;
    CScratchBufferPool* m_pxPool = nullptr;
    uint32_t m_iKeyLo = 0;
    uint32_t m_iKeyHi = 0;
    const void* m_pkValue = nullptr;
    bool m_bCacheable = false;
    bool m_bSkinLayout = false;
    bool m_bReduced = false;
    bool m_bTangents = false;
    bool m_bNormal9 = false;
    int32_t m_iGroup = 1;
    int32_t m_iRecordWord = -1;    // the skeleton slot of kind 1
    int32_t m_aiPosition[3] = {};  // kind 0
    bool m_bHasPosition = false;
    float m_afPosition[3] = {};  // kind 1
    SMeshBounds* m_pxBounds = nullptr;
    uint32_t m_iBoneWeights = 0;
    uint32_t m_iBoneIndices = 0;
    bool m_bDynamic = false;
    uint32_t m_iFormat = 0;
};

// Replay order: the material's low 16 bits, then the whole id (signed
// difference), then the 64-bit key, high word first. True when a comes
// before b.
bool CompareDeferredStreams(const SDeferredStream& p_krA, const SDeferredStream& p_krB);
// The records in replay order (a stable sort of pointers).
std::vector<const SDeferredStream*> SortDeferredStreams(const std::vector<SDeferredStream>& p_krvxRecords);

// The replay order with its working storage kept between passes, so a
// steady frame sorts without allocating.
class CDeferredOrder
{
public:
    // The words the order reads, copied out so the sort moves small values.
    struct SEntry
    {
        uint32_t m_iMaterial;
        uint32_t m_iKeyHi;
        uint32_t m_iKeyLo;
        uint32_t m_iIndex;
    };

    // As SortDeferredStreams; valid until the next call.
    const std::vector<const SDeferredStream*>& Sort(const std::vector<SDeferredStream>& p_krvxRecords);

private:
    std::vector<SEntry> m_vxEntries;
    std::vector<SEntry> m_vxScratch;
    std::vector<const SDeferredStream*> m_vpkSorted;
};

// The client's animation state of an object: its binding (track per
// component) and its running animations (the blend entries).
struct SObjAnimState
{
    const CGFXAnimBinding* m_pkBinding = nullptr;
    const CGFXAnimList* m_pkBlends = nullptr;
};

}  // namespace Vesk
