/*
 * Turns a font description such as "face, token, token" into an SFontSpec. ParseFontSpec cuts the
 * text at commas, takes the first piece as the face and passes each further non-empty piece,
 * trimmed and in lower case, to FontSpecToken. That function reads a leading digit as a size, then
 * tries the word table, then the shadow prefix, and writes into the one spec being built. An
 * unknown token or a size out of range is logged and parsing goes on, so the caller still gets a
 * spec.
 */
#include "wefa/wefaDevAbstraction.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace Weve {

namespace {
// Selects the field of the spec that receives the value of a word.
enum class EFontSpecKind
{
    Pitch,
    CharSet,
    Style,
    Weight
};

// The meaning of m_iValue depends on m_eKind: style values are bits that can be combined, the
// others are plain numbers that replace each other. Words must be in lower case, because tokens
// are lowered before the comparison.
struct SFontSpecWord
{
    const char* m_pkWord;
    EFontSpecKind m_eKind;
    int32_t m_iValue;
};

// clang-format off
const SFontSpecWord kaxFontSpecWords[] = {
    {"fixed", EFontSpecKind::Pitch, 1},      {"variable", EFontSpecKind::Pitch, 0},
    {"japanese", EFontSpecKind::CharSet, 1}, {"korean", EFontSpecKind::CharSet, 2},
    {"chinese", EFontSpecKind::CharSet, 3},  {"russian", EFontSpecKind::CharSet, 4},
    {"thai", EFontSpecKind::CharSet, 5},     {"arabic", EFontSpecKind::CharSet, 6},
    {"hebrew", EFontSpecKind::CharSet, 7},   {"vietnamese", EFontSpecKind::CharSet, 8},
    {"italic", EFontSpecKind::Style, 1},     {"underline", EFontSpecKind::Style, 2},
    {"strikeout", EFontSpecKind::Style, 4},
    {"thin", EFontSpecKind::Weight, 1},      {"extralight", EFontSpecKind::Weight, 2},
    {"ultralight", EFontSpecKind::Weight, 3}, {"light", EFontSpecKind::Weight, 4},
    {"normal", EFontSpecKind::Weight, 5},    {"regular", EFontSpecKind::Weight, 6},
    {"medium", EFontSpecKind::Weight, 7},    {"semibold", EFontSpecKind::Weight, 8},
    {"demibold", EFontSpecKind::Weight, 9},  {"bold", EFontSpecKind::Weight, 10},
    {"extrabold", EFontSpecKind::Weight, 11}, {"ultrabold", EFontSpecKind::Weight, 12},
    {"heavy", EFontSpecKind::Weight, 13},    {"black", EFontSpecKind::Weight, 14},
};
// clang-format on

std::string FontSpecTrim(const std::string& p_krText)
{
    // Text made only of white space ends with both indices equal and gives an empty string. The
    // casts to unsigned char matter because isspace is undefined for negative char values, which
    // UTF-8 bytes can be.
    size_t iBegin = 0;
    size_t iEnd = p_krText.size();
    while (iBegin < iEnd && std::isspace(static_cast<unsigned char>(p_krText[iBegin]))) {
        ++iBegin;
    }
    while (iEnd > iBegin && std::isspace(static_cast<unsigned char>(p_krText[iEnd - 1]))) {
        --iEnd;
    }
    return p_krText.substr(iBegin, iEnd - iBegin);
}

// The leading decimal number, saturated and kept to the font size range.
int32_t FontSpecSize(const std::string& p_krToken, const std::string& p_krSpec)
{
    int64_t iSize = 0;
    for (size_t i = 0; i < p_krToken.size() && std::isdigit(static_cast<unsigned char>(p_krToken[i])); ++i) {
        // Capping after every digit keeps the next multiplication by 10 well inside 64 bits,
        // however long the number is. Reading stops at the first other character, so "12pt" counts
        // as 12.
        iSize = std::min<int64_t>(iSize * 10 + (p_krToken[i] - '0'), INT32_MAX);
    }
    if (iSize < kiMinFontSize || iSize > kiMaxFontSize) {
        const int64_t iKept = iSize < kiMinFontSize ? kiMinFontSize : kiMaxFontSize;
        YLogHook::Log(CDevAbstraction::kpkLogChannel, kiLogError, "Font size %s kept to %d in font spec: '%s'",
                      p_krToken.c_str(), static_cast<int32_t>(iKept), p_krSpec.c_str());
        iSize = iKept;
    }
    return static_cast<int32_t>(iSize);
}

int32_t FontSpecChannel(const std::string& p_krText)
{
    // A text without a number reads as 0 and a huge one saturates in strtoll, so the result stays
    // within 0 to 255: "300" gives 255 and "-5" gives 0.
    const long long iValue = std::strtoll(p_krText.c_str(), nullptr, 10);
    return static_cast<int32_t>(iValue < 0 ? 0 : (iValue > 255 ? 255 : iValue));
}

// "autoshadow=on L1 R1 G1 B1 A1 L2 R2 G2 B2 A2"; anything else is ignored.
void FontSpecShadow(const std::string& p_krRest, SFontSpec& po_rxSpec)
{
    std::vector<std::string> asParts;
    std::string sPart;
    // The added space closes the last part, which would otherwise be lost. Runs of spaces produce
    // no empty parts.
    for (const char cChar : p_krRest + " ") {
        if (cChar == ' ') {
            if (!sPart.empty()) {
                asParts.push_back(sPart);
            }
            sPart.clear();
        } else {
            sPart += cChar;
        }
    }
    // The count must be exact: "on" plus two groups of five, each a limit followed by four colour
    // channels. Checking it first also makes the fixed indices below valid.
    if (asParts.size() != 11 || asParts[0] != "on") {
        return;
    }
    // Limits are kept to the 32-bit range but not to 0 to 255, unlike the channels.
    const auto Limit = [](const std::string& p_krText) {
        const long long iValue = std::strtoll(p_krText.c_str(), nullptr, 10);
        return static_cast<int32_t>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, iValue)));
    };
    po_rxSpec.m_bAutoShadow = true;
    // For "on 100 0 0 0 255 200 9 9 9 128" the bright limit is 100 with shadow 0, 0, 0, 255 and
    // the dark limit 200 with shadow 9, 9, 9, 128.
    po_rxSpec.m_iBrightLimit = Limit(asParts[1]);
    po_rxSpec.m_xBrightShadow = YColor(FontSpecChannel(asParts[2]), FontSpecChannel(asParts[3]),
                                       FontSpecChannel(asParts[4]), FontSpecChannel(asParts[5]));
    po_rxSpec.m_iDarkLimit = Limit(asParts[6]);
    po_rxSpec.m_xDarkShadow = YColor(FontSpecChannel(asParts[7]), FontSpecChannel(asParts[8]),
                                     FontSpecChannel(asParts[9]), FontSpecChannel(asParts[10]));
}

void FontSpecToken(const std::string& p_krToken, const std::string& p_krSpec, SFontSpec& po_rxSpec)
{
    // Reads the first character, so ParseFontSpec leaves out empty tokens. No word in the table
    // starts with a digit, so testing for a size first hides none of them.
    if (std::isdigit(static_cast<unsigned char>(p_krToken[0]))) {
        po_rxSpec.m_iSize = FontSpecSize(p_krToken, p_krSpec);
        return;
    }
    for (const SFontSpecWord& rkWord : kaxFontSpecWords) {
        if (p_krToken == rkWord.m_pkWord) {
            switch (rkWord.m_eKind) {
            case EFontSpecKind::Pitch:
                po_rxSpec.m_bFixed = rkWord.m_iValue != 0;
                break;
            case EFontSpecKind::CharSet:
                po_rxSpec.m_iCharSet = rkWord.m_iValue;
                break;
            case EFontSpecKind::Style:
                // Styles add up, so "italic, underline" gives 1 | 2 = 3. For pitch, character set
                // and weight the last word wins.
                po_rxSpec.m_iStyle |= rkWord.m_iValue;
                break;
            case EFontSpecKind::Weight:
                po_rxSpec.m_iWeight = rkWord.m_iValue;
                break;
            }
            return;
        }
    }
    static const std::string s_sShadow = "autoshadow=";
    // The prefix test comes after the table because this token carries its parameters with it and
    // can never equal a whole word there.
    if (p_krToken.compare(0, s_sShadow.size(), s_sShadow) == 0) {
        FontSpecShadow(p_krToken.substr(s_sShadow.size()), po_rxSpec);
        return;
    }
    YLogHook::Log(CDevAbstraction::kpkLogChannel, kiLogError, "Unknown token (%s) in font spec: '%s'",
                  p_krToken.c_str(), p_krSpec.c_str());
}
}  // namespace

SFontSpec CDevAbstraction::ParseFontSpec(const YStr& p_krSpec)
{
    SFontSpec xSpec;
    const std::string sSpec = p_krSpec.c_str();
    size_t iComma = sSpec.find(',');
    // Text without a comma yields the default spec, and the text is not taken as the face either.
    if (iComma == std::string::npos) {
        return xSpec;
    }
    xSpec.m_sFace = FontSpecTrim(sSpec.substr(0, iComma)).c_str();
    while (iComma != std::string::npos) {
        const size_t iNext = sSpec.find(',', iComma + 1);
        // For the last token iNext is npos; the count is then still larger than the rest of the
        // text, and substr stops at the end. "Arial, Bold, italic" gives the face "Arial", weight
        // 10 and style 1.
        std::string sToken = FontSpecTrim(sSpec.substr(iComma + 1, iNext - iComma - 1));
        // Only tokens are lowered; the face was stored before and keeps its case.
        for (char& rcChar : sToken) {
            rcChar = static_cast<char>(std::tolower(static_cast<unsigned char>(rcChar)));
        }
        if (!sToken.empty()) {
            FontSpecToken(sToken, sSpec, xSpec);
        }
        iComma = iNext;
    }
    return xSpec;
}

}  // namespace Weve
