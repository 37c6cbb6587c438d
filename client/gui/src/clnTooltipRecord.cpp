// A tooltip record from a help item: its id and title, and the short and
// long texts gathered from its typed parts.
#include "clnGui/clnTooltipTable.h"

#include "wefa/wefaVemlDocument.h"
#include "wefa/wefaVemlParser.h"

#include <string>

namespace cln {

namespace {

// Every text run below the node, the node included, in document order.
void TooltipGatherText(const Weve::CVemlNode& p_krNode, std::string& po_rsText, int32_t p_iDepth)
{
    if (p_iDepth > Weve::CVemlNode::kiMaxDepth + 1) {
        return;
    }
    if (p_krNode.GetKind() == Weve::VT_Text) {
        for (const YStr& krArg : p_krNode.GetArgs()) {
            po_rsText.append(krArg.c_str(), static_cast<size_t>(krArg.GetLength()));
        }
    }
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        TooltipGatherText(*p_krNode.GetChild(i), po_rsText, p_iDepth + 1);
    }
}

YStr TooltipCleanTitle(const YStr& p_krTitle)
{
    std::vector<YStr> asWords;
    Weve::CVemlParser::SplitWords(p_krTitle, asWords);
    YStr sTitle;
    for (size_t i = 0; i < asWords.size(); ++i) {
        if (asWords[i] == "-redirect") {
            ++i;
        } else if (asWords[i] != "-nodisplay") {
            sTitle += sTitle.IsEmpty() ? asWords[i] : " " + asWords[i];
        }
    }
    return sTitle;
}

// Where the segment that starts with "%/" at p_iStart ends (inclusive): the
// first '%' after the "/" with no '%' beside it, else the text's end.
size_t TooltipSegmentEnd(const std::string& p_krText, size_t p_iStart)
{
    for (size_t j = p_iStart + 2; j < p_krText.size(); ++j) {
        if (p_krText[j] == '%' && p_krText[j - 1] != '%' && (j + 1 == p_krText.size() || p_krText[j + 1] != '%')) {
            return j;
        }
    }
    return p_krText.size() - 1;
}

// Takes every "%/" segment out of the text into po_rsSegments, in one pass:
// the text kept so far never holds "%/", so a new one can only start at
// its last character.
void TooltipSplitSegments(std::string& p_rsText, std::string& po_rsSegments)
{
    std::string sKept;
    size_t i = 0;
    while (i < p_rsText.size()) {
        const bool bJunction = p_rsText[i] == '/' && !sKept.empty() && sKept.back() == '%';
        const bool bStart = p_rsText[i] == '%' && i + 1 < p_rsText.size() && p_rsText[i + 1] == '/';
        if (!bJunction && !bStart) {
            sKept += p_rsText[i++];
            continue;
        }
        // A junction's "%" is the kept text's last character; the "/" is here.
        const size_t iSlash = bJunction ? i : i + 1;
        const size_t iEnd = TooltipSegmentEnd(p_rsText, iSlash - 1);
        if (bJunction) {
            sKept.pop_back();
            po_rsSegments += '%';
        }
        po_rsSegments.append(p_rsText, i, iEnd + 1 - i);
        i = iEnd + 1;
    }
    p_rsText.swap(sKept);
}

}  // namespace

STooltipRecord CTooltipTable::MakeRecord(const Weve::CVemlNode& p_krItem)
{
    STooltipRecord xRecord;
    YStr sTitle;
    p_krItem.GetTopicName(xRecord.m_sId, sTitle);
    xRecord.m_sTitle = TooltipCleanTitle(sTitle);
    std::string sShort;
    std::string sLong;
    for (int32_t i = 0; i < p_krItem.NumChildren(); ++i) {
        const Weve::CVemlNode& krPart = *p_krItem.GetChild(i);
        const YStr sType = krPart.GetArgs().empty() ? YStr() : krPart.GetArgs().back().ToLower();
        if (sType == "type:tooltipshort") {
            TooltipGatherText(krPart, sShort, 0);
        } else if (sType != "type:tooltiplong") {
            TooltipGatherText(krPart, sLong, 0);
        }
    }
    std::string sSegments;
    TooltipSplitSegments(sShort, sSegments);
    xRecord.m_sShort = YStr::OfChars(sShort.data(), sShort.size()) + sSegments.c_str();
    xRecord.m_sLong = YStr::OfChars(sShort.data(), sShort.size()) + sLong.c_str() + sSegments.c_str();
    return xRecord;
}

}  // namespace cln
