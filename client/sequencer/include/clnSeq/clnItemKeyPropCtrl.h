#pragma once
// The key rows of a keyed item's track window (VisPath, WalkAct): the frame
// of the key the ruler has selected, and "Delete Key". The ruler holds the
// selection and moves or deletes the key; neither row changes other rows.
#include "clnSeq/clnPropCtrl.h"

#include <cstdint>

class CSeqTrackElement;

namespace cln {
class ISeqEditor;
}

class CItemKeyPropCtrl : public CPropCtrl
{
public:
    static constexpr int32_t kiRowFrame = 0;
    static constexpr int32_t kiRowDelete = 1;

    // p_bLogMoves: the path window notes every key move in the log.
    CItemKeyPropCtrl(CSeqTrackElement& p_rxItem, bool p_bLogMoves) : m_rxItem(p_rxItem), m_bLogMoves(p_bLogMoves) {}

    int32_t GetNumProperties() override { return 2; }
    PropRowDesc GetProperty(int32_t p_iRow) override;
    bool SetProperty(int32_t p_iRow, const YStr& p_krText) override;

private:
    cln::ISeqEditor* GetEditor() const;

    CSeqTrackElement& m_rxItem;
    bool m_bLogMoves;
};
