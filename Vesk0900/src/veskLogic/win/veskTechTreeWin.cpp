// The process's own outputs for the tech-tree reports.
#include "veskLogic/veskTechTreeMgr.h"

#include "yLog.h"
#include "yPlatform.h"

namespace Vesk {

namespace {

void ToDebugger(const char* p_pkText)
{
    DebugPrintf("%s", p_pkText);
}

} // namespace

void CTechTreeMgr::UseProcessOutputs()
{
    CTechTree::SetLog(&YLog::Get());
    SetDebugOutput(&ToDebugger);
}

} // namespace Vesk
