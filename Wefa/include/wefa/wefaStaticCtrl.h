/*
 * Declares two separate label windows that have only CWindow in common, so a change to one does
 * not reach the other. Neither has a text member of its own; each keeps the broken lines beside
 * the text of the base window. CStaticCtrl stores them as offsets, which fit only the text they
 * were computed from, while CStaticCtrlEx stores each line as a string. Fonts differ as well: the
 * first names one by number, the second holds a pointer it may own.
 */
#pragma once
// Labels: CStaticCtrl shows one bitmap or a text in a skin font, broken
// into lines at word boundaries when asked; CStaticCtrlEx has a free font,
// two alignments, word wrap, an outline and a named frame.
#include "wefa/wefaBitmap.h"
#include "wefa/wefaWindow.h"

#include <cstdint>
#include <vector>

namespace Weve {

// Both names are used here only through pointers and references, so declaring them is enough and
// their headers stay out of this one.
class CFont;
class CVisualization;

class CStaticCtrl : public CWindow
{
public:
    // The setters and the constructor take a plain int32_t, so the compiler does not stop a value
    // outside these enums.
    enum ETextAlign : int32_t
    {
        TA_Left,
        TA_Center,
        TA_Right
    };
    enum ESpecialProperty : int32_t
    {
        SP_Normal,
        SP_Selected
    };
    enum EBitmapAlign : int32_t
    {
        BA_Left,
        BA_Center,
        BA_Right,
        BA_Tile
    };

    CStaticCtrl();
    CStaticCtrl(const YPnt& p_krPos, const YStr& p_krText, int32_t p_iAlign);
    CStaticCtrl(const YPnt& p_krPos, const CBitmapPtr& p_krBitmap);
    ~CStaticCtrl() override;

    void AutoSize(bool p_bMayShrink) override;
    void SetText(const YStr& p_krText) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override;
    virtual void SetBitmapAutoSize(bool p_bOn);
    virtual bool GetBitmapAutoSize() const { return m_bAutoSize; }

    // The qualified call bypasses the SetText override, so whatever that adds to the base version
    // is not done here.
    void SetTextRaw(const YStr& p_krText) { CWindow::SetText(p_krText); }
    void SetBitmap(const YStr& p_krFileName);
    void SetBitmap(const CBitmapPtr& p_krBitmap);
    // Empties the bitmap pointer alone; the alignment, auto-size and alpha settings stay for the
    // next bitmap.
    void ClearBitmap() { m_xBitmap.Release(); }
    const CBitmapPtr& GetBitmap() const { return m_xBitmap; }
    void SetWefaAlpha(bool p_bOn);
    bool GetWefaAlpha() const { return m_bWefaAlpha; }
    void SetTextAlign(int32_t p_iAlign);
    int32_t GetTextAlign() const { return m_iTextAlign; }
    void SetSpecialProperty(int32_t p_iProperty);
    int32_t GetSpecialProperty() const { return m_iSpecial; }
    void SetTextIndent(int32_t p_iIndent);
    int32_t GetTextIndent() const { return m_iTextIndent; }
    void SetFontByInt(int32_t p_iFont);
    int32_t GetFont() const { return m_iFont; }
    void SetTextColor(const YColor& p_krColor);
    void RestoreDefaultTextColor();
    bool HasOwnTextColor() const { return m_bOwnTextColor; }
    // Answers the stored colour whether or not it was chosen for this label; HasOwnTextColor tells
    // the two cases apart.
    YColor GetTextColor() const { return m_xTextColor; }
    void SetBitmapAlignment(int32_t p_iAlign);
    int32_t GetBitmapAlignment() const { return m_iBitmapAlign; }
    void SetTextLineBreak(bool p_bOn);
    bool GetTextLineBreak() const { return m_bLineBreak; }

    // Start offsets of the lines, then the text length.
    const std::vector<int32_t>& GetLineTable() const { return m_aiLines; }
    // Not const, unlike the plain getters, so it cannot be called through a const label.
    YPnt GetContentSize();

private:
    CVisualization* GetSkin() const;
    void RebuildLines();
    int32_t MeasureRange(CVisualization& p_rxSkin, int32_t p_iStart, int32_t p_iEnd) const;
    int32_t TextState() const;
    void PaintBitmap(CPaintContext& p_rxContext, CVisualization& p_rxSkin);
    void PaintText(CPaintContext& p_rxContext, CVisualization& p_rxSkin);
    void ApplyColorAttrib(const YStr& p_krValue);

    CBitmapPtr m_xBitmap;
    bool m_bWefaAlpha = true;
    bool m_bAutoSize = true;
    int32_t m_iTextAlign = TA_Center;
    int32_t m_iSpecial = SP_Normal;
    bool m_bOwnTextColor = false;
    YColor m_xTextColor{0xFF000000u};
    int32_t m_iFont = 0;
    int32_t m_iBitmapAlign = BA_Center;
    int32_t m_iTextIndent = 0;
    // Line i starts at entry i and is bounded by entry i + 1. A text of 11 characters broken at 6
    // gives 0, 6, 11: three entries for two lines, so a loop over lines must stop one entry early.
    std::vector<int32_t> m_aiLines;
    bool m_bLineBreak = false;
};

// Not derived from CStaticCtrl despite the similar interface, so a pointer to one never converts
// to the other. Auto-sizing also starts differently: off here, on in CStaticCtrl.
class CStaticCtrlEx : public CWindow
{
public:
    enum EAlignH : int32_t
    {
        TAH_Left,
        TAH_Center,
        TAH_Right
    };
    enum EAlignV : int32_t
    {
        TAV_Top,
        TAV_Center,
        TAV_Bottom
    };

    CStaticCtrlEx();
    CStaticCtrlEx(const YPnt& p_krPos, const YStr& p_krText, int32_t p_iAlignH, int32_t p_iAlignV);
    CStaticCtrlEx(const YPnt& p_krPos, const CBitmapPtr& p_krBitmap);
    ~CStaticCtrlEx() override;

    void SetText(const YStr& p_krText) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnResize() override;
    void OnUpdateContent() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override;

    void SetBitmap(const YStr& p_krFileName);
    void SetBitmap(const CBitmapPtr& p_krBitmap);
    void ClearBitmap() { m_xBitmap.Release(); }
    const CBitmapPtr& GetBitmap() const { return m_xBitmap; }
    void SetFont(const YStr& p_krFace, int32_t p_iSize, int32_t p_iWeight);
    // The font may belong to the label or to the skin, so callers must not delete it. Fetch it
    // again after SetFont instead of keeping the pointer.
    CFont* GetFontObject() const { return m_pxFont; }
    void SetTextAlign(int32_t p_iAlignH, int32_t p_iAlignV);
    int32_t GetTextAlignH() const { return m_iAlignH; }
    int32_t GetTextAlignV() const { return m_iAlignV; }
    void SetSpecialProperty(int32_t p_iProperty);
    int32_t GetSpecialProperty() const { return m_iSpecial; }
    void SetTextIndent(int32_t p_iIndent);
    int32_t GetTextIndent() const { return m_iTextIndent; }
    void SetWefaAlpha(bool p_bOn);
    bool GetWefaAlpha() const { return m_bWefaAlpha; }
    void SetTextColor(const YColor& p_krColor);
    // There is no counterpart to HasOwnTextColor here, so a caller cannot tell a chosen colour
    // from the default.
    YColor GetTextColor() const { return m_xTextColor; }
    void SetTextOutline(bool p_bOn);
    bool GetTextOutline() const { return m_bOutline; }
    void SetWordWrap(bool p_bOn);
    bool GetWordWrap() const { return m_bWordWrap; }
    // Takes a name, but no member keeps it; the getters below answer element numbers instead.
    void SetFrameType(const YStr& p_krName);
    int32_t GetFrameElement() const { return m_iFrameElement; }
    int32_t GetBackgroundElement() const { return m_iBackgroundElement; }
    // Only stores the flag: the label is neither laid out nor resized by this call.
    void SetAutoSizeEx(bool p_bOn) { m_bAutoSize = p_bOn; }
    int32_t GetAutoSizeWidth();
    int32_t GetAutoSizeHeight();
    // Refers to the member itself, so the contents change when the lines are rebuilt; copy them to
    // keep them.
    const std::vector<YStr>& GetLines() const { return m_asLines; }

private:
    CVisualization* GetSkin() const;
    void Layout(bool p_bKeepWidth);
    void SizeToContent(bool p_bKeepWidth);
    int32_t LineHeight() const;
    int32_t WidestLine() const;
    void PaintLines(CPaintContext& p_rxContext);

    CBitmapPtr m_xBitmap;
    bool m_bAutoSize = false;
    bool m_bWefaAlpha = true;
    int32_t m_iAlignH = TAH_Center;
    int32_t m_iAlignV = TAV_Center;
    int32_t m_iSpecial = 0;
    YColor m_xTextColor{0xFF000000u};
    bool m_bOwnTextColor = false;
    // Read together with m_pxFontDevice, which records ownership: when that is set, the font is
    // the label's own and came from that device. Change both together, or a skin font could be
    // taken for an owned one.
    CFont* m_pxFont = nullptr;
    // The device that made m_pxFont; null while it is the skin's.
    CDevAbstraction* m_pxFontDevice = nullptr;
    bool m_bOutline = false;
    int32_t m_iFrameElement = 7;
    int32_t m_iBackgroundElement = 0;
    std::vector<YStr> m_asLines;
    bool m_bWordWrap = false;
    int32_t m_iTextIndent = 0;
};

}  // namespace Weve
