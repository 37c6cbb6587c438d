#pragma once
// A coloured block on a track bar: selectable, and dragged off its bar by
// moving the mouse with the button held. Its track control is held by
// handle and told about selection and removal.
#include "wefa/wefaWindow.h"

namespace Weve {

class CTrackCtrl;

class CTrackElement : public CWindow
{
public:
    enum EDragType : int32_t
    {
        DT_Move = 0,
        DT_Copy = 1
    };
    static constexpr int32_t kiDraggable = 2;
    static constexpr int32_t kiSelected = 4;

    CTrackElement();
    explicit CTrackElement(const YColor& p_krColor);
    ~CTrackElement() override;

    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool AcceptDropWindow(CWindow*, const YPnt&) override { return false; }
    void DragEnd(bool p_bAccepted, CWindow* p_pxTarget) override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return "CTrackElement"; }
    virtual CTrackElement* Copy() const;
    virtual void SetSelected(bool p_bSelected);
    virtual bool OnLButtonDown(const YPnt& p_krPos);
    virtual bool OnLButtonUp(const YPnt& p_krPos);
    virtual bool OnMouseMove(const YPnt& p_krPos);

    void SetColor(const YColor& p_krColor);
    YColor GetColor() const { return m_xColor; }
    void SetIdentifier(const YStr& p_krIdentifier) { m_sIdentifier = p_krIdentifier; }
    const YStr& GetIdentifier() const { return m_sIdentifier; }
    void SetDragType(int32_t p_iType) { m_iDragType = p_iType == DT_Copy ? DT_Copy : DT_Move; }
    int32_t GetDragType() const { return m_iDragType; }
    bool IsSelected() const { return (m_iState & kiSelected) != 0; }
    void SetDraggable(bool p_bOn) { m_iState = p_bOn ? (m_iState | kiDraggable) : (m_iState & ~kiDraggable); }
    bool IsDraggable() const { return (m_iState & kiDraggable) != 0; }
    void SetTrackCtrl(CTrackCtrl* p_pxCtrl);
    CTrackCtrl* GetTrackCtrl() const;

protected:
    // Where the button went down, in the element's coordinates; -1, -1
    // while no press is in progress.
    const YPnt& GetPressPoint() const { return m_xDragStart; }
    // Ends the press and drags the element (or its copy) off its bar.
    void BeginDrag(const YPnt& p_krMouse);

private:
    void Init(const YColor& p_krColor);

    YColor m_xColor{0xFF000000u};
    YStr m_sIdentifier{"TrackElement"};
    YPnt m_xDragStart{-1, -1};
    int32_t m_iDragType = DT_Move;
    int32_t m_iState = kiDraggable;
    CWindowHandle m_iTrackCtrl = 0;
};

}  // namespace Weve
