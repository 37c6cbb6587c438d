#pragma once
// A track bar takes dropped track elements and snaps them to the frame
// grid of its track control; the bar view stacks bars in a scrolled view.
#include "wefa/wefaScrollWindow.h"

#include <vector>

namespace Weve {

class CTrackCtrl;
class CTrackElement;

class CTrackBar : public CWindow
{
public:
    CTrackBar() = default;
    explicit CTrackBar(CTrackCtrl* p_pxCtrl);
    ~CTrackBar() override;

    bool AcceptDropWindow(CWindow*, const YPnt&) override { return false; }
    void DropWindow(CWindow* p_pxDragged, const YPnt& p_krMouse) override;
    bool OnResize() override;
    // Refused (false) without a track control.
    virtual bool AddElement(CTrackElement* p_pxElement);

    void SetTrackCtrl(CTrackCtrl* p_pxCtrl);
    CTrackCtrl* GetTrackCtrl() const;
    // The track control's pixels per frame; 0 without one.
    float GetFrameScale() const;
    // x snapped down to the rounded scale, at least 0; a scale that rounds
    // below 1 keeps x.
    static int32_t SnapToFrame(int32_t p_iX, float p_fScale);

private:
    CWindowHandle m_iTrackCtrl = 0;
};

class CTrackBarView : public CScrollWindow2
{
public:
    CTrackBarView();
    ~CTrackBarView() override;

    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return "CTrackBarView"; }

    void AddBar(CWindow* p_pxBar);
    void RemoveBar(CWindow* p_pxBar);
    void RemoveAllBars();
    int32_t NumBars() const { return static_cast<int32_t>(m_aiBars.size()); }
    void LayoutBars();

private:
    std::vector<CWindowHandle> m_aiBars;
};

}  // namespace Weve
