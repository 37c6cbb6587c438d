#include "clnApp/clnScriptRegistrar.h"
#include "testing/tlStartUp.h"
#include "zem/zemStartUp.h"

namespace {

// The program's registrar and the class batches lie above this library:
// the tests' scripts use the script library's own classes only.
bool ClnTestRegistrar(CZSLProcess&, cln::EScriptRun)
{
    return true;
}

}  // namespace

void tltest::StartUp()
{
    ZEM::StartUp();
    cln::SetScriptRegistrar(&ClnTestRegistrar);
}
