/*
 * Stores the bone matrices of skeletons in a fixed number of slots and keeps a shader-ready
 * palette beside them. Save takes a slot index from the free stack, notes it on the used stack and
 * fills the slot; Get and GetMatrices then read it by that index. Recycle returns all used slots
 * at once, after which a new Save may overwrite what earlier indices refer to.
 */
#include "veskCore/veskSkeletonBuffer.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

void CIndexStack::Push(int32_t p_iIndex)
{
    if (m_iSize < kiFixed) {
        m_aiFixed[m_iSize] = p_iIndex;
    } else {
        // Pop leaves old entries in the overflow vector, so it is first cut to the live ones;
        // otherwise the new entry would not land at the position Pop reads.
        m_viOverflow.resize(static_cast<size_t>(m_iSize - kiFixed));
        m_viOverflow.push_back(p_iIndex);
    }
    ++m_iSize;
}

bool CIndexStack::Pop(int32_t& po_riIndex)
{
    if (m_iSize < 1) {
        return false;
    }
    // The size still counts the entry being taken, so its position is m_iSize - 1.
    po_riIndex = m_iSize > kiFixed ? m_viOverflow[static_cast<size_t>(m_iSize - 1 - kiFixed)] : m_aiFixed[m_iSize - 1];
    --m_iSize;
    return true;
}

CSkeletonBuffer::CSkeletonBuffer() : m_vxSlots(kiSlots)
{
    // Pushed from the highest down so that slot 0 is on top and handed out first.
    for (int32_t i = kiSlots - 1; i >= 0; --i) {
        m_xFree.Push(i);
    }
}

namespace {

// Rows of the palette: the matrix's columns, i.e. the transposed upper 4x3.
void SkeletonPaletteOf(const float* p_pkMatrix, float* po_pfRows)
{
    for (int32_t iRow = 0; iRow < 3; ++iRow) {
        for (int32_t iCol = 0; iCol < 4; ++iCol) {
            // Row 0 takes elements 0, 4, 8 and 12, so the fourth value of each row comes from the
            // matrix's last group of four.
            po_pfRows[iRow * 4 + iCol] = p_pkMatrix[iCol * 4 + iRow];
        }
    }
}

}  // namespace

int32_t CSkeletonBuffer::Save(const float* p_pkMatrices, int32_t p_iCount, bool p_bReplicate)
{
    int32_t iSlot = -1;
    if (!m_xFree.Pop(iSlot)) {
        YLogHook::Log("VeskGfx.GfxObjRenderer", kiLogError,
                      "CGFXObjRenderer::SaveSkeleton [Orvek]\nSkeletonBuffer empty. Increase MAX_SKELETON_CNT");
        return -1;
    }
    m_xUsed.Push(iSlot);
    SSlot& rxSlot = m_vxSlots[static_cast<size_t>(iSlot)];
    // Null matrices still use up a slot, but with no bones, and the getters then return null for
    // it.
    const int32_t iCount = p_pkMatrices == nullptr ? 0 : std::clamp(p_iCount, 0, kiMaxBones);
    // Room for every bone a byte can index, so a record naming a bone
    // beyond the count reads a stale matrix, never past the storage; it is
    // made once, so steady frames allocate nothing.
    if (rxSlot.m_vfMatrices.empty()) {
        rxSlot.m_vfMatrices.assign(static_cast<size_t>(kiMaxBones) * 16, 0.0f);
        rxSlot.m_vfPalette.assign(static_cast<size_t>(kiMaxBones) * kiPaletteFloats, 0.0f);
    }
    rxSlot.m_iBones = iCount;
    for (int32_t i = 0; i < iCount; ++i) {
        // When replicating, only the first matrix is read, and it is copied to every bone.
        const float* pkFrom = p_pkMatrices + (p_bReplicate ? 0 : i * 16);
        std::memcpy(&rxSlot.m_vfMatrices[static_cast<size_t>(i) * 16], pkFrom, 16 * sizeof(float));
        SkeletonPaletteOf(pkFrom, &rxSlot.m_vfPalette[static_cast<size_t>(i) * kiPaletteFloats]);
    }
    return iSlot;
}

// The palette pointer refers to the slot's own storage, whose contents change when the slot is
// saved again.
void CSkeletonBuffer::Get(int32_t p_iSlot, int32_t& po_riCount, const float*& po_rpkPalette) const
{
    po_riCount = 0;
    po_rpkPalette = nullptr;
    if (p_iSlot < 0 || p_iSlot >= kiSlots) {
        return;
    }
    const SSlot& rkSlot = m_vxSlots[static_cast<size_t>(p_iSlot)];
    if (rkSlot.m_iBones > 0) {
        po_riCount = rkSlot.m_iBones;
        po_rpkPalette = rkSlot.m_vfPalette.data();
    }
}

const float* CSkeletonBuffer::GetMatrices(int32_t p_iSlot) const
{
    if (p_iSlot < 0 || p_iSlot >= kiSlots || m_vxSlots[static_cast<size_t>(p_iSlot)].m_iBones == 0) {
        return nullptr;
    }
    return m_vxSlots[static_cast<size_t>(p_iSlot)].m_vfMatrices.data();
}

// Popping reverses the order of use, so slots taken as 0, 1, 2 go back as 2, 1, 0 and slot 0 is
// again first. Bone data and counts are left as they are.
void CSkeletonBuffer::Recycle()
{
    const int32_t iUsed = m_xUsed.Size();
    int32_t iSlot = 0;
    for (int32_t i = 0; i < iUsed && m_xUsed.Pop(iSlot); ++i) {
        m_xFree.Push(iSlot);
    }
}

}  // namespace Vesk
