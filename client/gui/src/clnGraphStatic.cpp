#include "clnGui/clnGraphStatic.h"

#include "wefa/wefaPaintContext.h"

namespace cln {

CGraphStatic::CGraphStatic() = default;

CGraphStatic::~CGraphStatic() = default;

void CGraphStatic::AddLine(int32_t p_iFromX, int32_t p_iFromY, int32_t p_iToX, int32_t p_iToY, const YColor& p_krColor)
{
    m_axLines.push_back({p_iFromX, p_iFromY, p_iToX, p_iToY, p_krColor});
}

// Only the lines: the static control's text, bitmap and background are not drawn.
void CGraphStatic::Paint(Weve::CPaintContext& p_rxContext)
{
    for (const SLine& krLine : m_axLines) {
        p_rxContext.DrawLine(YPnt(krLine.m_iFromX, krLine.m_iFromY), YPnt(krLine.m_iToX, krLine.m_iToY),
                             krLine.m_xColor);
    }
}

}  // namespace cln
