#include <windows.h>

#include <shlobj.h>

#include <vector>

// After windows.h, whose GetTempPath and GetTempFileName macros it removes.
#include "yProduct.h"
#include "yem/yConfig.h"
#include "yem/yGuid.h"
#include "yem/yPathFuncs.h"
#include "yem/yPlatform.h"

namespace {

// Long enough for any path the system hands out.
const DWORD kiMaxPath = 32768;
// A temporary folder that refuses new files must not hold the caller forever.
const int32_t kiUniqueNameAttempts = 16;

YStr WorkingFolderStandIn()
{
    std::vector<char> vcBuf(kiMaxPath, 0);
    const DWORD iLen = GetCurrentDirectoryA(kiMaxPath, vcBuf.data());
    return iLen > 0 && iLen < kiMaxPath ? YStr(vcBuf.data()) + "/Cfg" : YStr("Cfg");
}

YStr ShellFolder(int p_iFolderId, bool p_bCreate)
{
    char vcPath[MAX_PATH] = {};
    const int iFolder = p_iFolderId | (p_bCreate ? CSIDL_FLAG_CREATE : 0);
    if (FAILED(SHGetFolderPathA(nullptr, iFolder, nullptr, SHGFP_TYPE_CURRENT, vcPath)) || vcPath[0] == 0) {
        return WorkingFolderStandIn();
    }
    return YStr(vcPath);
}

YStr SystemTempFolder()
{
    char vcPath[MAX_PATH + 1] = {};
    const DWORD iLen = GetTempPathA(sizeof(vcPath), vcPath);
    return iLen > 0 && iLen < sizeof(vcPath) ? YStr(vcPath) : WorkingFolderStandIn();
}

// The executable's folder with "/" separators, ending in "/"; empty when
// unknown.
YStr ExeFolder()
{
    std::vector<char> vcBuf(kiMaxPath, 0);
    const DWORD iLen = GetModuleFileNameA(nullptr, vcBuf.data(), kiMaxPath);
    if (iLen == 0 || iLen >= kiMaxPath) {
        return YStr();
    }
    YStr sPath(vcBuf.data());
    sPath.Replace('\\', '/');
    return sPath.Left(sPath.FindRev('/') + 1);
}

void WarnToDebugOutput(const char* p_pkText)
{
    DebugPrintf("%s\n", p_pkText);
}

}  // namespace

YStr YConfig::ExpandEnvironment(const YStr& p_krText)
{
    const DWORD iNeed = ExpandEnvironmentStringsA(p_krText.c_str(), nullptr, 0);
    if (iNeed == 0 || iNeed > kiMaxPath) {
        return p_krText;
    }
    // The ANSI form may ask for more than it reported.
    std::vector<char> vcBuf(iNeed + 2, 0);
    const DWORD iUsed = ExpandEnvironmentStringsA(p_krText.c_str(), vcBuf.data(), iNeed + 2);
    return iUsed == 0 || iUsed > iNeed + 2 ? p_krText : YStr(vcBuf.data());
}

YConfig::CBaseFolders YConfig::PlatformFolders()
{
    CBaseFolders xFolders;
    xFolders.m_sProgramFiles = FolderForm(ShellFolder(CSIDL_PROGRAM_FILES, false));
    xFolders.m_sCommonAppData = FolderForm(ShellFolder(CSIDL_COMMON_APPDATA, true));
    xFolders.m_sUserAppData = FolderForm(ShellFolder(CSIDL_APPDATA, true));
    xFolders.m_sDocuments = FolderForm(ShellFolder(CSIDL_PERSONAL, true));
    xFolders.m_sTemp = FolderForm(SystemTempFolder());
    const YStr sExeFolder = ExeFolder();
    if (!sExeFolder.IsEmpty()) {
        const YStr sPathsFile = sExeFolder + GetProductName() + ".paths";
        LoadPathsFile(sPathsFile.c_str(), sExeFolder, &ExpandEnvironment, xFolders);
    }
    return xFolders;
}

YConfig& YConfig::GetGlobal()
{
    static YConfig s_xGlobal(PlatformFolders(), GetCompanyName(), GetProductName(), &MakeDirPath, &WarnToDebugOutput);
    return s_xGlobal;
}

YStr YConfig::GetUniqueTempFileName()
{
    if (!MakeTempFolder()) {
        return YStr();
    }
    for (int32_t i = 0; i < kiUniqueNameAttempts; ++i) {
        CGuid xId;
        if (!xId.Generate()) {
            return YStr();
        }
        const YStr sPath = m_sTemp + "temp_" + xId.ToString() + ".tmp";
        // Created here in one step, so no other writer can take the name.
        if (YCreateNewFile(sPath.c_str())) {
            return sPath;
        }
    }
    return YStr();
}

CConfig::CConfig(const char* p_pkPrefix) : CConfig(p_pkPrefix, YConfig::GetGlobal()) {}
