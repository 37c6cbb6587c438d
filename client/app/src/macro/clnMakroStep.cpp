/*
 * Turns the text of a macro script into a list of steps. ParseMakroScript cuts the text into
 * stripped lines, skips empty ones and '#' comments, and splits the others into tokens: a keyword
 * followed by name-value pairs. CMakroArgs looks values up by name, and CMakroFiller uses the
 * keyword to choose the step's kind and the fields to fill, reporting required arguments that are
 * missing. One failed line empties the result of the whole call, yet parsing goes on so that later
 * errors are reported too.
 */
#include "macro/clnMakroStep.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cln {

namespace {

bool IsMakroBlank(char p_cChar)
{
    // The cast matters where char is signed: bytes above 127 would be negative and count as
    // blanks, and accented letters would be cut from the ends of names.
    return static_cast<unsigned char>(p_cChar) < '!';
}

// Trims both ends of the range, with p_pkEnd just behind the last character. A range of blanks
// shrinks to nothing and gives an empty string.
YStr StripMakroText(const char* p_pkBegin, const char* p_pkEnd)
{
    while (p_pkBegin < p_pkEnd && IsMakroBlank(*p_pkBegin)) {
        ++p_pkBegin;
    }
    while (p_pkEnd > p_pkBegin && IsMakroBlank(p_pkEnd[-1])) {
        --p_pkEnd;
    }
    return YStr::OfChars(p_pkBegin, static_cast<size_t>(p_pkEnd - p_pkBegin));
}

// The name-value pairs after the keyword.
class CMakroArgs
{
public:
    // Holds a reference, so the tokens must outlive this object.
    CMakroArgs(const std::vector<YStr>& p_krvTokens) : m_rvTokens(p_krvTokens) {}

    // For echo text "Hi there" time 3 the tokens are echo, text, Hi there, time, 3. Names are
    // looked for at 1 and 3, so "time" gives token 4. Values are skipped and can't be taken for
    // names. The first of two equal names wins, and a last name without a value is ignored.
    const YStr* Find(const char* p_pkName) const
    {
        for (size_t i = 1; i + 1 < m_rvTokens.size(); i += 2) {
            if (m_rvTokens[i].CompareNoCase(p_pkName) == 0) {
                return &m_rvTokens[i + 1];
            }
        }
        return nullptr;
    }
    bool Text(const char* p_pkName, YStr& po_rsValue) const
    {
        const YStr* pkValue = Find(p_pkName);
        if (pkValue != nullptr) {
            po_rsValue = *pkValue;
        }
        return pkValue != nullptr;
    }
    // Like Text and Vector, leaves the target untouched when the name is missing, so a default
    // written beforehand stays in force.
    bool Number(const char* p_pkName, float& po_rfValue) const
    {
        const YStr* pkValue = Find(p_pkName);
        if (pkValue != nullptr) {
            po_rfValue = ReadMakroNumber(pkValue->c_str());
        }
        return pkValue != nullptr;
    }
    bool Vector(const char* p_pkName, Vec3& po_rvValue) const
    {
        const YStr* pkValue = Find(p_pkName);
        if (pkValue != nullptr) {
            po_rvValue = ReadMakroVector(pkValue->c_str());
        }
        return pkValue != nullptr;
    }

private:
    const std::vector<YStr>& m_rvTokens;
};

// Fills the step from its arguments; each missing required one is
// reported. False when the line failed.
class CMakroFiller
{
public:
    CMakroFiller(CMakroStep& p_rxStep, const CMakroArgs& p_krArgs, const MakroReportFunc& p_krReport, int32_t p_iLine)
        : m_rxStep(p_rxStep), m_rkArgs(p_krArgs), m_rkReport(p_krReport), m_iLine(p_iLine)
    {
    }

    bool Fill(const YStr& p_krKeyword);

private:
    // Notes the failure and carries on, so one line can report several missing arguments.
    void Require(bool p_bGiven, const char* p_pkMessage)
    {
        if (!p_bGiven) {
            m_rkReport(p_pkMessage, m_iLine);
            m_bFailed = true;
        }
    }
    void RequireText(const char* p_pkName, YStr& po_rsValue, const char* p_pkMessage)
    {
        Require(m_rkArgs.Text(p_pkName, po_rsValue), p_pkMessage);
    }
    void RequireNumber(const char* p_pkName, float& po_rfValue, const char* p_pkMessage)
    {
        Require(m_rkArgs.Number(p_pkName, po_rfValue), p_pkMessage);
    }
    void FillCamera();
    void FillGroup();
    void FillWaitUnits();
    void FillNoArgs(int32_t p_iKind) { m_rxStep.m_iKind = p_iKind; }
    bool FillNamed(const YStr& p_krKeyword);
    bool FillTexts(const YStr& p_krKeyword);

    CMakroStep& m_rxStep;
    const CMakroArgs& m_rkArgs;
    const MakroReportFunc& m_rkReport;
    int32_t m_iLine;
    bool m_bFailed = false;
};

// Either position is enough. One that isn't given leaves its field as the step was created.
void CMakroFiller::FillCamera()
{
    m_rxStep.m_iKind = keMakroCameraMove;
    const bool bEye = m_rkArgs.Vector("eye", m_rxStep.m_vPos);
    const bool bLookAt = m_rkArgs.Vector("lookat", m_rxStep.m_vLookAt);
    m_rkArgs.Number("time", m_rxStep.m_fNumberA);
    Require(bEye || bLookAt, "At least one position required");
}

void CMakroFiller::FillGroup()
{
    m_rxStep.m_iKind = keMakroGroup;
    RequireText("name", m_rxStep.m_sTextA, "NAME required");
    m_rkArgs.Text("obj", m_rxStep.m_sObjects);
    m_rkArgs.Text("type", m_rxStep.m_sTextB);
    // RANGE is demanded only together with POS, as a radius has no meaning without a centre.
    if (m_rkArgs.Vector("pos", m_rxStep.m_vPos)) {
        RequireNumber("range", m_rxStep.m_fNumberA, "RANGE required for POS");
    }
    // Set before the lookup, so it remains when no owner is given. It differs from -1, the owner
    // an SMakroObj starts with.
    m_rxStep.m_fNumberB = -2.0f;
    m_rkArgs.Number("owner", m_rxStep.m_fNumberB);
}

void CMakroFiller::FillWaitUnits()
{
    m_rxStep.m_iKind = keMakroWaitUnits;
    RequireText("obj", m_rxStep.m_sObjects, "OBJ required");
    const bool bPos = m_rkArgs.Vector("pos", m_rxStep.m_vPos);
    Require(bPos, "POS required");
    // Without POS the line has already failed, so a missing RANGE isn't reported on top.
    if (bPos) {
        RequireNumber("range", m_rxStep.m_fNumberA, "RANGE required for POS");
    }
    if (m_rkArgs.Number("prc", m_rxStep.m_fNumberB)) {
        // Turns a percentage into a fraction and limits it: 75 gives 0.75, 150 gives 1 and -5
        // gives 0.
        m_rxStep.m_fNumberB = std::clamp(m_rxStep.m_fNumberB / 100.0f, 0.0f, 1.0f);
    }
}

// Statements whose one required argument is a name, a mode or a time.
bool CMakroFiller::FillNamed(const YStr& p_krKeyword)
{
    // One row per keyword: the step kind, the argument's name, whether it is text for m_sTextA or
    // a number for m_fNumberA, and the message when it is missing. A new statement of this shape
    // needs just a new row.
    struct TNamedRow
    {
        const char* m_pkKeyword;
        int32_t m_iKind;
        const char* m_pkArg;
        bool m_bText;
        const char* m_pkMessage;
    };
    // clang-format off
    static const TNamedRow kaxRows[] = {
        {"start", keMakroStart, "name", true, "NAME required"},
        {"break", keMakroBreak, "name", true, "NAME required"},
        {"groupclear", keMakroGroupClear, "name", true, "NAME required"},
        {"action", keMakroAction, "name", true, "NAME required"},
        {"waittime", keMakroWaitTime, "time", false, "TIME required"},
        {"debug", keMakroDebug, "mode", false, "MODE required"},
        {"loadscript", keMakroLoadScript, "file", true, "FILE required"},
        {"loadlevel", keMakroLoadLevel, "file", true, "FILE required"},
        {"logfile", keMakroLogFile, "file", true, "FILE required"},
        {"screenshot", keMakroScreenshot, "file", true, "FILE required"},
        {"log", keMakroLog, "text", true, "TEXT required"},
    };
    // clang-format on
    for (const TNamedRow& krRow : kaxRows) {
        // Whole keywords are compared, so "log" and "logfile" don't get in each other's way,
        // whatever the order of the rows.
        if (p_krKeyword.CompareNoCase(krRow.m_pkKeyword) == 0) {
            m_rxStep.m_iKind = krRow.m_iKind;
            if (krRow.m_bText) {
                RequireText(krRow.m_pkArg, m_rxStep.m_sTextA, krRow.m_pkMessage);
            } else {
                RequireNumber(krRow.m_pkArg, m_rxStep.m_fNumberA, krRow.m_pkMessage);
            }
            // True says that the keyword was recognised. A missing argument shows in m_bFailed
            // instead.
            return true;
        }
    }
    return false;
}

// Statements with two or more arguments of their own.
bool CMakroFiller::FillTexts(const YStr& p_krKeyword)
{
    // As in FillNamed, the result tells whether the keyword belongs here, not whether its
    // arguments were complete.
    if (p_krKeyword.CompareNoCase("camerafollow") == 0) {
        m_rxStep.m_iKind = keMakroCameraFollow;
        m_rkArgs.Text("obj", m_rxStep.m_sObjects);
        RequireNumber("mode", m_rxStep.m_fNumberA, "MODE required");
    } else if (p_krKeyword.CompareNoCase("showui") == 0) {
        m_rxStep.m_iKind = keMakroShowUI;
        RequireNumber("state", m_rxStep.m_fNumberA, "state required");
        m_rkArgs.Number("time", m_rxStep.m_fNumberB);
    } else if (p_krKeyword.CompareNoCase("command") == 0) {
        m_rxStep.m_iKind = keMakroCommand;
        RequireText("action", m_rxStep.m_sTextA, "ACTION required");
        m_rkArgs.Text("obj", m_rxStep.m_sObjects);
        m_rkArgs.Text("subjects", m_rxStep.m_sSubjects);
        m_rkArgs.Vector("pos", m_rxStep.m_vPos);
        m_rkArgs.Text("params", m_rxStep.m_sTextB);
    } else if (p_krKeyword.CompareNoCase("bindkey") == 0) {
        m_rxStep.m_iKind = keMakroBindKey;
        RequireText("key", m_rxStep.m_sTextA, "KEY required");
        RequireText("action", m_rxStep.m_sTextB, "ACTION required");
    } else if (p_krKeyword.CompareNoCase("echo") == 0) {
        m_rxStep.m_iKind = keMakroEcho;
        RequireText("text", m_rxStep.m_sTextA, "TEXT required");
        // The display time used when the line gives none.
        m_rxStep.m_fNumberA = 1.0f;
        m_rkArgs.Number("time", m_rxStep.m_fNumberA);
    } else {
        return false;
    }
    return true;
}

// Tries the keywords with special handling first, then the table, then the remaining statements.
// The result depends on missing arguments alone: a keyword that nobody recognises reports nothing,
// and its step keeps the kind it was created with.
bool CMakroFiller::Fill(const YStr& p_krKeyword)
{
    if (p_krKeyword.CompareNoCase("cameramove") == 0) {
        FillCamera();
    } else if (p_krKeyword.CompareNoCase("group") == 0) {
        FillGroup();
    } else if (p_krKeyword.CompareNoCase("waitunits") == 0) {
        FillWaitUnits();
    } else if (p_krKeyword.CompareNoCase("clearkeys") == 0) {
        FillNoArgs(keMakroBindKey);
        // Becomes a key binding step whose key is "clear", so it needs no kind of its own and,
        // unlike bindkey, no ACTION.
        m_rxStep.m_sTextA = "clear";
    } else if (p_krKeyword.CompareNoCase("end") == 0) {
        FillNoArgs(keMakroEnd);
    } else if (p_krKeyword.CompareNoCase("waitcamera") == 0) {
        FillNoArgs(keMakroWaitCamera);
    } else if (p_krKeyword.CompareNoCase("waitlevel") == 0) {
        FillNoArgs(keMakroWaitLevel);
    } else if (p_krKeyword.CompareNoCase("quitexe") == 0) {
        FillNoArgs(keMakroQuitExe);
    } else if (!FillNamed(p_krKeyword)) {
        FillTexts(p_krKeyword);
    }
    return !m_bFailed;
}

// One piece of a line as the 4,096-byte line buffer reads it: up to and
// including its line feed, at most kiMakroLinePiece characters; a NUL ends
// the text the buffer holds.
size_t NextMakroPiece(const char* p_pkText, size_t p_iSize, size_t p_iPos, YStr& po_rsPiece)
{
    // The caller must pass a position inside the text. The returned position then lies behind it,
    // which is what ends the loop in ParseMakroScript.
    size_t iEnd = p_iPos;
    const size_t iLimit = std::min(p_iSize, p_iPos + kiMakroLinePiece);
    while (iEnd < iLimit && p_pkText[iEnd] != '\n') {
        ++iEnd;
    }
    // Steps over the line feed, even one that stands right at the length limit. Otherwise the next
    // piece would be an empty line and push the line count up by one.
    const size_t iNext = iEnd < p_iSize && p_pkText[iEnd] == '\n' ? iEnd + 1 : iEnd;
    // A NUL cuts off the rest of this piece, while iNext still leads behind the whole piece, so
    // the following lines are read normally.
    const void* pkNul = std::memchr(p_pkText + p_iPos, '\0', iEnd - p_iPos);
    const char* pkEnd = pkNul != nullptr ? static_cast<const char*>(pkNul) : p_pkText + iEnd;
    po_rsPiece = StripMakroText(p_pkText + p_iPos, pkEnd);
    return iNext;
}

}  // namespace

// Reads the leading number and ignores what follows: "12abc" gives 12 and "abc" gives 0. The check
// is made on the float, because 1e39 fits a double but not a float. Such values, and the words
// "inf" and "nan" that atof accepts, become 0.
float ReadMakroNumber(const char* p_pkText)
{
    const double fValue = std::atof(p_pkText);
    return std::isfinite(static_cast<float>(fValue)) ? static_cast<float>(fValue) : 0.0f;
}

Vec3 ReadMakroVector(const char* p_pkText)
{
    Vec3 vValue;
    vValue.FromYStr(p_pkText);
    // Each component is checked by itself, so one bad value becomes 0 without losing the other
    // two.
    for (float* pfComponent : {&vValue.x, &vValue.y, &vValue.z}) {
        if (!std::isfinite(*pfComponent)) {
            *pfComponent = 0.0f;
        }
    }
    return vValue;
}

// Quotes hold a value with blanks together: pos "1 2 3" gives the two tokens pos and 1 2 3. Blanks
// just inside the quotes are stripped all the same. The text must end with a NUL.
std::vector<YStr> SplitMakroTokens(const char* p_pkLine)
{
    std::vector<YStr> vsTokens;
    const char* pkPos = p_pkLine;
    while (*pkPos != '\0') {
        while (*pkPos != '\0' && IsMakroBlank(*pkPos)) {
            ++pkPos;
        }
        if (*pkPos == '\0') {
            break;
        }
        const bool bQuoted = *pkPos == '"';
        const char* pkBegin = bQuoted ? pkPos + 1 : pkPos;
        const char* pkEnd = pkBegin;
        // A quoted token runs to the next quote or, if none follows, to the end of the line. In an
        // unquoted token a quote is an ordinary character.
        while (*pkEnd != '\0' && (bQuoted ? *pkEnd != '"' : (*pkEnd != ' ' && *pkEnd != '\t'))) {
            ++pkEnd;
        }
        YStr sToken = StripMakroText(pkBegin, pkEnd);
        if (!sToken.IsEmpty()) {
            vsTokens.push_back(sToken);
        }
        // The closing quote is skipped here, or the next round would take it for an opening one.
        pkPos = bQuoted && *pkEnd == '"' ? pkEnd + 1 : pkEnd;
    }
    return vsTokens;
}

bool ParseMakroScript(const char* p_pkText, size_t p_iSize, std::vector<CMakroStep>& po_rvSteps,
                      const MakroReportFunc& p_krReport)
{
    // Remembers where this call's steps begin, so that a failure removes these and keeps what the
    // caller already had.
    const size_t iFirst = po_rvSteps.size();
    bool bFailed = false;
    int32_t iLine = 0;
    size_t iPos = 0;
    YStr sLine;
    while (iPos < p_iSize) {
        iPos = NextMakroPiece(p_pkText, p_iSize, iPos, sLine);
        // Counted before lines are skipped, so empty and comment lines are included in the numbers
        // that error reports show. A piece of an overlong line counts as a line of its own.
        ++iLine;
        if (sLine.IsEmpty() || sLine.GetAt(0) == '#') {
            continue;
        }
        const std::vector<YStr> vsTokens = SplitMakroTokens(sLine.c_str());
        // Happens for a line such as "" that holds nothing but an empty pair of quotes.
        if (vsTokens.empty()) {
            continue;
        }
        CMakroStep xStep;
        xStep.m_sLine = YStr::Create("Line %d, ", static_cast<int>(iLine)) + sLine;
        const CMakroArgs xArgs(vsTokens);
        if (!CMakroFiller(xStep, xArgs, p_krReport, iLine).Fill(vsTokens[0])) {
            // Follows the messages about the missing arguments and shows the line they belong to.
            p_krReport(sLine, iLine);
            bFailed = true;
            continue;
        }
        po_rvSteps.push_back(std::move(xStep));
    }
    if (bFailed) {
        // A script is taken whole or not at all, so the player never runs one with lines missing
        // from the middle.
        po_rvSteps.resize(iFirst);
    }
    return !bFailed;
}

}  // namespace cln
