#pragma once
// The window that shows formatted text: it measures its document with the
// render device, lays it out to its own width and paints words, images,
// links and colour changes, scrolled vertically.
#include "wefa/wefaBitmap.h"
#include "wefa/wefaScrollWindow.h"
#include "wefa/wefaTextFloatDoc.h"
#include "wefa/wefaTextTables.h"

#include <vector>

namespace Weve {

// One image a formatted text shows, loaded once by name.
struct STextFloatImage
{
    CBitmapPtr m_xBitmap;
    YStr m_sName;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
};

class CTextFloatBox : public CScrollWindow2
{
public:
    CTextFloatBox();
    ~CTextFloatBox() override;
    YStr GetClassDescription() const override { return "CTextFloatBox"; }
    bool OnResize() override;
    void OnUpdateContent() override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;

    virtual int32_t GetImageIndex(const YStr& p_krName);
    virtual void DrawImageItem(const CTextFloatItem& p_krItem, CPaintContext& p_rxContext, const YRct& p_krRect);
    virtual void DrawTextItem(const CTextFloatItem& p_krItem, CPaintContext& p_rxContext, const YRct& p_krRect);
    virtual YPnt GetImageSize(const CTextFloatItem& p_krItem);
    // Lays the text out again when it or the window changed; true when it did.
    virtual bool RelayoutIfDirty();

    void AppendFromNativeString(const YStr& p_krText, bool p_bAutoPara);
    void Clear();
    void ClearColors() { m_xColors.ClearColors(); }
    void ClearFonts() { m_xFonts.ClearFonts(); }
    void DefColor(const YStr& p_krName, const YColor& p_krColor) { m_xColors.DefColor(p_krName, p_krColor); }
    void DefineFont(int32_t p_iIndex, const YStr& p_krFace, int32_t p_iSize, bool p_bBold, bool p_bItalic);
    YColor GetColor(const YStr& p_krName) const { return m_xColors.GetColor(p_krName); }
    int32_t GetContentIndentX() const { return m_iIndentX; }
    // The item under a point; the window's own hit test stays beside it.
    using CWindow::HitTest;
    int32_t HitTest(const YPnt& p_xPnt, int32_t p_iTolerance);
    void SetContentIndentX(int32_t p_iIndent);
    void SetStandardColors() { m_xColors.SetStandardColors(); }
    void SetStandardFonts() { m_xFonts.SetStandardFonts(); }

    void SetHighlightLink(int64_t p_iLink);
    int64_t GetHighlightLink() const { return m_iHighlightLink; }
    CFont* GetFont(int32_t p_iIndex);
    void SetFontObject(int32_t p_iIndex, CFont* p_pxFont) { m_xFonts.SetFontObject(p_iIndex, p_pxFont); }
    void SetNamedFontObject(int32_t p_iIndex, CFont* p_pxFont, const YStr& p_krFace, int32_t p_iSize, bool p_bBold,
                            bool p_bItalic)
    {
        m_xFonts.SetNamedFontObject(p_iIndex, p_pxFont, p_krFace, p_iSize, p_bBold, p_bItalic);
    }
    // The colour of plain text, until the skin sets it again.
    void SetTextColor(const YColor& p_krColor) { m_xTextColor = p_krColor; }
    void Relayout();
    bool IsLayoutDirty() const { return m_bLayoutDirty; }

    CTextFloatDocument& GetDocument() { return m_xDoc; }
    const CTextFontTable& GetFontTable() const { return m_xFonts; }
    YColor GetTextColor() const { return m_xTextColor; }
    YColor GetLinkColor() const { return m_xLinkColor; }
    YColor GetHighlightColor() const { return m_xHighlightColor; }
    int32_t NumImages() const { return static_cast<int32_t>(m_axImages.size()); }

protected:
    // The entry of the name in the list, loaded on first use. A name that
    // leaves the data folders (absolute, drive, "..", device) gets a 0 x 0
    // entry and a log line.
    static int32_t FindOrLoadImage(std::vector<STextFloatImage>& p_rxList, const YStr& p_krName, const YStr& p_krBase);
    static void DrawListImage(const std::vector<STextFloatImage>& p_krList, int32_t p_iIndex,
                              CPaintContext& p_rxContext, const YRct& p_krRect);
    static YPnt ListImageSize(const std::vector<STextFloatImage>& p_krList, int32_t p_iIndex);

private:
    void MeasureItems(CDevAbstraction* p_pxDevice);
    void PaintItems(CPaintContext& p_rxContext);

    CTextFloatDocument m_xDoc;
    CTextFontTable m_xFonts;
    YColor m_xTextColor{0xFF000000u};
    YColor m_xLinkColor{0xFF0000B4u};
    YColor m_xHighlightColor{0xFF0055FFu};
    CTextColorTable m_xColors;
    std::vector<YColor> m_axColorStack;
    std::vector<STextFloatImage> m_axImages;
    int64_t m_iHighlightLink = 0;
    int32_t m_iIndentX = 0;
    bool m_bLayoutDirty = true;
};

}  // namespace Weve
