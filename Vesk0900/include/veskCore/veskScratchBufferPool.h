#pragma once
// World-space copies of what the frame drew, for the water-reflection pass
// of the same frame. Stream builders acquire a record per sub-mesh and fill
// it completely; the pool owns the records and releases them at frame end.
// The reflection submits the static entries (shore blocks, static meshes)
// again and queues the dynamic ones, then empties both.
#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

struct SScratchRecord
{
    std::vector<float> m_vfPositions;   // three floats per vertex
    std::vector<uint16_t> m_viIndices;  // as stored, not rebased
};

// Instances of the display-state manager drawn this frame: static ones by
// index, dynamic ones with the matrix (identity for skinned meshes), the
// skeleton slot (-1 for rigid meshes) and the position added after skinning.
struct SScratchStaticEntry
{
    int32_t m_iInstance;
    int32_t m_iMaterial;
    int32_t m_iUnused;
    uint32_t m_iKeyLo;
    uint32_t m_iKeyHi;
};

struct SScratchDynamicEntry
{
    int32_t m_iInstance;
    float m_afMatrix[16];
    int32_t m_iMaterial;
    int32_t m_iSkeleton;
    uint32_t m_iKeyLo;
    uint32_t m_iKeyHi;
    float m_afPosition[3];
};

class CScratchBufferPool
{
public:
    // Records are handed out only while this is set.
    bool m_bEnabled = false;

    // A record with room for the counts; null while disabled.
    SScratchRecord* Acquire(uint32_t p_iVertexCount, uint32_t p_iIndexCount);
    // Deletes the records.
    void FreeBuffers();
    // The frame's end: the records and the static entries go; the dynamic
    // ones wait for the reflection, which empties them when it draws, and go
    // too while the pool is disabled.
    void EndFrame();
    // Shutdown: everything goes.
    void Destroy();

    int32_t GetRecordCount() const { return static_cast<int32_t>(m_vxRecords.size()); }
    const SScratchRecord& GetRecord(int32_t p_iIndex) const { return *m_vxRecords[static_cast<size_t>(p_iIndex)]; }

    // Static entries are kept until EndFrame, like the records.
    std::vector<SScratchStaticEntry> m_vxStatic;
    std::vector<SScratchDynamicEntry> m_vxDynamic;

private:
    std::vector<std::unique_ptr<SScratchRecord>> m_vxRecords;
};

}  // namespace Vesk
