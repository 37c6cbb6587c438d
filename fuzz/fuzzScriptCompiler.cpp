// The script compiler from source to archive and back: whatever it compiles
// must save, and the saved archive must pass the loader's verifier in a
// fresh system. The first byte chooses optimised or plain code.
#include "tlFuzzInput.h"
#include "tlFuzzScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const bool bOptimise = (xIn.Byte() & 1) != 0;
    const std::string sSource = tlfuzz::WriteScratchFile("fuzz.zsl", xIn.Rest(), xIn.RestSize());
    const std::string sArchive = tlfuzz::ScratchFolder() + "/compiled.zbc";
    {
        tlfuzz::CScriptHost xHost;
        if (!xHost.IsReady()) {
            return 0;
        }
        xHost.System().SetOptimizeCode(bOptimise);
        if (!xHost.System().CompileFile(sSource.c_str(), false)) {
            return 0;
        }
        if (!xHost.System().SaveBinary(sArchive.c_str(), CArchiveComponentList())) {
            __builtin_trap();
        }
    }
    tlfuzz::CScriptHost xLoader;
    if (xLoader.IsReady() && !xLoader.System().LoadBinary(sArchive.c_str(), CArchiveComponentList())) {
        __builtin_trap();
    }
    return 0;
}
