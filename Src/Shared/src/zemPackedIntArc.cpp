/*
 * Moves integers through an archive in one to four bytes, with the archive's mode deciding the
 * direction. DoUInt and DoSInt first map the value to a small unsigned code; Write then picks the
 * shortest form and Read reverses it. Both sides must use the same minimum, since it is not
 * stored.
 */
#include "zemPackedIntArc.h"

#include "yem/yArc.h"

namespace ZEM {

namespace {

// Follow-up bytes of a first byte: its leading bits 0, 10, 110, 111.
int32_t FollowBytes(uint8_t p_byFirst)
{
    if ((p_byFirst & 0x80) == 0) {
        return 0;
    }
    if ((p_byFirst & 0x40) == 0) {
        return 1;
    }
    return (p_byFirst & 0x20) == 0 ? 2 : 3;
}

// Value bits the first byte keeps for each follow-up count.
const uint8_t kabyFirstMask[] = {0x7F, 0x3F, 0x1F, 0x1F};
// Indexed by the follow-up count, like the mask table; the two must agree with FollowBytes.
const uint8_t kabyFirstTag[] = {0x00, 0x80, 0xC0, 0xE0};

}  // namespace

bool CPackedIntArc::Write(uint32_t p_dwDiff)
{
    if (p_dwDiff >= kdwLimit) {
        return false;
    }
    const int32_t iFollow = p_dwDiff < (1u << 7) ? 0 : p_dwDiff < (1u << 14) ? 1 : p_dwDiff < (1u << 21) ? 2 : 3;
    uint8_t abyBytes[4];
    // 300 is 0x12C and needs one follow-up byte: 0x80 | 0x01 gives 0x81, then 0x2C.
    abyBytes[0] = static_cast<uint8_t>(kabyFirstTag[iFollow] | ((p_dwDiff >> (8 * iFollow)) & kabyFirstMask[iFollow]));
    for (int32_t i = 1; i <= iFollow; ++i) {
        abyBytes[i] = static_cast<uint8_t>(p_dwDiff >> (8 * (iFollow - i)));
    }
    const uint32_t iCount = static_cast<uint32_t>(iFollow) + 1;
    return m_rxArc.DoData(abyBytes, iCount) == static_cast<int32_t>(iCount) && m_rxArc.Writing();
}

bool CPackedIntArc::Read(uint32_t& po_rdwDiff)
{
    uint8_t abyBytes[4] = {};
    // The mode is checked after the transfer as well, so a read counts only if the archive is
    // still reading.
    if (m_rxArc.DoData(abyBytes, 1) != 1 || !m_rxArc.Reading()) {
        return false;
    }
    const int32_t iFollow = FollowBytes(abyBytes[0]);
    if (iFollow > 0 &&
        (m_rxArc.DoData(abyBytes + 1, static_cast<uint32_t>(iFollow)) != iFollow || !m_rxArc.Reading())) {
        return false;
    }
    uint32_t dwDiff = abyBytes[0] & kabyFirstMask[iFollow];
    for (int32_t i = 1; i <= iFollow; ++i) {
        dwDiff = (dwDiff << 8) | abyBytes[i];
    }
    po_rdwDiff = dwDiff;
    return true;
}

bool CPackedIntArc::DoUInt(uint32_t& p_rdwValue, uint32_t p_dwMinimum)
{
    if (m_rxArc.Writing()) {
        // A value just below the minimum wraps to a huge difference, which Write refuses: 3 less 5
        // gives 4294967294.
        return Write(p_rdwValue - p_dwMinimum);
    }
    uint32_t dwDiff = 0;
    if (!Read(dwDiff)) {
        return false;
    }
    p_rdwValue = p_dwMinimum + dwDiff;
    return true;
}

bool CPackedIntArc::DoSInt(int32_t& p_riValue)
{
    if (m_rxArc.Writing()) {
        // Widened first because the lowest int32_t has no positive counterpart in 32 bits.
        const int64_t iValue = p_riValue;
        const int64_t iMagnitude = iValue < 0 ? -iValue : iValue;
        if (iMagnitude >= kiSignedLimit) {
            return false;
        }
        return Write(static_cast<uint32_t>(iMagnitude * 2 + (iValue < 0 ? 1 : 0)));
    }
    uint32_t dwCode = 0;
    if (!Read(dwCode)) {
        return false;
    }
    // The lowest bit is the sign: -5 was written as 11, and 11 >> 1 gives 5 again.
    const int32_t iMagnitude = static_cast<int32_t>(dwCode >> 1);
    p_riValue = (dwCode & 1) != 0 ? -iMagnitude : iMagnitude;
    return true;
}

}  // namespace ZEM
