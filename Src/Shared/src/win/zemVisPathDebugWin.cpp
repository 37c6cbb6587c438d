#include "zemVisPathDebug.h"

#include "zem/zemVisPath.h"

#include "yem/yConfig.h"

#include <windows.h>

namespace ZEM {

namespace {

// A break only when a debugger is there to catch it.
void VisPathTooManyKeysBreak()
{
    static const bool s_bBreak = YConfig::GetGlobal().GetSetB("Debug/VisPathMgr", false);
    if (s_bBreak && IsDebuggerPresent()) {
        DebugBreak();
    }
}

}  // namespace

void UseVisPathDebugBreak()
{
    CVisualisationPath::CPartUpdate::SetTooManyKeysHook(&VisPathTooManyKeysBreak);
}

}  // namespace ZEM
