#pragma once
// The help markup reader: tokens, list items written as "- " lines, custom
// tags, then the node tree. One parser per load.
#include "wefa/wefaVemlDocument.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Weve {

class CVemlParser
{
public:
    // Larger files are refused like unreadable ones.
    static constexpr int64_t kiMaxFileBytes = 16 << 20;
    // Tag texts are split into words from this many characters.
    static constexpr int32_t kiMaxWordChars = 4095;

    // Null when the file cannot be read.
    CVemlDocument* LoadFile(const YStr& p_krPath);
    // Never null: a text that breaks the rules gives a document holding only
    // the error text.
    CVemlDocument* Parse(const char* p_pkText);

    int32_t GetErrorLine() const { return m_iErrorLine; }
    const YStr& GetErrorContext() const { return m_sErrorContext; }
    const YStr& GetErrorMessage() const { return m_sErrorMessage; }

    static void SplitWords(const YStr& p_krText, std::vector<YStr>& po_rxWords);

private:
    struct SToken
    {
        bool m_bTag = false;
        YStr m_sText;
        int32_t m_iLine = 0;
    };
    using CTokens = std::vector<SToken>;

    void SetError(int32_t p_iLine, const YStr& p_krContext, const YStr& p_krMessage);
    void Tokenise(const char* p_pkText);
    void MarkListItems();
    void ApplyCustomTags();
    bool ApplyCustomTag(SToken& p_rxToken);
    void DefineCustomTag(const YStr& p_krText);
    void AttachPunctuation(CTokens& p_rxOut, SToken& p_rxToken);
    void BuildTree(CVemlDocument& p_rxDoc);
    bool CloseTag(const SToken& p_krToken, const YStr& p_krName);
    void OpenTag(const SToken& p_krToken, std::vector<YStr>& p_rxWords);

    CTokens m_axTokens;
    std::unordered_map<std::string, YStr> m_xCustom;
    std::vector<CVemlNode*> m_axOpen;
    // The words of the tag at hand, kept to spare allocations.
    std::vector<YStr> m_asWords;
    bool m_bDepthLogged = false;
    int32_t m_iErrorLine = -1;
    YStr m_sErrorContext;
    YStr m_sErrorMessage;
};

}  // namespace Weve
