// The connect launcher's inputs: connect files (read, checked, and run
// through the whole launch with a host that answers Yes and records), and
// command lines split into arguments. The first byte chooses.
#include "ConnectLauncher.h"
#include "tlFuzzInput.h"
#include "yem/yCmdLine.h"

#include <algorithm>
#include <string>

namespace {

// Says Yes, finds no running game and starts nothing for real.
class CConnectFuzzHost final : public CConnectHost
{
public:
    int32_t ShowMessage(const YStr&, const YStr&, uint32_t) override { return kiConnectAnswerYes; }
    bool MutexExists(const char*) override { return false; }
    bool SetCurrentFolder(const YStr&) override { return true; }
    bool StartProgram(const YStr& p_krFile, const YStr&, const YStr& p_krFolder) override
    {
        // Only a plain name in the launcher's own folder may be started.
        const std::string sFile = p_krFile.c_str();
        const std::string sFolder = p_krFolder.c_str();
        const std::string sName = sFile.substr(std::min(sFile.size(), sFolder.size()));
        if (sFile.compare(0, sFolder.size(), sFolder) != 0 || sName.find_first_of("/\\:") != std::string::npos ||
            sName.find("..") != std::string::npos) {
            __builtin_trap();
        }
        return true;
    }
    void Log(const YStr&) override {}
};

void ConnectFile(const uint8_t* p_pkData, size_t p_iSize)
{
    const std::string sPath = tlfuzz::WriteScratchFile("fuzz.tlconnect", p_pkData, p_iSize);
    CConnectFuzzHost xHost;
    CConnectLauncher xLauncher(xHost);
    // An accepted file has a plain address or none.
    if (xLauncher.ReadConnectFile(sPath.c_str()) && !xLauncher.GetAddress().IsEmpty() &&
        !CConnectLauncher::IsPlainAddress(xLauncher.GetAddress())) {
        __builtin_trap();
    }
    const std::string sLine = "TLConnect.exe \"" + sPath + "\"";
    CConnectLauncher xRun(xHost);
    xRun.Run(YCmdLine(sLine.c_str()), (tlfuzz::ScratchFolder() + "/").c_str());
}

void ConnectCommandLine(const std::string& p_krText)
{
    YCmdLine xLine(p_krText.c_str());
    for (int32_t i = 0; i <= xLine.NumArgs(); ++i) {
        xLine.GetArg(i);
    }
    xLine.FindArg("-autoconnect", false);
    const YStr sText(p_krText.c_str());
    CConnectLauncher::IsPlainAddress(sText);
    const YStr sClean = CConnectLauncher::CleanLauncherName(sText);
    if (sClean.Find("..") >= 0 || sClean.Find("/") >= 0 || sClean.Find("\\") >= 0 || sClean.Find(":") >= 0) {
        __builtin_trap();
    }
    CConnectLauncher::IsStartableName(sClean);
    CConnectLauncher::BuildParams(sText, sText);
    CConnectLauncher::BuildQuestion(sText, sText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    if ((xIn.Byte() & 1) == 0) {
        ConnectFile(xIn.Rest(), xIn.RestSize());
    } else {
        ConnectCommandLine(xIn.RestText());
    }
    return 0;
}
