// The display-state manager's drawing: the sorted pass's records through
// the chunk index buffer and each heap's queued instances.
#include "veskCore/veskFrameStats.h"
#include "veskCore/veskGfxObjRenderer.h"
#include "veskCore/veskObjRendererIf.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskDisplayStateMgr.h"
#include "veskCore/win/veskHeapAllocWin.h"
#include "veskCore/win/veskMaterialRenderer.h"

#include "yem/yLogHook.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace Vesk {

namespace {

// The position register sits directly below the bone registers. A bone takes three registers, so
// bone n starts at 64 + 3 * n: bone 2 occupies 70 to 72.
constexpr uint32_t kiDsmDrawPositionRegister = 63;
constexpr uint32_t kiDsmDrawBoneRegister = 64;

// Gives null for a null page, a page without a buffer and a buffer of another kind, so callers
// need just one test before they lock or draw.
CDXGVBuffer* DsmPageBuffer(const CVertexHeapPage* p_pkPage)
{
    const IHeapPageBuffer* pkBuffer = p_pkPage != nullptr ? p_pkPage->GetBuffer() : nullptr;
    const CDXGHeapPageBuffer* pkDx = dynamic_cast<const CDXGHeapPageBuffer*>(pkBuffer);
    return pkDx != nullptr ? pkDx->GetVBuffer() : nullptr;
}

}  // namespace

const CVertexHeapAlloc* CDisplayStateMgr::BufferOf(const CDrawRecord& p_krRecord)
{
    const CMeshInstance* pkInst = m_xInstances.Get(p_krRecord.m_iInstance);
    return pkInst != nullptr ? pkInst->m_pxBuffer : nullptr;
}

void CDisplayStateMgr::ApplyKeys(uint64_t p_iTextureKey, uint64_t p_iStateKey)
{
    if (m_xMaterials.Get() != nullptr) {
        m_xMaterials->SetStateKey(DrawKeys::TextureOf(p_iTextureKey, 0), DrawKeys::TextureOf(p_iTextureKey, 1),
                                  DrawKeys::TextureOf(p_iTextureKey, 2), p_iStateKey);
    }
}

// Draws one unskinned record from its page by treating the world matrix as the only bone: the draw
// position is zeroed and the matrix goes to the first three bone registers, so the same register
// layout serves skinned and static records.
void CDisplayStateMgr::DrawStatic(const CDrawRecord& p_krRecord, const CVertexHeapAlloc& p_krBuffer)
{
    CDXGDevice* pxDevice = Device();
    CDXGVBuffer* pxVB = DsmPageBuffer(p_krBuffer.m_pxPage);
    if (pxDevice == nullptr || pxVB == nullptr) {
        return;
    }
    const float afZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    pxDevice->SetVertexShaderConstantF(kiDsmDrawPositionRegister, afZero, 1);
    // The first three columns of the world matrix as rows.
    float afRows[12];
    // The translation in elements 12, 13 and 14 lands in afRows[3], [7] and [11], the fourth
    // component of each row.
    for (int32_t c = 0; c < 3; ++c) {
        for (int32_t r = 0; r < 4; ++r) {
            afRows[4 * c + r] = p_krRecord.m_afMatrix[4 * r + c];
        }
    }
    pxDevice->SetVertexShaderConstantF(kiDsmDrawBoneRegister, afRows, 3);
    // Only pages of mode 3 receive an allocation's indices when it is
    // written; others keep them in memory, and their buffer holds what the
    // last heap flush put there.
    const CVertexHeap* pkHeap = p_krBuffer.m_pxPage->GetHeap();
    if (pkHeap == nullptr || pkHeap->GetIndexMode() != 3) {
        // The copy goes to the allocation's own range, so the draw below uses the same first index
        // in either mode. Without a copy or a lock the draw is skipped, since the range could
        // still hold indices of other meshes.
        const uint16_t* pkSource =
            p_krBuffer.m_pxPage->GetIndexCopy(p_krBuffer.m_iFirstIndex, p_krBuffer.m_iIndexCount);
        uint16_t* piTarget = pkSource != nullptr ? pxVB->LockIndices(uint32_t(p_krBuffer.m_iFirstIndex),
                                                                     uint32_t(p_krBuffer.m_iIndexCount), false)
                                                 : nullptr;
        if (piTarget == nullptr) {
            return;
        }
        std::memcpy(piTarget, pkSource, size_t(p_krBuffer.m_iIndexCount) * sizeof(uint16_t));
        pxVB->UnlockIndices();
    }
    pxDevice->DrawVBuffer(pxVB, p_krBuffer.m_iIndexCount / 3, uint32_t(p_krBuffer.m_iFirstIndex),
                          uint32_t(p_krBuffer.m_iVertexCount), uint32_t(p_krBuffer.m_iFirstVertex));
}

bool CDisplayStateMgr::BeginChunk()
{
    CDXGDevice* pxDevice = Device();
    // Cleared before anything can fail, so that after a failed start CopyIndices and EndChunk do
    // nothing.
    m_piChunk = nullptr;
    if (m_pxChunkBuffer == nullptr || pxDevice == nullptr) {
        return false;
    }
    void* pData = nullptr;
    // Size 0 locks the whole buffer. Discarding lets the driver hand out fresh memory instead of
    // waiting for draws that still read the previous chunk, but the old contents are lost, so each
    // index to be drawn must be written again.
    if (FAILED(m_pxChunkBuffer->Lock(0, 0, &pData, D3DLOCK_DISCARD)) || pData == nullptr) {
        return false;
    }
    pxDevice->GetFrameStats().Count(CFrameStats::kiBufferLocks);
    m_piChunk = static_cast<uint16_t*>(pData);
    return true;
}

// The offset counts indices, not bytes, and the caller has to keep offset plus index count within
// the chunk.
void CDisplayStateMgr::CopyIndices(const CVertexHeapAlloc& p_krBuffer, uint32_t p_iChunkOffset)
{
    if (m_piChunk == nullptr) {
        return;
    }
    const size_t iCount = size_t(p_krBuffer.m_iIndexCount);
    const uint16_t* pkSource = p_krBuffer.m_pxPage->GetIndexCopy(p_krBuffer.m_iFirstIndex, p_krBuffer.m_iIndexCount);
    if (pkSource != nullptr) {
        std::memcpy(m_piChunk + p_iChunkOffset, pkSource, iCount * sizeof(uint16_t));
    } else {
        // Zeros give degenerate triangles that draw nothing, whereas the undefined contents of a
        // discarded buffer could name any vertex.
        std::memset(m_piChunk + p_iChunkOffset, 0, iCount * sizeof(uint16_t));
    }
}

void CDisplayStateMgr::EndChunk()
{
    // The pointer doubles as the locked flag, so a chunk that never opened is not unlocked. The
    // unlock has to come before DrawRun draws from this buffer.
    if (m_piChunk != nullptr) {
        m_pxChunkBuffer->Unlock();
        m_piChunk = nullptr;
    }
}

bool CDisplayStateMgr::UploadBones(int32_t p_iSkeleton, const float p_afPosition[4])
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || m_xObjects.Get() == nullptr) {
        return false;
    }
    int32_t iCount = 0;
    const float* pkBones = nullptr;
    m_xObjects->GetSkeleton(p_iSkeleton, iCount, pkBones);
    // With 50 bones this is 64 + 150 = 214, which fits a limit of 256; 65 bones need 259 and are
    // refused. The sum is made in 64 bits so that a huge count cannot wrap round and pass.
    const int64_t iNeeded = int64_t(kiDsmDrawBoneRegister) + 3 * int64_t(iCount);
    if (iCount < 0 || (iCount > 0 && pkBones == nullptr) || iNeeded > pxDevice->GetMaxVertexShaderConsts()) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "skeleton %d: %d bones do not fit the vertex constants, skipped",
                      int(p_iSkeleton), int(iCount));
        return false;
    }
    pxDevice->SetVertexShaderConstantF(kiDsmDrawPositionRegister, p_afPosition, 1);
    // A skeleton with no bones still succeeds: the position is set and the bone registers keep
    // their earlier values.
    if (iCount > 0) {
        pxDevice->SetVertexShaderConstantF(kiDsmDrawBoneRegister, pkBones, uint32_t(3 * iCount));
    }
    return true;
}

void CDisplayStateMgr::DrawRun(const CChunkRun& p_krRun, int32_t p_iRun, int32_t p_iRuns)
{
    CDXGDevice* pxDevice = Device();
    CDXGVBuffer* pxVB = DsmPageBuffer(p_krRun.m_pkPage);
    if (pxDevice == nullptr || pxVB == nullptr) {
        return;
    }
    if (m_bDumping) {
        char vcLine[128];
        std::snprintf(vcLine, sizeof(vcLine), "FlushDIPChunk: %3d of %3d: tri %4d, %016" PRIx64 " %016" PRIx64 "\n",
                      int(p_iRun), int(p_iRuns), int(p_krRun.m_iIndexCount / 3), p_krRun.m_iStateKey,
                      p_krRun.m_iTextureKey);
        YLogHook::LogText(YLogHook::kpkDebugger, kiLogInfo, vcLine);
        std::fputs(vcLine, stdout);
    }
    // Vertices come from the page and indices from the chunk buffer, so the first index counts
    // from the start of the chunk. The whole page is given as vertex range, which holds wherever
    // in it the run's meshes lie.
    pxDevice->DrawVBuffer(pxVB, int32_t(p_krRun.m_iIndexCount / 3), p_krRun.m_iFirstIndex, pxVB->GetVertexCount(), 0,
                          m_pxChunkBuffer);
}

// Finishes one page of a heap flush: unlocks its indices, as Direct3D needs before drawing, draws
// the collected runs and empties the list for the next page. The first call of a flush comes with
// a null page and an empty list and draws nothing.
void CDisplayStateMgr::DrawPageRuns(CVertexHeapPage* p_pxPage, bool p_bLocked)
{
    CDXGVBuffer* pxVB = DsmPageBuffer(p_pxPage);
    if (pxVB != nullptr && p_bLocked) {
        pxVB->UnlockIndices();
    }
    CDXGDevice* pxDevice = Device();
    for (const SHeapRun& rkRun : m_vxHeapRuns) {
        if (pxVB == nullptr || pxDevice == nullptr || rkRun.m_iCount == 0) {
            continue;
        }
        SetCurrentObjectName(rkRun.m_sLabel.c_str());
        if (m_xMaterials.Get() != nullptr) {
            m_xMaterials->SetMaterialByID(rkRun.m_iMaterial, uint32_t(rkRun.m_iFlags), uint32_t(rkRun.m_iFlags >> 32));
        }
        pxDevice->DrawVBuffer(pxVB, int32_t(rkRun.m_iCount / 3), rkRun.m_iFirst, pxVB->GetVertexCount(), 0);
    }
    m_vxHeapRuns.clear();
}

// Packs the queued allocations' indices one after another from the start of their page's index
// buffer, so that neighbours with equal material and flags become a single draw. This relies on
// the sort: a page change draws the finished page and begins the next at index 0, overwriting the
// indices that were there.
void CDisplayStateMgr::FlushInstances(CMaterialHeap& p_rxHeap)
{
    CVertexHeap& rxHeap = p_rxHeap.Heap();
    if (rxHeap.NumQueued() == 0) {
        return;
    }
    rxHeap.SortQueue();
    m_vxHeapRuns.clear();
    CVertexHeapPage* pxPage = nullptr;
    uint16_t* piTarget = nullptr;
    uint32_t iFilled = 0;
    for (int32_t i = 0; i < rxHeap.NumQueued(); ++i) {
        CVertexHeapAlloc* pxAlloc = rxHeap.GetQueued(i);
        // Being queued counts as use, so the age restarts even for an allocation that is skipped
        // below.
        pxAlloc->m_iAge = 0;
        // Allocations without a range or page have nothing to draw.
        if (pxAlloc->m_pxPage == nullptr || pxAlloc->m_iFirstIndex < 0 || pxAlloc->m_iIndexCount <= 0) {
            continue;
        }
        if (pxAlloc->m_pxPage != pxPage) {
            // The runs hold offsets into the page just filled, so they must be drawn before pxPage
            // moves on.
            DrawPageRuns(pxPage, piTarget != nullptr);
            pxPage = pxAlloc->m_pxPage;
            iFilled = 0;
            CDXGVBuffer* pxVB = DsmPageBuffer(pxPage);
            piTarget = pxVB != nullptr ? pxVB->LockIndices(0, uint32_t(pxPage->GetIndexTotal()), false) : nullptr;
        }
        const uint32_t iCount = uint32_t(pxAlloc->m_iIndexCount);
        const uint16_t* pkSource = pxPage->GetIndexCopy(pxAlloc->m_iFirstIndex, pxAlloc->m_iIndexCount);
        // Skipped allocations leave no gap, because iFilled advances only after a copy. The last
        // test keeps the writes inside the locked range.
        if (piTarget == nullptr || pkSource == nullptr || iFilled + iCount > uint32_t(pxPage->GetIndexTotal())) {
            continue;
        }
        const uint64_t iFlags = pxAlloc->m_iSortKey;
        // Neighbours with 36, 12 and 6 indices and the same material and flags make one run of 54,
        // drawn as 18 triangles; a fourth with another material opens a run at 54. A merged run
        // carries the object name of its first allocation.
        if (m_vxHeapRuns.empty() || m_vxHeapRuns.back().m_iMaterial != pxAlloc->m_iSortValue ||
            m_vxHeapRuns.back().m_iFlags != iFlags) {
            m_vxHeapRuns.push_back({iFilled, 0, pxAlloc->m_iSortValue, iFlags, pxAlloc->m_sObjectName});
        }
        std::memcpy(piTarget + iFilled, pkSource, iCount * sizeof(uint16_t));
        m_vxHeapRuns.back().m_iCount += iCount;
        iFilled += iCount;
    }
    DrawPageRuns(pxPage, piTarget != nullptr);
}

}  // namespace Vesk
