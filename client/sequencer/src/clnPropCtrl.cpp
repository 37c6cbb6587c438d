/*
 * Maps the rows of an item's property list: row 0 is the start frame, row 1 a separator, and the
 * rest belong to the item's kind.
 */
#include "clnSeq/clnPropCtrl.h"

#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSequence.h"

#include "yem/yStr.h"

#include <cstdlib>

PropRowDesc CItemPropCtrl::GetProperty(int32_t p_iRow)
{
    PropRowDesc xRow;
    if (p_iRow == 0) {
        const CSequence* pkSequence = m_rxItem.GetSequence();
        // Without a sequence the row's second number is 0.
        const int32_t iFrames = pkSequence != nullptr ? cln::SeqFrameD(pkSequence->GetLength()) : 0;
        xRow.m_iKind = kiPropInt;
        xRow.m_sLabel = "start:";
        xRow.m_sChoices = YStr::Create("%d\t%d\t%d", 0, iFrames, 1);
        xRow.m_sValue = YStr::Create("%d", m_rxItem.GetStartFrame());
    } else if (p_iRow == 1) {
        xRow.m_iKind = kiPropSeparator;
    } else if (p_iRow < GetNumProperties()) {
        // Kinds count their own rows from 0, so kiBaseRows is taken off. A row past the end yields
        // an empty description.
        xRow = GetKindRow(p_iRow - kiBaseRows);
    }
    return xRow;
}

bool CItemPropCtrl::SetProperty(int32_t p_iRow, const YStr& p_krText)
{
    if (p_iRow == 0) {
        m_rxItem.SetStart(cln::SeqFrameTime(cln::PropTextInt(p_krText)), false);
        return true;
    }
    if (p_iRow == 1) {
        return true;
    }
    return p_iRow >= kiBaseRows && p_iRow < GetNumProperties() && SetKindRow(p_iRow - kiBaseRows, p_krText);
}

namespace cln {

int32_t PropTextInt(const YStr& p_krText)
{
    return YTextToInt32(p_krText.c_str());
}

double PropTextReal(const YStr& p_krText)
{
    // Reading stops at the first character that doesn't fit: "1.5x" gives 1.5, and text without a
    // number gives 0.
    return std::strtod(p_krText.c_str(), nullptr);
}

}  // namespace cln
