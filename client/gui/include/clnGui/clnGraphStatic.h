#pragma once
// A static control used as a canvas of coloured lines (a graph, say).
#include "wefa/wefaStaticCtrl.h"

#include <cstdint>
#include <vector>

namespace cln {

// Lines show on the next redraw, in the order added.
class CGraphStatic : public Weve::CStaticCtrl
{
public:
    struct SLine
    {
        int32_t m_iFromX = 0;
        int32_t m_iFromY = 0;
        int32_t m_iToX = 0;
        int32_t m_iToY = 0;
        YColor m_xColor{0xFF000000u};
    };

    CGraphStatic();
    ~CGraphStatic() override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CGraphStatic"; }

    void AddLine(int32_t p_iFromX, int32_t p_iFromY, int32_t p_iToX, int32_t p_iToY, const YColor& p_krColor);
    void ClearCanvas() { m_axLines.clear(); }
    const std::vector<SLine>& GetLines() const { return m_axLines; }

private:
    std::vector<SLine> m_axLines;
};

}  // namespace cln
