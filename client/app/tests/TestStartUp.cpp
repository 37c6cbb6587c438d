#include "clnApp/clnClientWrap.h"
#include "clnApp/clnScriptRegistrar.h"
#include "testing/tlStartUp.h"
#include "zem/zemStartUp.h"

namespace {

// The program's registrar lies above this library: the tests' scripts get
// the client batch the way it registers it.
bool ClnTestRegistrar(CZSLProcess& p_rxProcess, cln::EScriptRun)
{
    return cln::RegisterClientNatives(p_rxProcess);
}

}  // namespace

void tltest::StartUp()
{
    ZEM::StartUp();
    cln::SetScriptRegistrar(&ClnTestRegistrar);
}
