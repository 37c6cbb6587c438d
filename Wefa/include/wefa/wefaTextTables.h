#pragma once
// The font and colour tables a formatted-text window turns markup into
// drawing with: fonts by small index, colours by name.
#include "wefa/wefaDevAbstraction.h"

#include <vector>

namespace Weve {

class CTextFontTable
{
public:
    CTextFontTable() = default;
    CTextFontTable(const CTextFontTable&) = delete;
    CTextFontTable& operator=(const CTextFontTable&) = delete;
    ~CTextFontTable() { ClearFonts(); }

    // The device that makes (and releases) the fonts of defined entries.
    void SetDevice(CDevAbstraction* p_pxDevice) { m_pxDevice = p_pxDevice; }
    void DefineFont(int32_t p_iIndex, const YStr& p_krFace, int32_t p_iSize, bool p_bBold, bool p_bItalic);
    // The entry uses the given font, which it does not own.
    void SetFontObject(int32_t p_iIndex, CFont* p_pxFont);
    // The same, recorded under a face name and the font's size and style.
    void SetNamedFontObject(int32_t p_iIndex, CFont* p_pxFont, const YStr& p_krFace, int32_t p_iSize, bool p_bBold,
                            bool p_bItalic);
    // The entry's font, made on first use; p_pxFallback (the skin's normal
    // font) outside the table or when the device makes nothing.
    CFont* GetFont(int32_t p_iIndex, CFont* p_pxFallback);
    void ClearFonts();
    void SetStandardFonts();
    int32_t NumFonts() const { return static_cast<int32_t>(m_axFonts.size()); }
    const YStr& GetFace(int32_t p_iIndex) const { return m_axFonts[static_cast<size_t>(p_iIndex)].m_sFace; }
    int32_t GetSize(int32_t p_iIndex) const { return m_axFonts[static_cast<size_t>(p_iIndex)].m_iSize; }
    bool IsBold(int32_t p_iIndex) const { return m_axFonts[static_cast<size_t>(p_iIndex)].m_bBold; }
    bool IsItalic(int32_t p_iIndex) const { return m_axFonts[static_cast<size_t>(p_iIndex)].m_bItalic; }
    CFont* GetFontObject(int32_t p_iIndex) const { return m_axFonts[static_cast<size_t>(p_iIndex)].m_pxFont; }

private:
    struct SEntry
    {
        YStr m_sFace;
        int32_t m_iSize = 0;
        bool m_bItalic = false;
        bool m_bBold = false;
        CFont* m_pxFont = nullptr;
        bool m_bOwned = false;
    };
    void Forget(SEntry& p_rxEntry);

    std::vector<SEntry> m_axFonts;
    CDevAbstraction* m_pxDevice = nullptr;
};

class CTextColorTable
{
public:
    static constexpr int32_t kiBuckets = 256;

    void DefColor(const YStr& p_krName, const YColor& p_krColor);
    // Opaque black and a debugger line for a name not defined.
    YColor GetColor(const YStr& p_krName) const;
    void ClearColors();
    void SetStandardColors();

private:
    struct SEntry
    {
        YStr m_sName;
        YColor m_xColor;
    };
    std::vector<SEntry> m_axBuckets[kiBuckets];
};

}  // namespace Weve
