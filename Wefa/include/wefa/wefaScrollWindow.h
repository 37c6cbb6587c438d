#pragma once
// A window whose content may be larger than itself, scrolled by two bars it
// owns and arranges: derived windows only tell it their content size.
#include "wefa/wefaScrollBar.h"
#include "wefa/wefaWindow.h"

namespace Weve {

enum EScrollType : int32_t
{
    ST_AUTO = 0,
    ST_ALWAYS = 1,
    ST_NEVER = 2,
    ST_NUMTYPES = 3
};

enum EScrollBarId : int32_t
{
    SB_Horz = 0,
    SB_Vert = 1
};

class CScrollWindow2 : public CWindow
{
public:
    CScrollWindow2();
    ~CScrollWindow2() override;
    YStr GetClassDescription() const override { return "CScrollWindow2"; }

    void RemoveAllChildren() override;
    void DeleteAllChildren() override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnResize() override;
    bool OnScroll() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    void PaintOverlay(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;

    int32_t GetScrollPosH() const;
    int32_t GetScrollPosV() const;
    int32_t GetScrollType(int32_t p_eBar) const;
    YPnt GetTrueClientSize() const { return YPnt(m_iContentWidth, m_iContentHeight); }
    bool HasScrollBar(int32_t p_eType) const;
    void ScrollToH(int32_t p_iVal);
    void ScrollToV(int32_t p_iVal);
    void SetScrollType(int32_t p_eBar, int32_t p_eScrollType);
    void SetContentSize(int32_t p_iWidth, int32_t p_iHeight);
    CScrollBar* GetScrollBar(int32_t p_eBar) const;
    bool IsBarShown(int32_t p_eBar) const { return p_eBar == SB_Horz ? m_bShowH : m_bShowV; }

protected:
    void ArrangeBars();
    // The window area moved by the scroll offset: where the fixed background lies.
    YRct GetFixedRect() const;
    // Narrows the clip to the inside of the frame for painting the content:
    // answers the narrowed clip (local) and gives the old one (local), which
    // RestoreClip sets back.
    YRct ClipToInside(CPaintContext& p_rxContext, YRct& po_rxOldLocal) const;
    static void RestoreClip(CPaintContext& p_rxContext, const YRct& p_krOldLocal);

private:
    void KeepContentInView(int32_t p_iVisibleWidth, int32_t p_iAreaHeight);
    void PlaceBars(int32_t p_iAreaWidth, int32_t p_iAreaHeight, int32_t p_iVisibleWidth, int32_t p_iVisibleHeight);
    void ReadSkinBarSizes();

    int32_t m_iContentWidth = 100;
    int32_t m_iContentHeight = 100;
    CWindowHandle m_iBarH = 0;
    CWindowHandle m_iBarV = 0;
    int32_t m_iModeH = ST_AUTO;
    int32_t m_iModeV = ST_AUTO;
    int32_t m_iBarWidthV = 15;
    int32_t m_iBarHeightH = 15;
    bool m_bShowH = false;
    bool m_bShowV = false;
    bool m_bArranging = false;
};

}  // namespace Weve
