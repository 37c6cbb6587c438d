#pragma once
// One add-on as its info file describes it: its name, links to other
// add-ons and the path rules by which it redirects data files and folder
// scans. Also the checks on add-on names and the rules' wildcard match.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>
#include <cstdio>

namespace ZEM {

extern const char* const kpkAddOnChannel;

constexpr int32_t kiMaxAddOnName = 64;

// Add-on names go onto the launcher's command line and the language becomes
// part of data paths, so a name is 1 to kiMaxAddOnName letters, digits,
// "_", "." or "-", starts with a letter, digit or "_" (a leading "-" would
// read as a switch), does not end with "." and holds no "..".
bool IsValidAddOnName(const char* p_pkName);

// "?" matches any one character, "*" any run; the whole text must match,
// case-sensitive. A "*" that ends the pattern needs at least one character.
bool MatchAddOnPattern(const char* p_pkPattern, const char* p_pkText);

// Lower case with slashes: the form in which data paths are compared.
YStr AddOnPathForm(const char* p_pkPath);

class CAddOnRule
{
public:
    static constexpr int32_t kiTryFileReplace = 0;
    static constexpr int32_t kiForceFileReplace = 1;
    static constexpr int32_t kiJoinDirScan = 2;
    static constexpr int32_t kiReplaceDirScan = 3;

    // Mode of a statement word, -1 for none.
    static int32_t ModeOf(const YStr& p_krWord);

    // m_sReplaceLang from m_sReplace with each "[lang]" replaced.
    void SetLanguage(const YStr& p_krLanguage);

    int32_t m_iMode = kiTryFileReplace;
    // Pattern, find and replacement are kept in path form: the paths they
    // meet are lower case with slashes, so capitals would never match.
    YStr m_sPattern;
    YStr m_sFind;
    YStr m_sReplace;
    YStr m_sReplaceLang;
};

class CAddOnInfo
{
public:
    // Reads the statements of one info file. Bad lines are logged
    // ("Error in info file %s:%s") and skipped.
    void Read(FILE* p_pxFile, const YStr& p_krFileName);
    // One trimmed, non-empty line that is no comment; false when it is no
    // valid statement.
    bool ReadStatement(const YStr& p_krLine);

    bool IsEnabled() const { return m_iEnabled != 0; }
    bool Requires(const YStr& p_krID) const;
    bool ReplacesAddOn(const YStr& p_krID) const;
    void SetLanguage(const YStr& p_krLanguage);

    int32_t m_iEnabled = 0;
    YStr m_sType;
    YStr m_sID;
    YStr m_sInfo;
    YStr m_sVersion;
    int32_t m_iPriority = 0;
    DynArray<YStr> m_asRequires;
    DynArray<YStr> m_asExcludes;
    DynArray<YStr> m_asReplaces;
    DynArray<CAddOnRule> m_axRules;

private:
    bool ReadRule(const DynArray<YStr>& p_krWords);
};

}  // namespace ZEM
