#pragma once
// The display-state manager's per-pass draw records: their display-state
// keys, their drawing order, the heap an instance's format goes to, and the
// drawing of a sorted pass (static records one by one, skinned ones batched
// into chunks of one shared index buffer).
#include <cstdint>
#include <vector>

namespace Vesk {

class CVertexHeapAlloc;
class CVertexHeapPage;

struct CDrawRecord
{
    int32_t m_iInstance = -1;
    float m_afMatrix[16] = {};
    int32_t m_iMaterial = -1;
    uint32_t m_aiFlags[2] = {0, 0};
    int32_t m_iSkeleton = -1;
    float m_afPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint64_t m_iTextureKey = 0;
    uint64_t m_iStateKey = 0;
    const CVertexHeapPage* m_pkPage = nullptr;
};

// One run of skinned records drawn with one call from the chunk buffer.
struct CChunkRun
{
    uint64_t m_iStateKey = 0;
    uint64_t m_iTextureKey = 0;
    int32_t m_iSkeleton = -1;
    float m_afPosition[4] = {};
    uint32_t m_iFirstIndex = 0;
    uint32_t m_iIndexCount = 0;
    const CVertexHeapPage* m_pkPage = nullptr;
    const CVertexHeapAlloc* m_pkFirst = nullptr;
};

namespace DrawKeys {

constexpr uint32_t kiNoTexture = 0xFFFFF;
constexpr int32_t kiChunkIndices = 98301;
constexpr int32_t kiShadowPass = 6;
constexpr int32_t kiHeaps = 5;

// The state and texture keys of a record: the material's key words and
// texture ids combined with the caller's flags.
void Make(int32_t p_iMaterial, uint64_t p_iMaterialKey, const int32_t p_aiTextures[3], uint32_t p_iFlagsLo,
          uint32_t p_iFlagsHi, int32_t p_iPass, uint64_t& po_riStateKey, uint64_t& po_riTextureKey);
// A texture id of a key, -1 for none.
int32_t TextureOf(uint64_t p_iTextureKey, int32_t p_iSlot);
// Page, skeleton (signed), texture key, state key.
bool Less(const CDrawRecord* p_pkA, const CDrawRecord* p_pkB);
void Sort(std::vector<CDrawRecord*>& p_rvpxRecords);
// -1 for a format without a heap.
int32_t HeapForFormat(int32_t p_iFormat, int32_t p_iMaterial, uint64_t p_iMaterialKey, bool p_bAdditivePass);
bool EndPassDrawsHeap(int32_t p_iPass, int32_t p_iHeap);
bool BeginPassResetsHeap(int32_t p_iPass, int32_t p_iHeap);

}  // namespace DrawKeys

// What drawing a sorted pass needs of the device.
class IDrawRecordSink
{
public:
    virtual ~IDrawRecordSink() = default;
    // The record's instance buffer, null when it has none.
    virtual const CVertexHeapAlloc* BufferOf(const CDrawRecord& p_krRecord) = 0;
    virtual void ApplyKeys(uint64_t p_iTextureKey, uint64_t p_iStateKey) = 0;
    virtual void DrawStatic(const CDrawRecord& p_krRecord, const CVertexHeapAlloc& p_krBuffer) = 0;
    // The chunk buffer locked whole with discard; false when it cannot be.
    virtual bool BeginChunk() = 0;
    virtual void CopyIndices(const CVertexHeapAlloc& p_krBuffer, uint32_t p_iChunkOffset) = 0;
    virtual void EndChunk() = 0;
    // False when the skeleton's bones cannot be uploaded: its runs are skipped.
    virtual bool UploadBones(int32_t p_iSkeleton, const float p_afPosition[4]) = 0;
    // Run p_iRun (from 0) of the p_iRuns runs of the chunk.
    virtual void DrawRun(const CChunkRun& p_krRun, int32_t p_iRun, int32_t p_iRuns) = 0;
};

struct CDrawRecordCounts
{
    int32_t m_iStatic = 0;
    int32_t m_iSkinned = 0;
    int32_t m_iChunks = 0;
};

// Draws the sorted records; records without a buffer and skinned ones
// larger than a chunk are skipped.
void FlushDrawRecords(const std::vector<CDrawRecord*>& p_krvpxSorted, IDrawRecordSink& p_rxSink, bool p_bRenderSkeleton,
                      bool p_bRenderNoSkeleton, CDrawRecordCounts& p_rxCounts);

}  // namespace Vesk
