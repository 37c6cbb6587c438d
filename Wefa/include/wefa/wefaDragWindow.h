#pragma once
// The floating window of a drag: follows the mouse, asks the window below
// whether it takes the drop, and on release hands itself over and tells
// the window the drag came from. Source and target are held by handle.
#include "wefa/wefaStaticCtrl.h"

namespace Weve {

class CDragWindow : public CStaticCtrl
{
public:
    static constexpr int32_t kiCursorArrow = 1;  // CT_Arrow
    static constexpr int32_t kiCursorNo = 8;     // CT_No
    static constexpr int32_t kiKeyEscape = 266;
    // Alpha of a bitmap painted from the source window.
    static constexpr int32_t kiPaintedAlpha = 150;

    CDragWindow();
    ~CDragWindow() override;

    // Starts a drag of the source at (x, y); without a bitmap the source is
    // painted into a new one, half see-through.
    static CDragWindow* CreateDrag(CWindow* p_pxSource, int32_t p_iX, int32_t p_iY, int32_t p_iGrabX, int32_t p_iGrabY,
                                   const YStr& p_krIdentifier, const CBitmapPtr& p_krBitmap);

    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    YStr GetClassDescription() const override { return YStr("CDragWindow Identifier: ") + m_sIdentifier; }
    virtual bool OnLButtonDown(const YPnt&) { return true; }
    virtual bool OnLButtonUp(const YPnt& p_krPos);
    virtual bool OnMouseMove(const YPnt& p_krPos);
    virtual bool OnCtrlKey(int32_t p_iKey);

    CWindow* GetSource() const;
    const YStr& GetIdentifier() const { return m_sIdentifier; }
    YPnt GetOriginalPos() const { return m_xOrigin; }
    bool IsDragging() const { return m_bDragging; }

private:
    // The window under the mouse, with this one hidden while asking.
    CWindow* FindTarget();
    bool AskAccept(CWindow* p_pxTarget, const YPnt& p_krMouse);
    bool Drop(CWindowHandle p_iTarget, const YPnt& p_krMouse, bool p_bCancelled);
    void TellSource(CWindowHandle p_iTarget, bool p_bAccepted);
    void EndDrag(bool p_bCancelled);

    bool m_bDragging = false;
    CWindowHandle m_iSource = 0;
    YPnt m_xOrigin{0, 0};
    YPnt m_xGrab{0, 0};
    YStr m_sIdentifier;
};

}  // namespace Weve
