#pragma once
// A read-only, scrollable text display: the window text as lines, word
// wrapped to the width when asked, aligned left, centred or right, in one
// font and black.
#include "wefa/wefaScrollWindow.h"

#include <cstdint>
#include <vector>

namespace Weve {

class CDevAbstraction;
class CFont;

class CEdit2 : public CScrollWindow2
{
public:
    enum ETextAlign : int32_t
    {
        TA_Left,
        TA_Center,
        TA_Right
    };
    static constexpr int32_t kiMargin = 5;

    CEdit2();
    CEdit2(const YPnt& p_krPos, const YStr& p_krText);
    ~CEdit2() override;

    void SetText(const YStr& p_krText) override;
    void OnUpdateContent() override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;

    void SetMultiline(bool p_bOn);
    bool GetMultiline() const { return (m_iFlags & 1) != 0; }
    void SetTextAlign(int32_t p_iAlign);
    int32_t GetTextAlign() const { return m_iAlign; }
    void SetTextIndent(int32_t p_iIndent);
    int32_t GetTextIndent() const { return m_iIndent; }
    void SetFont(const YStr& p_krFace, int32_t p_iSize, int32_t p_iWeight);
    CFont* GetFontObject() const { return m_pxFont; }
    const std::vector<YStr>& GetLines() const { return m_asLines; }

private:
    int32_t LineX(int32_t p_iLineWidth) const;

    CFont* m_pxFont = nullptr;
    // The device that made m_pxFont; null while it is the skin's.
    CDevAbstraction* m_pxFontDevice = nullptr;
    int32_t m_iIndent = 0;
    int32_t m_iAlign = TA_Left;
    std::vector<YStr> m_asLines;
    int32_t m_iFlags = 0;
};

}  // namespace Weve
