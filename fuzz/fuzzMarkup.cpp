// Formatted-text markup: the first byte picks the layout width (low seven
// bits, times 4) and, with its high bit, whether the text is escaped as
// player text first. The items are measured, laid out twice, and checked:
// parameters within their bound, laid-out positions finite, and escaped
// text giving plain text items that show every non-blank byte.
#include "tlFuzzInput.h"
#include "wefa/wefaTextFloatDoc.h"

#include <cmath>
#include <string>

namespace {

void MarkupFuzzMeasure(Weve::CTextFloatDocument& p_rxDoc)
{
    for (int32_t i = 0; i < p_rxDoc.NumItems(); ++i) {
        if (p_rxDoc.GetItem(i).IsVisible()) {
            Weve::CTextFloatItem& rxItem = p_rxDoc.EditItem(i);
            rxItem.m_fWidth = rxItem.IsPicture() ? 20.0 : 6.0 * rxItem.m_sText.GetLength();
            rxItem.m_fAscent = rxItem.IsPicture() ? 20.0 : 10.0;
            rxItem.m_fDescent = rxItem.IsPicture() ? 0.0 : 2.0;
        }
    }
}

void MarkupFuzzCheckEscaped(const Weve::CTextFloatDocument& p_krDoc, const std::string& p_krText)
{
    std::string sShown;
    for (int32_t i = 0; i < p_krDoc.NumItems(); ++i) {
        const Weve::CTextFloatItem& krItem = p_krDoc.GetItem(i);
        if (krItem.m_iType != Weve::TFT_Text || krItem.m_iLink != 0) {
            __builtin_trap();
        }
        sShown.append(krItem.m_sText.c_str(), static_cast<size_t>(krItem.m_sText.GetLength()));
    }
    std::string sExpected;
    for (const char cByte : p_krText) {
        if (static_cast<unsigned char>(cByte) > 0x20) {
            sExpected += cByte;
        }
    }
    if (sShown != sExpected) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iChoice = xIn.Byte();
    std::string sText = xIn.RestText();
    sText.resize(std::char_traits<char>::length(sText.c_str()));
    const bool bEscape = (iChoice & 0x80) != 0;
    Weve::CTextFloatDocument xDoc;
    const YStr sInput = bEscape ? Weve::CTextFloatDocument::EscapeText(sText.c_str()) : YStr(sText.c_str());
    xDoc.Parse(sInput.c_str(), false);
    if (bEscape) {
        MarkupFuzzCheckEscaped(xDoc, sText);
    }
    for (int32_t i = 0; i < xDoc.NumItems(); ++i) {
        const Weve::CTextFloatItem& krItem = xDoc.GetItem(i);
        if (krItem.m_iType != Weve::TFT_Text &&
            krItem.m_sText.GetLength() > Weve::CTextFloatDocument::kiMaxParamBytes) {
            __builtin_trap();
        }
    }
    for (const int32_t iWidth : {(iChoice & 0x7F) * 4, 37}) {
        xDoc.SetLayoutSize(iWidth, 1000);
        MarkupFuzzMeasure(xDoc);
        xDoc.Layout();
        for (int32_t i = 0; i < xDoc.NumItems(); ++i) {
            const Weve::CTextFloatItem& krItem = xDoc.GetItem(i);
            if (krItem.IsVisible() && (!std::isfinite(krItem.m_fX) || !std::isfinite(krItem.m_fY))) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
