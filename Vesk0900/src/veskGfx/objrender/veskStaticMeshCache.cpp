/*
 * Keeps decoded vertices of sub-meshes that go on being drawn with one matrix, and decides which
 * of them earn a buffer. Lookup registers a combination, raises its score at each further call and
 * grants the buffer at the top score; AgeEntries pulls the scores down and drops what has fallen
 * out of use. Both share the entry list and a byte total that counts granted buffers only.
 */
#include "veskGfx/objrender/veskStaticMeshCache.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

CStaticMeshVertexCache::SEntry* CStaticMeshVertexCache::Find(const void* p_pkKey, const uint32_t* p_pkMatrix)
{
    for (SEntry& rxEntry : m_vxEntries) {
        if (rxEntry.m_pkKey == p_pkKey && std::memcmp(rxEntry.m_aiMatrix, p_pkMatrix, sizeof rxEntry.m_aiMatrix) == 0) {
            return &rxEntry;
        }
    }
    return nullptr;
}

bool CStaticMeshVertexCache::Lookup(const void* p_pkKey, const float* p_pkWorld, int32_t p_iBytes,
                                    uint8_t*& po_rpBuffer)
{
    po_rpBuffer = nullptr;
    if (p_iBytes < kiMinBytes) {
        return false;
    }
    // Bit for bit: -0.0 and 0.0 are different matrices here.
    uint32_t aiMatrix[16];
    std::memcpy(aiMatrix, p_pkWorld, sizeof aiMatrix);
    SEntry* pxEntry = Find(p_pkKey, aiMatrix);
    if (pxEntry == nullptr) {
        if (GetEntryCount() >= kiMaxEntries || m_iTotalBytes > kiMaxTotalBytes) {
            return false;
        }
        SEntry xNew;
        xNew.m_pkKey = p_pkKey;
        std::memcpy(xNew.m_aiMatrix, aiMatrix, sizeof aiMatrix);
        xNew.m_iScore = 2;
        xNew.m_iBytes = p_iBytes;
        m_vxEntries.push_back(std::move(xNew));
        return false;
    }
    pxEntry->m_iScore = std::min(pxEntry->m_iScore + 2, kiMaxScore);
    // The caller copies its own length: a buffer of another length is
    // neither served nor granted.
    if (pxEntry->m_iBytes != p_iBytes) {
        return false;
    }
    if (pxEntry->m_pcBuffer) {
        po_rpBuffer = pxEntry->m_pcBuffer.get();
        return true;
    }
    // A new entry starts at 2. With one lookup and one ageing per frame, the nth lookup sees a
    // score of n + 1, so the ninth reaches 10 and gets the buffer. The result is still false,
    // because the caller has yet to fill it.
    if (pxEntry->m_iScore == kiMaxScore) {
        // The byte limit only stops new entries.
        pxEntry->m_pcBuffer = std::make_unique<uint8_t[]>(size_t(pxEntry->m_iBytes));
        m_iTotalBytes += pxEntry->m_iBytes;
        po_rpBuffer = pxEntry->m_pcBuffer.get();
    }
    return false;
}

void CStaticMeshVertexCache::AgeEntries()
{
    size_t iKeep = 0;
    for (size_t i = 0; i < m_vxEntries.size(); ++i) {
        SEntry& rxEntry = m_vxEntries[i];
        if (--rxEntry.m_iScore < 0) {
            // Bytes were added only when a buffer was granted, so an entry without one takes
            // nothing off.
            m_iTotalBytes -= rxEntry.m_pcBuffer ? rxEntry.m_iBytes : 0;
            continue;
        }
        if (iKeep != i) {
            m_vxEntries[iKeep] = std::move(rxEntry);
        }
        ++iKeep;
    }
    m_vxEntries.resize(iKeep);
}

void CStaticMeshVertexCache::Clear()
{
    m_vxEntries.clear();
    m_iTotalBytes = 0;
}

CStaticMeshVertexCache& StaticMeshVertexCache()
{
    static CStaticMeshVertexCache s_xCache;
    return s_xCache;
}

}  // namespace Vesk
