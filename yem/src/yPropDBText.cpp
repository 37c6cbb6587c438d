#include "yem/yFileOpen.h"
#include "yem/yPropDB.h"

#include <cstring>

// Reads the indented text form: a name, optionally "=" and a value (quoted
// or one word), optionally a block of children in braces. Nesting is
// bounded by kiMaxDepth, so a hostile text cannot exhaust the stack.
class CPropDB::CTextReader
{
public:
    CTextReader(const char* p_pkText, size_t p_iLength) : m_pkPos(p_pkText), m_pkEnd(p_pkText + p_iLength) {}

    // Only the first node of the text is read; what follows is ignored.
    YOK ParseTop(CNode& p_rxNode)
    {
        if (!SkipWhite()) {
            return EndOfFile();
        }
        return ParseNode(p_rxNode, 0);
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

    // A quoted value runs to the next quote, line breaks included, or to
    // the end of the text when the closing quote is missing.
    YStr TakeValue()
    {
        if (*m_pkPos != '\'') {
            return TakeWord();
        }
        const char* pkStart = ++m_pkPos;
        const void* pkQuote = std::memchr(pkStart, '\'', static_cast<size_t>(m_pkEnd - pkStart));
        m_pkPos = pkQuote != nullptr ? static_cast<const char*>(pkQuote) : m_pkEnd;
        YStr sValue = YStr::OfChars(pkStart, static_cast<size_t>(m_pkPos - pkStart));
        if (m_pkPos < m_pkEnd) {
            ++m_pkPos;
        }
        return sValue;
    }

    YOK ParseNode(CNode& p_rxNode, int32_t p_iDepth)
    {
        p_rxNode.m_sName = TakeWord();
        p_rxNode.m_sValue.Empty();
        if (!SkipWhite()) {
            return YOK();
        }
        if (*m_pkPos == '=') {
            ++m_pkPos;
            if (!SkipWhite()) {
                return EndOfFile();
            }
            p_rxNode.m_sValue = TakeValue();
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

void CPropDB::CNode::ToText(std::string& po_rsText, int32_t p_iDepth) const
{
    po_rsText.append(static_cast<size_t>(p_iDepth > 0 ? p_iDepth : 0), '\t');
    AppendText(po_rsText, m_sName);
    if (m_vpxChildren.NumEntries() == 0) {
        po_rsText += " = '";
        AppendText(po_rsText, m_sValue);
        po_rsText += "'\r\n";
        return;
    }
    if (m_sValue.IsEmpty()) {
        po_rsText += " {\r\n";
    } else {
        po_rsText += " = '";
        AppendText(po_rsText, m_sValue);
        po_rsText += "' {\r\n";
    }
    for (const CNode* pkChild : m_vpxChildren) {
        pkChild->ToText(po_rsText, p_iDepth + 1);
    }
    po_rsText.append(static_cast<size_t>(p_iDepth > 0 ? p_iDepth : 0), '\t');
    po_rsText += "}\r\n";
}

void CPropDB::CNode::ToText(YStr& po_rsText, int32_t p_iDepth) const
{
    std::string sText;
    ToText(sText, p_iDepth);
    po_rsText += YStr(sText.c_str());
}

YStr CPropDB::ToText() const
{
    YStr sText;
    m_pxRoot->ToText(sText, 0);
    return sText;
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
    m_pxRoot->ToText(sText, 0);
    const bool bWritten = ms_pfWriteFile(sPath.c_str(), sText);
    return bWritten ? YOK() : YOK(("can't write to file " + sPath).c_str());
}

YOK CPropDB::SaveToFILE(FILE* p_pxFile, bool p_bXml) const
{
    if (p_bXml) {
        return YOK("XML support is deprecated");
    }
    std::string sText;
    m_pxRoot->ToText(sText, 0);
    if (p_pxFile == nullptr || !WriteText(p_pxFile, sText)) {
        return YOK("can't write to file");
    }
    return YOK();
}
