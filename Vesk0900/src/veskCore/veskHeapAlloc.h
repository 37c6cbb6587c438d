#pragma once
// Vertex heap: a few large static buffers (pages) shared by many small
// meshes. Each page hands out vertex and index ranges in pieces through two
// range allocators; an allocation is one mesh's pair of ranges on one page.
// The heap owns its pages and live allocations and keeps the allocations
// queued for drawing in the current frame.
#include "yem/DynArray.h"
#include "yem/yRangeAlloc.h"
#include "yem/yStr.h"

#include <cstdint>
#include <memory>

namespace Vesk {

class CVertexHeap;

// The page's device buffer: one vertex and one 16-bit index buffer,
// locked by range without discarding. A failed lock gives null.
class IHeapPageBuffer
{
public:
    virtual ~IHeapPageBuffer() = default;
    virtual void* LockVertices(int32_t p_iFirst, int32_t p_iCount) = 0;
    virtual void UnlockVertices() = 0;
    virtual uint16_t* LockIndices(int32_t p_iFirst, int32_t p_iCount) = 0;
    virtual void UnlockIndices() = 0;
};

class CVertexHeapPage
{
public:
    // Takes the buffer; ranges over [0, vertices) and [0, indices).
    CVertexHeapPage(CVertexHeap* p_pxHeap, std::unique_ptr<IHeapPageBuffer> p_pxBuffer, int32_t p_iVertices,
                    int32_t p_iIndices);
    CVertexHeapPage(const CVertexHeapPage&) = delete;
    CVertexHeapPage& operator=(const CVertexHeapPage&) = delete;

    // Both ranges or neither: -1 in both outputs and false when either
    // does not fit.
    bool AllocRanges(int32_t p_iVertexCount, int32_t p_iIndexCount, int32_t& po_riFirstVertex,
                     int32_t& po_riFirstIndex);
    void GetLargestFree(int32_t& po_riVertices, int32_t& po_riIndices);
    void FreeRanges(int32_t p_iFirstVertex, int32_t p_iVertexCount, int32_t p_iFirstIndex, int32_t p_iIndexCount);

    CVertexHeap* GetHeap() const { return m_pxHeap; }
    IHeapPageBuffer* GetBuffer() const { return m_pxBuffer.get(); }
    int32_t GetVertexTotal() const { return m_iVertices; }
    int32_t GetIndexTotal() const { return m_viIndexCopy.NumEntries(); }
    // The system-memory copy of the page's indices; null for a range
    // outside the page.
    uint16_t* GetIndexCopy(int32_t p_iFirst, int32_t p_iCount);

private:
    static int32_t LargestFree(const YRangeAlloc& p_krAlloc);

    std::unique_ptr<IHeapPageBuffer> m_pxBuffer;
    DynArray<uint16_t> m_viIndexCopy;
    YRangeAlloc m_xVertexRanges;
    YRangeAlloc m_xIndexRanges;
    int32_t m_iLargestFreeIndices = -1;
    int32_t m_iLargestFreeVertices = -1;
    CVertexHeap* m_pxHeap;
    int32_t m_iVertices;
};

class CVertexHeapAlloc
{
public:
    CVertexHeapAlloc(CVertexHeapPage* p_pxPage, int32_t p_iFirstVertex, int32_t p_iVertexCount, int32_t p_iFirstIndex,
                     int32_t p_iIndexCount);
    CVertexHeapAlloc(const CVertexHeapAlloc&) = delete;
    CVertexHeapAlloc& operator=(const CVertexHeapAlloc&) = delete;

    // False when already locked or when the allocation has no page any more.
    bool Lock(void*& po_rpVertices, uint16_t*& po_rpiIndices);
    void Unlock();

    CVertexHeapPage* m_pxPage;
    int32_t m_iFirstVertex;
    int32_t m_iVertexCount;
    int32_t m_iFirstIndex;
    int32_t m_iIndexCount;
    bool m_bQueued = false;
    int32_t m_iAge = 0;
    bool m_bLocked = false;
    int32_t m_iSortValue = 0;
    uint64_t m_iSortKey = 0;
    const float* m_pkInstanceMatrix = nullptr;
    uint32_t m_viInstanceWords[4] = {};
    // A counted copy, so the name outlives the renderer's next store.
    YStr m_sObjectName;
};

class CVertexHeap
{
public:
    static constexpr int32_t kiDefaultIndexMode = 2;

    CVertexHeap() = default;
    ~CVertexHeap();
    CVertexHeap(const CVertexHeap&) = delete;
    CVertexHeap& operator=(const CVertexHeap&) = delete;

    // <= 0: indices go straight into the page's index buffer; > 0: into the
    // page's system-memory copy, which mode 3 uploads at every unlock.
    void SetIndexMode(int32_t p_iMode) { m_iIndexMode = p_iMode; }
    int32_t GetIndexMode() const { return m_iIndexMode; }

    // Takes the page; returns its index.
    int32_t AddPage(std::unique_ptr<CVertexHeapPage> p_pxPage);
    int32_t NumPages() const { return m_vpxPages.NumEntries(); }
    CVertexHeapPage* GetPage(int32_t p_iIndex) const;

    // A new live allocation on the page, null when the page has no room.
    CVertexHeapAlloc* NewAlloc(CVertexHeapPage* p_pxPage, int32_t p_iVertexCount, int32_t p_iIndexCount);
    void FreeAlloc(CVertexHeapAlloc* p_pxAlloc);

    void NewFrame();
    void Queue(CVertexHeapAlloc* p_pxAlloc, int32_t p_iValue, uint64_t p_iKey);
    // Drawing order: by page, then the low 16 bits of the value, then the
    // whole value, then the key.
    static int32_t CompareQueued(const CVertexHeapAlloc* p_pkA, const CVertexHeapAlloc* p_pkB);
    void SortQueue();

    // Forgets queue, allocations, pages and counters. Allocations still held
    // elsewhere are detached from their (freed) pages: they refuse to lock
    // and FreeAlloc only deletes them.
    void Clear();

    int32_t GetUsedVertices() const { return m_iUsedVertices; }
    int32_t GetUsedIndices() const { return m_iUsedIndices; }
    int32_t NumAllocs() const { return m_vpxAllocs.NumEntries(); }
    int32_t NumQueued() const { return m_vpxQueue.NumEntries(); }
    CVertexHeapAlloc* GetQueued(int32_t p_iIndex) const;

private:
    void DeletePages();

    int32_t m_iIndexMode = kiDefaultIndexMode;
    int32_t m_iUsedVertices = 0;
    int32_t m_iUsedIndices = 0;
    DynArray<CVertexHeapAlloc*> m_vpxAllocs;
    DynArray<CVertexHeapAlloc*> m_vpxQueue;
    DynArray<CVertexHeapPage*> m_vpxPages;
};

}  // namespace Vesk
