#include "yem/yPlatform.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void DebugPrintf(const char* p_pkFormat, ...)
{
    // One buffer per call: network threads print too.
    char vcText[kiDebugPrintfMax + 1];
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    int iLen = std::vsnprintf(vcText, sizeof(vcText), p_pkFormat, xArgs);
    va_end(xArgs);
    if (iLen < 0) {
        vcText[0] = 0;
    }
    vcText[kiDebugPrintfMax] = 0;
    OutputDebugStringA(vcText);
    std::puts(vcText);
    // A crash report or the last lines before a kill would stay in the
    // buffer of a redirected output.
    std::fflush(stdout);
}

void DoRaiseException(uint32_t p_iCode, uint32_t p_iFlags, uint32_t p_iArgCount, const uintptr_t* p_pkArgs)
{
    static_assert(sizeof(ULONG_PTR) == sizeof(uintptr_t));
    RaiseException(p_iCode, p_iFlags, p_iArgCount, reinterpret_cast<const ULONG_PTR*>(p_pkArgs));
}

// The builtins compile to the same locked instructions as the Interlocked
// functions, without casting int32_t to LONG.
int32_t YInterlockedIncrement(volatile int32_t* p_piCount)
{
    return __atomic_add_fetch(p_piCount, 1, __ATOMIC_SEQ_CST);
}

int32_t YInterlockedDecrement(volatile int32_t* p_piCount)
{
    return __atomic_sub_fetch(p_piCount, 1, __ATOMIC_SEQ_CST);
}

void YSleep(uint32_t p_iMilliseconds)
{
    Sleep(p_iMilliseconds);
}

namespace {

void CleanupWinsock()
{
    WSACleanup();
}

bool StartWinsock()
{
    WSADATA xData;
    if (WSAStartup(MAKEWORD(2, 1), &xData) != 0) {
        return false;
    }
    std::atexit(CleanupWinsock);
    return true;
}

}  // namespace

bool InitWinsock()
{
    static const bool s_bStarted = StartWinsock();
    return s_bStarted;
}

YIPAddr::YIPAddr() : m_viByte{127, 0, 0, 1} {}

YIPAddr::YIPAddr(uint8_t p_iB0, uint8_t p_iB1, uint8_t p_iB2, uint8_t p_iB3) : m_viByte{p_iB0, p_iB1, p_iB2, p_iB3} {}

uint32_t YIPAddr::GetNetAddr() const
{
    uint32_t iAddr;
    std::memcpy(&iAddr, m_viByte, sizeof(iAddr));
    return iAddr;
}

void YIPAddr::SetNetAddr(uint32_t p_iNetAddr)
{
    std::memcpy(m_viByte, &p_iNetAddr, sizeof(p_iNetAddr));
}

bool YIPAddr::operator==(const YIPAddr& p_krOther) const
{
    return std::memcmp(m_viByte, p_krOther.m_viByte, sizeof(m_viByte)) == 0;
}

YIPAddr& YIPAddr::SetFromName(const char* p_pkName)
{
    InitWinsock();
    *this = YIPAddr();
    if (p_pkName == nullptr) {
        return *this;
    }
    // At most 127 characters; the host ends at the first colon.
    char vcHost[128];
    std::strncpy(vcHost, p_pkName, sizeof(vcHost) - 1);
    vcHost[sizeof(vcHost) - 1] = 0;
    if (char* pColon = std::strchr(vcHost, ':')) {
        *pColon = 0;
    }
    const hostent* pkHost = gethostbyname(vcHost);
    if (pkHost != nullptr && pkHost->h_addrtype == AF_INET && pkHost->h_length == 4 && pkHost->h_addr_list != nullptr &&
        pkHost->h_addr_list[0] != nullptr) {
        std::memcpy(m_viByte, pkHost->h_addr_list[0], sizeof(m_viByte));
    }
    return *this;
}

void YIPAddr::GetLocalHost(YIPAddr& po_rxAddr)
{
    InitWinsock();
    // The name must be copied: the next lookup reuses the result block.
    char vcName[128] = "localhost";
    const hostent* pkHost = gethostbyname("localhost");
    if (pkHost != nullptr && pkHost->h_name != nullptr) {
        std::strncpy(vcName, pkHost->h_name, sizeof(vcName) - 1);
        vcName[sizeof(vcName) - 1] = 0;
    }
    po_rxAddr.SetFromName(vcName);
}
