#pragma once
// The profiler scope of the alpha-masked control's messages, in a file of
// its own: the profiler's header brings the platform headers, whose macros
// rename the window's DispatchMessage.
#include <cstdint>
#include <functional>

class YProfiler;

namespace ZEM {

// The program's profiler on Windows, none elsewhere.
YProfiler* AlphaMaskDefaultProfiler();
// Runs the call inside a scope of the section named p_pkName at the
// control's module and line.
bool AlphaMaskProfiled(YProfiler& p_rxProfiler, const char* p_pkName, int32_t p_iLine,
                       const std::function<bool()>& p_fnCall);

}  // namespace ZEM
