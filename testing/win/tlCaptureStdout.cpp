/*
 * Runs a callback with descriptor 1 pointed at a temporary file and returns what it wrote as a
 * string. The redirect object lives only as long as the callback; then the file is closed, read
 * back, deleted and stripped of carriage returns. If the file cannot be made or opened, a gtest
 * failure is recorded and the string is empty.
 */
#include "testing/win/tlCaptureStdout.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tltest {
namespace {

// Puts descriptor 1 back even when the body leaves by an exception, so a
// failing test cannot swallow the output of the ones after it.
class CStdoutRedirect
{
public:
    explicit CStdoutRedirect(int p_iFile) : m_iSaved(_dup(1))
    {
        // Text buffered earlier belongs to the old output, so it must leave before the descriptor
        // changes.
        std::fflush(stdout);
        _dup2(p_iFile, 1);
    }
    ~CStdoutRedirect()
    {
        // Text still buffered by the body has to reach the file before descriptor 1 is put back.
        std::fflush(stdout);
        _dup2(m_iSaved, 1);
        _close(m_iSaved);
    }
    CStdoutRedirect(const CStdoutRedirect&) = delete;
    CStdoutRedirect& operator=(const CStdoutRedirect&) = delete;

private:
    int m_iSaved;
};

}  // namespace

std::string CaptureStdout(const std::function<void()>& p_fnBody)
{
    char vcDir[MAX_PATH] = {};
    char vcPath[MAX_PATH] = {};
    if (GetTempPathA(MAX_PATH, vcDir) == 0 || GetTempFileNameA(vcDir, "tlt", 0, vcPath) == 0) {
        ADD_FAILURE() << "no temporary file for the standard output";
        return std::string();
    }
    const int iFile = _open(vcPath, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (iFile < 0) {
        ADD_FAILURE() << "cannot open " << vcPath;
        DeleteFileA(vcPath);
        return std::string();
    }
    {
        CStdoutRedirect xRedirect(iFile);
        p_fnBody();
    }
    _close(iFile);

    std::ifstream xIn(vcPath, std::ios::binary);
    std::stringstream xText;
    xText << xIn.rdbuf();
    xIn.close();
    DeleteFileA(vcPath);
    std::string sText = xText.str();
    sText.erase(std::remove(sText.begin(), sText.end(), '\r'), sText.end());
    return sText;
}

}  // namespace tltest
