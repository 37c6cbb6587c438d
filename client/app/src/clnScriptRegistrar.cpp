/*
 * Holds one process-wide function that registers the native script classes, so that game, level
 * editor and pre-compilation share it. It must be installed before RegisterScriptClasses is
 * called.
 */
#include "clnApp/clnScriptRegistrar.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace {

cln::ScriptRegistrar g_pfClnScriptRegistrar = nullptr;

}  // namespace

namespace cln {

void SetScriptRegistrar(ScriptRegistrar p_pfRegistrar)
{
    g_pfClnScriptRegistrar = p_pfRegistrar;
}

ScriptRegistrar GetScriptRegistrar()
{
    return g_pfClnScriptRegistrar;
}

bool RegisterScriptClasses(CZSLProcess& p_rxProcess, EScriptRun p_eRun)
{
    if (g_pfClnScriptRegistrar == nullptr) {
        ZEM::LogPrint("Zem.Client", kiLogInfo, "Script classes (%s): no registrar installed, none registered",
                      ScriptRunName(p_eRun));
        // Having no registrar counts as success, so the caller goes on without native classes.
        return true;
    }
    return g_pfClnScriptRegistrar(p_rxProcess, p_eRun);
}

const char* ScriptRunName(EScriptRun p_eRun)
{
    switch (p_eRun) {
    case EScriptRun::Game:
        return "game mode";
    case EScriptRun::LevelEditor:
        return "level editor";
    case EScriptRun::Compile:
        return "compile";
    }
    // Reached only by a value outside the enum.
    return "?";
}

}  // namespace cln
