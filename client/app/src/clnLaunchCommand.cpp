/*
 * Prepares the start of the launcher from the client's folder and tells whether an address names
 * this machine. ParseAddOnSwitches turns text into a list of switches, the form BuildLaunchCommand
 * takes. That function gets the program path from MakeLauncherPath, appends the accepted add-on
 * names and the extra switches, and checks the length. Output parameters are filled only on
 * success.
 */
#include "clnApp/clnLaunchCommand.h"

#include "clnConLog.h"
#include "net/vornNetAddress.h"
#include "yem/yLog.h"
#include "zem/zemAddOnInfo.h"
#include "zem/zemLog.h"

#include <cctype>
#include <sstream>
#include <string>

namespace {

bool IsSeparator(char p_cChar)
{
    return p_cChar == '\\' || p_cChar == '/';
}

// Length of "X:\" or "\\server\share\" at the start; 0 when not absolute.
size_t AbsoluteRootLength(const std::string& p_krPath)
{
    if (p_krPath.size() >= 3 && std::isalpha(static_cast<unsigned char>(p_krPath[0])) && p_krPath[1] == ':' &&
        IsSeparator(p_krPath[2])) {
        return 3;
    }
    if (p_krPath.size() < 3 || !IsSeparator(p_krPath[0]) || !IsSeparator(p_krPath[1])) {
        return 0;
    }
    // In "\\srv\share\game" the server name ends at index 5 and the share at 11, so the root
    // length is 12. An empty server or share name gives 0.
    const size_t iServerEnd = p_krPath.find_first_of("\\/", 2);
    if (iServerEnd == std::string::npos || iServerEnd == 2) {
        return 0;
    }
    const size_t iShareEnd = p_krPath.find_first_of("\\/", iServerEnd + 1);
    if (iShareEnd == iServerEnd + 1) {
        return 0;
    }
    return iShareEnd == std::string::npos ? p_krPath.size() : iShareEnd + 1;
}

// The limit of three characters also keeps std::stoi below from overflowing. "255" and "007" pass,
// "256" does not.
bool IsDecimalByte(const std::string& p_krPart)
{
    if (p_krPart.empty() || p_krPart.size() > 3) {
        return false;
    }
    for (char cChar : p_krPart) {
        if (!std::isdigit(static_cast<unsigned char>(cChar))) {
            return false;
        }
    }
    return std::stoi(p_krPart) <= 255;
}

bool IsLoopbackHost(const std::string& p_krHost)
{
    std::string sLower;
    for (char cChar : p_krHost) {
        sLower += static_cast<char>(std::tolower(static_cast<unsigned char>(cChar)));
    }
    if (sLower == "localhost") {
        return true;
    }
    // Starts with one empty part, so a leading, trailing or doubled dot leaves an empty part that
    // IsDecimalByte refuses.
    std::vector<std::string> vsParts(1);
    for (char cChar : p_krHost) {
        if (cChar == '.') {
            vsParts.emplace_back();
        } else {
            vsParts.back() += cChar;
        }
    }
    if (vsParts.size() != 4) {
        return false;
    }
    for (const std::string& krPart : vsParts) {
        if (!IsDecimalByte(krPart)) {
            return false;
        }
    }
    return std::stoi(vsParts[0]) == 127;
}

}  // namespace

// Goes to the parent of the client's folder: "C:/Games/Client/" becomes "C:\Games\Client", then
// "C:\Games\", and the launcher's relative path is added. Relative folders and bare roots such as
// "C:\" have no usable parent and return false.
bool MakeLauncherPath(const YStr& p_krExeFolder, YStr& po_rsPath)
{
    std::string sFolder = p_krExeFolder.c_str();
    for (char& rcChar : sFolder) {
        if (rcChar == '/') {
            rcChar = '\\';
        }
    }
    const size_t iRoot = AbsoluteRootLength(sFolder);
    if (iRoot == 0) {
        return false;
    }
    // Stops at the root length, so the separator of "C:\" itself is kept.
    while (sFolder.size() > iRoot && sFolder.back() == '\\') {
        sFolder.pop_back();
    }
    // "..": the client's folder itself is dropped.
    if (sFolder.size() <= iRoot) {
        return false;
    }
    sFolder.resize(sFolder.find_last_of('\\') + 1);
    po_rsPath = YStr((sFolder + "bin\\Tessaland.exe").c_str());
    return true;
}

std::vector<CAddOnSwitch> ParseAddOnSwitches(const YStr& p_krText)
{
    std::vector<CAddOnSwitch> vxSwitches;
    std::istringstream xWords(p_krText.c_str());
    std::string sWord;
    std::string sName;
    while (xWords >> sWord) {
        const bool bEnable = sWord == "-enable";
        // The name is read only after a switch word. Other words are skipped, and a switch at the
        // end of the text without a name is dropped.
        if ((bEnable || sWord == "-disable") && xWords >> sName) {
            vxSwitches.push_back({bEnable, YStr(sName.c_str())});
        }
    }
    return vxSwitches;
}

bool BuildLaunchCommand(const YStr& p_krExeFolder, const std::vector<CAddOnSwitch>& p_kvxAddOns,
                        const char* p_pkSwitches, CLaunchCommand& po_rxCommand)
{
    YStr sPath;
    if (!MakeLauncherPath(p_krExeFolder, sPath)) {
        ZEM::LogPrint(cln::kpkConMgrChannel, kiLogError, "no launcher path for the folder \"%s\"",
                      p_krExeFolder.c_str());
        return false;
    }
    // The quotes keep a path with spaces together as one argument.
    std::string sLine = std::string("\"") + sPath.c_str() + "\"";
    for (const CAddOnSwitch& krSwitch : p_kvxAddOns) {
        if (!ZEM::IsValidAddOnName(krSwitch.m_sName.c_str())) {
            ZEM::LogPrint(cln::kpkConMgrChannel, kiLogWarn, "add-on name \"%s\" left off the launcher's command line",
                          krSwitch.m_sName.c_str());
            continue;
        }
        sLine += krSwitch.m_bEnable ? " -enable " : " -disable ";
        sLine += krSwitch.m_sName.c_str();
    }
    // Appended as it stands, so a non-empty p_pkSwitches has to begin with its own space.
    sLine += p_pkSwitches != nullptr ? p_pkSwitches : "";
    if (sLine.size() > static_cast<size_t>(kiMaxLaunchCmdLine)) {
        ZEM::LogPrint(cln::kpkConMgrChannel, kiLogError, "launcher command line too long (%d characters)",
                      static_cast<int32_t>(sLine.size()));
        return false;
    }
    po_rxCommand.m_sApplication = sPath;
    po_rxCommand.m_sCommandLine = YStr(sLine.c_str());
    return true;
}

bool IsLoopbackAddress(const char* p_pkAddress)
{
    if (p_pkAddress == nullptr) {
        return false;
    }
    // Only the host part decides; the port is split off and ignored.
    YStr sHost;
    int32_t iPort = -1;
    SplitAddressText(p_pkAddress, sHost, iPort);
    return IsLoopbackHost(sHost.c_str());
}
