#include "yem/yLogHook.h"

YLogHook& YLogHook::Process()
{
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

YLogHook::HookFunc YLogHook::Install(HookFunc p_pfHook)
{
    std::lock_guard<std::mutex> xGuard(m_xEarlyLock);
    const HookFunc pfOld = m_pfHook.exchange(p_pfHook);
    if (!m_bInstalled.load()) {
        // Writers wait on the lock meanwhile, so the kept lines come first.
        for (const CEarlyLine& krLine : m_vxEarly) {
            if (p_pfHook != nullptr) {
                p_pfHook(krLine.m_sChannel.c_str(), krLine.m_iLevel, krLine.m_sText.c_str());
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
    if (m_bInstalled.load() && m_pfHook.load() == nullptr) {
        return;
    }
    YStr sText;
    sText.FormatV(p_pkFormat != nullptr ? p_pkFormat : "", p_xArgs);
    WriteText(p_pkChannel, p_iLevel, sText.c_str());
}

void YLogHook::WriteText(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText)
{
    const char* pkChannel = p_pkChannel != nullptr ? p_pkChannel : kpkDebugger;
    const char* pkText = p_pkText != nullptr ? p_pkText : "";
    if (!m_bInstalled.load() && KeepEarly(pkChannel, p_iLevel, pkText)) {
        return;
    }
    const HookFunc pfHook = m_pfHook.load();
    if (pfHook != nullptr) {
        pfHook(pkChannel, p_iLevel, pkText);
    }
}

bool YLogHook::KeepEarly(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText)
{
    std::lock_guard<std::mutex> xGuard(m_xEarlyLock);
    if (m_bInstalled.load()) {
        return false;
    }
    if (static_cast<int32_t>(m_vxEarly.size()) < kiMaxEarlyLines) {
        m_vxEarly.push_back(CEarlyLine{YStr(p_pkChannel), p_iLevel, YStr(p_pkText)});
    }
    return true;
}
