// Help markup: the rest of the input is parsed as a document. The tree is
// walked (its depth within the open-node bound plus a leaf), every node's
// topic is looked up again, and the topics go into a property tree. An error
// document holds exactly one text node.
#include "tlFuzzInput.h"
#include "wefa/wefaVemlParser.h"

#include <memory>
#include <string>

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
    if (xParser.GetErrorLine() != -1 &&
        (krRoot.NumChildren() != 1 || krRoot.GetChild(0)->GetKind() != Weve::VT_Text ||
         krRoot.GetChild(0)->NumChildren() != 0)) {
        __builtin_trap();
    }
    int32_t iLookups = 64;
    VemlFuzzWalk(krRoot, krRoot, 0, iLookups);
    krRoot.FindTopic("nothing", true);
    CPropDB xTree;
    pxDoc->AddTopicsToTree(*xTree.GetRoot());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    xIn.Byte();
    std::string sText = xIn.RestText();
    sText.resize(std::char_traits<char>::length(sText.c_str()));
    VemlFuzzParse(sText);
    return 0;
}
