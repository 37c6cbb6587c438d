#pragma once
// The one place where a script process of the client gets its native
// classes: the game mode's and the level editor's script start and the
// "-compile" run call the registrar the program installed. The client's
// libraries lie below the bindings, so they only know this seam.
#include <cstdint>

class CZSLProcess;

namespace cln {

enum class EScriptRun : int32_t
{
    Game,
    LevelEditor,
    Compile,
};

// False when a batch the run needs could not be registered.
using ScriptRegistrar = bool (*)(CZSLProcess& p_rxProcess, EScriptRun p_eRun);

// Null takes the registrar away again.
void SetScriptRegistrar(ScriptRegistrar p_pfRegistrar);
ScriptRegistrar GetScriptRegistrar();

// Runs the installed registrar; without one nothing is registered, with one
// line, and the process goes on without native classes.
bool RegisterScriptClasses(CZSLProcess& p_rxProcess, EScriptRun p_eRun);

// "game mode", "level editor" or "compile".
const char* ScriptRunName(EScriptRun p_eRun);

}  // namespace cln
