// The shore wave strips of every block in static buffers of vertex format
// 10, drawn by the water renderer as breaking waves.
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskGfx/landscape/veskShoreWaveData.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yRefPtr.h"

#include <cstring>

namespace Vesk {

namespace {

// One slot per block, in the order of m_vxWaves. A slot stays null for a block without waves, with
// a strip that failed to build, or whose buffer could not be made.
class CShoreBlockBuffers : public IShoreBlockBuffers
{
public:
    explicit CShoreBlockBuffers(size_t p_iBlocks) : m_vxBuffers(p_iBlocks) {}

    std::vector<YRefPtr<CDXGVBuffer>> m_vxBuffers;
};

// Null when the device cannot make or lock the buffer.
YRefPtr<CDXGVBuffer> ShoreFillBuffer(CDXGDevice* p_pxDevice, const std::vector<SShoreVertex>& p_krvxVertices,
                                     const std::vector<uint16_t>& p_krviIndices)
{
    YRefPtr<CDXGVBuffer> xBuffer =
        p_pxDevice->CreateVBuffer(kVF_PDUV1, D3DPrimitive::kiTriangleList, static_cast<uint32_t>(p_krvxVertices.size()),
                                  static_cast<uint32_t>(p_krviIndices.size()),
                                  "Vesk::CScapeShoreMap::Alternative_CreateBlockVB", "ShoreBlockVB", 0);
    if (xBuffer.Get() == nullptr) {
        return xBuffer;
    }
    // Both locks are tried before either result is judged, so that each one that succeeded is also
    // unlocked; only then does a failed half discard the whole buffer.
    void* pVertices = xBuffer->LockVertices(0, static_cast<uint32_t>(p_krvxVertices.size()), false);
    uint16_t* piIndices = xBuffer->LockIndices(0, static_cast<uint32_t>(p_krviIndices.size()), false);
    if (pVertices != nullptr) {
        // The bytes are copied unconverted, so SShoreVertex has to keep the layout of the
        // kVF_PDUV1 format the buffer was created with.
        std::memcpy(pVertices, p_krvxVertices.data(), p_krvxVertices.size() * sizeof(SShoreVertex));
        xBuffer->UnlockVertices();
    }
    if (piIndices != nullptr) {
        std::memcpy(piIndices, p_krviIndices.data(), p_krviIndices.size() * sizeof(uint16_t));
        xBuffer->UnlockIndices();
    }
    if (pVertices == nullptr || piIndices == nullptr) {
        return YRefPtr<CDXGVBuffer>();
    }
    return xBuffer;
}

}  // namespace

// Fills a new set and swaps it in at the end, replacing the earlier buffers in one step. Without a
// device it returns early and leaves the old set and the built flag alone.
void CScapeShoreMap::Alternative_CreateBlockVB(CDXGDevice* p_pxDevice, float p_fAlpha)
{
    if (p_pxDevice == nullptr) {
        return;
    }
    auto pxBuffers = std::make_unique<CShoreBlockBuffers>(m_vxWaves.size());
    std::vector<SShoreVertex> vxVertices;
    std::vector<uint16_t> viIndices;
    for (size_t i = 0; i < m_vxWaves.size(); ++i) {
        if (m_vxWaves[i].m_iVertices <= 0) {
            continue;
        }
        // The two vectors are reused from block to block; a strip that fails costs only its own
        // block, whose slot stays null.
        if (!BuildShoreStrip(m_vxWaves[i], p_fAlpha, vxVertices, viIndices)) {
            YLogHook::Log(CTerrain::kpkLogChannel, kiLogWarn, "Shore waves: block %d's strip disagrees with its counts",
                          static_cast<int32_t>(i));
            continue;
        }
        pxBuffers->m_vxBuffers[i] = ShoreFillBuffer(p_pxDevice, vxVertices, viIndices);
    }
    m_pxBuffers = std::move(pxBuffers);
    m_bBuffersBuilt = true;
}

void CScapeShoreMap::GetBlockBuffer(int32_t p_iBlockX, int32_t p_iBlockY, CDXGVBuffer*& po_rpBuffer,
                                    int32_t& po_riTriangles) const
{
    // Cleared first, so each early exit reports no buffer and 0 triangles.
    po_rpBuffer = nullptr;
    po_riTriangles = 0;
    const SShoreBlockWaves* pkWaves = GetBlockWaves(p_iBlockX, p_iBlockY);
    if (pkWaves == nullptr || !m_pxBuffers) {
        return;
    }
    // The cast relies on Alternative_CreateBlockVB storing a CShoreBlockBuffers here.
    const auto& krvxBuffers = static_cast<const CShoreBlockBuffers&>(*m_pxBuffers).m_vxBuffers;
    // Row by row, matching the order of the slots: with a width of 16, block (3, 2) is slot 2 x 16
    // + 3 = 35.
    const size_t iIndex = static_cast<size_t>(p_iBlockY * m_iWidth + p_iBlockX);
    if (iIndex < krvxBuffers.size() && krvxBuffers[iIndex].Get() != nullptr) {
        // The caller gets a plain pointer without a reference of its own; the set keeps the buffer
        // alive until it is replaced.
        po_rpBuffer = krvxBuffers[iIndex].Get();
        po_riTriangles = pkWaves->m_iTriangles;
    }
}

}  // namespace Vesk
