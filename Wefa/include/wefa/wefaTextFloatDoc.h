#pragma once
// Formatted text: plain text with "\{...}" command groups becomes a flat list
// of items (words, images, breaks, parameter changes) that is laid out into
// lines. The owning window measures the items and draws them.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace Weve {

// clang-format off
enum ETextFloatType : uint32_t
{
    TFT_Text        = 0,
    TFT_Para        = 0x1,
    TFT_Break       = 0x2,
    TFT_FloatLeft   = 0x10,
    TFT_FloatRight  = 0x20,
    TFT_Image       = 0x40,
    TFT_AlignLeft   = 0x80,
    TFT_AlignRight  = 0x100,
    TFT_AlignCenter = 0x200,
    TFT_AlignBlock  = 0x400,
    TFT_ImgOffset   = 0x800,
    TFT_ImgSpacing  = 0x1000,
    TFT_Indent      = 0x2000,
    TFT_FirstIndent = 0x4000,
    TFT_HangPunct   = 0x10000,
    TFT_LineSpacing = 0x20000,
    TFT_ParaSpacing = 0x40000,
    TFT_MarginLeft  = 0x80000,
    TFT_MarginRight = 0x100000,
    TFT_BaseOffset  = 0x200000,
    TFT_WordSpacing = 0x400000,
    TFT_Font        = 0x800000,
    TFT_Color       = 0x1000000,
    TFT_ColorPop    = 0x2000000,
    TFT_Link        = 0x4000000,
    TFT_TabPercent  = 0x8000000,
    TFT_TabAbs      = 0x10000000,
    TFT_Comment     = 0x20000000,
    TFT_Object      = 0x40000000,
    TFT_NoStep      = 0x80000000
};
// clang-format on

class CTextFloatItem
{
public:
    bool IsVisible() const;
    bool IsFloat() const { return (m_iType == TFT_FloatLeft || m_iType == TFT_FloatRight) && IsVisible(); }
    // Images and named objects, which the owner sizes like pictures.
    bool IsPicture() const;

    double m_fX = 0.0;
    double m_fY = 0.0;
    double m_fWidth = 0.0;
    double m_fDescent = 0.0;
    double m_fAscent = 0.0;
    double m_fRaise = 0.0;
    YStr m_sText;
    uint32_t m_iType = TFT_Text;
    int32_t m_iFont = 0;
    int64_t m_iLink = 0;
};

class CTextFloatStyle
{
public:
    YStr m_sName;
    int32_t m_iAlign = 0;
    int32_t m_iIo = 0;
    int32_t m_iIs = 0;
    int32_t m_iIn = 0;
    int32_t m_iIf = 0;
    int32_t m_iHp = 0;
    int32_t m_iLs = 0;
    int32_t m_iPs = 0;
    int32_t m_iMl = 0;
    int32_t m_iMr = 0;
    int32_t m_iBo = 0;
    int32_t m_iWs = 4;
    int32_t m_iFn = 0;
    int64_t m_iLink = 0;
};

class CTextFloatDocument
{
public:
    // A command's parameter beyond this many bytes is cut.
    static constexpr int32_t kiMaxParamBytes = 255;
    // Items past this many are dropped (with one log line per parse).
    static constexpr int32_t kiMaxItems = 1 << 20;

    void Parse(const char* p_pkText, bool p_bAutoPara);
    void Layout();
    void SetLayoutSize(int32_t p_iWidth, int32_t p_iHeight);
    void SetOrigin(int32_t p_iX, int32_t p_iY);
    void DefineStyle(const YStr& p_krName, const CTextFloatStyle& p_krState);
    bool GetStyle(const YStr& p_krName, CTextFloatStyle& po_rxState) const;
    void Clear();
    int32_t AddItem(const CTextFloatItem& p_krItem);

    int32_t NumItems() const { return static_cast<int32_t>(m_axItems.size()); }
    const CTextFloatItem& GetItem(int32_t p_iIndex) const { return m_axItems[static_cast<size_t>(p_iIndex)]; }
    // For the owner's measuring; marks the layout dirty.
    CTextFloatItem& EditItem(int32_t p_iIndex);
    const CTextFloatStyle& GetState() const { return m_xState; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty() { m_bDirty = true; }
    int32_t GetLayoutWidth() const { return m_iWidth; }
    int32_t GetLayoutHeight() const { return m_iHeight; }
    double GetMinX() const { return m_fMinX; }
    double GetMinY() const { return m_fMinY; }
    double GetMaxRight() const { return m_fMaxRight; }
    double GetMaxBottom() const { return m_fMaxBottom; }

    // Text that must show as typed (player text): no byte of it can open a
    // group, and every byte still shows.
    static YStr EscapeText(const YStr& p_krText);

private:
    friend class CTextFloatLayoutPass;
    // One command of a group: its code (one or two bytes) and its parameter
    // bytes, which stay in the text.
    struct SCommand
    {
        char m_acCode[3] = {};
        const char* m_pkParam = nullptr;
        int32_t m_iParamLength = 0;
        bool Is(const char* p_pkCode) const;
        YStr Param() const;
    };
    const char* ParseGroup(const char* p_pkCursor);
    void ParseCommand(const char* p_pkCommand, int32_t p_iLength);
    bool ParseStateCommand(const SCommand& p_krCmd);
    bool ParseTextCommand(const SCommand& p_krCmd);
    void AddWord(const char* p_pkStart, int32_t p_iLength);
    int32_t PushItem(CTextFloatItem&& p_rrItem);
    void AddCommandItem(uint32_t p_iType, double p_fValue, const YStr& p_krText);
    void UseStyle(const YStr& p_krName);

    // Grown geometrically: a fixed step would copy the whole list again and
    // again for a long text.
    std::vector<CTextFloatItem> m_axItems;
    DynArray<CTextFloatStyle, 16> m_axStyles;
    CTextFloatStyle m_xState;
    int32_t m_iWidth = 1000;
    int32_t m_iHeight = 1000;
    int32_t m_iOriginX = 0;
    int32_t m_iOriginY = 0;
    bool m_bDirty = true;
    bool m_bItemsCut = false;
    double m_fMinX = 0.0;
    double m_fMinY = 0.0;
    double m_fMaxRight = 0.0;
    double m_fMaxBottom = 0.0;
};

}  // namespace Weve
