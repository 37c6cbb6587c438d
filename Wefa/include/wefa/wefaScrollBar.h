#pragma once
// The scroll bar: an integer position inside a range, a page of it shown as
// the thumb, two arrow buttons unless switched off, paging clicks and thumb
// dragging. Every change of position is posted to the parent as "sSBChang"
// with the bar as sender.
#include "wefa/wefaButton.h"
#include "wefa/wefaWindow.h"

#include <cstdint>

namespace Weve {

enum EScrollBarStyle : int32_t
{
    SB_Horizontal = 1,
    SB_Vertical = 2,
    SB_NoButtons = 4
};

// An arrow button: a press repeats while held, a double click counts as a
// second press.
class CScrollBarButton : public CBasicButton
{
public:
    explicit CScrollBarButton(int32_t p_iDirection);
    void Paint(CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CScrollBarButton"; }

    // BT_UpArrow .. BT_RightArrow.
    void SetDirection(int32_t p_iDirection) { m_iDirection = p_iDirection; }
    int32_t GetDirection() const { return m_iDirection; }

private:
    int32_t m_iDirection;
};

class CScrollBar : public CWindow
{
public:
    CScrollBar();
    // A negative range is taken as 0.
    CScrollBar(const YPnt& p_krPos, int32_t p_iStyle, int32_t p_iRange);
    ~CScrollBar() override;
    YStr GetClassDescription() const override { return "CScrollBar"; }

    // The thickness follows the skin: a horizontal bar keeps the bar height,
    // a vertical one the bar width, once the skin has given them.
    void SetSize(int32_t p_iWidth, int32_t p_iHeight) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    // Points in absolute coordinates.
    virtual bool OnLButtonDown(const YPnt& p_krPos);
    virtual bool OnLButtonUp(const YPnt& p_krPos);
    virtual bool OnMouseMove(const YPnt& p_krPos);

    // Lowers the position to the new limit without telling the parent.
    void SetScrollRange(int32_t p_iRange);
    // Clamped to 0 .. limit; a change is posted to the parent.
    int32_t SetScrollPos(int32_t p_iPos);
    // Within 1 .. range + 1; re-clamps the position.
    int32_t SetPageSize(int32_t p_iPage);
    int32_t SetScrollSpeed(int32_t p_iSpeed);
    void SetButtons(bool p_bOn);
    void SetStyle(int32_t p_iStyle);

    int32_t GetScrollPos() const { return m_iPos; }
    int32_t GetScrollRange() const { return m_iRange; }
    int32_t GetPageSize() const { return m_iPage; }
    int32_t GetScrollSpeed() const { return m_iSpeed; }
    // The largest position: range - page + 1.
    int32_t GetScrollLimit() const;
    int32_t GetStyle() const { return m_iStyle; }
    bool IsHorizontal() const { return (m_iStyle & SB_Horizontal) != 0; }
    const YRct& GetThumbRect() const { return m_xThumb; }
    bool IsDragging() const { return m_bDragging; }
    // 0 the up/left button, 1 the down/right one; null when absent.
    CScrollBarButton* GetButton(int32_t p_iIndex) const;

private:
    void Init(int32_t p_iStyle, int32_t p_iRange);
    void RecalcThumb();
    void MakeButton(CWindowHandle& po_riHandle);
    void DropButton(CWindowHandle& po_riHandle);
    void DragTo(const YPnt& p_krLocal);
    int32_t Length() const { return IsHorizontal() ? GetWidth() : GetHeight(); }
    int32_t ButtonLength() const { return IsHorizontal() ? m_iButtonLenH : m_iButtonLenV; }
    int32_t Thickness() const { return IsHorizontal() ? m_iBarHeight : m_iBarWidth; }

    int32_t m_iPos = 0;
    int32_t m_iRange = 0;
    int32_t m_iPage = 1;
    int32_t m_iSpeed = 1;
    int32_t m_iStyle = SB_Vertical;
    int32_t m_iBarWidth = 0;
    int32_t m_iBarHeight = 0;
    int32_t m_iButtonLenH = 0;
    int32_t m_iButtonLenV = 0;
    bool m_bDragging = false;
    YRct m_xThumb{0, 0, 0, 0};
    YPnt m_xDragOffset{0, 0};
    CWindowHandle m_iFirst = 0;
    CWindowHandle m_iSecond = 0;
};

}  // namespace Weve
