// The markup grammar: words split at bytes up to 0x20, "\{" opens a group of
// ","-separated commands closed by "}", each a two-byte code and a parameter.
#include "wefa/wefaTextFloatDoc.h"
#include "wefa/wefaWindow.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Weve {

namespace {
// Ties a command code to its item type and the style field it sets. ParseStateCommand looks up by
// code, and UseStyle walks the same table to compare two styles, so a new layout value needs just
// one row for both.
struct STextFloatStateCmd
{
    const char* m_pkCode;
    uint32_t m_iType;
    int32_t CTextFloatStyle::*m_pField;
};

// clang-format off
constexpr STextFloatStateCmd kaxTextFloatStateCmds[] = {
    {"io", TFT_ImgOffset,   &CTextFloatStyle::m_iIo}, {"is", TFT_ImgSpacing,  &CTextFloatStyle::m_iIs},
    {"in", TFT_Indent,      &CTextFloatStyle::m_iIn}, {"if", TFT_FirstIndent, &CTextFloatStyle::m_iIf},
    {"hp", TFT_HangPunct,   &CTextFloatStyle::m_iHp}, {"ls", TFT_LineSpacing, &CTextFloatStyle::m_iLs},
    {"ps", TFT_ParaSpacing, &CTextFloatStyle::m_iPs}, {"ml", TFT_MarginLeft,  &CTextFloatStyle::m_iMl},
    {"mr", TFT_MarginRight, &CTextFloatStyle::m_iMr}, {"bo", TFT_BaseOffset,  &CTextFloatStyle::m_iBo},
    {"ws", TFT_WordSpacing, &CTextFloatStyle::m_iWs}, {"fn", TFT_Font,        &CTextFloatStyle::m_iFn},
};
// Indexed by m_iAlign: 0 left, 1 right, 2 centre, 3 block. The order has to match the align codes
// in ParseStateCommand and the cases in the layout's ApplyParameter.
constexpr uint32_t kaiTextFloatAlignTypes[4] = {TFT_AlignLeft, TFT_AlignRight, TFT_AlignCenter, TFT_AlignBlock};
// clang-format on

// The leading decimal integer, held within 32 bits; 0 without one.
int32_t TextFloatNumber(const char* p_pkParam, int32_t p_iLength)
{
    const char* pkCursor = p_pkParam;
    const char* pkEnd = p_pkParam + p_iLength;
    const bool bNegative = pkCursor < pkEnd && *pkCursor == '-';
    if (pkCursor < pkEnd && (*pkCursor == '-' || *pkCursor == '+')) {
        ++pkCursor;
    }
    int64_t iValue = 0;
    while (pkCursor < pkEnd && *pkCursor >= '0' && *pkCursor <= '9') {
        iValue = iValue * 10 + (*pkCursor - '0');
        // Held after each digit, so the 64-bit value cannot overflow however long the number is.
        // "-12px" gives -12, "px" gives 0 and "99999999999" gives 2147483647.
        if (iValue > INT32_MAX) {
            iValue = INT32_MAX;
        }
        ++pkCursor;
    }
    return static_cast<int32_t>(bNegative ? -iValue : iValue);
}

// The text holds no zero byte: the parser stops at the first.
YStr TextFloatChars(const char* p_pkText, int32_t p_iCount)
{
    YStr sText;
    if (p_iCount > 0) {
        char* pBuffer = sText.GetBuffer(p_iCount);
        std::memcpy(pBuffer, p_pkText, static_cast<size_t>(p_iCount));
        pBuffer[p_iCount] = '\0';
    }
    return sText;
}

bool TextFloatIsBlank(char p_cByte)
{
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative and count as blanks.
    return static_cast<unsigned char>(p_cByte) <= 0x20;
}
}  // namespace

// Text without bytes is invisible, while a picture or object item counts as visible even when its
// text is empty.
bool CTextFloatItem::IsVisible() const
{
    if (m_iType == TFT_Text) {
        return !m_sText.IsEmpty();
    }
    return m_iType == TFT_FloatLeft || m_iType == TFT_FloatRight || m_iType == TFT_Image || m_iType == TFT_Object;
}

bool CTextFloatItem::IsPicture() const
{
    return m_iType == TFT_FloatLeft || m_iType == TFT_FloatRight || m_iType == TFT_Image || m_iType == TFT_Object;
}

void CTextFloatDocument::Parse(const char* p_pkText, bool p_bAutoPara)
{
    // Parse appends to the items already there and goes on with the current style; only the mark
    // that the item limit was logged starts afresh.
    m_bItemsCut = false;
    const char* pkCursor = p_pkText != nullptr ? p_pkText : "";
    // Room for about one item per four bytes, grown geometrically so that
    // many small appends stay cheap.
    const size_t iWanted = std::min(m_axItems.size() + std::strlen(pkCursor) / 4, static_cast<size_t>(kiMaxItems));
    if (iWanted > m_axItems.capacity()) {
        m_axItems.reserve(std::max(iWanted, 2 * m_axItems.capacity()));
    }
    while (*pkCursor != '\0') {
        if (TextFloatIsBlank(*pkCursor)) {
            ++pkCursor;
            continue;
        }
        const char* pkWord = pkCursor;
        // A backslash without a brace after it stays part of the word. Looking one byte ahead
        // stays inside the text, since the terminator follows at the latest.
        while (*pkCursor != '\0' && !TextFloatIsBlank(*pkCursor) && !(pkCursor[0] == '\\' && pkCursor[1] == '{')) {
            ++pkCursor;
        }
        // The word is empty when a group starts right at the cursor; AddWord ignores that.
        // "a\{br}b" becomes three items: the word "a", a break and the word "b".
        AddWord(pkWord, static_cast<int32_t>(pkCursor - pkWord));
        if (pkCursor[0] == '\\' && pkCursor[1] == '{') {
            pkCursor = ParseGroup(pkCursor + 2);
        }
    }
    if (p_bAutoPara) {
        AddCommandItem(TFT_Para, 0.0, YStr());
    }
}

// Commands run only once their group is known to close: a group still open
// at the end of the text is dropped whole.
const char* CTextFloatDocument::ParseGroup(const char* p_pkCursor)
{
    // The first "}" closes the group whatever stands before it, so groups do not nest and a
    // parameter can hold neither "}" nor ",".
    const char* pkClose = std::strchr(p_pkCursor, '}');
    if (pkClose == nullptr) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "Markup: a command group is not closed, dropped");
        // Returning the terminator ends the loop in Parse.
        return p_pkCursor + std::strlen(p_pkCursor);
    }
    const char* pkCommand = p_pkCursor;
    // The closing brace is part of the scan so that it ends the last command as a comma would: "co
    // red,p" runs "co red" and then "p". Empty commands between two commas are ignored by
    // ParseCommand.
    for (const char* pkScan = p_pkCursor; pkScan <= pkClose; ++pkScan) {
        if (*pkScan == ',' || pkScan == pkClose) {
            ParseCommand(pkCommand, static_cast<int32_t>(pkScan - pkCommand));
            pkCommand = pkScan + 1;
        }
    }
    return pkClose + 1;
}

bool CTextFloatDocument::SCommand::Is(const char* p_pkCode) const
{
    return std::strcmp(m_acCode, p_pkCode) == 0;
}

YStr CTextFloatDocument::SCommand::Param() const
{
    // The parameter points into the markup and has no terminator of its own, so it is copied by
    // length.
    return TextFloatChars(m_pkParam, m_iParamLength);
}

void CTextFloatDocument::ParseCommand(const char* p_pkCommand, int32_t p_iLength)
{
    if (p_iLength <= 0) {
        return;
    }
    SCommand xCmd;
    // "ps12" splits into code "ps" and parameter "12"; "p" alone fills one byte and has no
    // parameter. No terminator is copied, so Is relies on the rest of m_acCode being zero already.
    const int32_t iCodeLength = p_iLength < 2 ? p_iLength : 2;
    std::memcpy(xCmd.m_acCode, p_pkCommand, static_cast<size_t>(iCodeLength));
    xCmd.m_pkParam = p_pkCommand + iCodeLength;
    xCmd.m_iParamLength = p_iLength - iCodeLength;
    if (xCmd.m_iParamLength > kiMaxParamBytes) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogWarn, "Markup: parameter of '%s' cut to %d bytes", xCmd.m_acCode,
                      kiMaxParamBytes);
        // The bytes beyond the limit are skipped, not read as another command, because ParseGroup
        // has already fixed where this one ends.
        xCmd.m_iParamLength = kiMaxParamBytes;
    }
    if (xCmd.Is("p")) {
        AddCommandItem(TFT_Para, 0.0, YStr());
    } else if (xCmd.Is("br")) {
        AddCommandItem(TFT_Break, 0.0, YStr());
    } else if (!ParseStateCommand(xCmd)) {
        // A code known to neither method is dropped without an item or a log entry.
        ParseTextCommand(xCmd);
    }
}

bool CTextFloatDocument::ParseStateCommand(const SCommand& p_krCmd)
{
    // A missing number reads as 0, so "\{ml}" sets the left margin back to 0.
    const int32_t iValue = TextFloatNumber(p_krCmd.m_pkParam, p_krCmd.m_iParamLength);
    for (const STextFloatStateCmd& krState : kaxTextFloatStateCmds) {
        if (p_krCmd.Is(krState.m_pkCode)) {
            // The value goes two ways: into the parser's state, which styles and later items copy
            // from, and into an item, so that the layout meets the change at the same place in the
            // text.
            m_xState.*krState.m_pField = iValue;
            AddCommandItem(krState.m_iType, iValue, YStr());
            return true;
        }
    }
    static constexpr const char* kapkAlignCodes[4] = {"al", "ar", "ac", "ab"};
    for (int32_t i = 0; i < 4; ++i) {
        if (p_krCmd.Is(kapkAlignCodes[i])) {
            m_xState.m_iAlign = i;
            AddCommandItem(kaiTextFloatAlignTypes[i], 0.0, YStr());
            return true;
        }
    }
    // clang-format off
    if      (p_krCmd.Is("su")) { m_xState.m_iLink = iValue; AddCommandItem(TFT_Link, iValue, YStr()); }
    else if (p_krCmd.Is("tb") || p_krCmd.Is("tr")) { AddCommandItem(TFT_TabPercent, iValue, YStr()); }
    else if (p_krCmd.Is("ta")) { AddCommandItem(TFT_TabAbs, iValue, YStr()); }
    else if (p_krCmd.Is("ns")) { AddCommandItem(TFT_NoStep, iValue, YStr()); }
    else if (p_krCmd.Is("cp")) { AddCommandItem(TFT_ColorPop, 0.0, YStr()); }
    else                       { return false; }
    // clang-format on
    return true;
}

bool CTextFloatDocument::ParseTextCommand(const SCommand& p_krCmd)
{
    // These commands keep their parameter as text, blanks included: "\{tx a b}" makes one item
    // holding " a b", where plain text would be split into words.
    CTextFloatItem xItem;
    xItem.m_iLink = m_xState.m_iLink;
    // clang-format off
    if      (p_krCmd.Is("il")) { xItem.m_iType = TFT_FloatLeft; }
    else if (p_krCmd.Is("ir")) { xItem.m_iType = TFT_FloatRight; }
    else if (p_krCmd.Is("ii")) { xItem.m_iType = TFT_Image; }
    else if (p_krCmd.Is("co")) { xItem.m_iType = TFT_Color; }
    else if (p_krCmd.Is("cm")) { xItem.m_iType = TFT_Comment; }
    else if (p_krCmd.Is("cc")) { xItem.m_iType = TFT_Object; }
    else if (p_krCmd.Is("tx")) { xItem.m_iType = TFT_Text; xItem.m_iFont = m_xState.m_iFn; }
    else if (p_krCmd.Is("ds")) { DefineStyle(p_krCmd.Param(), m_xState); return true; }
    else if (p_krCmd.Is("us")) { UseStyle(p_krCmd.Param()); return true; }
    else                       { return false; }
    // clang-format on
    xItem.m_sText = p_krCmd.Param();
    if (xItem.m_iType == TFT_FloatLeft || xItem.m_iType == TFT_FloatRight) {
        // A float keeps this position until PlaceFloat assigns the real one.
        xItem.m_fX = -1000.0;
        xItem.m_fY = -1000.0;
    }
    PushItem(std::move(xItem));
    return true;
}

void CTextFloatDocument::AddWord(const char* p_pkStart, int32_t p_iLength)
{
    if (p_iLength <= 0) {
        return;
    }
    CTextFloatItem xItem;
    xItem.m_sText = TextFloatChars(p_pkStart, p_iLength);
    // Font and link are copied into the word now, so later commands change only the words after
    // them.
    xItem.m_iFont = m_xState.m_iFn;
    xItem.m_iLink = m_xState.m_iLink;
    PushItem(std::move(xItem));
}

void CTextFloatDocument::AddCommandItem(uint32_t p_iType, double p_fValue, const YStr& p_krText)
{
    CTextFloatItem xItem;
    xItem.m_iType = p_iType;
    // The parameter travels in m_fX, where the layout picks it up; a double holds any 32-bit
    // integer exactly.
    xItem.m_fX = p_fValue;
    xItem.m_sText = p_krText;
    PushItem(std::move(xItem));
}

// The whole state becomes the style's; every layout value that changed gets
// its item so that the layout follows.
void CTextFloatDocument::UseStyle(const YStr& p_krName)
{
    CTextFloatStyle xStyle;
    // An unknown name leaves the current state as it is and adds no items.
    if (!GetStyle(p_krName, xStyle)) {
        return;
    }
    // Kept before the state is overwritten, since the comparisons below need the old values.
    const CTextFloatStyle xBefore = m_xState;
    m_xState = xStyle;
    // The range test also guards the index into the table of align types.
    if (xStyle.m_iAlign != xBefore.m_iAlign && xStyle.m_iAlign >= 0 && xStyle.m_iAlign < 4) {
        AddCommandItem(kaiTextFloatAlignTypes[xStyle.m_iAlign], 0.0, YStr());
    }
    for (const STextFloatStateCmd& krCmd : kaxTextFloatStateCmds) {
        // A font change needs no item here: words and "tx" items take their font from the state
        // when they are made.
        if (krCmd.m_iType != TFT_Font && xStyle.*krCmd.m_pField != xBefore.*krCmd.m_pField) {
            AddCommandItem(krCmd.m_iType, xStyle.*krCmd.m_pField, YStr());
        }
    }
}

void CTextFloatDocument::DefineStyle(const YStr& p_krName, const CTextFloatStyle& p_krState)
{
    // Stores a copy of the state under the new name. Defining a name again replaces its style in
    // place, and items already made from the old one keep their values.
    CTextFloatStyle xStyle = p_krState;
    xStyle.m_sName = p_krName;
    for (CTextFloatStyle& rxStyle : m_axStyles) {
        if (rxStyle.m_sName == p_krName) {
            rxStyle = xStyle;
            return;
        }
    }
    m_axStyles.AddEntry(xStyle);
}

// When the name is not found, the output is left untouched.
bool CTextFloatDocument::GetStyle(const YStr& p_krName, CTextFloatStyle& po_rxState) const
{
    for (const CTextFloatStyle& krStyle : m_axStyles) {
        if (krStyle.m_sName == p_krName) {
            po_rxState = krStyle;
            return true;
        }
    }
    return false;
}

int32_t CTextFloatDocument::AddItem(const CTextFloatItem& p_krItem)
{
    return PushItem(CTextFloatItem(p_krItem));
}

// The parser's items and those from AddItem all enter here, so the limit and the dirty mark are
// kept in one place. Returns the new index, or -1 once the limit is reached; that is logged once
// until Parse resets the mark.
int32_t CTextFloatDocument::PushItem(CTextFloatItem&& p_rrItem)
{
    if (NumItems() >= kiMaxItems) {
        if (!m_bItemsCut) {
            YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "Markup: more than %d items, the rest dropped",
                          kiMaxItems);
            m_bItemsCut = true;
        }
        return -1;
    }
    m_bDirty = true;
    m_axItems.push_back(std::move(p_rrItem));
    return NumItems() - 1;
}

// The index has to be in range. The reference holds until items are added, which may move the
// storage, and the dirty mark is set now: a write made through it after the next layout would go
// unnoticed.
CTextFloatItem& CTextFloatDocument::EditItem(int32_t p_iIndex)
{
    m_bDirty = true;
    return m_axItems[static_cast<size_t>(p_iIndex)];
}

// Defined styles, layout size and origin survive; only the items and the current state are reset.
void CTextFloatDocument::Clear()
{
    m_xState = CTextFloatStyle();
    m_axItems.clear();
    m_bDirty = true;
}

void CTextFloatDocument::SetLayoutSize(int32_t p_iWidth, int32_t p_iHeight)
{
    if (p_iWidth != m_iWidth || p_iHeight != m_iHeight) {
        m_iWidth = p_iWidth;
        m_iHeight = p_iHeight;
        m_bDirty = true;
    }
}

void CTextFloatDocument::SetOrigin(int32_t p_iX, int32_t p_iY)
{
    if (p_iX != m_iOriginX || p_iY != m_iOriginY) {
        m_iOriginX = p_iX;
        m_iOriginY = p_iY;
        // Item positions include the origin, so moving it needs a new layout as well.
        m_bDirty = true;
    }
}

// Makes plain text come through Parse without starting a command group. Blanks are not protected,
// so Parse still splits the result into words.
YStr CTextFloatDocument::EscapeText(const YStr& p_krText)
{
    YStr sOut;
    const char* pkText = p_krText.c_str();
    const int32_t iLength = p_krText.GetLength();
    for (int32_t i = 0; i < iLength; ++i) {
        if (pkText[i] == '\\' && i + 1 < iLength && pkText[i + 1] == '{') {
            // Inside a group a backslash has no special meaning, so the parameter of "tx" is the
            // literal pair "\{". Both bytes are consumed here.
            sOut.Append("\\{tx\\{}");
            ++i;
        } else if (pkText[i] == '\\' && i + 1 == iLength) {
            // A backslash at the very end is wrapped too, since text appended later might begin
            // with "{" and turn the two into a group.
            sOut.Append("\\{tx\\}");
        } else {
            sOut += pkText[i];
        }
    }
    return sOut;
}

}  // namespace Weve
