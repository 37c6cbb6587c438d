/*
 * Keeps one shared string per distinct text and hands out references to it. A hash table with
 * linear probing finds the strings, which live in a separate container; the slots point into them,
 * so that container must not move its elements. References stay valid until Clear.
 */
#include "zslc/zslcTokenTextPool.h"

#include <cstring>
#include <utility>

namespace {

constexpr size_t kiFirstSlots = 256;

uint32_t HashText(const char* p_pkText, size_t p_iLength)
{
    uint32_t uHash = 2166136261u;
    for (size_t i = 0; i < p_iLength; ++i) {
        uHash = (uHash ^ static_cast<unsigned char>(p_pkText[i])) * 16777619u;
    }
    return uHash;
}

}  // namespace

const YStr& CTokenTextPool::Get(const char* p_pkText, size_t p_iLength)
{
    if (m_vxSlots.empty()) {
        m_vxSlots.resize(kiFirstSlots);
    }
    const uint32_t uHash = HashText(p_pkText, p_iLength);
    // The mask works because the slot count is a power of two: 256 at first, then doubled.
    const size_t iMask = m_vxSlots.size() - 1;
    size_t iAt = uHash & iMask;
    for (; m_vxSlots[iAt].m_pkText != nullptr; iAt = (iAt + 1) & iMask) {
        const SSlot& rkSlot = m_vxSlots[iAt];
        if (rkSlot.m_uHash == uHash && rkSlot.m_iLength == p_iLength &&
            std::memcmp(rkSlot.m_pkChars, p_pkText, p_iLength) == 0) {
            return *rkSlot.m_pkText;
        }
    }
    const YStr& rkText = m_xTexts.emplace_back(YStr::OfChars(p_pkText, p_iLength));
    m_vxSlots[iAt] = SSlot{uHash, p_iLength, rkText.c_str(), &rkText};
    // Keeps the table at most half full so that probing ends at an empty slot; the 129th text
    // grows 256 slots to 512.
    if (m_xTexts.size() * 2 > m_vxSlots.size()) {
        Grow();
    }
    return rkText;
}

void CTokenTextPool::Grow()
{
    std::vector<SSlot> vxOld(m_vxSlots.size() * 2);
    std::swap(vxOld, m_vxSlots);
    const size_t iMask = m_vxSlots.size() - 1;
    for (const SSlot& rkSlot : vxOld) {
        if (rkSlot.m_pkText == nullptr) {
            continue;
        }
        size_t iAt = rkSlot.m_uHash & iMask;
        // The stored texts are distinct, so rehashing needs no comparison, only a free slot.
        while (m_vxSlots[iAt].m_pkText != nullptr) {
            iAt = (iAt + 1) & iMask;
        }
        m_vxSlots[iAt] = rkSlot;
    }
}

void CTokenTextPool::Clear()
{
    m_vxSlots.clear();
    m_xTexts.clear();
}

const YStr& ZslcSharedText(const char* p_pkText)
{
    // Strings count their holders without locking: one pool per thread.
    thread_local CTokenTextPool s_xTexts;
    return s_xTexts.Get(p_pkText, std::strlen(p_pkText));
}
