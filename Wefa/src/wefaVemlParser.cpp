// The help markup reader's four passes. Every pass builds a new token list
// instead of inserting into the old one, so long documents stay linear.
#include "wefa/wefaVemlParser.h"

#include "wefa/wefaWindow.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Weve {

namespace {
// Line breaks do not count as blanks, so in SplitWords a break inside a tag stays part of the word
// it touches.
bool VemlIsBlank(char p_cChar)
{
    return p_cChar == ' ' || p_cChar == '\t';
}

// Wider than VemlIsBlank: line breaks, vertical tabs and form feeds count as empty too. BuildTree
// asks this so that white space between two tags makes no text node.
bool VemlHasContent(const YStr& p_krText)
{
    for (const char* pkChar = p_krText.c_str(); *pkChar != 0; ++pkChar) {
        if (!VemlIsBlank(*pkChar) && *pkChar != '\r' && *pkChar != '\n' && *pkChar != '\v' && *pkChar != '\f') {
            return true;
        }
    }
    return false;
}

// The length test keeps GetAt from being asked for index -1 on an empty word.
bool VemlEndsWithQuote(const YStr& p_krWord)
{
    return p_krWord.GetLength() > 0 && p_krWord.GetAt(p_krWord.GetLength() - 1) == '"';
}

// A quoted argument runs to the first argument ending in a quote, or to
// the last argument; its outer characters are dropped.
void VemlJoinQuoted(std::vector<YStr>& p_rxArgs)
{
    bool bQuoted = false;
    for (const YStr& krArg : p_rxArgs) {
        bQuoted = bQuoted || krArg.GetAt(0) == '"';
    }
    if (!bQuoted) {
        return;
    }
    std::vector<YStr> asJoined;
    for (size_t i = 0; i < p_rxArgs.size(); ++i) {
        if (p_rxArgs[i].GetAt(0) != '"') {
            asJoined.push_back(p_rxArgs[i]);
            continue;
        }
        YStr sArg = p_rxArgs[i];
        // The words "Big, red and box" are joined to 13 characters, of which Mid(1, 11) leaves Big
        // red box. The index moves along with the words taken, so the outer loop does not see them
        // again. SplitWords has already dropped the blanks, so a run of several comes back as one
        // space.
        while (!VemlEndsWithQuote(p_rxArgs[i]) && i + 1 < p_rxArgs.size()) {
            ++i;
            sArg += ' ';
            sArg += p_rxArgs[i];
        }
        const int32_t iLength = sArg.GetLength();
        asJoined.push_back(iLength > 2 ? sArg.Mid(1, iLength - 2) : YStr());
    }
    p_rxArgs.swap(asJoined);
}
}  // namespace

void CVemlParser::SetError(int32_t p_iLine, const YStr& p_krContext, const YStr& p_krMessage)
{
    m_iErrorLine = p_iLine;
    m_sErrorContext = p_krContext;
    m_sErrorMessage = p_krMessage;
}

// The caller owns the document. Null means the file could not be opened, failed while reading or
// is over the limit; an error in the markup still gives a document, because Parse does not return
// null.
CVemlDocument* CVemlParser::LoadFile(const YStr& p_krPath)
{
    FILE* pxFile = yfopen(p_krPath.c_str(), "rb");
    if (pxFile == nullptr) {
        SetError(0, p_krPath, "cant open file");
        return nullptr;
    }
    std::string sText;
    char acChunk[16384];
    size_t iRead = 0;
    // The size is tested after each read, so the text passes the limit by at most one chunk. That
    // excess is what tells an oversized file from one that just fits.
    while ((iRead = std::fread(acChunk, 1, sizeof(acChunk), pxFile)) > 0 &&
           sText.size() <= static_cast<size_t>(kiMaxFileBytes)) {
        sText.append(acChunk, iRead);
    }
    // Has to be asked before the stream is closed: fread gives 0 at the end of the file and on an
    // error alike, so the loop cannot tell them apart.
    const bool bFailed = std::ferror(pxFile) != 0;
    yfclose(pxFile);
    if (bFailed || sText.size() > static_cast<size_t>(kiMaxFileBytes)) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "Help document '%s' unreadable or larger than %d bytes",
                      p_krPath.c_str(), static_cast<int32_t>(kiMaxFileBytes));
        SetError(0, p_krPath, "cant open file");
        return nullptr;
    }
    return Parse(sText.c_str());
}

CVemlDocument* CVemlParser::Parse(const char* p_pkText)
{
    auto* pxDoc = new CVemlDocument();
    // The order matters. Tokenise fills the list and resets the error, the next two passes rewrite
    // the list, and BuildTree reads it. List items are marked before custom tags are replaced, so
    // a custom tag that stands for a list does not turn dash lines into items.
    Tokenise(p_pkText != nullptr ? p_pkText : "");
    MarkListItems();
    ApplyCustomTags();
    BuildTree(*pxDoc);
    // The entries are plain pointers into the tree, which an error replaces below, so they are
    // dropped first.
    m_axOpen.clear();
    m_axTokens.clear();
    // Tokenise sets -1 for "no error". Any other value swaps the half-built tree for a single text
    // node, so the reader sees the message and the line.
    if (m_iErrorLine != -1) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogWarn, "Help markup: %s", m_sErrorMessage.c_str());
        auto pxRoot = std::make_unique<CVemlNode>(VT_Root);
        pxRoot->AddChild(VT_Text)->AddArg(YStr::Create("Error parsing Veml file on line %d : ", m_iErrorLine) +
                                          m_sErrorMessage);
        pxDoc->ReplaceRoot(std::move(pxRoot));
    }
    // Comes last so that the index is built on the tree that is kept, after a possible
    // ReplaceRoot.
    pxDoc->IndexTree();
    return pxDoc;
}

// Two backslashes give one; a backslash before any other character stays
// with it. Only carriage returns count lines.
void CVemlParser::Tokenise(const char* p_pkText)
{
    m_axTokens.clear();
    SetError(-1, YStr(), "ok.");
    const size_t iLength = std::strlen(p_pkText);
    std::string sGather;
    bool bInTag = false;
    bool bEscape = false;
    int32_t iLine = 1;
    for (size_t i = 0; i < iLength; ++i) {
        const char cChar = p_pkText[i];
        const bool bAfterBackslash = i > 0 && p_pkText[i - 1] == '\\';
        bool bClosed = false;
        bool bTag = false;
        if (cChar == '\r') {
            ++iLine;
        }
        if (bInTag && cChar == '}' && !bAfterBackslash) {
            sGather += cChar;
            bClosed = bTag = true;
            bInTag = false;
        } else if (!bInTag && cChar == '\\' && p_pkText[i + 1] == '{' && !bAfterBackslash) {
            // Ends the text in front of the tag, which may be empty. The backslash is not
            // gathered, but the brace is on the next round, as the tag's first character.
            bClosed = bInTag = true;
        } else if (!bEscape) {
            sGather += cChar;
            bEscape = cChar == '\\';
        } else {
            if (cChar != '\\') {
                sGather += cChar;
            }
            bEscape = false;
        }
        // The last character flushes whatever was gathered. A tag still unclosed there goes out as
        // a text token, opening brace included.
        if (bClosed || i + 1 == iLength) {
            SToken xToken;
            xToken.m_bTag = bTag;
            // Tags are gathered with their braces: {br} has 4 characters, so one is skipped and 2
            // are kept, giving br.
            xToken.m_sText = bTag ? YStr::OfChars(sGather.data() + 1, sGather.size() - 2)
                                  : YStr::OfChars(sGather.data(), sGather.size());
            xToken.m_iLine = iLine;
            m_axTokens.push_back(std::move(xToken));
            sGather.clear();
        }
    }
}

// Inside a bulleted list every line that begins "- " becomes an item.
void CVemlParser::MarkListItems()
{
    CTokens axOut;
    axOut.reserve(m_axTokens.size());
    bool bInList = false;
    bool bItemOpen = false;
    // Added tags carry the line of the token that caused them, so a parse error on one still
    // points into the source.
    auto fAddTag = [&axOut](const char* p_pkText, int32_t p_iLine) { axOut.push_back({true, p_pkText, p_iLine}); };
    for (SToken& rxToken : m_axTokens) {
        const YStr& krText = rxToken.m_sText;
        if (rxToken.m_bTag) {
            if (krText == "list") {
                bInList = true;
            } else if (krText == "/list") {
                // The missing /li has to go out before the tag that ends the item, which is
                // appended further down.
                if (bItemOpen) {
                    fAddTag("/li", rxToken.m_iLine);
                }
                bInList = bItemOpen = false;
            } else if (bInList && krText == "li") {
                if (bItemOpen) {
                    fAddTag("/li", rxToken.m_iLine);
                }
                bItemOpen = true;
            } else if (bInList && krText == "/li") {
                bItemOpen = false;
            }
            axOut.push_back(std::move(rxToken));
            continue;
        }
        std::string_view xRest(krText.c_str(), static_cast<size_t>(krText.GetLength()));
        size_t iItem = 0;
        // Inside a list, "a\n- b\n- c" becomes a, li, b, /li, li, c. Break, dash and blank are the
        // 3 characters removed along with the text before them. The last item stays open beyond
        // this token, so following tags and text still belong to it.
        while (bInList && (iItem = xRest.find("\n- ")) != std::string_view::npos) {
            axOut.push_back({false, YStr::OfChars(xRest.data(), iItem), rxToken.m_iLine});
            if (bItemOpen) {
                fAddTag("/li", rxToken.m_iLine);
            }
            fAddTag("li", rxToken.m_iLine);
            bItemOpen = true;
            xRest.remove_prefix(iItem + 3);
        }
        // An unmoved start means no item was cut off, and the token's text is passed on whole.
        const bool bWhole = xRest.data() == krText.c_str();
        axOut.push_back({false, bWhole ? krText : YStr::OfChars(xRest.data(), xRest.size()), rxToken.m_iLine});
    }
    m_axTokens.swap(axOut);
}

// Text beyond kiMaxWordChars is ignored. The list is cleared first, so the text must not be one of
// its own words. No word is empty, which is why BuildTree and VemlJoinQuoted may read character 0
// without a test.
void CVemlParser::SplitWords(const YStr& p_krText, std::vector<YStr>& po_rxWords)
{
    po_rxWords.clear();
    const char* pkText = p_krText.c_str();
    const size_t iLength = std::min(static_cast<size_t>(p_krText.GetLength()), static_cast<size_t>(kiMaxWordChars));
    size_t i = 0;
    while (i < iLength) {
        while (i < iLength && VemlIsBlank(pkText[i])) {
            ++i;
        }
        const size_t iStart = i;
        while (i < iLength && !VemlIsBlank(pkText[i])) {
            ++i;
        }
        if (i > iStart) {
            po_rxWords.push_back(YStr::OfChars(pkText + iStart, i - iStart));
        }
    }
}

// One pass in document order: a definition works on the tags behind it, and a later one for the
// same name takes over from there. Clearing the table keeps names from carrying over to the next
// document.
void CVemlParser::ApplyCustomTags()
{
    m_xCustom.clear();
    CTokens axOut;
    axOut.reserve(m_axTokens.size());
    for (SToken& rxToken : m_axTokens) {
        if (!rxToken.m_bTag) {
            AttachPunctuation(axOut, rxToken);
        } else if (ApplyCustomTag(rxToken)) {
            axOut.push_back(std::move(rxToken));
        }
    }
    m_axTokens.swap(axOut);
}

// False for a definition, which leaves the token list.
bool CVemlParser::ApplyCustomTag(SToken& p_rxToken)
{
    // Only a definition needs all its words; a use is found by its first.
    const char* pkText = p_rxToken.m_sText.c_str();
    const size_t iLength =
        std::min(static_cast<size_t>(p_rxToken.m_sText.GetLength()), static_cast<size_t>(kiMaxWordChars));
    size_t iStart = 0;
    while (iStart < iLength && VemlIsBlank(pkText[iStart])) {
        ++iStart;
    }
    size_t iEnd = iStart;
    while (iEnd < iLength && !VemlIsBlank(pkText[iEnd])) {
        ++iEnd;
    }
    const std::string_view xFirst(pkText + iStart, iEnd - iStart);
    if (xFirst == "custom") {
        DefineCustomTag(p_rxToken.m_sText);
        return false;
    }
    // The empty test must come before xFirst[0] is read; a blank tag has no first word.
    if (xFirst.empty() || m_xCustom.empty()) {
        return true;
    }
    const bool bClosing = xFirst[0] == '/';
    const auto itFound = m_xCustom.find(std::string(xFirst.substr(bClosing ? 1 : 0)));
    // After "custom warn color red", warn becomes "color red" and /warn becomes "/color red", of
    // which closing uses just the first word. The whole tag text is replaced, arguments included,
    // and the result is not looked up again, so definitions do not chain.
    if (itFound != m_xCustom.end()) {
        p_rxToken.m_sText = bClosing ? "/" + itFound->second : itFound->second;
    }
    return true;
}

void CVemlParser::DefineCustomTag(const YStr& p_krText)
{
    SplitWords(p_krText, m_asWords);
    // A definition without a name is ignored, yet it still leaves the token list.
    if (m_asWords.size() < 2) {
        return;
    }
    YStr sReplacement;
    for (size_t i = 2; i < m_asWords.size(); ++i) {
        sReplacement += i > 2 ? " " + m_asWords[i] : m_asWords[i];
    }
    m_xCustom[m_asWords[1].c_str()] = sReplacement;
}

// A full stop or comma right behind a link joins the link's text.
void CVemlParser::AttachPunctuation(CTokens& p_rxOut, SToken& p_rxToken)
{
    const char* pkText = p_rxToken.m_sText.c_str();
    // The mark needs a blank or the end of the text behind it, so ".5" stays where it is.
    const bool bPunct = (pkText[0] == '.' || pkText[0] == ',') && (pkText[1] == 0 || VemlIsBlank(pkText[1]));
    const size_t iCount = p_rxOut.size();
    if (bPunct && iCount >= 2 && p_rxOut[iCount - 1].m_bTag && p_rxOut[iCount - 1].m_sText == "/ref" &&
        !p_rxOut[iCount - 2].m_bTag) {
        p_rxOut[iCount - 2].m_sText += pkText[0];
        p_rxToken.m_sText = YStr(pkText + (pkText[1] == 0 ? 1 : 2));
        // With "here" and /ref already written, a lone "." makes the link text "here." and its own
        // token disappears.
        if (p_rxToken.m_sText.IsEmpty()) {
            return;
        }
    }
    p_rxOut.push_back(std::move(p_rxToken));
}

void CVemlParser::BuildTree(CVemlDocument& p_rxDoc)
{
    // The root is the bottom entry and stays there: CloseTag returns early at size 1 and OpenTag
    // stops popping there, so back() is valid throughout.
    m_axOpen.assign(1, &p_rxDoc.GetRoot());
    m_bDepthLogged = false;
    for (const SToken& krToken : m_axTokens) {
        if (!krToken.m_bTag) {
            if (VemlHasContent(krToken.m_sText)) {
                m_axOpen.back()->AddChild(VT_Text)->AddArg(krToken.m_sText);
            }
            continue;
        }
        SplitWords(krToken.m_sText, m_asWords);
        if (m_asWords.empty()) {
            continue;
        }
        if (m_asWords[0].GetAt(0) != '/') {
            OpenTag(krToken, m_asWords);
        } else if (!CloseTag(krToken, m_asWords[0].Mid(1))) {
            // The first error ends the build; Parse then throws the partial tree away.
            return;
        }
    }
}

// Exactly one entry leaves the stack, whichever entry matched.
bool CVemlParser::CloseTag(const SToken& p_krToken, const YStr& p_krName)
{
    // With nothing but the root open, a surplus closing tag is passed over without an error.
    if (m_axOpen.size() == 1) {
        return true;
    }
    const int32_t iKind = CVemlNode::KindOfName(p_krName.c_str());
    YStr sMessage;
    bool bMatched = false;
    // Searches from the innermost open node outwards. Kinds that may be left open are stepped
    // over; meeting one that must be closed before the match is found ends the search with an
    // error.
    for (size_t i = m_axOpen.size(); i-- > 0 && !bMatched && sMessage.IsEmpty();) {
        const int32_t iOpen = m_axOpen[i]->GetKind();
        bMatched = iOpen == iKind;
        if (!bMatched && CVemlNode::ClassOfKind(iOpen) == VC_OpenUntilClosed) {
            sMessage = YStr::Create("Missing close for '%s' tag. ", CVemlNode::NameOfKind(iOpen));
        }
    }
    if (!bMatched && sMessage.IsEmpty()) {
        sMessage = YStr::Create("Missing open on '%s' tag. ", CVemlNode::NameOfKind(iKind));
    }
    m_axOpen.pop_back();
    if (bMatched) {
        return true;
    }
    sMessage += YStr::Create("Parse-Error on '%s' tag in line %d.", p_krToken.m_sText.c_str(), p_krToken.m_iLine);
    SetError(p_krToken.m_iLine, sMessage, sMessage);
    return false;
}

// Nodes beyond the open-node bound stay leaves, so no walk of the tree can
// run out of stack.
void CVemlParser::OpenTag(const SToken& p_krToken, std::vector<YStr>& p_rxWords)
{
    const int32_t iKind = CVemlNode::KindOfName(p_rxWords[0].c_str());
    auto pxNode = std::make_unique<CVemlNode>(iKind);
    std::vector<YStr>& rxArgs = pxNode->EditArgs();
    rxArgs.assign(p_rxWords.begin() + 1, p_rxWords.end());
    // Keeps the word the tag was written with as an argument, which RenderNode later reads to
    // leave out tooltip texts.
    if (iKind == VT_HelpText) {
        rxArgs.push_back("type:" + p_rxWords[0]);
    }
    VemlJoinQuoted(rxArgs);
    const int32_t iLevel = CVemlNode::HeadingLevel(iKind);
    // A heading ends the open headings of its own or a deeper level: with 1, 2 and 3 open, a new 2
    // takes off 3 and 2 and goes under 1. A node of level 0 stops the loop, so a heading stays
    // inside it.
    while (iLevel != 0 && m_axOpen.size() > 1 && CVemlNode::HeadingLevel(m_axOpen.back()->GetKind()) >= iLevel) {
        m_axOpen.pop_back();
    }
    CVemlNode* pxAdded = m_axOpen.back()->AdoptChild(std::move(pxNode));
    // A leaf never goes on the stack, so what follows it lands in its parent.
    if (CVemlNode::ClassOfKind(iKind) == VC_Leaf) {
        return;
    }
    if (m_axOpen.size() < static_cast<size_t>(CVemlNode::kiMaxDepth)) {
        m_axOpen.push_back(pxAdded);
    } else if (!m_bDepthLogged) {
        // BuildTree resets this flag, which limits the warning to one per document.
        m_bDepthLogged = true;
        YLogHook::Log(CWindow::kpkLogChannel, kiLogWarn, "Help markup: tags nested deeper than %d on line %d kept flat",
                      CVemlNode::kiMaxDepth, p_krToken.m_iLine);
    }
}

}  // namespace Weve
