/*
 * Shows and edits the frame of the key selected in the editor, and offers a button that deletes
 * it. The row shows sequence frames while the key counts from its item's start, so reading adds
 * the start frame and writing subtracts it. The selection belongs to the editor, so without an
 * editor or a selected key nothing can be changed.
 */
#include "clnSeq/clnItemKeyPropCtrl.h"

#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqKeyEntry.h"
#include "clnSeq/clnSequence.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstdint>

cln::ISeqEditor* CItemKeyPropCtrl::GetEditor() const
{
    const CSequence* pkSequence = m_rxItem.GetSequence();
    return pkSequence != nullptr ? pkSequence->GetEditor() : nullptr;
}

PropRowDesc CItemKeyPropCtrl::GetProperty(int32_t p_iRow)
{
    PropRowDesc xRow;
    if (p_iRow == kiRowFrame) {
        const CSequence* pkSequence = m_rxItem.GetSequence();
        const cln::ISeqEditor* pkEditor = GetEditor();
        const SeqKeyEntry* pkKey = pkEditor != nullptr ? pkEditor->GetSelectedKeyEntry() : nullptr;
        const int32_t iFrames = pkSequence != nullptr ? cln::SeqFrameD(pkSequence->GetLength()) : 0;
        xRow.m_iKind = kiPropInt;
        xRow.m_sLabel = "frame:";
        xRow.m_sChoices = YStr::Create("%d\t%d\t%d", 0, iFrames, 1);
        // A key at 12 in an item starting at frame 30 shows as 42, and entering 50 moves it to 20.
        // With no key selected the row shows the item's start and is disabled.
        xRow.m_sValue = YStr::Create("%d", m_rxItem.GetStartFrame() + (pkKey != nullptr ? pkKey->m_iFrame : 0));
        xRow.m_bEnabled = pkKey != nullptr;
    } else if (p_iRow == kiRowDelete) {
        xRow.m_iKind = kiPropButton;
        xRow.m_sLabel = "Delete Key";
    }
    return xRow;
}

bool CItemKeyPropCtrl::SetProperty(int32_t p_iRow, const YStr& p_krText)
{
    cln::ISeqEditor* pxEditor = GetEditor();
    if (pxEditor == nullptr || pxEditor->GetSelectedKeyEntry() == nullptr) {
        return false;
    }
    if (p_iRow == kiRowFrame) {
        // Subtracting in 64 bits keeps an extreme typed number from overflowing; the result is
        // then clamped back to 32 bits.
        const int64_t iRelative = static_cast<int64_t>(cln::PropTextInt(p_krText)) - m_rxItem.GetStartFrame();
        const auto iFrame = static_cast<int32_t>(std::clamp<int64_t>(iRelative, INT32_MIN, INT32_MAX));
        if (m_bLogMoves) {
            YLogHook::Log(cln::kpkSeqChannel, kiLogInfo, "CItemCtrlVisPath::SetProperty() MoveSelKey -> %d", iFrame);
        }
        pxEditor->MoveSelectedKey(iFrame);
    } else if (p_iRow == kiRowDelete) {
        pxEditor->DeleteSelectedKey();
    }
    return false;
}
