#pragma once
// The slider: a track with a thumb that selects an integer position from
// 0 to a range. Changes are posted to the parent as "sSlChn" and reach the
// script's OnChange; with SL_OnlyReleaseChange only the end of a drag does.
#include "wefa/wefaWindow.h"

#include <cstdint>

namespace Weve {

enum ESliderStyle : int32_t
{
    SL_Horizontal = 1,
    SL_Vertical = 2,
    SL_OnlyReleaseChange = 4
};

class CSlider : public CWindow
{
public:
    CSlider();
    // Style and range are stored as given; the size is 100 x 15.
    CSlider(const YPnt& p_krPos, int32_t p_iStyle, int32_t p_iRange);
    ~CSlider() override;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    // The thickness across the track shrinks to the thumb (or the track)
    // once the skin has given both.
    void SetSize(int32_t p_iWidth, int32_t p_iHeight) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return "CSlider"; }
    virtual bool OnChange() { return true; }
    virtual void CalcThumbRect();
    // Points in absolute coordinates.
    virtual bool OnLButtonDown(const YPnt& p_krPos);
    virtual bool OnLButtonUp(const YPnt& p_krPos);
    virtual bool OnMouseMove(const YPnt& p_krPos);
    virtual bool FireOnChange();

    void SetStyle(int32_t p_iStyle);
    // A negative range is 0; lowers the position without an event.
    void SetSliderRange(int32_t p_iRange);
    // Clamped to 0 .. range.
    int32_t SetSliderPos(int32_t p_iPos);
    int32_t GetSliderPos() const { return m_iPos; }
    int32_t GetSliderRange() const { return m_iRange; }
    int32_t GetStyle() const { return m_iStyle; }
    bool IsVertical() const { return (m_iStyle & SL_Vertical) != 0; }
    bool IsDragging() const { return m_bDragging; }
    const YRct& GetThumbRect() const { return m_xThumb; }

    CCallbackMember m_xOnChange;

private:
    void DragTo(const YPnt& p_krLocal);

    int32_t m_iPos = 0;
    int32_t m_iRange = 0;
    int32_t m_iStyle = SL_Horizontal;
    bool m_bDragging = false;
    YRct m_xThumb{0, 0, 0, 0};
    YPnt m_xDragOffset{0, 0};
    int32_t m_iThumbWidth = 0;
    int32_t m_iThumbHeight = 0;
    int32_t m_iTrack = 0;
};

}  // namespace Weve
