/*
 * Fills the command line object from the process: the parsed arguments, then the executable's
 * path, name, folder and drive type.
 */
#include "yem/yCmdLine.h"

#include <windows.h>

#include <vector>

namespace {

// The executable's path, however long.
YStr ModulePath()
{
    for (DWORD iSize = MAX_PATH; iSize <= 32768; iSize *= 2) {
        std::vector<char> vcBuf(iSize, 0);
        const DWORD iLen = GetModuleFileNameA(nullptr, vcBuf.data(), iSize);
        if (iLen == 0) {
            return YStr();
        }
        // A truncated path fills the whole buffer, so only a shorter length is complete: 300
        // characters fail at 260 and fit at 520.
        if (iLen < iSize) {
            return YStr(vcBuf.data());
        }
    }
    return YStr();
}

}  // namespace

YCmdLine::YCmdLine()
{
    Parse(GetCommandLineA());
    m_sExePath = ModulePath();
    char* pcFilePart = nullptr;
    std::vector<char> vcFull(32768, 0);
    const DWORD iLen =
        GetFullPathNameA(m_sExePath.c_str(), static_cast<DWORD>(vcFull.size()), vcFull.data(), &pcFilePart);
    if (iLen == 0 || iLen >= vcFull.size() || pcFilePart == nullptr) {
        return;
    }
    // Copied before the cut below, which ends the same buffer after the last backslash.
    m_sExeName = pcFilePart;
    *pcFilePart = 0;
    m_sExeFolder = vcFull.data();
    m_iDriveType = static_cast<int32_t>(GetDriveTypeA(m_sExeFolder.c_str()));
}
