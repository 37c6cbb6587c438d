/*
 * Occupies video memory on request by holding textures and vertex buffers that nothing here draws
 * with. Update brings both lists to their wanted counts through SinkResize, and Release empties
 * them but leaves the wanted counts, so a later Update fills them again.
 */
#include "veskCore/win/veskVideoMemSink.h"

#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include <algorithm>
#include <cstddef>

namespace Vesk {

CVideoMemSink::CVideoMemSink() = default;

CVideoMemSink::~CVideoMemSink() = default;

namespace {

// About 1 MB each.
constexpr uint32_t kiSinkTextureEdge = 512;
constexpr uint32_t kiSinkBufferVertices = 16384;

template <typename T, typename F>
void SinkResize(std::vector<YRefPtr<T>>& p_rvxItems, int32_t& p_riWanted, F p_fMake)
{
    // The limit is written back to the switch: 300 becomes 256 and -5 becomes 0.
    p_riWanted = std::clamp(p_riWanted, 0, CVideoMemSink::kiMaxMegabytes);
    const size_t iWanted = size_t(p_riWanted);
    while (p_rvxItems.size() < iWanted) {
        T* pxItem = p_fMake();
        if (pxItem == nullptr) {
            // The switch shows what could be made; no new try every frame.
            p_riWanted = int32_t(p_rvxItems.size());
            return;
        }
        p_rvxItems.emplace_back(pxItem);
    }
    if (p_rvxItems.size() > iWanted) {
        // Items go from the end, and erasing drops this list's references to them.
        p_rvxItems.erase(p_rvxItems.begin() + std::ptrdiff_t(iWanted), p_rvxItems.end());
    }
}

}  // namespace

void CVideoMemSink::Update(CDXGDevice* p_pxDevice)
{
    if (p_pxDevice == nullptr) {
        return;
    }
    SinkResize(m_vxTextures, m_iWantedTextures, [p_pxDevice]() {
        // 512 x 512 texels of 4 bytes make 1,048,576 bytes, so one texture stands for one
        // megabyte.
        return p_pxDevice->CreateTexture(kiSinkTextureEdge, kiSinkTextureEdge, 1, D3DFMT_A8R8G8B8, false);
    });
    SinkResize(m_vxBuffers, m_iWantedBuffers, [p_pxDevice]() {
        return p_pxDevice->CreateVBuffer(kVF_PNM4DUV2, 4, kiSinkBufferVertices, 0, "Vesk::CDisplayStateMgr", "AllocAGP",
                                         0);
    });
}

void CVideoMemSink::Release()
{
    m_vxTextures.clear();
    m_vxBuffers.clear();
}

}  // namespace Vesk
