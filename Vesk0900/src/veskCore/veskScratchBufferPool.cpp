/*
 * Hands out per-frame scratch geometry records and empties them, together with the static and
 * dynamic draw queues, at the end of the frame.
 */
#include "veskCore/veskScratchBufferPool.h"

namespace Vesk {

// The pool keeps ownership; the pointer is valid until FreeBuffers, EndFrame or Destroy. Null
// while disabled.
SScratchRecord* CScratchBufferPool::Acquire(uint32_t p_iVertexCount, uint32_t p_iIndexCount)
{
    if (!m_bEnabled) {
        return nullptr;
    }
    auto xRecord = std::make_unique<SScratchRecord>();
    xRecord->m_vfPositions.resize(size_t(p_iVertexCount) * 3);
    xRecord->m_viIndices.resize(p_iIndexCount);
    m_vxRecords.push_back(std::move(xRecord));
    return m_vxRecords.back().get();
}

void CScratchBufferPool::FreeBuffers()
{
    m_vxRecords.clear();
}

void CScratchBufferPool::EndFrame()
{
    FreeBuffers();
    m_vxStatic.clear();
    // Without the reflection nothing would ever take the queued draws.
    if (!m_bEnabled) {
        m_vxDynamic.clear();
    }
}

void CScratchBufferPool::Destroy()
{
    FreeBuffers();
    m_vxStatic.clear();
    m_vxDynamic.clear();
}

}  // namespace Vesk
