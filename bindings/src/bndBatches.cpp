/*
 * Puts the script class batches in a fixed order and hooks them into the client. A table holds the
 * four common batches as name and function pairs, and the run kind picks a fifth that goes last.
 * RegisterClassBatches passes each one the same process, carries on after a failure and logs what
 * was registered. InstallClassBatches hands that function to the client along with the other
 * callbacks. The order of the table matters, since type ids are given out as the batches register.
 */
#include "bindings/bndBatches.h"

#include "bindings/bndClient.h"
#include "bindings/bndEngineLogic.h"
#include "bindings/bndGameMode.h"
#include "bindings/bndLevelEditor.h"
#include "bindings/bndShared.h"
#include "bndEvtInterface.h"
#include "bndGameModeNatives.h"
#include "clnApp/clnServerFound.h"
#include "wefa/wefaToolkitBind.h"
#include "yem/yLog.h"
#include "yem/yStr.h"
#include "zem/zemLog.h"

namespace {

constexpr const char* kpkBatchChannel = "Zem.Client";

// One batch: its name and its registration; null while it is not built.
struct SBndBatch
{
    const char* m_pkName;
    bool (*m_pfRegister)(CZSLProcess& p_rxProcess);
};

bool BndRegisterEngineLogic(CZSLProcess& p_rxProcess)
{
    return bnd::RegisterEngineLogicClasses(p_rxProcess);
}

bool BndRegisterClient(CZSLProcess& p_rxProcess)
{
    return bnd::RegisterClientClasses(p_rxProcess);
}

bool BndRegisterShared(CZSLProcess& p_rxProcess)
{
    return bnd::RegisterSharedClasses(p_rxProcess);
}

bool BndRegisterToolkit(CZSLProcess& p_rxProcess)
{
    return Weve::RegisterToolkitClasses(p_rxProcess);
}

bool BndRegisterGameMode(CZSLProcess& p_rxProcess)
{
    return bnd::RegisterGameModeClasses(p_rxProcess);
}

bool BndRegisterLevelEditor(CZSLProcess& p_rxProcess)
{
    return bnd::RegisterLevelEditorClasses(p_rxProcess);
}

// clang-format off
const SBndBatch kaxBndCommonBatches[] = {
    {"engine logic", &BndRegisterEngineLogic},
    {"UI toolkit", &BndRegisterToolkit},
    {"shared game model", &BndRegisterShared},
    {"client", &BndRegisterClient},
};
// clang-format on

SBndBatch BndModeBatch(cln::EScriptRun p_eRun)
{
    // The compile run compiles the game's scripts: it takes the game mode's.
    if (p_eRun == cln::EScriptRun::LevelEditor) {
        // Only the level-editor run gets this batch; every other run kind falls through to the
        // game mode's.
        return {"level editor", &BndRegisterLevelEditor};
    }
    return {"game mode", &BndRegisterGameMode};
}

// Puts the separator before each name but the first: an empty list becomes "engine logic", then
// "engine logic, UI toolkit".
void BndAppend(YStr& p_rsList, const char* p_pkName)
{
    p_rsList += p_rsList.IsEmpty() ? "" : ", ";
    p_rsList += p_pkName;
}

}  // namespace

namespace bnd {

bool RegisterClassBatches(CZSLProcess& p_rxProcess, cln::EScriptRun p_eRun)
{
    const char* pkRun = cln::ScriptRunName(p_eRun);
    YStr sRegistered;
    bool bAll = true;
    // Runs one batch and records the outcome in sRegistered and bAll, which it captures by
    // reference.
    auto fnRun = [&](const SBndBatch& p_krBatch) {
        // A batch without a function is reported for information only and leaves the result true;
        // only a refused registration makes it false.
        if (p_krBatch.m_pfRegister == nullptr) {
            ZEM::LogPrint(kpkBatchChannel, kiLogInfo, "Script classes (%s): absent: the %s batch", pkRun,
                          p_krBatch.m_pkName);
        } else if (p_krBatch.m_pfRegister(p_rxProcess)) {
            BndAppend(sRegistered, p_krBatch.m_pkName);
        } else {
            ZEM::LogPrint(kpkBatchChannel, kiLogError, "Script classes (%s): the %s batch was not registered", pkRun,
                          p_krBatch.m_pkName);
            bAll = false;
        }
    };
    for (const SBndBatch& rkBatch : kaxBndCommonBatches) {
        fnRun(rkBatch);
    }
    // Must follow the common batches, because its classes take the type ids after theirs.
    fnRun(BndModeBatch(p_eRun));
    // Lists only the batches that succeeded, so after a failure this line still shows what the
    // process has.
    ZEM::LogPrint(kpkBatchChannel, kiLogInfo, "Script classes (%s): registered: %s", pkRun,
                  sRegistered.IsEmpty() ? "none" : sRegistered.c_str());
    return bAll;
}

void InstallClassBatches()
{
    // Only the function pointer is handed over here; no class is registered until the registrar is
    // called with a process.
    cln::SetScriptRegistrar(&RegisterClassBatches);
    InstallEvtInterfaceBinding();
    cln::SetServerFoundReport(&ReportFoundServer);
    cln::CCard::SetDragWindowQuery(&AskCardDragWindow);
    ZEM::LogPrint(kpkBatchChannel, kiLogInfo,
                  "Script registrar installed: batches engine logic, UI toolkit, "
                  "shared game model, client, then the mode's");
}

}  // namespace bnd
