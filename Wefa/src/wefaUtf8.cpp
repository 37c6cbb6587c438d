/*
 * Decodes UTF-8 leniently, one sequence at a time, and converts whole strings to 16-bit units.
 * Broken input raises no error: decoding goes on at the first byte that does not fit.
 */
#include "wefa/wefaUtf8.h"

namespace Weve {

namespace {
// Gives the sequence length and the payload bits of the lead byte. A stray continuation byte, 0x80
// to 0xBF, falls into the two-byte case.
void Utf8LeadShape(uint8_t p_iLead, int32_t& po_riLength, uint32_t& po_riValue)
{
    if (p_iLead >= 0xFC) {
        po_riLength = 6;
        po_riValue = p_iLead & 0x01;
    } else if (p_iLead >= 0xF8) {
        po_riLength = 5;
        po_riValue = p_iLead & 0x03;
    } else if (p_iLead >= 0xF0) {
        po_riLength = 4;
        po_riValue = p_iLead & 0x07;
    } else if (p_iLead >= 0xE0) {
        po_riLength = 3;
        po_riValue = p_iLead & 0x0F;
    } else {
        po_riLength = 2;
        po_riValue = p_iLead & 0x1F;
    }
}
}  // namespace

// Each further byte shifts the value by 6 bits: E2 82 AC gives 2, then 2 * 64 + 2 = 130, then 130
// * 64 + 44 = 8364, the euro sign. po_riUsed is at least 1, even without input, so a calling loop
// moves on.
uint32_t Utf8Decode(const uint8_t* p_pkBytes, int32_t p_iAvail, int32_t& po_riUsed)
{
    po_riUsed = 1;
    if (p_iAvail <= 0) {
        return 0;
    }
    const uint8_t iLead = p_pkBytes[0];
    if (iLead < 0x80) {
        return iLead;
    }
    int32_t iLength = 0;
    uint32_t iValue = 0;
    Utf8LeadShape(iLead, iLength, iValue);
    while (po_riUsed < iLength && po_riUsed < p_iAvail) {
        const uint8_t iByte = p_pkBytes[po_riUsed];
        // Not a continuation byte: the sequence ends early with the value so far, and this byte is
        // left for the next call.
        if (iByte < 0x80 || iByte >= 0xC0) {
            break;
        }
        iValue = iValue * 64 + (iByte & 0x3F);
        ++po_riUsed;
    }
    return iValue;
}

void Utf8ToWide(const YStr& p_krText, std::vector<uint16_t>& po_rxWide, bool p_bAppend)
{
    if (!p_bAppend) {
        po_rxWide.clear();
    }
    const auto* pkBytes = reinterpret_cast<const uint8_t*>(p_krText.c_str());
    const int32_t iLength = p_krText.GetLength();
    for (int32_t i = 0; i < iLength;) {
        int32_t iUsed = 1;
        po_rxWide.push_back(static_cast<uint16_t>(Utf8Decode(pkBytes + i, iLength - i, iUsed)));
        i += iUsed;
    }
}

}  // namespace Weve
