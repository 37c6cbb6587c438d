#pragma once
// The display-state manager's video-memory test switches: "VideoMemSink"
// "AllocVideoMem (MB)" holds that many 1 MB textures and "AllocAGP (MB)"
// that many 1 MB static vertex buffers, so that a tester can see how the
// renderers behave with less memory left.
#include "yem/yRefPtr.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CDXGDevice;
class CDXGTexture;
class CDXGVBuffer;

class CVideoMemSink
{
public:
    static constexpr int32_t kiMaxMegabytes = 256;

    // Out of line: the held types are complete only there.
    CVideoMemSink();
    ~CVideoMemSink();
    CVideoMemSink(const CVideoMemSink&) = delete;
    CVideoMemSink& operator=(const CVideoMemSink&) = delete;

    // Makes or releases textures and buffers until the made counts match
    // the wanted ones (clamped to 0..256); at the first failure the wanted
    // count becomes the made one.
    void Update(CDXGDevice* p_pxDevice);
    void Release();

    int32_t NumTextures() const { return int32_t(m_vxTextures.size()); }
    int32_t NumBuffers() const { return int32_t(m_vxBuffers.size()); }

    // The switches.
    int32_t m_iWantedTextures = 0;
    int32_t m_iWantedBuffers = 0;

private:
    std::vector<YRefPtr<CDXGTexture>> m_vxTextures;
    std::vector<YRefPtr<CDXGVBuffer>> m_vxBuffers;
};

}  // namespace Vesk
