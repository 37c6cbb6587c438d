// The process's own outputs for the tech-tree reports.
#include "veskLogic/veskTechTreeMgr.h"

#include "yem/yPlatform.h"

namespace Vesk {

namespace {

void ToDebugger(const char* p_pkText)
{
    DebugPrintf("%s", p_pkText);
}

}  // namespace

void CTechTreeMgr::UseProcessOutputs()
{
    SetDebugOutput(&ToDebugger);
}

}  // namespace Vesk
