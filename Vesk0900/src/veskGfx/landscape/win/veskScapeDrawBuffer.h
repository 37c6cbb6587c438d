#pragma once
// The terrain renderer's static page buffers: CDrawBuffer, one static vertex
// and index buffer filled with the visible blocks of one texture page, and
// the pool that moves them between the page lists and a free list.
#include "veskGfx/landscape/veskScapeBlocks.h"

#include "yem/yRefPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CDXGDevice;
class CDXGVBuffer;

class CDrawBuffer
{
public:
    static constexpr uint32_t kiVertices = 7000;
    static constexpr uint32_t kiIndices = 25000;

    CDrawBuffer();
    ~CDrawBuffer();
    CDrawBuffer(const CDrawBuffer&) = delete;
    CDrawBuffer& operator=(const CDrawBuffer&) = delete;

    bool Create(CDXGDevice* p_pxDevice, uint32_t p_iVertices, uint32_t p_iIndices);
    bool Lock();
    // False when unlocked or when either capacity would be exceeded.
    bool Append(const SScapeVertex* p_pkVertices, uint32_t p_iVertices, const uint16_t* p_pkiIndices,
                uint32_t p_iIndices);
    void Unlock();
    void Draw(CDXGDevice* p_pxDevice);
    bool IsLocked() const { return m_pxVertices != nullptr; }
    uint32_t GetVertexCount() const { return m_iVertices; }
    uint32_t GetIndexCount() const { return m_iIndices; }

private:
    YRefPtr<CDXGVBuffer> m_xBuffer;
    uint32_t m_iVertexCapacity = 0;
    uint32_t m_iIndexCapacity = 0;
    uint32_t m_iVertices = 0;
    uint32_t m_iIndices = 0;
    SScapeVertex* m_pxVertices = nullptr;
    uint16_t* m_piIndices = nullptr;
};

class CScapeDrawBufferPool
{
public:
    void SetPageCount(int32_t p_iPages);
    int32_t GetPageCount() const { return static_cast<int32_t>(m_vvpxPages.size()); }
    std::vector<CDrawBuffer*>& GetPage(int32_t p_iPage) { return m_vvpxPages[static_cast<size_t>(p_iPage)]; }
    // A free buffer, created when the pool is empty; locked. Null when it
    // cannot be created or locked.
    CDrawBuffer* Take(CDXGDevice* p_pxDevice);
    void ReturnAll();
    void DestroyAll();
    int32_t NumBuffers() const { return static_cast<int32_t>(m_vpxOwned.size()); }

private:
    std::vector<std::unique_ptr<CDrawBuffer>> m_vpxOwned;
    std::vector<CDrawBuffer*> m_vpxFree;
    std::vector<std::vector<CDrawBuffer*>> m_vvpxPages;
};

}  // namespace Vesk
