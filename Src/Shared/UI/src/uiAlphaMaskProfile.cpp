/*
 * Picks the platform's default profiler and runs a call inside a named profiler section.
 */
#include "uiAlphaMaskProfile.h"

#include "yem/yProfiler.h"

namespace ZEM {

YProfiler* AlphaMaskDefaultProfiler()
{
#ifdef _WIN32
    return &YProfiler::Get();
#else
    return nullptr;
#endif
}

bool AlphaMaskProfiled(YProfiler& p_rxProfiler, const char* p_pkName, int32_t p_iLine,
                       const std::function<bool()>& p_fnCall)
{
    const int32_t iSection = p_rxProfiler.GetSection("uiAlphaMaskedStaticCtrl", p_iLine, p_pkName);
    YSCP xScope(p_rxProfiler, p_rxProfiler.GetSectionAt(iSection));
    // The result is computed before xScope is destroyed, so the scope covers the whole call.
    return p_fnCall();
}

}  // namespace ZEM
