#include "wefa/wefaScrollBar.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>

namespace Weve {

namespace {
constexpr int32_t kiScrollBarThickness = 15;
}  // namespace

CScrollBar::CScrollBar(int32_t p_iKind, int32_t p_iRange) : m_iKind(p_iKind), m_iRange(std::max(p_iRange, 0))
{
    if (p_iKind == SBK_Horizontal) {
        SetSize(100, kiScrollBarThickness);
    } else {
        SetSize(kiScrollBarThickness, 100);
    }
}

int32_t CScrollBar::ClampPos(int32_t p_iPos) const
{
    return std::clamp(p_iPos, 0, std::max(m_iRange - m_iPage, 0));
}

void CScrollBar::SetPageSize(int32_t p_iPage)
{
    m_iPage = std::clamp(p_iPage, 0, m_iRange < INT32_MAX ? m_iRange + 1 : INT32_MAX);
    SetScrollPos(m_iPos);
}

void CScrollBar::SetScrollRange(int32_t p_iRange)
{
    m_iRange = std::max(p_iRange, 0);
    m_iPage = std::min(m_iPage, m_iRange < INT32_MAX ? m_iRange + 1 : INT32_MAX);
    SetScrollPos(m_iPos);
}

void CScrollBar::SetScrollPos(int32_t p_iPos)
{
    const int32_t iPos = ClampPos(p_iPos);
    if (iPos == m_iPos) {
        return;
    }
    m_iPos = iPos;
    InvalidateWindow();
    if (GetParentHandle() != 0) {
        CWindowMgr::Get().PostMessage(WefaMakeMessage(UIMsg::sSBChang, m_iPos, m_iKind), GetParentHandle());
    }
}

}  // namespace Weve
