#pragma once
// Character-class driven tokenizer. One pass over a zero-terminated text:
// every character either continues the current token or ends it and starts
// the next; finished tokens go to the virtual sink AddToken. Derived scanners
// change the classifier, the scanning step and the sink.
#include "yem/yStr.h"

#include <cstdint>

// A stored token: its kind (the scanner state that collected it) and text.
struct YLexToken
{
    uint32_t m_iKind = 0;
    YStr m_sText;
};

class YLexer
{
public:
    // Character classes of CharClass.
    enum ECharClass : uint32_t
    {
        kiClassBlank = 1,
        kiClassLetter = 2,
        kiClassDigit = 4,
        kiClassDot = 8,
        kiClassComma = 16,
        kiClassSemicolon = 32,
        kiClassColon = 64,
        kiClassDQuote = 128,
        kiClassSQuote = 256,
        kiClassOpenParen = 512,
        kiClassCloseParen = 1024,
        kiClassOpenBrace = 2048,
        kiClassCloseBrace = 4096,
        kiClassOpenBracket = 8192,
        kiClassCloseBracket = 0x4000,
        kiClassOperator = 0x8000,
        kiClassOther = 0x10000,
    };

    // Scanner states; a token's kind is the state that collected it.
    enum EKind : uint32_t
    {
        kiWhitespace = 1,
        kiIdent = 2,
        kiNumber = 4,
        kiComma = 8,
        kiColon = 16,
        kiSemicolon = 32,
        kiQString = 64,
        kiTString = 128,
        kiOpenParen = 256,
        kiCloseParen = 512,
        kiOpenBrace = 1024,
        kiCloseBrace = 2048,
        kiOpenBracket = 4096,
        kiCloseBracket = 8192,
        kiComment = 0x4000,
        kiEolComment = 0x8000,
        kiOp = 0x10000,
        kiEOL = 0x20000,
        kiEOF = 0x40000,
        kiEnded = 0x80000,  // the previous token ended here; never handed out
        kiDot = 0x100000,
        kiUnknown = 0x200000,
    };

    // Results of Tokenize besides a sink's own nonzero value.
    static constexpr int32_t kiTokenizeDone = 0;
    static constexpr int32_t kiTokenizeNotReady = 2;
    static constexpr int32_t kiTokenizeTooLong = -1;

    // Longest token text; a line of data longer than this is hostile.
    static constexpr int32_t kiMaxTokenLength = 1 << 20;

    YLexer() = default;
    YLexer(const YLexer&) = delete;
    YLexer& operator=(const YLexer&) = delete;

    virtual uint32_t CharClass(char p_cChar) const;
    virtual ~YLexer();
    // One step: the state after p_cCur, given the characters around it.
    virtual uint32_t ScanToken(uint32_t p_iState, char p_cCur, char p_cPrev, char p_cPrev2, char p_cNext);
    // The sink. p_pkText is valid during the call only; a nonzero result stops
    // the scan and becomes Tokenize's result.
    virtual int32_t AddToken(uint32_t p_iKind, const char* p_pkText, int32_t p_iLine, int32_t p_iColumn);
    virtual bool IsReady();
    // Called after the end token; a nonzero result becomes Tokenize's result.
    virtual int32_t OnFinished();
    // Nesting hooks for derived scanners (a parser may report bracket levels
    // through them); the scanner itself never calls them. True: go on.
    virtual bool OnBeginBlock(uint32_t p_iKind);
    virtual bool OnEndBlock(uint32_t p_iKind);

    // Hands out every token of the text (null reads as empty), then the end
    // token. 0 when done, kiTokenizeNotReady when IsReady refused,
    // kiTokenizeTooLong when a token outgrew kiMaxTokenLength (or memory ran
    // out), else the sink's first nonzero result.
    int32_t Tokenize(const char* p_pkText);

    static const char* TokenKindName(uint32_t p_iKind);
    // One character inside a double- or single-quoted string or a block
    // comment: the state it leaves, kiEnded when it closes the token.
    // p_riBackslashRun counts the backslashes just before a double quote.
    static uint32_t ScanQuotedStep(uint32_t p_iState, char p_cCur, char p_cPrev, char p_cPrev2,
                                   int32_t& p_riBackslashRun)
    {
        if (p_iState == kiQString) {
            if (p_cCur == '\\') {
                ++p_riBackslashRun;
            } else if (p_cCur != '"') {
                p_riBackslashRun = 0;
            }
            if (p_cCur != '"') {
                return kiQString;
            }
            // An odd run of backslashes escapes the quote; an even run is
            // made of escaped backslashes.
            if (p_cPrev == '\\' && (p_riBackslashRun & 1) != 0) {
                p_riBackslashRun = 0;
                return kiQString;
            }
            return kiEnded;
        }
        if (p_iState == kiTString) {
            return p_cCur == '\'' && (p_cPrev != '\\' || p_cPrev2 == '\\') ? kiEnded : kiTString;
        }
        return p_cCur == '/' && p_cPrev == '*' ? kiEnded : kiComment;
    }

private:
    struct CPos
    {
        int32_t m_iLine;
        int32_t m_iColumn;
    };

    static bool IsSingleCharKind(uint32_t p_iKind);
    static bool EndsWithItsCharacter(uint32_t p_iKind);

    // Handles one character; nonzero stops the scan.
    int32_t Step(uint32_t p_iState, uint32_t p_iNext, char p_cChar, const CPos& p_krPos);
    int32_t EndToken(uint32_t p_iState);
    void ResetBuffer();
    bool Append(char p_cChar);

    char* m_pcBuffer = nullptr;
    int32_t m_iCapacity = 0;
    int32_t m_iLength = 0;
    int32_t m_iBackslashRun = 0;  // consecutive backslashes in a qstring
    CPos m_xTokenStart = {0, 0};
};
