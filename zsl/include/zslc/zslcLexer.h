#pragma once
// The script lexer: turns the text of one source file into the token list
// the parsers read. Its scanner is the base tokenizer's state machine with
// the script's own character classes and transitions, run straight over the
// text; its token sink drops comments, resolves escapes and line
// continuations, joins adjacent string literals, rejects malformed literals
// and gives every token its keyword code.
//
// Parse positions are indices into the token list; the list always starts
// with a whitespace token (the first position) and ends with the end-of-file
// token. Whitespace tokens hold one blank; every line end is an end-of-line
// token, and a line that starts with a non-blank begins with a whitespace
// token of its own.
#include "yem/yLexer.h"
#include "yem/yStr.h"
#include "zsl/zslCompileError.h"
#include "zslc/zslcToken.h"
#include "zslc/zslcTokenTextPool.h"

#include <cstdint>
#include <vector>

class CScriptLexer
{
public:
    // Result of the scan when the sink rejected a token (message in the
    // error record).
    static constexpr int32_t kiStopError = 2;

    CScriptLexer();
    ~CScriptLexer();
    CScriptLexer(const CScriptLexer&) = delete;
    CScriptLexer& operator=(const CScriptLexer&) = delete;

    // The file the tokens come from; also the error record's file name.
    void SetFileName(const YStr& p_krName);
    const YStr& GetFileName() const { return m_sFileName; }

    CCompileError& GetError() { return m_xError; }
    const CCompileError& GetError() const { return m_xError; }

    // Empties the list and tokenizes the text into it. False on a lexical
    // error (message in the error record) or a token too long for the
    // tokenizer; the list is then empty.
    bool TokenizeSource(const char* p_pkText);
    void ClearTokens();

    int32_t GetTokenCount() const { return static_cast<int32_t>(m_vxTokens.size()); }
    // Null outside the list.
    const CScriptToken* GetToken(int32_t p_iPos) const;

    // Looks at the tokens after p_riPos, passing over those whose kind is in
    // the skip mask, copies the first other one into po_rxToken and returns
    // the steps taken; with p_bAdvance the position moves onto it. At the
    // end-of-file token (or past the list) it returns 0 and gives that token.
    int32_t PeekToken(CScriptToken& po_rxToken, int32_t& p_riPos, bool p_bAdvance,
                      uint32_t p_iSkipMask = kiSkipStandard) const;
    // The same token without the copy: it lives in the list (or, past the
    // list, in the lexer) until the list is emptied or tokenized again.
    const CScriptToken& FindToken(int32_t& p_riPos, bool p_bAdvance, uint32_t p_iSkipMask, int32_t& po_riSteps) const;
    // Advances to the next token; an identifier that is no keyword gives its
    // text. Otherwise code 3 at that token's line, false.
    bool ExpectIdentifier(YStr& po_rsName, int32_t& p_riPos);

    // The operator method names (EOperatorName).
    const YStr& GetOperatorName(int32_t p_iName) const;

protected:
    // Reports a parser-stage message at a line.
    void Fail(uint32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine);

    CCompileError m_xError;
    YStr m_sFileName;

private:
    // Escapes and continuations; false when the text holds a line break that
    // is not escaped (reported).
    bool ResolveEscapes(YStr& p_rsText, uint32_t p_iKind, int32_t p_iLine);
    bool CheckLiteral(const YStr& p_krText, uint32_t p_iKind, int32_t p_iLine);
    // Joins a string piece to the string that ends the list; false when the
    // list does not end in one.
    bool JoinString(const YStr& p_krText, uint32_t p_iKind);
    // A literal or any other token after the checks; kiStopError when one
    // refused it.
    int32_t AddChecked(uint32_t p_iKind, const YStr& p_krText, int32_t p_iLine);
    void Append(uint32_t p_iKind, const YStr& p_krText, int32_t p_iLine);
    // The sink of the scanner: a token of p_iLength characters (a slice of
    // the source, not terminated). Nonzero stops the scan.
    int32_t AddScanned(uint32_t p_iKind, const char* p_pkText, size_t p_iLength, int32_t p_iLine);

    // The scanner (zslcLexerScan.cpp); YLexer's result codes, or the sink's.
    int32_t ScanText(const char* p_pkText);
    uint32_t NextState(uint32_t p_iState, char p_cCur, char p_cPrev, char p_cPrev2, char p_cNext);
    uint32_t ScanQuotedState(uint32_t p_iState, char p_cCur, char p_cPrev, char p_cPrev2);
    // The class (YLexer::ECharClass) of every byte.
    static const uint32_t* CharClasses();

    std::vector<CScriptToken> m_vxTokens;
    CTokenTextPool m_xTexts;
    // The end of file past the list; its line follows the list.
    mutable CScriptToken m_xOutside;
    // The text of every whitespace token, shared rather than allocated.
    const YStr m_sSpace = YStr(" ");
    YStr m_asOperatorNames[kiOperatorNameCount];
    uint32_t m_iScanState = kiTokWhitespace;  // the state of the last scanned character
    const uint32_t* m_pkCharClass = CharClasses();
    int32_t m_iQuoteBackslashes = 0;  // consecutive backslashes in a double-quoted string
    bool m_bContinuation = false;     // a backslash ended the line: drop its line end
    bool m_bStringOpen = false;       // the listed string was cut by a line end, not closed
};
