#pragma once
// The sizable frame: a see-through rectangle whose 4-pixel border band
// the user drags to resize it between its minimum and maximum size. Base
// of the frame window and the dialogs.
#include "wefa/wefaWindow.h"

#include <cstdint>

namespace Weve {

class CFrame : public CWindow
{
public:
    // Edges being dragged.
    static constexpr int32_t kiEdgeTop = 1;
    static constexpr int32_t kiEdgeLeft = 2;
    static constexpr int32_t kiEdgeBottom = 4;
    static constexpr int32_t kiEdgeRight = 8;
    // Only this band along the border belongs to the frame.
    static constexpr int32_t kiHitBand = 4;
    // A press this near an edge grabs it.
    static constexpr int32_t kiGrip = 10;
    // clang-format off
    static constexpr int32_t kiCursorArrow  = 1;  // CT_Arrow
    static constexpr int32_t kiCursorSizeNS = 2;  // CT_SizeNS
    static constexpr int32_t kiCursorSizeWE = 3;  // CT_SizeWE
    static constexpr int32_t kiCursorNWSE   = 4;  // CT_SizeNWSE
    static constexpr int32_t kiCursorNESW   = 5;  // CT_SizeNESW
    // clang-format on

    CFrame();
    ~CFrame() override;

    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    CWindow* HitTest(const YPnt& p_krAbs) override;
    void Paint(CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CFrame"; }
    // Absolute points.
    virtual bool OnLButtonDown(const YPnt& p_krAbs);
    virtual bool OnLButtonUp(const YPnt& p_krAbs);
    virtual bool OnMouseMove(const YPnt& p_krAbs);

    void SetSizable(bool p_bSizable);
    bool GetSizable() const { return m_bSizable; }
    int32_t GetResizeEdges() const { return m_iResizeEdges; }
    // The cursor type for a pointer at the point, by the zone it is in.
    int32_t CursorAt(const YPnt& p_krAbs) const;

private:
    void ResizeTo(const YPnt& p_krAbs);

    int32_t m_iResizeEdges = 0;
    bool m_bSizable = true;
};

}  // namespace Weve
