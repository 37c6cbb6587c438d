#pragma once
// The least scroll-bar control the scrolled views need: position, range,
// page size and step, and "sSBChang" posted to the parent on a change.
#include "wefa/wefaWindow.h"

namespace Weve {

enum EScrollBarKind : int32_t
{
    SBK_Horizontal = 1,
    SBK_Vertical = 2
};

class CScrollBar : public CWindow
{
public:
    CScrollBar(int32_t p_iKind, int32_t p_iRange);
    YStr GetClassDescription() const override { return "CScrollBar"; }

    void SetPageSize(int32_t p_iPage);
    // Clamped to 0 .. range - page; the parent hears of a change.
    void SetScrollPos(int32_t p_iPos);
    void SetScrollRange(int32_t p_iRange);
    void SetScrollSpeed(int32_t p_iStep) { m_iStep = p_iStep < 1 ? 1 : p_iStep; }
    int32_t GetScrollPos() const { return m_iPos; }
    int32_t GetScrollRange() const { return m_iRange; }
    int32_t GetPageSize() const { return m_iPage; }
    int32_t GetScrollSpeed() const { return m_iStep; }
    int32_t GetKind() const { return m_iKind; }

private:
    int32_t ClampPos(int32_t p_iPos) const;

    int32_t m_iKind;
    int32_t m_iRange;
    int32_t m_iPage = 0;
    int32_t m_iPos = 0;
    int32_t m_iStep = 1;
};

}  // namespace Weve
