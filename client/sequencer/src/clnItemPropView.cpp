/*
 * Shows the rows of a property control as a scrolling column of child controls. Init stores the
 * control and marks the content stale; Rebuild clears the children, asks for each row and stacks
 * what BuildRow makes, and FitContent sizes the scroll area to the result. Edits come back through
 * Report, which passes the text to the control and marks the content stale again only if the
 * control asks for it.
 */
#include "clnSeq/clnItemPropView.h"

#include "clnSeq/clnPropCtrl.h"
#include "wefa/wefaSysColor.h"

#include <algorithm>

CItemPropView::CItemPropView()
{
    SetBackgroundType(Weve::BT_Color);
    SetBackgroundColor(Weve::WefaSysColor(Weve::kiSysColorMenu));
}

CItemPropView::~CItemPropView() = default;

void CItemPropView::Init(CPropCtrl* p_pxPropCtrl)
{
    m_pxPropCtrl = p_pxPropCtrl;
    // The life record is kept beside the raw pointer, so GetPropCtrl can tell that the control is
    // gone without touching the control itself.
    m_xPropLife = p_pxPropCtrl != nullptr ? p_pxPropCtrl->GetLife().Get() : nullptr;
    InvalidateContent();
}

CPropCtrl* CItemPropView::GetPropCtrl() const
{
    return m_xPropLife != nullptr && m_xPropLife->m_bAlive ? m_pxPropCtrl : nullptr;
}

bool CItemPropView::OnResize()
{
    const bool bResult = CScrollWindow2::OnResize();
    InvalidateWindow();
    return bResult;
}

void CItemPropView::Report(int32_t p_iRow, const YStr& p_krText)
{
    CPropCtrl* pxPropCtrl = GetPropCtrl();
    // m_bReady is false while Rebuild adds rows, so text reported by a half-built row does not
    // reach SetProperty.
    if (!m_bReady || pxPropCtrl == nullptr) {
        return;
    }
    // Rebuilt later: the reporting control is still running.
    if (pxPropCtrl->SetProperty(p_iRow, p_krText)) {
        InvalidateContent();
    }
}

void CItemPropView::Rebuild()
{
    DeleteAllChildren();
    InvalidateWindow();
    CPropCtrl* pxPropCtrl = GetPropCtrl();
    if (pxPropCtrl == nullptr) {
        FitContent();
        return;
    }
    m_bReady = false;
    const int32_t iRows = pxPropCtrl->GetNumProperties();
    int32_t iTop = 0;
    for (int32_t iRow = 0; iRow < iRows; ++iRow) {
        const PropRowDesc xRow = pxPropCtrl->GetProperty(iRow);
        const int32_t iHeight = BuildRow(iRow, xRow, iTop);
        if (iHeight > 0) {
            iTop += iHeight + (xRow.m_iKind == kiPropText ? kiTextRowGap : kiRowGap);
        }
    }
    FitContent();
    m_bReady = true;
}

void CItemPropView::FitContent()
{
    int32_t iRight = 0;
    int32_t iBottom = 0;
    const Weve::CWindow* pkBarH = GetScrollBar(Weve::SB_Horz);
    const Weve::CWindow* pkBarV = GetScrollBar(Weve::SB_Vert);
    for (int32_t i = 0; i < NumOwnChildren(); ++i) {
        const Weve::CWindow* pkChild = GetOwnChild(i);
        // The scroll bars are own children too; counting them would let the bars enlarge the area
        // they scroll.
        if (pkChild == nullptr || pkChild == pkBarH || pkChild == pkBarV) {
            continue;
        }
        const YPnt xPos = pkChild->GetStoredPos();
        iRight = std::max(iRight, xPos.x + pkChild->GetWidth());
        iBottom = std::max(iBottom, xPos.y + pkChild->GetHeight());
    }
    SetContentSize(iRight, iBottom);
}
