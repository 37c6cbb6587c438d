#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPropDB.h"

#include <cstring>

// Reads the indented text form: a name, optionally "=" and a value (quoted
// or one word), optionally a block of children in braces. Nesting is
// bounded by kiMaxDepth, so a hostile text cannot exhaust the stack.
class CPropDB::CTextReader
{
public:
    CTextReader(const char* p_pkText, size_t p_iLength) : m_pkPos(p_pkText), m_pkEnd(p_pkText + p_iLength) {}

    // One node makes the text: anything after it means a damaged text.
    YOK ParseTop(CNode& p_rxNode)
    {
        if (!SkipWhite()) {
            return EndOfFile();
        }
        YOK xResult = ParseNode(p_rxNode, 0);
        if (xResult.IsOk() && SkipWhite()) {
            return YOK("text after the top node");
        }
        return xResult;
    }

private:
    static YOK EndOfFile() { return YOK("unexpected end of file"); }

    static bool IsWhite(char p_cChar)
    {
        return p_cChar == ' ' || p_cChar == '\t' || p_cChar == '\r' || p_cChar == '\n' || p_cChar == 0;
    }

    // False when the text ends.
    bool SkipWhite()
    {
        while (m_pkPos < m_pkEnd && IsWhite(*m_pkPos)) {
            ++m_pkPos;
        }
        return m_pkPos < m_pkEnd;
    }

    YStr TakeWord()
    {
        const char* pkStart = m_pkPos;
        while (m_pkPos < m_pkEnd && !IsWhite(*m_pkPos)) {
            ++m_pkPos;
        }
        return YStr::OfChars(pkStart, static_cast<size_t>(m_pkPos - pkStart));
    }

    // A value in single or double quotes runs to the next one of its kind,
    // line breaks included; a missing closing quote damages the text.
    bool TakeValue(YStr& po_rsValue)
    {
        const char cQuote = *m_pkPos;
        if (cQuote != '\'' && cQuote != '"') {
            po_rsValue = TakeWord();
            return true;
        }
        const char* pkStart = ++m_pkPos;
        const void* pkQuote = std::memchr(pkStart, cQuote, static_cast<size_t>(m_pkEnd - pkStart));
        if (pkQuote == nullptr) {
            return false;
        }
        m_pkPos = static_cast<const char*>(pkQuote);
        po_rsValue = YStr::OfChars(pkStart, static_cast<size_t>(m_pkPos - pkStart));
        ++m_pkPos;
        return true;
    }

    // What the writer puts after a value: white space, a brace or the end.
    // Anything else means a quote inside the value ended it early.
    bool ValueEndsCleanly() const
    {
        return m_pkPos >= m_pkEnd || IsWhite(*m_pkPos) || *m_pkPos == '{' || *m_pkPos == '}';
    }

    YOK ParseNode(CNode& p_rxNode, int32_t p_iDepth)
    {
        p_rxNode.m_sName = TakeWord();
        p_rxNode.m_sValue.Empty();
        if (std::strpbrk(p_rxNode.m_sName.c_str(), "'\"") != nullptr) {
            return YOK("quote in a node name");
        }
        if (!SkipWhite()) {
            return YOK();
        }
        if (*m_pkPos == '=') {
            ++m_pkPos;
            if (!SkipWhite()) {
                return EndOfFile();
            }
            if (!TakeValue(p_rxNode.m_sValue)) {
                return YOK("unterminated quoted value");
            }
            if (!ValueEndsCleanly()) {
                return YOK("text right after a quoted value");
            }
            if (!SkipWhite()) {
                return YOK();
            }
        }
        // Anything but a brace belongs to the next sibling.
        if (*m_pkPos != '{') {
            return YOK();
        }
        ++m_pkPos;
        if (!SkipWhite()) {
            return EndOfFile();
        }
        return ParseChildren(p_rxNode, p_iDepth);
    }

    YOK ParseChildren(CNode& p_rxNode, int32_t p_iDepth)
    {
        while (*m_pkPos != '}') {
            if (p_iDepth >= kiMaxDepth) {
                return YOK("nesting too deep");
            }
            CNode* pxChild = p_rxNode.AppendChild(YStr(), YStr());
            YOK xResult = ParseNode(*pxChild, p_iDepth + 1);
            if (xResult.IsFailed()) {
                delete p_rxNode.DetachChild(p_rxNode.NumChildren() - 1);
                return xResult;
            }
            if (!SkipWhite()) {
                return EndOfFile();
            }
        }
        ++m_pkPos;
        SkipWhite();
        return YOK();
    }

    const char* m_pkPos;
    const char* m_pkEnd;
};

namespace {

void AppendText(std::string& po_rsText, const YStr& p_krText)
{
    po_rsText.append(p_krText.c_str(), static_cast<size_t>(p_krText.GetLength()));
}

bool PropTextHasWhite(const YStr& p_krText)
{
    return std::strpbrk(p_krText.c_str(), " \t\r\n") != nullptr;
}

// A name stays on its line and can't open, close or value a node: not
// empty, no line break, quote or brace, and no '=' beside a blank. Blanks
// stay writable: dumps name nodes with them ("tri#1 Root/").
bool AppendPropName(std::string& po_rsText, const YStr& p_krName)
{
    const char* pkName = p_krName.c_str();
    if (p_krName.IsEmpty() || std::strpbrk(pkName, "\r\n'\"{}") != nullptr ||
        (std::strpbrk(pkName, " \t") != nullptr && std::strchr(pkName, '=') != nullptr)) {
        return false;
    }
    AppendText(po_rsText, p_krName);
    return true;
}

// " = " and the value in the first form that reads back exactly: in single
// quotes, in double quotes, or as one bare word (which may hold both
// quotes, just not start with one). False when no form can hold it.
bool AppendPropValue(std::string& po_rsText, const YStr& p_krValue)
{
    const char* pkValue = p_krValue.c_str();
    po_rsText += " = ";
    for (const char cQuote : {'\'', '"'}) {
        if (std::strchr(pkValue, cQuote) == nullptr) {
            po_rsText += cQuote;
            AppendText(po_rsText, p_krValue);
            po_rsText += cQuote;
            return true;
        }
    }
    if (pkValue[0] == '\'' || pkValue[0] == '"' || PropTextHasWhite(p_krValue)) {
        return false;
    }
    AppendText(po_rsText, p_krValue);
    return true;
}

}  // namespace

bool CPropDB::WriteText(FILE* p_pxFile, const std::string& p_krText)
{
    return std::fwrite(p_krText.data(), 1, p_krText.size(), p_pxFile) == p_krText.size() && std::fflush(p_pxFile) == 0;
}

bool CPropDB::WriteFileInPlace(const char* p_pkPath, const std::string& p_krText)
{
    FILE* pxFile = yfopen(p_pkPath, "wb");
    if (pxFile == nullptr) {
        return false;
    }
    const bool bWritten = WriteText(pxFile, p_krText);
    // The close flushes too: a full disk may only show here.
    return yfclose(pxFile) == 0 && bWritten;
}

bool CPropDB::CNode::ToText(std::string& po_rsText, int32_t p_iDepth) const
{
    po_rsText.append(static_cast<size_t>(p_iDepth > 0 ? p_iDepth : 0), '\t');
    if (!AppendPropName(po_rsText, m_sName)) {
        YLogHook::Log("Yem.PropDB", kiLogError, "no text form holds the node name '%s'", m_sName.c_str());
        return false;
    }
    const bool bValue = m_vpxChildren.NumEntries() == 0 || !m_sValue.IsEmpty();
    if (bValue && !AppendPropValue(po_rsText, m_sValue)) {
        YLogHook::Log("Yem.PropDB", kiLogError, "no text form holds the value of %s", m_sName.c_str());
        return false;
    }
    if (m_vpxChildren.NumEntries() == 0) {
        po_rsText += "\r\n";
        return true;
    }
    po_rsText += " {\r\n";
    for (const CNode* pkChild : m_vpxChildren) {
        if (!pkChild->ToText(po_rsText, p_iDepth + 1)) {
            return false;
        }
    }
    po_rsText.append(static_cast<size_t>(p_iDepth > 0 ? p_iDepth : 0), '\t');
    po_rsText += "}\r\n";
    return true;
}

bool CPropDB::CNode::ToText(YStr& po_rsText, int32_t p_iDepth) const
{
    std::string sText;
    if (!ToText(sText, p_iDepth)) {
        return false;
    }
    po_rsText += YStr(sText.c_str());
    return true;
}

YStr CPropDB::ToText() const
{
    YStr sText;
    return m_pxRoot->ToText(sText, 0) ? sText : YStr();
}

YOK CPropDB::ParseText(const char* p_pkText, size_t p_iLength)
{
    ReplaceRoot(new CNode("Root"));
    m_bModified = false;
    return CTextReader(p_pkText, p_iLength).ParseTop(*m_pxRoot);
}

YOK CPropDB::LoadFromString(const char* p_pkText)
{
    return ParseText(p_pkText, p_pkText != nullptr ? std::strlen(p_pkText) : 0);
}

YOK CPropDB::LoadFromFILE(FILE* p_pxFile)
{
    if (p_pxFile == nullptr) {
        return YOK("can't load from file");
    }
    std::string sText;
    char vcChunk[4096];
    size_t iRead = 0;
    while ((iRead = std::fread(vcChunk, 1, sizeof vcChunk, p_pxFile)) > 0) {
        sText.append(vcChunk, iRead);
    }
    return ParseText(sText.data(), sText.size());
}

YOK CPropDB::Load(const char* p_pkPath)
{
    m_bModified = false;
    if (IsRegistryName(p_pkPath)) {
        // Without a registry the key counts as one that cannot be opened.
        return ms_pfLoadRegistry != nullptr ? (this->*ms_pfLoadRegistry)(p_pkPath) : YOK::Fail();
    }
    FILE* pxFile = yfopen(p_pkPath, "r");
    if (pxFile == nullptr) {
        return YOK::Fail();
    }
    m_sPath = p_pkPath;
    YOK xResult = LoadFromFILE(pxFile);
    yfclose(pxFile);
    return xResult;
}

YOK CPropDB::Save(const char* p_pkPath, bool p_bXml)
{
    if (p_bXml) {
        return YOK("XML support is deprecated");
    }
    if (IsRegistryName(p_pkPath)) {
        // Without a registry the key counts as one that cannot be created.
        return ms_pfSaveRegistry != nullptr ? (this->*ms_pfSaveRegistry)(p_pkPath) : YOK("can't set registry key");
    }
    const YStr sPath = p_pkPath != nullptr && p_pkPath[0] != 0 ? YStr(p_pkPath) : m_sPath;
    std::string sText;
    if (!m_pxRoot->ToText(sText, 0)) {
        return YOK(("a name or value has no text form, kept " + sPath).c_str());
    }
    const bool bWritten = ms_pfWriteFile(sPath.c_str(), sText);
    return bWritten ? YOK() : YOK(("can't write to file " + sPath).c_str());
}

YOK CPropDB::SaveToFILE(FILE* p_pxFile, bool p_bXml) const
{
    if (p_bXml) {
        return YOK("XML support is deprecated");
    }
    std::string sText;
    if (!m_pxRoot->ToText(sText, 0)) {
        return YOK("a name or value has no text form");
    }
    if (p_pxFile == nullptr || !WriteText(p_pxFile, sText)) {
        return YOK("can't write to file");
    }
    return YOK();
}
