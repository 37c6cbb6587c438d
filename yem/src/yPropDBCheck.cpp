/*
 * Checks the layout of a settings text file line by line and reports the first line that breaks
 * it. PropDBCheck reads and trims the lines and passes them in file order to CLayoutCheck, which
 * carries the nesting level from one line to the next. A block written on one line is checked in
 * two steps: its inside first, then the part before the brace, which is fetched through
 * TakePending before more is read. A level other than zero at the end means that a block was left
 * open.
 */
#include "yem/yPropDBCheck.h"

#include "yem/yFileOpen.h"

#include <cstdint>
#include <string>

namespace {

const char* const kpkWhite = " \t\r\n\v\f";

// The blanks after the colon differ between the messages; tools match them.
const char* const kpkWrongIndent = "PropDBCheck error: Wrong indentation at line %d, file: %s";
// Each line message takes the line number and then the file name, because PropDBCheck fills
// whichever one it gets with the same two arguments.
const char* const kpkNoAssignment = "PropDBCheck error:  Value without assignment at line %d, file: %s";
const char* const kpkNoBlankBeforeAssign =
    "PropDBCheck error:   Missing whitespace between KeyName and = at line %d, file: %s";
const char* const kpkBadKey = "PropDBCheck error:   Invalid key name at line %d, file: %s";
const char* const kpkNoStartTick = "PropDBCheck error:   Value doesn't start with tick at line %d, file: %s";
const char* const kpkNoEndTick = "PropDBCheck error:   Value doesn't end with tick at line %d, file: %s";
const char* const kpkNoBlankBeforeBrace =
    "PropDBCheck error:   Missing whitespace between KeyName and { at line %d, file: %s";

bool IsBlank(char p_cChar)
{
    return p_cChar == ' ' || p_cChar == '\t';
}

void TrimRight(std::string& p_rsText)
{
    // For text that is all white, npos + 1 wraps to 0 and everything is erased.
    p_rsText.erase(p_rsText.find_last_not_of(kpkWhite) + 1);
}

std::string Trimmed(const std::string& p_krText)
{
    const size_t iStart = p_krText.find_first_not_of(kpkWhite);
    if (iStart == std::string::npos) {
        return std::string();
    }
    // For "  ab " the start is 2 and the last character is at 3, so the length is 3 + 1 - 2 = 2.
    return p_krText.substr(iStart, p_krText.find_last_not_of(kpkWhite) + 1 - iStart);
}

// Whole lines, however long: a long value must not read as a stray line.
bool ReadLine(FILE* p_pxFile, std::string& po_rsLine)
{
    po_rsLine.clear();
    int iChar = std::getc(p_pxFile);
    // False only when nothing is left; a last line without a line break is still returned.
    if (iChar == EOF) {
        return false;
    }
    while (iChar != EOF && iChar != '\n') {
        po_rsLine += static_cast<char>(iChar);
        iChar = std::getc(p_pxFile);
    }
    return true;
}

// "Key = 'value'", optionally followed by " {".
const char* CheckAssignment(const std::string& p_krLine, size_t p_iEquals)
{
    if (p_iEquals == 0 || !IsBlank(p_krLine[p_iEquals - 1])) {
        return kpkNoBlankBeforeAssign;
    }
    const std::string sKey = Trimmed(p_krLine.substr(0, p_iEquals - 1));
    std::string sValue = Trimmed(p_krLine.substr(p_iEquals + 1));
    // The key is already trimmed, so a blank found here lies inside it, as in "My Key = 'v'".
    if (sKey.find_first_of(" \t") != std::string::npos) {
        return kpkBadKey;
    }
    // Values of at most one character skip the tick tests: "Key = 5" passes, while "Key = 55"
    // lacks its start tick.
    if (sValue.size() <= 1) {
        return nullptr;
    }
    if (sValue[0] != '\'') {
        return kpkNoStartTick;
    }
    // For "Key = 'v' {" the value is "'v' {"; without the brace and the blank before it, "'v'"
    // ends with its tick.
    if (sValue.back() == '{') {
        sValue.pop_back();
        TrimRight(sValue);
    }
    return sValue.empty() || sValue.back() != '\'' ? kpkNoEndTick : nullptr;
}

// Lines must arrive in file order, and a pending part must be taken before the next line is
// checked, since there is room for only one.
class CLayoutCheck
{
public:
    // The message format for the line, null when it fits.
    const char* Check(std::string p_sLine)
    {
        const size_t iTabs = p_sLine.find_first_not_of('\t');
        const int32_t iTabCount = static_cast<int32_t>(iTabs == std::string::npos ? p_sLine.size() : iTabs);
        const size_t iOpen = p_sLine.find('{');
        const size_t iClose = p_sLine.find('}');
        // A one-line block: the part before "{" is looked at as a line of
        // its own, next.
        if (iOpen != std::string::npos && iClose != std::string::npos && iOpen < iClose) {
            // Keeps the leading tabs, so this part passes the same indentation test. Both braces
            // are cut away, so a one-line block leaves the level unchanged.
            m_sPending = p_sLine.substr(0, iOpen);
            m_bPending = true;
            p_sLine = p_sLine.substr(iOpen + 1, iClose - iOpen - 1);
        }
        // Lowered before the indentation test, so a closing brace lines up with the line that
        // opened the block. One brace too many gives -1, which no tab count equals, and is
        // reported as wrong indentation.
        if (p_sLine.find('}') != std::string::npos) {
            --m_iLevel;
        }
        if (iTabCount != m_iLevel) {
            return kpkWrongIndent;
        }
        // PropDBCheck skips empty lines, so this catches a block with nothing between its braces.
        if (p_sLine.empty()) {
            return kpkNoAssignment;
        }
        const char* pkError = CheckShape(p_sLine);
        // Raised after the tests: the opening line belongs to the outer level, and the lines that
        // follow need one more tab.
        if (pkError == nullptr && p_sLine.find('{') != std::string::npos) {
            ++m_iLevel;
        }
        return pkError;
    }

    bool TakePending(std::string& po_rsLine)
    {
        if (!m_bPending) {
            return false;
        }
        po_rsLine.swap(m_sPending);
        m_bPending = false;
        return true;
    }

    int32_t Level() const { return m_iLevel; }

private:
    static const char* CheckShape(const std::string& p_krLine)
    {
        const size_t iEquals = p_krLine.find('=');
        if (iEquals != std::string::npos) {
            return CheckAssignment(p_krLine, iEquals);
        }
        const size_t iOpen = p_krLine.find('{');
        if (iOpen == std::string::npos && p_krLine.find('}') == std::string::npos) {
            return kpkNoAssignment;
        }
        // "Key{" is refused; "Key {" passes, and so does a brace at the start of the line or after
        // tabs.
        if (iOpen != std::string::npos && iOpen > 0 && !IsBlank(p_krLine[iOpen - 1])) {
            return kpkNoBlankBeforeBrace;
        }
        return nullptr;
    }

    int32_t m_iLevel = 0;
    std::string m_sPending;
    bool m_bPending = false;
};

}  // namespace

YOK PropDBCheck(const char* p_pkPath)
{
    const char* pkPath = p_pkPath != nullptr ? p_pkPath : "";
    FILE* pxFile = yfopen(p_pkPath, "r");
    if (pxFile == nullptr) {
        return YOK(YStr::Create("PropDBCheck error: Can't open file: %s", pkPath).c_str());
    }
    CLayoutCheck xCheck;
    int32_t iLine = 0;
    std::string sLine;
    YOK xResult;
    for (;;) {
        if (!xCheck.TakePending(sLine)) {
            if (!ReadLine(pxFile, sLine)) {
                break;
            }
            // A pending part doesn't count as a new line, so both halves of a one-line block
            // report the same number.
            ++iLine;
        }
        TrimRight(sLine);
        // This also drops the empty part before the brace when a one-line block has no key in
        // front.
        if (sLine.empty()) {
            continue;
        }
        const char* pkError = xCheck.Check(sLine);
        if (pkError != nullptr) {
            xResult = YOK(YStr::Create(pkError, iLine, pkPath).c_str());
            // Leaves the loop instead of returning, so that the file is still closed below.
            break;
        }
    }
    // The level can't be negative here, as that would have failed the indentation test; what
    // remains is a block that was never closed.
    if (xResult.IsOk() && xCheck.Level() != 0) {
        xResult = YOK(YStr::Create("PropDBCheck error:   File doesn't close all levels, file: %s", pkPath).c_str());
    }
    yfclose(pxFile);
    return xResult;
}
