// The compiled-archive loader: any bytes as a ".zbc" file. What the loader
// and its verifier accept is run from CMain.Main under an instruction and a
// call-depth limit; a fatal VM error ends that run.
#include "tlFuzzInput.h"
#include "tlFuzzScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    const std::string sArchive = tlfuzz::WriteScratchFile("fuzz.zbc", p_pkData, p_iSize);
    tlfuzz::CScriptHost xHost;
    if (!xHost.IsReady() || !xHost.System().LoadBinary(sArchive.c_str(), CArchiveComponentList())) {
        return 0;
    }
    xHost.System().CreateStaticMembers();
    xHost.RunMain();
    return 0;
}
