#pragma once
// A separator: a window one pixel thick with a line along its length.
#include "wefa/wefaWindow.h"

namespace Weve {

class CLine : public CWindow
{
public:
    enum EAlign : int32_t
    {
        AL_Horizontal,
        AL_Vertical
    };

    // Opaque black, length 100, horizontal (what scripts make without arguments).
    CLine();
    // Grey (70, 70, 70); any non-zero alignment is vertical.
    CLine(const YPnt& p_krPos, int32_t p_iLength, int32_t p_iAlign);

    virtual void SetLength(int32_t p_iLength);
    int32_t GetLength() const { return m_iLength; }
    int32_t GetAlign() const { return m_iAlign; }
    void SetColor(const YColor& p_krColor) { m_xColor = p_krColor; }
    YColor GetColor() const { return m_xColor; }
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    void Paint(CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CLine"; }

private:
    void ApplySize();

    YColor m_xColor{0xFF464646u};
    int32_t m_iLength = 100;
    int32_t m_iAlign = AL_Horizontal;
};

}  // namespace Weve
