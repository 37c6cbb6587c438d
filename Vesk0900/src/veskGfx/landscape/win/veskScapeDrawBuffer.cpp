// Static page buffers of the terrain renderer.
#include "veskGfx/landscape/win/veskScapeDrawBuffer.h"

#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include <cstring>

namespace Vesk {

CDrawBuffer::CDrawBuffer() = default;

CDrawBuffer::~CDrawBuffer()
{
    Unlock();
}

// Drops the old buffer and its fill counts before trying the new one, so a failure leaves an empty
// object with no stale geometry to draw.
bool CDrawBuffer::Create(CDXGDevice* p_pxDevice, uint32_t p_iVertices, uint32_t p_iIndices)
{
    Unlock();
    m_xBuffer = nullptr;
    m_iVertices = 0;
    m_iIndices = 0;
    if (p_pxDevice == nullptr) {
        return false;
    }
    m_xBuffer = p_pxDevice->CreateVBuffer(kVF_PNDUV2, D3DPrimitive::kiTriangleList, p_iVertices, p_iIndices,
                                          "Vesk::CScapeRenderer::CDrawBuffer::Create", "CDrawBuffer", 0);
    m_iVertexCapacity = m_xBuffer.Get() != nullptr ? p_iVertices : 0;
    m_iIndexCapacity = m_xBuffer.Get() != nullptr ? p_iIndices : 0;
    return m_xBuffer.Get() != nullptr;
}

// Locks the whole buffer and starts it empty, so a refill replaces the previous contents.
bool CDrawBuffer::Lock()
{
    if (m_xBuffer.Get() == nullptr) {
        return false;
    }
    void* pVertices = m_xBuffer->LockVertices(0, m_iVertexCapacity, false);
    if (pVertices == nullptr) {
        return false;
    }
    uint16_t* piIndices = m_xBuffer->LockIndices(0, m_iIndexCapacity, false);
    if (piIndices == nullptr) {
        // Both locks or neither, since IsLocked looks at the vertex pointer alone.
        m_xBuffer->UnlockVertices();
        return false;
    }
    m_pxVertices = static_cast<SScapeVertex*>(pVertices);
    m_piIndices = piIndices;
    m_iVertices = 0;
    m_iIndices = 0;
    return true;
}

bool CDrawBuffer::Append(const SScapeVertex* p_pkVertices, uint32_t p_iVertices, const uint16_t* p_pkiIndices,
                         uint32_t p_iIndices)
{
    // Compared against the room left, which cannot wrap because the fill never exceeds the
    // capacity. With 6900 of 7000 vertices used, a block of 150 fails as 150 is more than 100, and
    // nothing is written.
    if (!IsLocked() || p_iVertices > m_iVertexCapacity - m_iVertices || p_iIndices > m_iIndexCapacity - m_iIndices) {
        return false;
    }
    std::memcpy(m_pxVertices + m_iVertices, p_pkVertices, sizeof(SScapeVertex) * p_iVertices);
    for (uint32_t i = 0; i < p_iIndices; ++i) {
        // Block indices count from 0, so they shift by the vertices already stored: index 5 after
        // 200 vertices becomes 205.
        m_piIndices[m_iIndices + i] = static_cast<uint16_t>(p_pkiIndices[i] + m_iVertices);
    }
    m_iVertices += p_iVertices;
    m_iIndices += p_iIndices;
    return true;
}

void CDrawBuffer::Unlock()
{
    if (!IsLocked()) {
        return;
    }
    m_xBuffer->UnlockVertices();
    m_xBuffer->UnlockIndices();
    m_pxVertices = nullptr;
    m_piIndices = nullptr;
}

// Draws the filled part alone; 600 indices give 200 triangles. A buffer still locked or without a
// full triangle is skipped.
void CDrawBuffer::Draw(CDXGDevice* p_pxDevice)
{
    if (p_pxDevice != nullptr && m_xBuffer.Get() != nullptr && m_iIndices >= 3 && !IsLocked()) {
        p_pxDevice->DrawVBuffer(m_xBuffer.Get(), static_cast<int32_t>(m_iIndices / 3), 0, m_iVertices);
    }
}

// Buffers go back to the free list first, since assign discards the page lists that point to them.
void CScapeDrawBufferPool::SetPageCount(int32_t p_iPages)
{
    ReturnAll();
    m_vvpxPages.assign(static_cast<size_t>(p_iPages > 0 ? p_iPages : 0), {});
}

CDrawBuffer* CScapeDrawBufferPool::Take(CDXGDevice* p_pxDevice)
{
    CDrawBuffer* pxBuffer = nullptr;
    if (!m_vpxFree.empty()) {
        pxBuffer = m_vpxFree.back();
        m_vpxFree.pop_back();
    } else {
        auto pxNew = std::make_unique<CDrawBuffer>();
        if (!pxNew->Create(p_pxDevice, CDrawBuffer::kiVertices, CDrawBuffer::kiIndices)) {
            return nullptr;
        }
        pxBuffer = pxNew.get();
        m_vpxOwned.push_back(std::move(pxNew));
    }
    if (!pxBuffer->Lock()) {
        // A buffer that would not lock stays in the free list and can be tried again.
        m_vpxFree.push_back(pxBuffer);
        return nullptr;
    }
    return pxBuffer;
}

// Unlocks the buffers and makes them available to Take without destroying them; the page count
// stays.
void CScapeDrawBufferPool::ReturnAll()
{
    for (std::vector<CDrawBuffer*>& rvpxPage : m_vvpxPages) {
        for (CDrawBuffer* pxBuffer : rvpxPage) {
            pxBuffer->Unlock();
            m_vpxFree.push_back(pxBuffer);
        }
        rvpxPage.clear();
    }
}

// Page and free lists hold bare pointers to the owned buffers, so they are emptied before the
// owners go.
void CScapeDrawBufferPool::DestroyAll()
{
    for (std::vector<CDrawBuffer*>& rvpxPage : m_vvpxPages) {
        rvpxPage.clear();
    }
    m_vpxFree.clear();
    m_vpxOwned.clear();
}

}  // namespace Vesk
