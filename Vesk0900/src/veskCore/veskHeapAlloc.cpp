/*
 * Shares large vertex and index buffers among many small meshes and sorts the meshes queued for a
 * frame. NewAlloc reserves a pair of ranges on a page and records the allocation; its holder fills
 * it between Lock and Unlock, and FreeAlloc returns the ranges. A frame runs NewFrame, then Queue
 * collects allocations, SortQueue orders them and GetQueued reads them back. The heap's index mode
 * decides whether Lock exposes the device's index buffer or the page's copy, so it must not change
 * while an allocation is locked.
 */
#include "veskCore/veskHeapAlloc.h"

#include "veskCore/veskObjRendererIf.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace Vesk {

namespace {

constexpr int32_t kiIndexModeUpload = 3;

// Comparing instead of subtracting keeps wide keys from overflowing or being cut to 32 bits.
int32_t Sign(bool p_bLess, bool p_bGreater)
{
    return p_bLess ? -1 : (p_bGreater ? 1 : 0);
}

}  // namespace

// ---- page ----

CVertexHeapPage::CVertexHeapPage(CVertexHeap* p_pxHeap, std::unique_ptr<IHeapPageBuffer> p_pxBuffer,
                                 int32_t p_iVertices, int32_t p_iIndices)
    : m_pxBuffer(std::move(p_pxBuffer)), m_pxHeap(p_pxHeap), m_iVertices(std::max(p_iVertices, 0))
{
    // The copy is allocated in every index mode, and before the ranges, because its length is the
    // page's index total. Negative sizes become 0.
    m_viIndexCopy.Allocate(std::max(p_iIndices, 0));
    m_xVertexRanges.Init(m_iVertices);
    m_xIndexRanges.Init(m_viIndexCopy.NumEntries());
}

bool CVertexHeapPage::AllocRanges(int32_t p_iVertexCount, int32_t p_iIndexCount, int32_t& po_riFirstVertex,
                                  int32_t& po_riFirstIndex)
{
    po_riFirstVertex = -1;
    po_riFirstIndex = -1;
    const int32_t iFirstVertex = m_xVertexRanges.Alloc(p_iVertexCount, YRangeAlloc::kiFirstFit);
    if (iFirstVertex == YRangeAlloc::kNone) {
        return false;
    }
    const int32_t iFirstIndex = m_xIndexRanges.Alloc(p_iIndexCount, YRangeAlloc::kiFirstFit);
    if (iFirstIndex == YRangeAlloc::kNone) {
        // Gives the vertices back so that a failed call leaves the page as it was; the cached free
        // sizes therefore still hold.
        m_xVertexRanges.Free(iFirstVertex, p_iVertexCount);
        return false;
    }
    // -1 marks the cached sizes as stale; 0 cannot, being the true answer for a full page.
    m_iLargestFreeVertices = -1;
    m_iLargestFreeIndices = -1;
    po_riFirstVertex = iFirstVertex;
    po_riFirstIndex = iFirstIndex;
    return true;
}

int32_t CVertexHeapPage::LargestFree(const YRangeAlloc& p_krAlloc)
{
    int32_t iLargest = 0;
    for (int32_t i = 0; i < p_krAlloc.NumEntries(); ++i) {
        const YRangeAlloc::Entry* pkEntry = p_krAlloc.GetEntry(i);
        if (!pkEntry->m_bUsed) {
            iLargest = std::max(iLargest, pkEntry->m_iSize);
        }
    }
    return iLargest;
}

void CVertexHeapPage::GetLargestFree(int32_t& po_riVertices, int32_t& po_riIndices)
{
    // The entries are scanned again only after an allocation or a free has changed them.
    if (m_iLargestFreeVertices == -1) {
        m_iLargestFreeVertices = LargestFree(m_xVertexRanges);
    }
    if (m_iLargestFreeIndices == -1) {
        m_iLargestFreeIndices = LargestFree(m_xIndexRanges);
    }
    po_riVertices = m_iLargestFreeVertices;
    po_riIndices = m_iLargestFreeIndices;
}

void CVertexHeapPage::FreeRanges(int32_t p_iFirstVertex, int32_t p_iVertexCount, int32_t p_iFirstIndex,
                                 int32_t p_iIndexCount)
{
    m_xVertexRanges.Free(p_iFirstVertex, p_iVertexCount);
    m_xIndexRanges.Free(p_iFirstIndex, p_iIndexCount);
    m_iLargestFreeVertices = -1;
    m_iLargestFreeIndices = -1;
}

uint16_t* CVertexHeapPage::GetIndexCopy(int32_t p_iFirst, int32_t p_iCount)
{
    // Subtracting avoids the overflow that first + count could cause. With 100 indices, first 90
    // and count 20 compare 20 > 10 and give null.
    if (p_iFirst < 0 || p_iCount < 0 || p_iCount > m_viIndexCopy.NumEntries() - p_iFirst) {
        return nullptr;
    }
    return m_viIndexCopy.GetData() + p_iFirst;
}

// ---- allocation ----

CVertexHeapAlloc::CVertexHeapAlloc(CVertexHeapPage* p_pxPage, int32_t p_iFirstVertex, int32_t p_iVertexCount,
                                   int32_t p_iFirstIndex, int32_t p_iIndexCount)
    : m_pxPage(p_pxPage),
      m_iFirstVertex(p_iFirstVertex),
      m_iVertexCount(p_iVertexCount),
      m_iFirstIndex(p_iFirstIndex),
      m_iIndexCount(p_iIndexCount)
{
}

bool CVertexHeapAlloc::Lock(void*& po_rpVertices, uint16_t*& po_rpiIndices)
{
    if (m_bLocked || m_pxPage == nullptr) {
        return false;
    }
    IHeapPageBuffer* pxBuffer = m_pxPage->GetBuffer();
    po_rpVertices = pxBuffer->LockVertices(m_iFirstVertex, m_iVertexCount);
    if (m_pxPage->GetHeap()->GetIndexMode() > 0) {
        po_rpiIndices = m_pxPage->GetIndexCopy(m_iFirstIndex, m_iIndexCount);
    } else {
        po_rpiIndices = pxBuffer->LockIndices(m_iFirstIndex, m_iIndexCount);
    }
    // Set even when a buffer lock returned null, so true does not promise usable pointers: the
    // caller checks both, and must call Unlock before it can lock again.
    m_bLocked = true;
    return true;
}

void CVertexHeapAlloc::Unlock()
{
    if (!m_bLocked) {
        return;
    }
    m_bLocked = false;
    // Clear may have removed the page while the allocation was locked; its buffer is gone, so
    // there is nothing to unlock.
    if (m_pxPage == nullptr) {
        return;
    }
    IHeapPageBuffer* pxBuffer = m_pxPage->GetBuffer();
    pxBuffer->UnlockVertices();
    const int32_t iMode = m_pxPage->GetHeap()->GetIndexMode();
    if (iMode <= 0) {
        pxBuffer->UnlockIndices();
        return;
    }
    // In the other positive modes the indices stay in the page's system-memory copy.
    if (iMode != kiIndexModeUpload) {
        return;
    }
    const uint16_t* pkCopy = m_pxPage->GetIndexCopy(m_iFirstIndex, m_iIndexCount);
    uint16_t* piTarget = pxBuffer->LockIndices(m_iFirstIndex, m_iIndexCount);
    if (piTarget == nullptr) {
        return;
    }
    if (pkCopy != nullptr) {
        std::memcpy(piTarget, pkCopy, sizeof(uint16_t) * static_cast<size_t>(m_iIndexCount));
    }
    pxBuffer->UnlockIndices();
}

// ---- heap ----

CVertexHeap::~CVertexHeap()
{
    // Deletes allocations that callers may still hold, unlike Clear. Those detached by an earlier
    // Clear are no longer listed here and remain for their holders to free.
    for (CVertexHeapAlloc* pxAlloc : m_vpxAllocs) {
        delete pxAlloc;
    }
    DeletePages();
}

void CVertexHeap::DeletePages()
{
    for (CVertexHeapPage* pxPage : m_vpxPages) {
        delete pxPage;
    }
    m_vpxPages.Clear();
}

int32_t CVertexHeap::AddPage(std::unique_ptr<CVertexHeapPage> p_pxPage)
{
    return m_vpxPages.AddEntry(p_pxPage.release());
}

CVertexHeapPage* CVertexHeap::GetPage(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_vpxPages.NumEntries() ? m_vpxPages[p_iIndex] : nullptr;
}

CVertexHeapAlloc* CVertexHeap::NewAlloc(CVertexHeapPage* p_pxPage, int32_t p_iVertexCount, int32_t p_iIndexCount)
{
    int32_t iFirstVertex = -1;
    int32_t iFirstIndex = -1;
    if (p_pxPage == nullptr || !p_pxPage->AllocRanges(p_iVertexCount, p_iIndexCount, iFirstVertex, iFirstIndex)) {
        return nullptr;
    }
    auto* pxAlloc = new CVertexHeapAlloc(p_pxPage, iFirstVertex, p_iVertexCount, iFirstIndex, p_iIndexCount);
    m_vpxAllocs.AddEntry(pxAlloc);
    m_iUsedVertices += p_iVertexCount;
    m_iUsedIndices += p_iIndexCount;
    return pxAlloc;
}

void CVertexHeap::FreeAlloc(CVertexHeapAlloc* p_pxAlloc)
{
    if (p_pxAlloc == nullptr) {
        return;
    }
    // After Clear the allocation is no longer ours to count.
    if (m_vpxAllocs.RemoveValue(p_pxAlloc)) {
        m_iUsedVertices -= p_pxAlloc->m_iVertexCount;
        m_iUsedIndices -= p_pxAlloc->m_iIndexCount;
    }
    if (p_pxAlloc->m_pxPage != nullptr && p_pxAlloc->m_iFirstVertex != -1 && p_pxAlloc->m_iFirstIndex != -1) {
        p_pxAlloc->m_pxPage->FreeRanges(p_pxAlloc->m_iFirstVertex, p_pxAlloc->m_iVertexCount, p_pxAlloc->m_iFirstIndex,
                                        p_pxAlloc->m_iIndexCount);
    }
    // A queued allocation must not be drawn after it is gone.
    m_vpxQueue.RemoveValue(p_pxAlloc);
    delete p_pxAlloc;
}

void CVertexHeap::NewFrame()
{
    // List and flags are reset together: an allocation whose flag stayed set would be ignored by
    // Queue in the new frame.
    m_vpxQueue.Clear();
    for (CVertexHeapAlloc* pxAlloc : m_vpxAllocs) {
        ++pxAlloc->m_iAge;
        pxAlloc->m_bQueued = false;
    }
}

void CVertexHeap::Queue(CVertexHeapAlloc* p_pxAlloc, int32_t p_iValue, uint64_t p_iKey)
{
    // The first call in a frame wins; the values of later ones are dropped.
    if (p_pxAlloc == nullptr || p_pxAlloc->m_bQueued) {
        return;
    }
    p_pxAlloc->m_iSortValue = p_iValue;
    p_pxAlloc->m_bQueued = true;
    p_pxAlloc->m_iSortKey = p_iKey;
    p_pxAlloc->m_sObjectName = GetCurrentObjectNameStr();
    m_vpxQueue.AddEntry(p_pxAlloc);
}

int32_t CVertexHeap::CompareQueued(const CVertexHeapAlloc* p_pkA, const CVertexHeapAlloc* p_pkB)
{
    // Pages are ordered by address without subtracting: a difference cut to
    // 32 bits flips sign for pages far apart on 64-bit builds.
    const std::less<const CVertexHeapPage*> xPageLess;
    if (p_pkA->m_pxPage != p_pkB->m_pxPage) {
        return xPageLess(p_pkA->m_pxPage, p_pkB->m_pxPage) ? -1 : 1;
    }
    // The low half ranks above the whole value: 0x20001 comes before 0x10002, and after 0x10001,
    // whose low half is equal. The cast makes the mask read negative values as their two's
    // complement bits, so -1 has low half 0xFFFF.
    const uint32_t iLowA = static_cast<uint32_t>(p_pkA->m_iSortValue) & 0xFFFFu;
    const uint32_t iLowB = static_cast<uint32_t>(p_pkB->m_iSortValue) & 0xFFFFu;
    if (iLowA != iLowB) {
        return Sign(iLowA<iLowB, iLowA> iLowB);
    }
    if (p_pkA->m_iSortValue != p_pkB->m_iSortValue) {
        return Sign(p_pkA->m_iSortValue<p_pkB->m_iSortValue, p_pkA->m_iSortValue> p_pkB->m_iSortValue);
    }
    return Sign(p_pkA->m_iSortKey<p_pkB->m_iSortKey, p_pkA->m_iSortKey> p_pkB->m_iSortKey);
}

void CVertexHeap::SortQueue()
{
    // Stable, so allocations that compare equal stay in the order they were queued.
    std::stable_sort(
        m_vpxQueue.begin(), m_vpxQueue.end(),
        [](const CVertexHeapAlloc* p_pkA, const CVertexHeapAlloc* p_pkB) { return CompareQueued(p_pkA, p_pkB) < 0; });
}

CVertexHeapAlloc* CVertexHeap::GetQueued(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_vpxQueue.NumEntries() ? m_vpxQueue[p_iIndex] : nullptr;
}

void CVertexHeap::Clear()
{
    // Must come before the list is emptied and the pages are deleted, or holders would keep
    // pointers to freed pages. The allocations themselves are not deleted; each holder passes its
    // own to FreeAlloc.
    for (CVertexHeapAlloc* pxAlloc : m_vpxAllocs) {
        pxAlloc->m_pxPage = nullptr;
        pxAlloc->m_iFirstVertex = -1;
        pxAlloc->m_iFirstIndex = -1;
    }
    m_vpxQueue.Clear();
    m_vpxAllocs.Clear();
    DeletePages();
    m_iUsedVertices = 0;
    m_iUsedIndices = 0;
}

}  // namespace Vesk
