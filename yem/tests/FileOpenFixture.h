#pragma once
// Shared by the portable and the Windows tests of yfopen: a test suite's
// fixture must be one class wherever its tests are.
#include "FileTestDir.h"
#include "yem/yFileMap.h"
#include "yem/yFileOpen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// The log is a text file: Windows ends its lines in "\r\n".
inline std::vector<std::string> LinesOf(const std::string& p_krText)
{
    std::vector<std::string> vsLines;
    std::istringstream xIn(p_krText);
    for (std::string sLine; std::getline(xIn, sLine);) {
        if (!sLine.empty() && sLine.back() == '\r') {
            sLine.pop_back();
        }
        vsLines.push_back(sLine);
    }
    return vsLines;
}

// yfopen and yfclose record into the process's log, which this fixture points
// at a file of its own for the test.
class YfopenTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(YFileLog::Get().Open(LogPath().c_str(), false)); }
    void TearDown() override
    {
        YFileLog::Get().Close();
        YSetFileNameMapper(nullptr);
    }

    std::string LogPath() const { return m_xDir / "process_log.txt"; }
    // The log lines without their time fields and serials.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> vsEvents;
        for (const std::string& krLine : LinesOf(CTestDir::ReadFile(LogPath()))) {
            const size_t iBracket = krLine.find("] ");
            const std::string sName = iBracket == std::string::npos ? "?" : krLine.substr(iBracket + 2);
            vsEvents.push_back(krLine.substr(13, 6) + sName);
        }
        return vsEvents;
    }

    static YStr MapToData(const char* p_pkPath)
    {
        return std::string(p_pkPath) == "addon.txt" ? YStr(ms_sTarget.c_str()) : YStr(p_pkPath);
    }

    static inline std::string ms_sTarget;
    CTestDir m_xDir;
};
