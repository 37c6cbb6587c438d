#pragma once
// One of the display-state manager's five vertex heaps: a CVertexHeap of
// one vertex format whose pages come from a factory, with first-fit
// allocation over the pages.
#include "veskCore/veskHeapAlloc.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Vesk {

class CMaterialHeap
{
public:
    // Makes the device buffer of a new page; null on failure.
    using PageFactory =
        std::function<std::unique_ptr<IHeapPageBuffer>(int32_t p_iFormat, int32_t p_iVertices, int32_t p_iIndices)>;

    // Frees the pages first; page index count = vertices x 3 / 2.
    void Init(int32_t p_iFormat, int32_t p_iPageVertices, PageFactory p_xFactory);
    // First fit over the pages, else a new page; null when the request is
    // empty, larger than a page, or no page can be made.
    CVertexHeapAlloc* Allocate(int32_t p_iVertices, int32_t p_iIndices);
    void FreeAlloc(CVertexHeapAlloc* p_pxAlloc) { m_xHeap.FreeAlloc(p_pxAlloc); }
    void FreePages() { m_xHeap.Clear(); }

    CVertexHeap& Heap() { return m_xHeap; }
    int32_t GetFormat() const { return m_iFormat; }
    int32_t GetPageVertices() const { return m_iPageVertices; }
    int32_t GetPageIndices() const { return m_iPageIndices; }

private:
    CVertexHeap m_xHeap;
    PageFactory m_xFactory;
    int32_t m_iFormat = 0;
    int32_t m_iPageVertices = 0;
    int32_t m_iPageIndices = 0;
};

}  // namespace Vesk
