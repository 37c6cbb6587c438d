/*
 * Keeps one assert callback in an atomic slot, to be swapped or called from several threads.
 */
#include "yem/yAssertHook.h"

#include <atomic>

namespace {

std::atomic<YAssertHook::HookFunc>& AssertHookSlot()
{
    static std::atomic<YAssertHook::HookFunc> s_pfHook{nullptr};
    return s_pfHook;
}

}  // namespace

YAssertHook::HookFunc YAssertHook::Install(HookFunc p_pfHook)
{
    return AssertHookSlot().exchange(p_pfHook);
}

YAssertHook::HookFunc YAssertHook::Get()
{
    return AssertHookSlot().load();
}

void YAssertHook::Report(const char* p_pkFile, int32_t p_iLine, const char* p_pkTitle, bool p_bFatal,
                         const char* p_pkText)
{
    // Loaded once, so the null test and the call use the same hook even if another thread swaps
    // it.
    const HookFunc pfHook = Get();
    if (pfHook != nullptr) {
        pfHook(p_pkFile, p_iLine, p_pkTitle, p_bFatal, p_pkText);
    }
}
