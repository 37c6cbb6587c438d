// Building the row controls of the property view, one per row kind.
#include "clnPropFile.h"
#include "clnPropGroups.h"
#include "clnPropLink.h"
#include "clnPropRows.h"
#include "clnSeq/clnItemPropView.h"
#include "clnSeq/clnPropCtrl.h"
#include "wefa/wefaStaticCtrl.h"

namespace {

constexpr int32_t kiPropLabelWidth = 70;
constexpr int32_t kiPropRowHeight = 20;

// Makes the label to the left of a text or spin row. The caller must add it to the view, since
// nothing here gives it a parent.
Weve::CStaticCtrl* PropRowLabel(const YStr& p_krText, int32_t p_iTop)
{
    auto* pxLabel = new Weve::CStaticCtrl(YPnt(0, p_iTop), p_krText, Weve::CStaticCtrl::TA_Left);
    pxLabel->SetSize(kiPropLabelWidth, kiPropRowHeight);
    return pxLabel;
}

// The range pieces of a spin row: integers for kind 1, decimals for kind 2.
double PropRangePiece(const std::vector<YStr>& p_krvsPieces, size_t p_iIndex, bool p_bDecimals)
{
    // A missing piece counts as 0, so choices with only two pieces give a third limit of 0.0
    // instead of a read past the end.
    if (p_iIndex >= p_krvsPieces.size()) {
        return 0.0;
    }
    return p_bDecimals ? cln::PropTextReal(p_krvsPieces[p_iIndex]) : cln::PropTextInt(p_krvsPieces[p_iIndex]);
}

}  // namespace

// Last step of building a row control: sizes it, places it and adds it as a child. It returns the
// height the control reports afterwards, not the one asked for, and Rebuild stacks the next row by
// that.
int32_t CItemPropView::AddRowCtrl(Weve::CWindow* p_pxCtrl, const PropRowDesc& p_krRow, int32_t p_iTop, int32_t p_iWidth,
                                  int32_t p_iHeight)
{
    p_pxCtrl->SetSize(p_iWidth, p_iHeight);
    // Only the top is set here. The left edge is kept because BuildText and BuildSpin have already
    // moved their control to the right of the label.
    p_pxCtrl->SetPos(p_pxCtrl->GetStoredPos().x, p_iTop);
    if (!p_krRow.m_bEnabled) {
        p_pxCtrl->SetDisabled(true);
    }
    AddChild(p_pxCtrl);
    return p_pxCtrl->GetHeight();
}

int32_t CItemPropView::BuildRow(int32_t p_iRow, const PropRowDesc& p_krRow, int32_t p_iTop)
{
    const YStr& krLabel = p_krRow.m_sLabel;
    const YStr& krChoices = p_krRow.m_sChoices;
    switch (p_krRow.m_iKind) {
    case kiPropText:
        return BuildText(p_iRow, p_krRow, p_iTop);
    case kiPropInt:
    case kiPropReal:
        return BuildSpin(p_iRow, p_krRow, p_iTop);
    case kiPropCheck:
        return AddRowCtrl(new CPropCheck(p_iRow, krLabel, krChoices), p_krRow, p_iTop, 100, 20);
    case kiPropTriState:
        return AddRowCtrl(new CPropTriState(p_iRow, krLabel, krChoices), p_krRow, p_iTop, 100, 20);
    case kiPropVector:
        return AddRowCtrl(new CPropVector(p_iRow, krLabel, krChoices), p_krRow, p_iTop, 120, 100);
    case kiPropDayTime:
        return AddRowCtrl(new CPropDayTime(p_iRow, krChoices), p_krRow, p_iTop, 120, 20);
    case kiPropSeparator:
        return AddRowCtrl(new CPropSeparator(), p_krRow, p_iTop, 120, 10);
    case kiPropFile:
        return AddRowCtrl(new CPropFileButton(p_iRow, krChoices, p_krRow.m_sValue), p_krRow, p_iTop, 30, 20);
    case kiPropPicture:
        return AddRowCtrl(new CPropPicture(krChoices), p_krRow, p_iTop, 100, 100);
    case kiPropButton:
        return AddRowCtrl(new CPropButton(p_iRow, krLabel), p_krRow, p_iTop, 100, 25);
    case kiPropToggle:
        return AddRowCtrl(new CPropToggle(p_iRow, krLabel, krChoices), p_krRow, p_iTop, 100, 25);
    case kiPropColor:
        return AddRowCtrl(new CPropColor(p_iRow, krLabel, krChoices), p_krRow, p_iTop, 185, 45);
    case kiPropLink:
        return AddRowCtrl(new CPropLink(p_iRow, krLabel, krChoices, p_krRow.m_sValue), p_krRow, p_iTop, 180, 20);
    default:
        // An unknown kind adds no child, and the 0 makes Rebuild leave neither space nor a gap for
        // it.
        return 0;
    }
}

// One row kind covers two controls. Choices that split at tabs into two or more pieces become a
// list with m_sValue as its current entry; anything less becomes an edit field that shows
// m_sChoices itself, so for a free text row the current text belongs in m_sChoices and m_sValue is
// not read.
int32_t CItemPropView::BuildText(int32_t p_iRow, const PropRowDesc& p_krRow, int32_t p_iTop)
{
    const bool bLabel = !p_krRow.m_sLabel.IsEmpty();
    if (bLabel) {
        AddChild(PropRowLabel(p_krRow.m_sLabel, p_iTop));
    }
    // Without a label the control moves to the left edge, and a list then widens from 120 to 150.
    const int32_t iLeft = bLabel ? kiPropLabelWidth : 0;
    const std::vector<YStr> vsPieces = cln::PropSplit(p_krRow.m_sChoices, '\t', true);
    if (vsPieces.size() < 2) {
        auto* pxEdit = new CPropEdit(p_iRow);
        pxEdit->SetText(p_krRow.m_sChoices);
        pxEdit->SetPos(iLeft, p_iTop);
        return AddRowCtrl(pxEdit, p_krRow, p_iTop, 120, kiPropRowHeight);
    }
    auto* pxList = new CPropChoice(p_iRow);
    pxList->Fill(vsPieces, p_krRow.m_sValue);
    pxList->SetPos(iLeft, p_iTop);
    return AddRowCtrl(pxList, p_krRow, p_iTop, bLabel ? 120 : 150, kiPropRowHeight);
}

int32_t CItemPropView::BuildSpin(int32_t p_iRow, const PropRowDesc& p_krRow, int32_t p_iTop)
{
    const bool bDecimals = p_krRow.m_iKind == kiPropReal;
    Weve::CStaticCtrl* pxLabel = PropRowLabel(p_krRow.m_sLabel, p_iTop);
    // Unlike in BuildText, the label is added even when its text is empty, so the spin control
    // starts at kiPropLabelWidth in either case.
    AddChild(pxLabel);
    const std::vector<YStr> vsPieces = cln::PropSplit(p_krRow.m_sChoices, '\t', false);
    // The fourth piece is optional and selects the constructor with an extra value. Choices of 0,
    // 200 and 1 have three pieces, so they take the short constructor and all three go to
    // SetLimits.
    CPropSpin* pxSpin = vsPieces.size() > 3 ? new CPropSpin(p_iRow, bDecimals, PropRangePiece(vsPieces, 3, bDecimals))
                                            : new CPropSpin(p_iRow, bDecimals);
    pxSpin->SetLimits(PropRangePiece(vsPieces, 0, bDecimals), PropRangePiece(vsPieces, 1, bDecimals),
                      PropRangePiece(vsPieces, 2, bDecimals));
    const YStr& krValue = p_krRow.m_sValue;
    pxSpin->SetValue(bDecimals ? cln::PropTextReal(krValue) : cln::PropTextInt(krValue));
    pxSpin->SetPos(kiPropLabelWidth, p_iTop);
    // AddRowCtrl disables only the spin control, so the label of a disabled decimal row is handled
    // here; an integer row keeps its label enabled.
    if (bDecimals && !p_krRow.m_bEnabled) {
        pxLabel->SetDisabled(true);
    }
    const int32_t iHeight = AddRowCtrl(pxSpin, p_krRow, p_iTop, bDecimals ? 120 : 110, kiPropRowHeight);
    // The reset button is a child of the view in its own right and may be absent. Its height does
    // not count towards the returned row height.
    if (CPropResetButton* pxReset = pxSpin->GetResetButton(); pxReset != nullptr) {
        AddChild(pxReset);
    }
    return iHeight;
}
