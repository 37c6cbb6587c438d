#pragma once
// The program's script registrar: every script process of the client gets
// its native classes in batches, always in one order (engine logic, UI
// toolkit, shared game model, client, then the mode's batch), each taking
// the next free type ids.
#include "clnApp/clnScriptRegistrar.h"

#include <cstdint>

class CZSLProcess;

namespace bnd {

// Registers the batches of the run in order; a batch not built yet is named
// in one line. False when a batch could not be registered (the later ones
// are registered all the same).
bool RegisterClassBatches(CZSLProcess& p_rxProcess, cln::EScriptRun p_eRun);

// Installs RegisterClassBatches as the client's registrar, the script event
// binding the modes bind their main instances with, the report of the
// found servers to CGameWrap's procedure and the effect script classes of
// the effect managers made later.
void InstallClassBatches();

}  // namespace bnd
