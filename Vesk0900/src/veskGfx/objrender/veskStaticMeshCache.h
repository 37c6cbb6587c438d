#pragma once
// Decoded world-space vertices of static sub-meshes that are drawn with the
// same matrix frame after frame. A combination earns a buffer after eight
// frames of use; later frames copy the buffer instead of decoding again.
// Keys are record addresses: whoever releases description records clears
// the cache, so a later load at the same address never meets old vertices.
#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CStaticMeshVertexCache
{
public:
    static constexpr int32_t kiMinBytes = 1000;
    static constexpr int32_t kiMaxEntries = 1500;
    static constexpr int32_t kiMaxTotalBytes = 0x200000;
    static constexpr int32_t kiMaxScore = 10;

    // True: po_rpBuffer holds earlier vertices. False with a buffer: decode
    // into it. False without: decode straight into the stream.
    bool Lookup(const void* p_pkKey, const float* p_pkWorld, int32_t p_iBytes, uint8_t*& po_rpBuffer);
    // Once per frame: scores drop by one, entries below 0 go.
    void AgeEntries();
    void Clear();

    int32_t GetEntryCount() const { return static_cast<int32_t>(m_vxEntries.size()); }
    int32_t GetTotalBytes() const { return m_iTotalBytes; }
    int32_t GetScore(int32_t p_iEntry) const { return m_vxEntries[size_t(p_iEntry)].m_iScore; }
    const void* GetKey(int32_t p_iEntry) const { return m_vxEntries[size_t(p_iEntry)].m_pkKey; }

private:
    struct SEntry
    {
        const void* m_pkKey = nullptr;
        uint32_t m_aiMatrix[16] = {};
        int32_t m_iScore = 0;
        std::unique_ptr<uint8_t[]> m_pcBuffer;
        int32_t m_iBytes = 0;
    };

    SEntry* Find(const void* p_pkKey, const uint32_t* p_pkMatrix);

    std::vector<SEntry> m_vxEntries;
    int32_t m_iTotalBytes = 0;
};

// The one instance of the process.
CStaticMeshVertexCache& StaticMeshVertexCache();

}  // namespace Vesk
