// News messages: a text id and its arguments, separated by tabs, turned into
// the localised text with the arguments in its "%n" places.
#include "clnGui/clnTooltipTable.h"

#include "wefa/wefaLocalizer.h"
#include "yem/DynArray.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cln {

namespace {

// Stands in for an escaped "%%" while the placeholders are filled, so the scan does not take
// either sign for the start of one.
constexpr const char* kpkNewsPercent = "_&&&&";

// The number after a '%' (0 without digits); -1 when it is beyond every
// piece index, so it gives the empty value.
int32_t NewsPlaceholder(const std::string& p_krText, size_t& p_riPos)
{
    int64_t iNumber = 0;
    while (p_riPos < p_krText.size() && p_krText[p_riPos] >= '0' && p_krText[p_riPos] <= '9') {
        // Past INT32_MAX the number stays as it is, so a long run of digits cannot overflow int64,
        // yet the loop still consumes the whole run.
        iNumber = iNumber > INT32_MAX ? iNumber : iNumber * 10 + (p_krText[p_riPos] - '0');
        ++p_riPos;
    }
    return iNumber > INT32_MAX ? -1 : static_cast<int32_t>(iNumber);
}

// A translation wins, then the title of the tooltip record found under the piece, then the piece
// itself. A translation equal to the piece counts as none.
YStr NewsPieceValue(const YStr& p_krPiece, const CTooltipTable* p_pkTable)
{
    const YStr sTranslated = Weve::CLocalizer::Get().Translate(p_krPiece);
    if (sTranslated != p_krPiece) {
        return sTranslated;
    }
    const STooltipRecord* pkRecord = p_pkTable != nullptr ? p_pkTable->FindRecord(p_krPiece) : nullptr;
    return pkRecord != nullptr ? pkRecord->m_sTitle : p_krPiece;
}

// Builds a new string, so inserted text is not searched again. p_pkOld must not be empty, or the
// search would never advance.
void NewsReplaceAll(std::string& p_rsText, const char* p_pkOld, const char* p_pkNew)
{
    std::string sOut;
    const std::string sOld(p_pkOld);
    size_t iFrom = 0;
    for (size_t iAt = p_rsText.find(sOld); iAt != std::string::npos; iAt = p_rsText.find(sOld, iFrom)) {
        sOut.append(p_rsText, iFrom, iAt - iFrom);
        sOut += p_pkNew;
        iFrom = iAt + sOld.size();
    }
    sOut.append(p_rsText, iFrom, std::string::npos);
    p_rsText.swap(sOut);
}

}  // namespace

YStr CTooltipTable::GetLocalizedNewstickerMsg(const YStr& p_sMsg)
{
    DynArray<YStr> asPieces;
    p_sMsg.Split(asPieces, "\t", true);
    const size_t iPieces = static_cast<size_t>(asPieces.NumEntries());
    if (iPieces == 0) {
        return p_sMsg;
    }
    std::string sTemplate = Weve::CLocalizer::Get().Translate(asPieces[0]).c_str();
    NewsReplaceAll(sTemplate, "%%", kpkNewsPercent);
    // Each piece is looked up at its first use and kept, so a template that repeats "%1" pays for
    // one lookup.
    std::vector<std::optional<YStr>> axValues(iPieces);
    std::string sOut;
    bool bCut = false;
    for (size_t i = 0; i < sTemplate.size() && !bCut;) {
        if (sTemplate[i] != '%') {
            sOut += sTemplate[i++];
            continue;
        }
        // Steps over the '%', then the call moves i past the digits: "%12 x" gives 12 and leaves i
        // at the space. A lone '%' gives 0, the text id's own piece.
        const int32_t iPiece = NewsPlaceholder(sTemplate, ++i);
        if (iPiece >= 0 && static_cast<size_t>(iPiece) < iPieces) {
            std::optional<YStr>& rxValue = axValues[static_cast<size_t>(iPiece)];
            if (!rxValue) {
                rxValue = NewsPieceValue(asPieces[iPiece], ms_pkShared);
            }
            sOut.append(rxValue->c_str(), static_cast<size_t>(rxValue->GetLength()));
        }
        // Tested after each placeholder, since a template may repeat a long argument many times.
        // Plain characters cannot add more than the template's length.
        bCut = sOut.size() > kiMaxMessageBytes;
    }
    NewsReplaceAll(sOut, kpkNewsPercent, "%");
    if (bCut || sOut.size() > kiMaxMessageBytes) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "news message '%.40s' cut at %d bytes", asPieces[0].c_str(),
                      static_cast<int32_t>(kiMaxMessageBytes));
        sOut.resize(kiMaxMessageBytes);
    }
    return YStr::OfChars(sOut.data(), sOut.size());
}

}  // namespace cln
