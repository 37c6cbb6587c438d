#pragma once
// What the connection library needs of its host: a millisecond clock, a
// sleep, the codec settings and the transports it may create. The Windows
// build fills it from the program's timer and configuration
// (win/vornWinEnv.h); tests hand in their own. Lines go to the log seam.
#include "yem/yLog.h"
#include "yem/yStr.h"

#include <cstdint>
#include <functional>

class CAcceptMgr;
class CConMgr;

struct CCodecSettings
{
    bool m_bChecksum = false;    // CRC-32 of every frame's records
    bool m_bCompression = true;  // zlib level 1; off gives level 9
};

struct CNetEnv
{
    // Milliseconds on a clock that never goes back; empty reads 0.
    std::function<int64_t()> m_fnTickMs;
    std::function<void(uint32_t p_iMs)> m_fnSleepMs;
    // Read once by every new codec; empty gives the defaults.
    std::function<CCodecSettings()> m_fnCodecSettings;
    // The transport object of one of the names "TCP", "WND", "GS", or null
    // when this build has none of that name.
    std::function<CAcceptMgr*(CConMgr& p_rxMgr, const char* p_pkName)> m_fnCreateTransport;
    // Full path of the running program; the traffic logs are written beside
    // it by appending their names. Empty: no traffic logs.
    YStr m_sExePath;

    int64_t TickMs() const { return m_fnTickMs ? m_fnTickMs() : 0; }
    void SleepMs(uint32_t p_iMs) const;
    CCodecSettings CodecSettings() const { return m_fnCodecSettings ? m_fnCodecSettings() : CCodecSettings(); }
    // One line on the log channel "VORN" (yLogHook.h), cut to 1023 characters.
    void Log(int32_t p_iLevel, const char* p_pkFormat, ...) const YSTR_PRINTF_FORMAT(3, 4);
};
