/*
 * Collects vertices and indices in device buffers so that many small pieces can be drawn together.
 * The writer locks its stream's whole capacity once, hands out consecutive pieces, and on
 * unlocking returns the unused rest, so the stream's written counts match what was used. Flush
 * then draws that part and resets the counts. While an allocation is set, the writer's lock
 * requests go to it and bypass the stream.
 */
#include "veskCore/veskDXGStream.h"

#include "veskCore/veskHeapAlloc.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskCore/veskVertexFormats.h"

#include <cstdio>

namespace Vesk {

namespace {

StreamDebugOutput g_pfDebugOutput = nullptr;

YStr ResourceName(const char* p_pkOwner, const char* p_pkResource)
{
    return YStr::Create("%s: %s", p_pkOwner != nullptr ? p_pkOwner : "", p_pkResource != nullptr ? p_pkResource : "");
}

}  // namespace

StreamDebugOutput SetStreamDebugOutput(StreamDebugOutput p_pfOutput)
{
    StreamDebugOutput pfOld = g_pfDebugOutput;
    g_pfDebugOutput = p_pfOutput;
    return pfOld;
}

CDXGVStream::CDXGVStream(std::unique_ptr<IVStreamBackend> p_pxBackend, int32_t p_iFormat, int32_t p_iPrimitiveType,
                         uint32_t p_iVertexCapacity, uint32_t p_iIndexCapacity, uint32_t p_iId, const char* p_pkOwner,
                         const char* p_pkResource)
    : m_pxBackend(std::move(p_pxBackend)),
      m_iFormat(p_iFormat),
      m_iPrimitiveType(p_iPrimitiveType),
      m_iVertexCapacity(p_iVertexCapacity),
      m_iIndexCapacity(p_iIndexCapacity),
      m_iVertexSize(VertexFormatSize(p_iFormat)),
      m_iId(p_iId),
      m_sName(ResourceName(p_pkOwner, p_pkResource))
{
    if (m_pxBackend) {
        // Attached after all initialisers have run, so the backend sees the format, sizes and name
        // already set.
        m_pxBackend->Attach(*this);
    }
}

CDXGVStream::~CDXGVStream()
{
    if (m_pxBackend) {
        m_pxBackend->Detach(*this);
    }
}

bool CDXGVStream::Fits(uint32_t p_iUsed, uint32_t p_iCount, uint32_t p_iCapacity) const
{
    // Summed in 64 bits: 10 used plus a count of 4294967295 would wrap to 9 in 32 bits and seem to
    // fit.
    return uint64_t(p_iUsed) + p_iCount <= p_iCapacity;
}

bool CDXGVStream::Lock(uint32_t p_iVertexCount, uint32_t p_iIndexCount, void*& po_rpVertices, uint16_t*& po_rpiIndices)
{
    po_rpVertices = nullptr;
    po_rpiIndices = nullptr;
    if (!m_pxBackend || !m_pxBackend->HasVertexBuffer() || !m_pxBackend->HasIndexBuffer() ||
        !Fits(m_iWrittenVertices, p_iVertexCount, m_iVertexCapacity) ||
        !Fits(m_iWrittenIndices, p_iIndexCount, m_iIndexCapacity)) {
        return false;
    }
    // Offsets and sizes are in bytes, two per index: with 6 written and 3 requested, this locks 6
    // bytes at offset 12. Discard is asked for only when nothing is written yet, as it would lose
    // earlier pieces.
    uint16_t* piIndices = m_pxBackend->LockIndices(2 * m_iWrittenIndices, 2 * p_iIndexCount, m_iWrittenIndices == 0);
    if (piIndices == nullptr) {
        return false;
    }
    void* pVertices = m_pxBackend->LockVertices(m_iVertexSize * m_iWrittenVertices, m_iVertexSize * p_iVertexCount,
                                                m_iWrittenVertices == 0);
    if (pVertices == nullptr) {
        // Releases the index buffer so that a failed call leaves neither half locked; the counts
        // have not changed yet.
        m_pxBackend->UnlockIndices();
        return false;
    }
    // The full request counts as written from here on; Unlock later takes off the spare part.
    m_iWrittenVertices += p_iVertexCount;
    m_iWrittenIndices += p_iIndexCount;
    po_rpVertices = pVertices;
    po_rpiIndices = piIndices;
    return true;
}

// Lock counted the whole request, so the spare is subtracted: 1000 vertices locked with 960 spare
// leave 40 written. The counts are corrected even when there is no backend or an unlock fails.
bool CDXGVStream::Unlock(uint32_t p_iSpareVertices, uint32_t p_iSpareIndices)
{
    // More spare room than was written would wrap the counts.
    m_iWrittenIndices -= p_iSpareIndices < m_iWrittenIndices ? p_iSpareIndices : m_iWrittenIndices;
    m_iWrittenVertices -= p_iSpareVertices < m_iWrittenVertices ? p_iSpareVertices : m_iWrittenVertices;
    if (!m_pxBackend) {
        return false;
    }
    bool bOk = true;
    if (m_pxBackend->HasIndexBuffer()) {
        // The unlock call stands before bOk so that it runs whatever the earlier result was.
        bOk = m_pxBackend->UnlockIndices() && bOk;
    }
    if (m_pxBackend->HasVertexBuffer()) {
        bOk = m_pxBackend->UnlockVertices() && bOk;
    }
    return bOk;
}

void* CDXGVStream::LockVB(uint32_t p_iVertexCount)
{
    if (!m_pxBackend || !m_pxBackend->HasVertexBuffer() ||
        !Fits(m_iWrittenVertices, p_iVertexCount, m_iVertexCapacity)) {
        return nullptr;
    }
    void* pVertices = m_pxBackend->LockVertices(m_iVertexSize * m_iWrittenVertices, m_iVertexSize * p_iVertexCount,
                                                m_iWrittenVertices == 0);
    if (pVertices != nullptr) {
        m_iWrittenVertices += p_iVertexCount;
    }
    return pVertices;
}

bool CDXGVStream::UnlockVB()
{
    // Leaves the counts alone, so everything requested through LockVB stays counted as written.
    return m_pxBackend && m_pxBackend->UnlockVertices();
}

int32_t CDXGVStream::Flush()
{
    if (m_iWrittenVertices == 0 && m_iWrittenIndices == 0) {
        return 0;
    }
    const bool bSkip = RenderSwitches().m_bSkipStreamedMeshes;
    const int32_t iResult = m_pxBackend && !bSkip ? m_pxBackend->Draw(*this) : 0;
    // The counts are cleared even when drawing was skipped, so the next lock starts at offset 0
    // with discard.
    MarkDrawn();
    return iResult;
}

void CDXGVStream::MarkDrawn()
{
    m_iWrittenVertices = 0;
    m_iWrittenIndices = 0;
}

void CVStreamWriter::SetStream(CDXGVStream* p_pxStream)
{
    m_xStream = p_pxStream;
    // Only the bookkeeping is dropped. A lock held on the previous stream is not released here, so
    // call Unlock before changing streams.
    Forget();
    m_pxAlloc = nullptr;
    m_iVertexSize = p_pxStream != nullptr ? VertexFormatSize(p_pxStream->GetFormat()) : 0;
}

void CVStreamWriter::SetAllocation(CVertexHeapAlloc* p_pxAlloc)
{
    if (m_pxAlloc != nullptr) {
        m_pxAlloc->Unlock();
    }
    // The new allocation is not locked until a piece is requested; null sends requests back to the
    // stream.
    m_pxAlloc = p_pxAlloc;
}

void CVStreamWriter::Forget()
{
    // IsLocked tests this pointer, so clearing it is what marks the writer as unlocked.
    m_pcVertexBase = nullptr;
    m_piIndexBase = nullptr;
    m_iVerticesUsed = 0;
    m_iIndicesUsed = 0;
}

// The negative counts are tested before the casts, because -1 as unsigned would be 4294967295 and
// admit any request. The writer's own base pointers and used counts stay untouched, so IsLocked
// speaks only of the stream.
bool CVStreamWriter::LockAllocation(uint32_t p_iVertexCount, uint32_t p_iIndexCount, void*& po_rpVertices,
                                    uint16_t*& po_rpiIndices, int32_t& po_riBaseVertex)
{
    // A stale instance made for a smaller sub-mesh must not be overrun.
    if (m_pxAlloc->m_iVertexCount < 0 || m_pxAlloc->m_iIndexCount < 0 ||
        p_iVertexCount > uint32_t(m_pxAlloc->m_iVertexCount) || p_iIndexCount > uint32_t(m_pxAlloc->m_iIndexCount)) {
        return false;
    }
    m_pxAlloc->Unlock();
    if (!m_pxAlloc->Lock(po_rpVertices, po_rpiIndices)) {
        return false;
    }
    po_riBaseVertex = m_pxAlloc->m_iFirstVertex;
    return true;
}

bool CVStreamWriter::WouldOverflow(uint32_t p_iVertexCount, uint32_t p_iIndexCount) const
{
    return m_xStream.Get() != nullptr && (uint64_t(m_iVerticesUsed) + p_iVertexCount > m_xStream->GetVertexCapacity() ||
                                          uint64_t(m_iIndicesUsed) + p_iIndexCount > m_xStream->GetIndexCapacity());
}

bool CVStreamWriter::DoLock(uint32_t p_iVertexCount, uint32_t p_iIndexCount, void*& po_rpVertices,
                            uint16_t*& po_rpiIndices, int32_t& po_riBaseVertex, bool& po_rbFlushed)
{
    po_rbFlushed = false;
    if (p_iVertexCount == 0 || p_iIndexCount == 0) {
        return false;
    }
    if (m_pxAlloc != nullptr) {
        return LockAllocation(p_iVertexCount, p_iIndexCount, po_rpVertices, po_rpiIndices, po_riBaseVertex);
    }
    CDXGVStream* pxStream = m_xStream.Get();
    // A request above the whole capacity is refused before any flush, since even an empty stream
    // could not hold it.
    if (pxStream == nullptr || p_iVertexCount > pxStream->GetVertexCapacity() ||
        p_iIndexCount > pxStream->GetIndexCapacity()) {
        return false;
    }
    if (WouldOverflow(p_iVertexCount, p_iIndexCount)) {
        // This refusal keeps the lock and the pieces already handed out, leaving the flush to the
        // caller.
        if (m_bNoFlush) {
            return false;
        }
        // With a capacity of 1000 and 900 used, a request for 200 lands here and its piece then
        // starts at vertex 0. The flag stays true even if the new lock below fails.
        po_rbFlushed = true;
        UnlockAndFlush();
    }
    if (!IsLocked()) {
        void* pVertices = nullptr;
        // Asking for the full capacity succeeds only while the stream's written counts are both 0.
        // After an Unlock that left pieces in the stream, it must be flushed before the writer can
        // lock it again.
        if (!pxStream->Lock(pxStream->GetVertexCapacity(), pxStream->GetIndexCapacity(), pVertices, m_piIndexBase)) {
            if (g_pfDebugOutput != nullptr) {
                char vcLine[64];
                std::snprintf(vcLine, sizeof(vcLine), "Lock failed %d %d", int(pxStream->GetVertexCapacity()),
                              int(pxStream->GetIndexCapacity()));
                g_pfDebugOutput(vcLine);
            }
            Forget();
            return false;
        }
        m_pcVertexBase = static_cast<uint8_t*>(pVertices);
        m_iVerticesUsed = 0;
        m_iIndicesUsed = 0;
    }
    // After a first piece of 4 vertices and 6 indices, the second gets base vertex 4 and an index
    // pointer 6 entries further on.
    po_riBaseVertex = int32_t(m_iVerticesUsed);
    po_rpVertices = m_pcVertexBase + size_t(m_iVertexSize) * m_iVerticesUsed;
    po_rpiIndices = m_piIndexBase + m_iIndicesUsed;
    m_iVerticesUsed += p_iVertexCount;
    m_iIndicesUsed += p_iIndexCount;
    return true;
}

bool CVStreamWriter::Lock(uint32_t p_iVertexCount, uint32_t p_iIndexCount, void*& po_rpVertices,
                          uint16_t*& po_rpiIndices, int32_t& po_riBaseVertex)
{
    bool bFlushed = false;
    return DoLock(p_iVertexCount, p_iIndexCount, po_rpVertices, po_rpiIndices, po_riBaseVertex, bFlushed);
}

void CVStreamWriter::Advance(uint32_t p_iVertexCount, uint32_t p_iIndexCount)
{
    if (!IsLocked()) {
        return;
    }
    // Takes the unused amount, not the written one: after reserving 100 and filling 60, pass 40.
    // Clamping keeps the count from wrapping below 0.
    m_iVerticesUsed -= p_iVertexCount < m_iVerticesUsed ? p_iVertexCount : m_iVerticesUsed;
    m_iIndicesUsed -= p_iIndexCount < m_iIndicesUsed ? p_iIndexCount : m_iIndicesUsed;
}

bool CVStreamWriter::Unlock()
{
    bool bOk = true;
    CDXGVStream* pxStream = m_xStream.Get();
    if (IsLocked() && pxStream != nullptr) {
        // Everything not handed out is spare, so the stream's written counts end up equal to the
        // writer's used counts.
        bOk = pxStream->Unlock(pxStream->GetVertexCapacity() - m_iVerticesUsed,
                               pxStream->GetIndexCapacity() - m_iIndicesUsed);
    }
    Forget();
    return bOk;
}

int32_t CVStreamWriter::UnlockAndFlush()
{
    CDXGVStream* pxStream = m_xStream.Get();
    if (pxStream == nullptr) {
        return 0;
    }
    if (IsLocked()) {
        // Must precede Flush, which would otherwise see the full capacity as written. Without a
        // held lock nothing is drawn here, so pieces left by an earlier Unlock need the stream's
        // own Flush.
        Unlock();
        return pxStream->Flush();
    }
    Forget();
    return 0;
}

}  // namespace Vesk
