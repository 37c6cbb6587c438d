/*
 * Parses add-on info files and supplies the name check, wildcard match and path form used when
 * paths are mapped. Read splits a file into lines, ReadStatement picks the field by a line's first
 * word, and ReadRule stores the path rules. Rule texts are kept in AddOnPathForm, lower case with
 * forward slashes, so they compare directly with paths in the same form. SetLanguage fills in
 * "[lang]" afterwards.
 */
#include "zem/zemAddOnInfo.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ZEM {

const char* const kpkAddOnChannel = "Zem.Shared.AddOn";

namespace {

// Longest info line, without its line end.
constexpr int32_t kiMaxLine = 1023;

bool IsNameChar(char p_cChar)
{
    // The cast matters because isalnum is undefined for negative values. The terminating null must
    // not be passed in, since strchr finds it as well.
    return std::isalnum(static_cast<unsigned char>(p_cChar)) != 0 || std::strchr("_.-", p_cChar) != nullptr;
}

void AddOnce(DynArray<YStr>& p_rxList, const YStr& p_krName)
{
    for (const YStr& krHave : p_rxList) {
        if (krHave == p_krName) {
            return;
        }
    }
    p_rxList.AddEntry(p_krName);
}

void AddWords(DynArray<YStr>& p_rxList, const DynArray<YStr>& p_krWords, bool p_bOnce)
{
    // Word 0 is the key, so the names start at 1.
    for (int32_t i = 1; i < p_krWords.NumEntries(); ++i) {
        if (p_bOnce) {
            AddOnce(p_rxList, p_krWords[i]);
        } else {
            p_rxList.AddEntry(p_krWords[i]);
        }
    }
}

bool Contains(const DynArray<YStr>& p_krList, const YStr& p_krName)
{
    for (const YStr& krHave : p_krList) {
        if (krHave == p_krName) {
            return true;
        }
    }
    return false;
}

// Reads the rest of an over-long line so that it is not taken for the next.
void SkipRestOfLine(FILE* p_pxFile)
{
    int iChar = 0;
    do {
        iChar = std::fgetc(p_pxFile);
    } while (iChar != EOF && iChar != '\n');
}

}  // namespace

bool IsValidAddOnName(const char* p_pkName)
{
    if (p_pkName == nullptr) {
        return false;
    }
    const size_t iLength = std::strlen(p_pkName);
    if (iLength == 0 || iLength > static_cast<size_t>(kiMaxAddOnName)) {
        return false;
    }
    // Names end up on command lines and in data paths: a leading '-' could pass for a switch, and
    // dots at the ends could change the path.
    if (p_pkName[0] == '-' || p_pkName[0] == '.' || p_pkName[iLength - 1] == '.') {
        return false;
    }
    for (size_t i = 0; i < iLength; ++i) {
        if (!IsNameChar(p_pkName[i])) {
            return false;
        }
    }
    return std::strstr(p_pkName, "..") == nullptr;
}

bool MatchAddOnPattern(const char* p_pkPattern, const char* p_pkText)
{
    const char* pkPattern = p_pkPattern;
    const char* pkText = p_pkText;
    const char* pkStarPattern = nullptr;
    const char* pkStarText = nullptr;
    while (*pkText != 0) {
        if (*pkPattern == '*') {
            if (pkPattern[1] == 0) {
                return true;  // a final "*" takes the rest, which is not empty here
            }
            pkStarPattern = ++pkPattern;
            pkStarText = pkText;
        } else if (*pkPattern != 0 && (*pkPattern == '?' || *pkPattern == *pkText)) {
            ++pkPattern;
            ++pkText;
        } else if (pkStarPattern != nullptr) {
            pkPattern = pkStarPattern;
            pkText = ++pkStarText;
        } else {
            return false;
        }
    }
    // At the end of the text any pattern left over fails, a final "*" too.
    return *pkPattern == 0;
}

YStr AddOnPathForm(const char* p_pkPath)
{
    YStr sForm(p_pkPath);
    sForm.Replace('\\', '/');
    sForm.MakeLower();
    return sForm;
}

// The position in the table is the mode, so its order must agree with the constants of CAddOnRule.
// Modes up to kiForceFileReplace are treated as file rules, the later ones as folder scan rules.
// An unknown word gives -1.
int32_t CAddOnRule::ModeOf(const YStr& p_krWord)
{
    static const char* const kapkModes[] = {"tryfilereplace", "forcefilereplace", "joindirscan", "replacedirscan"};
    for (int32_t i = 0; i < 4; ++i) {
        if (p_krWord == kapkModes[i]) {
            return i;
        }
    }
    return -1;
}

void CAddOnRule::SetLanguage(const YStr& p_krLanguage)
{
    // Starts from the untouched m_sReplace each time; after one substitution "[lang]" is gone and
    // a second language could not be set.
    m_sReplaceLang = m_sReplace;
    m_sReplaceLang.Replace("[lang]", AddOnPathForm(p_krLanguage.c_str()).c_str());
}

void CAddOnInfo::Read(FILE* p_pxFile, const YStr& p_krFileName)
{
    // Room for 1023 characters, one line end character and the null.
    char acLine[kiMaxLine + 2];
    while (std::fgets(acLine, sizeof(acLine), p_pxFile) != nullptr) {
        YStr sLine(acLine);
        // Index 1023 is the first character beyond the limit. If it is text, the line is too long;
        // a shorter line counts as properly ended.
        const char cAfter = sLine.GetLength() > kiMaxLine ? sLine.GetAt(kiMaxLine) : '\n';
        const bool bCut = cAfter != '\n' && cAfter != '\r';
        if (bCut) {
            SkipRestOfLine(p_pxFile);
            sLine = sLine.Left(kiMaxLine);
        }
        sLine.TrimLeft();
        sLine.TrimRight();
        if (sLine.IsEmpty() || sLine.GetAt(0) == '#') {
            continue;
        }
        // A cut line is reported and not interpreted, as half a rule could mean something else.
        // Blank lines and comments have been dropped before this.
        if (bCut || !ReadStatement(sLine)) {
            LogPrint(kpkAddOnChannel, kiLogError, "Error in info file %s:%s", p_krFileName.c_str(), sLine.c_str());
        }
    }
}

bool CAddOnInfo::ReadStatement(const YStr& p_krLine)
{
    DynArray<YStr> asWords;
    p_krLine.Split(asWords, " \t", true);
    // Read passes only trimmed lines that are not empty, so there is a first word.
    const YStr& krKey = asWords[0];
    const int32_t iCount = asWords.NumEntries();
    if (krKey == "requires" || krKey == "excludes" || krKey == "replaces") {
        DynArray<YStr>& rxList = krKey == "requires" ? m_asRequires : krKey == "excludes" ? m_asExcludes : m_asReplaces;
        // Names in "requires" and "excludes" are entered once, while "replaces" keeps duplicates.
        // A key without names is accepted and adds nothing.
        AddWords(rxList, asWords, krKey != "replaces");
        return true;
    }
    if (krKey == "priority") {
        // With a wrong word count the old priority stays and the line is reported.
        m_iPriority = iCount == 2 ? YTextToInt32(asWords[1].c_str()) : m_iPriority;
        return iCount == 2;
    }
    if (CAddOnRule::ModeOf(krKey) >= 0) {
        return ReadRule(asWords);
    }
    if (iCount < 2) {
        return false;
    }
    if (krKey == "id") {
        // The id goes onto command lines: refuse anything but a plain name.
        if (!IsValidAddOnName(asWords[1].c_str())) {
            return false;
        }
        m_sID = asWords[1];
        return true;
    }
    if (krKey == "info") {
        // Skips the four letters of "info" and one separator. Taken from the line rather than the
        // words, so the spacing inside the text survives.
        m_sInfo = p_krLine.Mid(5);
        m_sInfo.TrimLeft();
        m_sInfo.TrimRight();
        return true;
    }
    // An unknown key leaves this null, which makes the statement fail.
    YStr* psField = krKey == "version" ? &m_sVersion : krKey == "type" ? &m_sType : nullptr;
    if (psField != nullptr) {
        *psField = asWords[1];
    }
    return psField != nullptr;
}

bool CAddOnInfo::ReadRule(const DynArray<YStr>& p_krWords)
{
    // A rule is exactly four words: mode, pattern, text to find, replacement.
    if (p_krWords.NumEntries() != 4) {
        return false;
    }
    CAddOnRule& rxRule = m_axRules[m_axRules.NewEntry()];
    rxRule.m_iMode = CAddOnRule::ModeOf(p_krWords[0]);
    rxRule.m_sPattern = AddOnPathForm(p_krWords[1].c_str());
    rxRule.m_sFind = AddOnPathForm(p_krWords[2].c_str());
    rxRule.m_sReplace = AddOnPathForm(p_krWords[3].c_str());
    // Makes the rule usable before a language is set, with "[lang]" left in place.
    rxRule.m_sReplaceLang = rxRule.m_sReplace;
    return true;
}

bool CAddOnInfo::Requires(const YStr& p_krID) const
{
    return Contains(m_asRequires, p_krID);
}

bool CAddOnInfo::ReplacesAddOn(const YStr& p_krID) const
{
    return Contains(m_asReplaces, p_krID);
}

void CAddOnInfo::SetLanguage(const YStr& p_krLanguage)
{
    for (CAddOnRule& rxRule : m_axRules) {
        rxRule.SetLanguage(p_krLanguage);
    }
}

}  // namespace ZEM
