/*
 * Answers what version and build this program is. Name, number and date sit in marked text blocks
 * inside the binary: VersionBlockOf picks a block, ReadRawField copies the part behind the marker,
 * and ParseField strips the end mark and the padding. The compatible-versions text is put together
 * once from a fixed version and a replaceable data source, so SetDataVersionSource has to be
 * called before GetCompatibleVersionsString is first used.
 */
#include "zem/zemVersionInfo.h"

#include "zem/zemAddOnMgr.h"

#include <cctype>
#include <cstddef>
#include <limits>

namespace ZEM {

namespace {

// Three '$', 17 characters of name such as YVERSIONINFO_NAME, and three '$' make 23.
constexpr int32_t kiVersionMarkerLength = 23;

// The blocks a build tool patches: the marker, then the value padded with
// blanks to the field's width and closed by "$$$". Kept even when unused and
// read only through volatile pointers, so the patched bytes are what counts.
// Not const: debug information would carry a second copy of a constant's
// text, and a tool patching the first match could miss the real block.
// clang-format off
[[gnu::used]] char g_acVersionNameBlock[] =
    "$$$YVERSIONINFO_NAME$$$"
    "TLClient WIP (Base 119188)"
    "                                                                "
    "$$$";
[[gnu::used]] char g_acVersionNumberBlock[] =
    "$$$YVERSIONINFO_BNUM$$$"
    "119188 ff"
    "             "
    "$$$";
[[gnu::used]] char g_acVersionDateBlock[] =
    "$$$YVERSIONINFO_DATE$$$"
    "19.01.2007 14:38"
    "              "
    "$$$";
// clang-format on

static_assert(sizeof(g_acVersionNameBlock) == kiVersionMarkerLength + CVersionInfo::kiNameField + 1);
// The field width takes in the closing "$$$"; the + 1 is the terminating zero of the literal. A
// value typed in at another length without matching blanks stops the build here.
static_assert(sizeof(g_acVersionNumberBlock) == kiVersionMarkerLength + CVersionInfo::kiNumberField + 1);
static_assert(sizeof(g_acVersionDateBlock) == kiVersionMarkerLength + CVersionInfo::kiDateField + 1);

YStr VersionDataFromAddOns()
{
    return CAddOnMgr::Get().GetDataVersion();
}

// Never null, since SetDataVersionSource turns null into the default, so it is called without a
// test.
CVersionInfo::DataVersionFunc g_pfVersionDataSource = &VersionDataFromAddOns;

// Copies one character at a time, because each must really be loaded from memory and not taken
// from what the compiler knows of the initial text.
YStr VersionReadVolatile(const volatile char* p_pkText, int32_t p_iCount)
{
    YStr sText;
    for (int32_t i = 0; i < p_iCount; ++i) {
        sText += static_cast<char>(p_pkText[i]);
    }
    return sText;
}

const volatile char* VersionBlockOf(CVersionInfo::EField p_eField, int32_t& po_riLength)
{
    switch (p_eField) {
    case CVersionInfo::EField::Name:
        po_riLength = CVersionInfo::kiNameField;
        return g_acVersionNameBlock;
    case CVersionInfo::EField::Number:
        po_riLength = CVersionInfo::kiNumberField;
        return g_acVersionNumberBlock;
    case CVersionInfo::EField::Date:
        break;
    }
    // Date ends up here, and so would a value outside the enum, so the caller gets a valid block
    // in any case.
    po_riLength = CVersionInfo::kiDateField;
    return g_acVersionDateBlock;
}

}  // namespace

YStr CVersionInfo::GetVersionString()
{
    return YStr("1.05 (Jan 19 2007)");
}

YStr CVersionInfo::GetCompatibleVersionsString()
{
    static YStr s_sCompatible;
    static bool s_bBuilt = false;
    if (!s_bBuilt) {
        // Set before the source is called: a source that came back into this function would get
        // the empty text instead of recursing.
        s_bBuilt = true;
        s_sCompatible = YStr("1.05") + " Data:" + g_pfVersionDataSource();
    }
    return s_sCompatible;
}

YStr CVersionInfo::GetBuildName()
{
    return ParseField(ReadRawField(EField::Name));
}

int32_t CVersionInfo::GetBuildNumber()
{
    static int32_t s_iNumber = -1;
    // -1 means not read yet. A field without leading digits gives 0, which is kept like any other
    // number.
    if (s_iNumber == -1) {
        s_iNumber = ParseNumber(ParseField(ReadRawField(EField::Number)));
    }
    return s_iNumber;
}

YStr CVersionInfo::GetBuildDate()
{
    return ParseField(ReadRawField(EField::Date));
}

void CVersionInfo::SetDataVersionSource(DataVersionFunc p_pfSource)
{
    g_pfVersionDataSource = p_pfSource != nullptr ? p_pfSource : &VersionDataFromAddOns;
}

YStr CVersionInfo::GetMarker(EField p_eField)
{
    int32_t iLength = 0;
    return VersionReadVolatile(VersionBlockOf(p_eField, iLength), kiVersionMarkerLength);
}

YStr CVersionInfo::ReadRawField(EField p_eField)
{
    int32_t iLength = 0;
    const volatile char* pkBlock = VersionBlockOf(p_eField, iLength);
    return VersionReadVolatile(pkBlock + kiVersionMarkerLength, iLength);
}

YStr CVersionInfo::ParseField(const YStr& p_krField)
{
    // Too short to hold the three closing characters, which are cut off without being compared.
    if (p_krField.GetLength() < 3) {
        return YStr();
    }
    YStr sValue = p_krField.Left(p_krField.GetLength() - 3);
    sValue.TrimLeft();
    sValue.TrimRight();
    return sValue;
}

// Reads leading blanks, one sign and then digits, and stops at the first other character: "119188
// ff" gives 119188, and text without digits gives 0.
int32_t CVersionInfo::ParseNumber(const YStr& p_krText)
{
    const char* pkText = p_krText.c_str();
    while (std::isspace(static_cast<unsigned char>(*pkText)) != 0) {
        ++pkText;
    }
    const bool bNegative = *pkText == '-';
    if (*pkText == '-' || *pkText == '+') {
        ++pkText;
    }
    int64_t iValue = 0;
    // Widened before negating, because the negated int32 minimum doesn't fit in int32.
    const int64_t iLimit =
        bNegative ? -int64_t(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
    for (; std::isdigit(static_cast<unsigned char>(*pkText)) != 0; ++pkText) {
        iValue = iValue * 10 + (*pkText - '0');
        // Clamped at each digit, so the 64-bit value can't overflow however long the text is;
        // "-99999999999" gives -2147483648.
        if (iValue > iLimit) {
            iValue = iLimit;
        }
    }
    return static_cast<int32_t>(bNegative ? -iValue : iValue);
}

}  // namespace ZEM
