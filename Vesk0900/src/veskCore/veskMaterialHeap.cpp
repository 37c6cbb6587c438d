/*
 * Serves vertex and index ranges from equally sized pages, adding a page when none has room;
 * before Init the page limits are zero, so each request is refused.
 */
#include "veskCore/veskMaterialHeap.h"

#include <utility>

namespace Vesk {

void CMaterialHeap::Init(int32_t p_iFormat, int32_t p_iPageVertices, PageFactory p_xFactory)
{
    m_xHeap.Clear();
    m_iFormat = p_iFormat;
    m_iPageVertices = p_iPageVertices;
    // Multiplies before the integer division: 5 vertices give 7 indices, not 5.
    m_iPageIndices = p_iPageVertices * 3 / 2;
    m_xFactory = std::move(p_xFactory);
}

CVertexHeapAlloc* CMaterialHeap::Allocate(int32_t p_iVertices, int32_t p_iIndices)
{
    if (p_iVertices <= 0 || p_iIndices <= 0 || p_iVertices > m_iPageVertices || p_iIndices > m_iPageIndices) {
        return nullptr;
    }
    for (int32_t i = 0; i < m_xHeap.NumPages(); ++i) {
        CVertexHeapPage* pxPage = m_xHeap.GetPage(i);
        int32_t iFreeVertices = 0;
        int32_t iFreeIndices = 0;
        pxPage->GetLargestFree(iFreeVertices, iFreeIndices);
        // Enough free space is no promise, as NewAlloc can still return null; the search then
        // moves on to the next page.
        if (iFreeVertices >= p_iVertices && iFreeIndices >= p_iIndices) {
            if (CVertexHeapAlloc* pxAlloc = m_xHeap.NewAlloc(pxPage, p_iVertices, p_iIndices)) {
                return pxAlloc;
            }
        }
    }
    // Calling an empty std::function would throw, so a missing factory counts as a failed page.
    std::unique_ptr<IHeapPageBuffer> pxBuffer =
        m_xFactory ? m_xFactory(m_iFormat, m_iPageVertices, m_iPageIndices) : nullptr;
    if (pxBuffer == nullptr) {
        return nullptr;
    }
    const int32_t iPage = m_xHeap.AddPage(
        std::make_unique<CVertexHeapPage>(&m_xHeap, std::move(pxBuffer), m_iPageVertices, m_iPageIndices));
    return m_xHeap.NewAlloc(m_xHeap.GetPage(iPage), p_iVertices, p_iIndices);
}

}  // namespace Vesk
