/*
 * Writes a text into one entry of the holder's memory block. The block starts with an entry count
 * and one 32-bit offset per entry; an entry is a change counter followed by the text. SetText
 * checks the index, the offset field and the entry's range against the block size before it
 * writes.
 */
#include "veskCore/veskTextSlot.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace Vesk {

namespace {

int32_t TextSlotReadInt(const uint8_t* p_pkAt)
{
    int32_t iValue = 0;
    std::memcpy(&iValue, p_pkAt, sizeof(iValue));
    return iValue;
}

}  // namespace

bool CTextSlot::SetText(const char* p_pkText)
{
    if (m_iEntry == -1 || m_pxHolder == nullptr) {
        return false;
    }
    uint8_t* pxBlock = m_pxHolder->GetBlock();
    const int64_t iSize = m_pxHolder->GetBlockSize();
    if (pxBlock == nullptr || iSize < 4) {
        return false;
    }
    const int64_t iCount = TextSlotReadInt(pxBlock);
    const int64_t iField = 4 + 4 * static_cast<int64_t>(m_iEntry);
    if (m_iEntry < 0 || m_iEntry >= iCount || iField + 4 > iSize) {
        YLogHook::Log("VeskCore", kiLogWarn, "CTextSlot: no entry %d in the block", m_iEntry);
        return false;
    }
    // The offset counts from its own field: entry 2 has its field at byte 12, and a value of 100
    // there puts the entry at 112.
    const int64_t iEntryAt = iField + TextSlotReadInt(pxBlock + iField);
    if (iEntryAt < 0 || iEntryAt + kiEntryBytes > iSize) {
        YLogHook::Log("VeskCore", kiLogWarn, "CTextSlot: entry %d lies outside its block", m_iEntry);
        return false;
    }
    uint8_t* pxEntry = pxBlock + iEntryAt;
    const size_t iLen = p_pkText == nullptr ? 0 : strnlen(p_pkText, kiTextBytes - 1);
    if (iLen > 0) {
        std::memcpy(pxEntry + 4, p_pkText, iLen);
    }
    pxEntry[4 + iLen] = 0;
    // The counter goes up after the text is written, even if the text is the same; unsigned
    // arithmetic lets it wrap.
    const uint32_t iChanges = static_cast<uint32_t>(TextSlotReadInt(pxEntry)) + 1u;
    std::memcpy(pxEntry, &iChanges, sizeof(iChanges));
    return true;
}

}  // namespace Vesk
