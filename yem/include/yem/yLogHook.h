#pragma once
// The one log seam of every library: a line on a named channel at a level of
// yLog.h (kiLogSpam .. kiLogError). Libraries write through YLogHook::Log;
// each program installs the hook once at the top of main (YStartUp in
// yStartUp.h), which on Windows routes the lines to the program's YLog and
// the debugger output.
//
// Channels keep the names the libraries have always used ("Qor.FSM",
// "VeskCore", "VeskCore.BinMap", "VeskLogic.TechTree", "Zsl", "VORN", the
// model's own). The empty channel kpkDebugger is a plain debugger line:
// written as it is, with no channel header and no threshold.
//
// Lines written before the first Install are kept, at most kiMaxEarlyLines
// of them; later ones are dropped. The first Install hands the kept lines to
// its hook in the order they were written. From then on a null hook drops
// lines. A hook must not write to the seam it is installed in.
//
// A line may carry the source position it was written at (LogAt); the
// program's log prints it after the text as "  (file,line)".
#include "yem/yStr.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <vector>

// Where a line was written; no file: the line has no position.
struct YLogPos
{
    const char* m_pkFile = nullptr;
    int32_t m_iLine = -1;
};

class YLogHook
{
public:
    using HookFunc = void (*)(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText, const YLogPos& p_krPos);

    static constexpr int32_t kiMaxEarlyLines = 64;
    static constexpr const char* kpkDebugger = "";

    YLogHook() = default;
    YLogHook(const YLogHook&) = delete;
    YLogHook& operator=(const YLogHook&) = delete;

    // The process's seam; usable from static initialisers.
    static YLogHook& Process();
    // Writes to the process's seam.
    static void Log(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(3, 4);
    static void LogV(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, va_list p_xArgs);
    static void LogText(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText);
    static void LogAt(const char* p_pkChannel, int32_t p_iLevel, const YLogPos& p_krPos, const char* p_pkFormat, ...)
        YSTR_PRINTF_FORMAT(4, 5);

#if defined(_WIN32)
    // The program's route: a channel line to YLog::Get(), a plain line to
    // DebugPrintf. (Windows)
    static void ProgramLine(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText, const YLogPos& p_krPos);
#endif

    // Returns the hook used before (null the first time).
    HookFunc Install(HookFunc p_pfHook);
    bool IsInstalled() const
    {
        return m_bInstalled.load();
    }
    void Write(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(4, 5);
    void WriteV(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkFormat, va_list p_xArgs);
    void WriteText(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText);
    void WriteAtV(const char* p_pkChannel, int32_t p_iLevel, const YLogPos& p_krPos, const char* p_pkFormat,
                  va_list p_xArgs);
    void WriteTextAt(const char* p_pkChannel, int32_t p_iLevel, const YLogPos& p_krPos, const char* p_pkText);

private:
    struct CEarlyLine
    {
        YStr m_sChannel;
        int32_t m_iLevel;
        YStr m_sText;
        bool m_bHasPos;
        YStr m_sFile;
        int32_t m_iLine;
    };

    // Keeps the line while nothing is installed; false once something is.
    bool KeepEarly(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText, const YLogPos& p_krPos);

    std::atomic<HookFunc> m_pfHook{nullptr};
    std::atomic<bool> m_bInstalled{false};
    std::mutex m_xEarlyLock;
    std::vector<CEarlyLine> m_vxEarly;
};
