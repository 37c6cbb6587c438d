#pragma once
// The object renderer's skeleton buffer: bone matrices saved during a frame
// for draws that happen later (deferred streams, the display-state
// manager's device skinning), each with its palette of three transposed
// rows per bone. Slots are handed out from 0 upwards and all come back at
// the next frame start.
#include <cstdint>
#include <vector>

namespace Vesk {

// A stack of indices: 2048 fixed entries, then an overflow array.
class CIndexStack
{
public:
    static constexpr int32_t kiFixed = 2048;

    void Push(int32_t p_iIndex);
    // False when empty.
    bool Pop(int32_t& po_riIndex);
    int32_t Size() const { return m_iSize; }

private:
    int32_t m_aiFixed[kiFixed] = {};
    std::vector<int32_t> m_viOverflow;
    int32_t m_iSize = 0;
};

class CSkeletonBuffer
{
public:
    static constexpr int32_t kiSlots = 2048;
    // A pose holds 256 bones; longer requests keep their first 256.
    static constexpr int32_t kiMaxBones = 256;
    static constexpr int32_t kiPaletteFloats = 12;

    CSkeletonBuffer();

    // The slot index, or -1 (logged) when every slot is taken this frame.
    // With replicate the first matrix fills every one of the count entries.
    int32_t Save(const float* p_pkMatrices, int32_t p_iCount, bool p_bReplicate);
    // Bone count and palette; 0 and null for a slot not saved.
    void Get(int32_t p_iSlot, int32_t& po_riCount, const float*& po_rpkPalette) const;
    // The saved 4x4 matrices; null for a slot not saved.
    const float* GetMatrices(int32_t p_iSlot) const;
    // Every slot handed out since the last call becomes free again.
    void Recycle();

    int32_t NumUsed() const { return m_xUsed.Size(); }

private:
    struct SSlot
    {
        int32_t m_iBones = 0;
        std::vector<float> m_vfMatrices;
        std::vector<float> m_vfPalette;
    };

    CIndexStack m_xFree;
    CIndexStack m_xUsed;
    std::vector<SSlot> m_vxSlots;
};

}  // namespace Vesk
