// Help markup and the tooltip texts made from it. The first byte picks the
// input kind (low two bits): 0 a document, parsed, walked (its depth within
// the open-node bound plus a leaf), every node's topic looked up again and
// the topics put into a property tree, an error document holding exactly one
// text node; 1 a tooltip cache, whose records must fit the bytes; 2 a news
// message, whose result stays within its bound.
#include "clnGui/clnTooltipTable.h"
#include "tlFuzzInput.h"
#include "wefa/wefaVemlParser.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Look-ups search the whole tree, so only the first nodes are looked up.
void VemlFuzzWalk(const Weve::CVemlNode& p_krRoot, const Weve::CVemlNode& p_krNode, int32_t p_iDepth,
                  int32_t& p_riLookups)
{
    if (p_iDepth > Weve::CVemlNode::kiMaxDepth + 1) {
        __builtin_trap();
    }
    if (p_riLookups > 0) {
        --p_riLookups;
        YStr sName;
        YStr sTitle;
        p_krNode.GetTopicName(sName, sTitle);
        if (p_krRoot.FindTopic(sName, false) == nullptr) {
            __builtin_trap();
        }
    }
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        VemlFuzzWalk(p_krRoot, *p_krNode.GetChild(i), p_iDepth + 1, p_riLookups);
    }
}

void VemlFuzzParse(const std::string& p_krText)
{
    Weve::CVemlParser xParser;
    std::unique_ptr<Weve::CVemlDocument> pxDoc(xParser.Parse(p_krText.c_str()));
    const Weve::CVemlNode& krRoot = pxDoc->GetRoot();
    if (xParser.GetErrorLine() != -1 && (krRoot.NumChildren() != 1 || krRoot.GetChild(0)->GetKind() != Weve::VT_Text ||
                                         krRoot.GetChild(0)->NumChildren() != 0)) {
        __builtin_trap();
    }
    int32_t iLookups = 64;
    VemlFuzzWalk(krRoot, krRoot, 0, iLookups);
    krRoot.FindTopic("nothing", true);
    CPropDB xTree;
    pxDoc->AddTopicsToTree(*xTree.GetRoot());
}

void VemlFuzzCache(const uint8_t* p_pkData, size_t p_iSize)
{
    cln::STooltipCacheHead xHead;
    std::vector<cln::STooltipRecord> axRecords;
    if (cln::ReadTooltipCache(p_pkData, p_iSize, xHead, axRecords) && axRecords.size() * 20 > p_iSize) {
        __builtin_trap();
    }
}

void VemlFuzzNews(const std::string& p_krText)
{
    const YStr sResult = cln::CTooltipTable::GetLocalizedNewstickerMsg(p_krText.c_str());
    if (static_cast<size_t>(sResult.GetLength()) > cln::CTooltipTable::kiMaxMessageBytes) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iKind = xIn.Byte() & 3;
    if (iKind == 1) {
        VemlFuzzCache(xIn.Rest(), xIn.RestSize());
        return 0;
    }
    std::string sText = xIn.RestText();
    sText.resize(std::char_traits<char>::length(sText.c_str()));
    if (iKind == 2) {
        VemlFuzzNews(sText);
    } else {
        VemlFuzzParse(sText);
    }
    return 0;
}
