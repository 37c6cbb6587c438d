#pragma once
// The process's command line split into arguments, with the executable's
// path, folder and drive type.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YCmdLine
{
public:
    // The process's own command line and executable (Windows).
    YCmdLine();
    // Only the given text; the executable's fields stay empty.
    explicit YCmdLine(const char* p_pkCommandLine);

    // Replaces the arguments by those of p_pkText.
    void Parse(const char* p_pkText);

    // Index of the first argument equal to p_pkText, -1 when none.
    int32_t FindArg(const char* p_pkText, bool p_bCaseSensitive) const;

    int32_t NumArgs() const { return m_vsArgs.NumEntries(); }
    // Empty when the index is out of range.
    YStr GetArg(int32_t p_iIndex) const;
    const YStr& GetText() const { return m_sCmdLine; }
    const YStr& GetExePath() const { return m_sExePath; }
    const YStr& GetExeFolder() const { return m_sExeFolder; }  // ends in a backslash
    const YStr& GetExeName() const { return m_sExeName; }
    int32_t GetExeDriveType() const { return m_iDriveType; }

    // Arguments are separated by spaces (tabs belong to an argument). One in
    // double or single quotes keeps its spaces and ends at the same quote;
    // text glued to the closing quote is dropped.
    static void Tokenise(const char* p_pkText, DynArray<YStr>& po_rxArgs);

private:
    DynArray<YStr> m_vsArgs;
    YStr m_sCmdLine;
    YStr m_sExePath;
    YStr m_sExeFolder;
    YStr m_sExeName;
    int32_t m_iDriveType = 0;
};
