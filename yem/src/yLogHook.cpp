/*
 * Passes log lines from code that knows no logger to a hook function installed at run time. The
 * static functions forward to one process-wide object, where formatted and plain calls meet in
 * WriteTextAt. Until the first Install, lines are kept in a bounded list; that call replays them
 * in order, and from then on lines go straight to the current hook.
 */
#include "yem/yLogHook.h"

YLogHook& YLogHook::Process()
{
    // Built on the first call; the language makes other threads wait until that is done.
    static YLogHook s_xHook;
    return s_xHook;
}

void YLogHook::Log(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    Process().WriteV(p_pkChannel, p_iLevel, p_pkFormat, xArgs);
    va_end(xArgs);
}

void YLogHook::LogV(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, va_list p_xArgs)
{
    Process().WriteV(p_pkChannel, p_iLevel, p_pkFormat, p_xArgs);
}

void YLogHook::LogText(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText)
{
    Process().WriteText(p_pkChannel, p_iLevel, p_pkText);
}

void YLogHook::LogAt(const char* p_pkChannel, int32_t p_iLevel, const YLogPos& p_krPos, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    Process().WriteAtV(p_pkChannel, p_iLevel, p_krPos, p_pkFormat, xArgs);
    va_end(xArgs);
}

YLogHook::HookFunc YLogHook::Install(HookFunc p_pfHook)
{
    // A writer that still saw m_bInstalled as false blocks on this lock in KeepEarly, then finds
    // the flag set and calls the hook itself.
    std::lock_guard<std::mutex> xGuard(m_xEarlyLock);
    const HookFunc pfOld = m_pfHook.exchange(p_pfHook);
    if (!m_bInstalled.load()) {
        // Writers wait on the lock meanwhile, so the kept lines come first.
        for (const CEarlyLine& krLine : m_vxEarly) {
            // A null hook on the first call discards the kept lines. A hook must not log through
            // this object during the replay, as the lock is held and the flag is not yet set.
            if (p_pfHook != nullptr) {
                const YLogPos xPos{krLine.m_bHasPos ? krLine.m_sFile.c_str() : nullptr, krLine.m_iLine};
                p_pfHook(krLine.m_sChannel.c_str(), krLine.m_iLevel, krLine.m_sText.c_str(), xPos);
            }
        }
        m_vxEarly.clear();
        m_vxEarly.shrink_to_fit();
        m_bInstalled.store(true);
    }
    return pfOld;
}

void YLogHook::Write(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    WriteV(p_pkChannel, p_iLevel, p_pkFormat, xArgs);
    va_end(xArgs);
}

void YLogHook::WriteV(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, va_list p_xArgs)
{
    WriteAtV(p_pkChannel, p_iLevel, YLogPos{}, p_pkFormat, p_xArgs);
}

void YLogHook::WriteText(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText)
{
    WriteTextAt(p_pkChannel, p_iLevel, YLogPos{}, p_pkText);
}

void YLogHook::WriteAtV(const char* p_pkChannel, int32_t p_iLevel, const YLogPos& p_krPos, const char* p_pkFormat,
                        va_list p_xArgs)
{
    // Saves the formatting when nobody listens. Before the first Install the text must be built,
    // since the arguments do not outlive the call.
    if (m_bInstalled.load() && m_pfHook.load() == nullptr) {
        return;
    }
    YStr sText;
    sText.FormatV(p_pkFormat != nullptr ? p_pkFormat : "", p_xArgs);
    WriteTextAt(p_pkChannel, p_iLevel, p_krPos, sText.c_str());
}

void YLogHook::WriteTextAt(const char* p_pkChannel, int32_t p_iLevel, const YLogPos& p_krPos, const char* p_pkText)
{
    const char* pkChannel = p_pkChannel != nullptr ? p_pkChannel : kpkDebugger;
    const char* pkText = p_pkText != nullptr ? p_pkText : "";
    if (!m_bInstalled.load() && KeepEarly(pkChannel, p_iLevel, pkText, p_krPos)) {
        return;
    }
    // One load serves both the test and the call, so a concurrent Install cannot put a null in
    // between.
    const HookFunc pfHook = m_pfHook.load();
    if (pfHook != nullptr) {
        pfHook(pkChannel, p_iLevel, pkText, p_krPos);
    }
}

bool YLogHook::KeepEarly(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText, const YLogPos& p_krPos)
{
    std::lock_guard<std::mutex> xGuard(m_xEarlyLock);
    // Tested again under the lock, because Install may have finished since the caller looked.
    if (m_bInstalled.load()) {
        return false;
    }
    // When the list is full the earliest lines stay and the new one is dropped, yet the result is
    // still true: the line counts as dealt with.
    if (static_cast<int32_t>(m_vxEarly.size()) < kiMaxEarlyLines) {
        // Remembered separately so that the replay can pass a null file again instead of an empty
        // name.
        const bool bHasPos = p_krPos.m_pkFile != nullptr;
        m_vxEarly.push_back(CEarlyLine{YStr(p_pkChannel), p_iLevel, YStr(p_pkText), bHasPos,
                                       YStr(bHasPos ? p_krPos.m_pkFile : ""), p_krPos.m_iLine});
    }
    return true;
}
