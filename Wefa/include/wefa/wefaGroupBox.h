#pragma once
// A labelled frame that groups controls: the skin's group-box element with
// the caption (the window text), and a transparent client inside the frame
// where every child lands, including the operations on all children.
#include "wefa/wefaClientHostWindow.h"

namespace Weve {

class CGroupBox : public CClientHostWindow
{
public:
    // Caption "GroupBox".
    CGroupBox();
    CGroupBox(const YPnt& p_krPos, const YStr& p_krCaption);

    void RemoveAllChildren() override;
    void DeleteAllChildren() override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    // The client fills the window less the frame widths.
    bool OnResize() override;
    void Paint(CPaintContext& p_rxContext) override;
    // The frame widths come from the skin's metrics.
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override;

private:
    void MakeClient();
};

}  // namespace Weve
