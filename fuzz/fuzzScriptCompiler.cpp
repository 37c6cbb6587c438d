// The script compiler from source to archive and back: whatever it compiles
// must save, and the saved archive must pass the loader's verifier in a
// fresh system. The first byte chooses optimised or plain code. The process
// has the base library and the engine logic and shared game model batches,
// whose natives need no application; a compiled CMain.Main runs, bounded.
#include "bindings/bndEngineLogic.h"
#include "bindings/bndShared.h"
#include "tlFuzzInput.h"
#include "tlFuzzScript.h"

namespace {

// The base library's classes (CGuid, CEvtSource, CPropDB, ...).
constexpr uint32_t kiFuzzBaseLibFlags = 0x10;

bool FuzzRegisterGameBatches(CZSLProcess& p_rxProcess)
{
    return bnd::RegisterEngineLogicClasses(p_rxProcess) && bnd::RegisterSharedClasses(p_rxProcess);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const bool bOptimise = (xIn.Byte() & 1) != 0;
    const std::string sSource = tlfuzz::WriteScratchFile("fuzz.zsl", xIn.Rest(), xIn.RestSize());
    const std::string sArchive = tlfuzz::ScratchFolder() + "/compiled.zbc";
    {
        tlfuzz::CScriptHost xHost(kiFuzzBaseLibFlags, &FuzzRegisterGameBatches);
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
        xHost.RunMain();
    }
    tlfuzz::CScriptHost xLoader(kiFuzzBaseLibFlags, &FuzzRegisterGameBatches);
    if (xLoader.IsReady() && !xLoader.System().LoadBinary(sArchive.c_str(), CArchiveComponentList())) {
        __builtin_trap();
    }
    return 0;
}
