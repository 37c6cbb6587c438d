#pragma once
// Thin wrappers over the platform: debug output, structured exceptions,
// atomic counts, sleeping and IPv4 host addresses. Declarations only; the
// implementation needs the Windows API.
#include <cstdint>
#include <cstdio>  // __MINGW_PRINTF_FORMAT: the format family of the C library in use

#if defined(__MINGW32__)
#define Y_PRINTF_FORMAT(fmt, args) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, args)))
#elif defined(__GNUC__)
#define Y_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define Y_PRINTF_FORMAT(fmt, args)
#endif

// Longest text that DebugPrintf writes; longer output is cut.
const int32_t kiDebugPrintfMax = 1023;

// Formats with printf conventions and writes the text to the debugger output
// and, followed by a line end, to standard output. Safe on any thread. Pass
// text that must not be interpreted as an argument of "%s".
void DebugPrintf(const char* p_pkFormat, ...) Y_PRINTF_FORMAT(1, 2);

// Raises a structured exception (RaiseException).
void DoRaiseException(uint32_t p_iCode, uint32_t p_iFlags, uint32_t p_iArgCount, const uintptr_t* p_pkArgs);

// Atomic increment and decrement of a 32-bit count; both return the new value.
int32_t YInterlockedIncrement(volatile int32_t* p_piCount);
int32_t YInterlockedDecrement(volatile int32_t* p_piCount);

// Suspends the calling thread.
void YSleep(uint32_t p_iMilliseconds);

// Starts the socket library once per process (version 2.1) and arranges its
// clean-up at exit; every call returns the result of the first start.
bool InitWinsock();

// One IPv4 address, 4 bytes in network order; 127.0.0.1 unless set otherwise.
class YIPAddr
{
public:
    YIPAddr();
    YIPAddr(uint8_t p_iB0, uint8_t p_iB1, uint8_t p_iB2, uint8_t p_iB3);

    // Looks up a host name; a ":port" suffix is ignored. Any failure leaves
    // 127.0.0.1.
    YIPAddr& SetFromName(const char* p_pkName);

    // The machine's own address as the name service gives it.
    static void GetLocalHost(YIPAddr& po_rxAddr);

    // Byte p_iIndex (0..3) in network order: 127.0.0.1 is 127, 0, 0, 1.
    uint8_t GetByte(int32_t p_iIndex) const { return m_viByte[p_iIndex & 3]; }
    // The address as the socket API stores it (in_addr.s_addr).
    uint32_t GetNetAddr() const;
    void SetNetAddr(uint32_t p_iNetAddr);

    bool operator==(const YIPAddr& p_krOther) const;
    bool operator!=(const YIPAddr& p_krOther) const { return !(*this == p_krOther); }

private:
    uint8_t m_viByte[4];
};
