/*
 * Batches small jobs into shared pool streams. BeginJob compares a job with the state left by the
 * previous one, draws the old chunk and fetches a stream if they do not fit together, then locks
 * room for the caller to write. Commit follows the writing and tells the writer how much of the
 * room went unused. Flush draws what is pending and detaches, while Reset detaches without
 * drawing.
 */
#include "veskCore/veskRenderJobStream.h"

#include "veskCore/veskRenderStreamPool.h"
#include "veskCore/veskRenderSwitches.h"

namespace Vesk {

CRenderJobStream::CRenderJobStream(CRenderStreamPool* p_pxPool, IRenderMaterials* p_pxMaterials)
    : m_pxPool(p_pxPool), m_pxMaterials(p_pxMaterials)
{
}

CRenderJobStream::~CRenderJobStream()
{
    // Unlocked first: a stream dropped while locked stays locked for good.
    m_xWriter.Unlock();
    m_xWriter.SetStream(nullptr);
}

void CRenderJobStream::DrawChunk()
{
    if (m_xStream.Get() == nullptr) {
        return;
    }
    // The material is set only now, from the stored fields, so the whole chunk is drawn with the
    // id and flags of its last job.
    if (m_pxMaterials != nullptr) {
        m_pxMaterials->SetMaterialByID(m_iMaterial, m_iFlagsLo, m_iFlagsHi);
    }
    m_xWriter.UnlockAndFlush();
}

bool CRenderJobStream::NeedsNewChunk(int32_t p_iFormat, int32_t p_iType, int32_t p_iMaterial, uint32_t p_iFlagsLo,
                                     uint32_t p_iFlagsHi, uint32_t p_iVerts, uint32_t p_iIndices)
{
    bool bNew = m_xStream.Get() == nullptr;
    // Jobs with different material ids may still share a chunk when both keys agree. A texture key
    // of -1 rules that out, which includes the case without a materials object. The keys are
    // stored even if a new chunk is already certain, because the next job is compared with them.
    if (p_iMaterial != m_iMaterial) {
        const int32_t iTextureKey = m_pxMaterials != nullptr ? m_pxMaterials->GetTextureKey(p_iMaterial) : -1;
        const uint64_t iKey = m_pxMaterials != nullptr ? m_pxMaterials->GetMaterialKey(p_iMaterial) : 0;
        bNew = bNew || iTextureKey == -1 || iTextureKey != m_iTextureKey || iKey != m_iMaterialKey;
        m_iTextureKey = iTextureKey;
        m_iMaterialKey = iKey;
    }
    bNew = bNew || p_iFlagsLo != m_iFlagsLo || p_iFlagsHi != m_iFlagsHi || p_iFormat != m_iFormat ||
           p_iType != m_iPrimitiveType;
    return bNew || m_xWriter.WouldOverflow(p_iVerts, p_iIndices);
}

bool CRenderJobStream::BeginJob(int32_t p_iFormat, int32_t p_iType, int32_t p_iMaterial, uint32_t p_iFlagsLo,
                                uint32_t p_iFlagsHi, uint32_t p_iVerts, uint32_t p_iIndices, void*& po_rpVertices,
                                uint16_t*& po_rpiIndices, int32_t& po_riBaseVertex)
{
    po_rpVertices = nullptr;
    po_rpiIndices = nullptr;
    po_riBaseVertex = 0;
    if (NeedsNewChunk(p_iFormat, p_iType, p_iMaterial, p_iFlagsLo, p_iFlagsHi, p_iVerts, p_iIndices)) {
        // Must come before the fields below are overwritten, since the old chunk needs its own
        // material and flags.
        DrawChunk();
        CDXGVStream* pxStream = m_pxPool != nullptr ? m_pxPool->FindStream(p_iFormat, CRenderStreamPool::kiTriangleList,
                                                                           p_iVerts, p_iIndices, p_iMaterial, 0, 0)
                                                    : nullptr;
        m_xStream = pxStream;
        m_xWriter.SetStream(pxStream);
    }
    // Stored even when no stream was found; the null stream makes the next job ask the pool again.
    m_iMaterial = p_iMaterial;
    m_iFlagsLo = p_iFlagsLo;
    m_iFlagsHi = p_iFlagsHi;
    m_iFormat = p_iFormat;
    m_iPrimitiveType = p_iType;
    if (m_xStream.Get() == nullptr) {
        return false;
    }
    return m_xWriter.Lock(p_iVerts, p_iIndices, po_rpVertices, po_rpiIndices, po_riBaseVertex);
}

bool CRenderJobStream::Commit(uint32_t p_iUnusedVerts, uint32_t p_iUnusedIndices)
{
    m_xWriter.Advance(p_iUnusedVerts, p_iUnusedIndices);
    // With the switch on, a job is drawn as soon as it is committed, but the stream stays attached
    // for the next one.
    if (RenderSwitches().m_bJobStreamForceFlush && m_xStream.Get() != nullptr) {
        DrawChunk();
    }
    return true;
}

void CRenderJobStream::Reset()
{
    m_iMaterial = -1;
    m_iMaterialKey = 0;
    m_iTextureKey = -1;
    m_iFlagsLo = m_iFlagsHi = 0;
    m_iFormat = kiNoFormat;
    m_iPrimitiveType = 1;
    // What was written stays in the stream for the pool to draw.
    m_xWriter.Unlock();
    m_xWriter.SetStream(nullptr);
    m_xStream = nullptr;
}

void CRenderJobStream::Flush()
{
    DrawChunk();
    // The material fields keep their values, yet the null stream forces the next job to fetch a
    // stream.
    m_xWriter.SetStream(nullptr);
    m_xStream = nullptr;
}

}  // namespace Vesk
