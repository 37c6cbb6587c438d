/*
 * The constructor fills the cell and keeps a second copy in m_iRead, which the destructor compares
 * to decide on writing. In between, the base class holds a pointer to the cell.
 */
#include "wefaMsgFieldView.h"

#include <cstring>

namespace Weve {

CMsgFieldView::CMsgFieldView(CZSLProcess* p_pxProcess, const CEvtPointer& p_krEvent, int32_t p_iOffset,
                             int32_t p_iBytes)
    : CInstNativPtr(p_pxProcess, kiTypeNone, kiInstBorrowed),
      m_xEvent(p_krEvent),
      m_iOffset(p_iOffset),
      m_iBytes(p_iBytes)
{
    const uint8_t* pkField = m_xEvent->GetPayload() + m_iOffset;
    if (m_iBytes == 2) {
        int16_t iHalf = 0;
        std::memcpy(&iHalf, pkField, sizeof iHalf);
        m_iCell = iHalf;
    } else if (m_iBytes == 1) {
        // Widened without a sign: 0xFF reads as 255.
        m_iCell = *pkField;
    } else {
        std::memcpy(&m_iCell, pkField, sizeof m_iCell);
    }
    m_iRead = m_iCell;
    SetData(&m_iCell);
}

CMsgFieldView::~CMsgFieldView()
{
    // Only a changed value goes back: a read must not undo another's write.
    if (m_iCell != m_iRead) {
        const uint32_t iValue = static_cast<uint32_t>(m_iCell);
        uint8_t* pField = m_xEvent->GetPayload() + m_iOffset;
        // Low byte first, and higher bits are dropped: 0x12345 in two bytes becomes 45 23.
        for (int32_t i = 0; i < m_iBytes; ++i) {
            pField[i] = static_cast<uint8_t>(iValue >> (8 * i));
        }
    }
    SetData(nullptr);
}

}  // namespace Weve
