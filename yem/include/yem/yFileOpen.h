#pragma once
// Every data and settings file is opened through yfopen and closed through
// yfclose, so that add-ons can replace files and every open can be written to
// the file-open log.
#include "yem/yStr.h"

#include <cstdint>
#include <cstdio>
#include <mutex>

// Maps the name through the add-on file mapping and opens it with fopen and
// the same mode. A null or empty name (or a null mode) gives null. A mode
// starting with "a" or "w" is logged as a write open.
FILE* yfopen(const char* p_pkName, const char* p_pkMode);

// Logs the close and closes the stream; returns fclose's result (EOF for null).
int yfclose(FILE* p_pxFile);

// The recording steps alone, for files opened by other means. p_pkHandle only
// identifies the file.
void FileLogOpened(const char* p_pkName, bool p_bWrite, const void* p_pkHandle);
void FileLogClosed(const void* p_pkHandle);

// Opens the process's file-open log (mode "a" or "w"); without a path it is
// the executable's name followed by "_filelog.txt", truncated. Nothing happens
// while the log is open. The log is closed at exit. Returns whether it is open.
// (Windows build)
bool OpenFileLog(const char* p_pkPath, bool p_bAppend);

// Also writes every log line to the debug output.
void SetFileLogEcho(bool p_bOn);

// The file-open log: a table of open files and the text file their opens and
// closes are written to.
class YFileLog
{
public:
    using ClockFunc = int64_t (*)();                    // milliseconds, any origin
    using OutputFunc = void (*)(const char* p_pkLine);  // one line, no line end

    static constexpr int32_t kiSlots = 1024;

    // Null functions take the steady clock and the debug output.
    explicit YFileLog(ClockFunc p_pfClock = nullptr, OutputFunc p_pfEcho = nullptr);
    ~YFileLog();
    YFileLog(const YFileLog&) = delete;
    YFileLog& operator=(const YFileLog&) = delete;

    // The process's log; it lives until the process ends.
    static YFileLog& Get();

    // Mode "a" or "w"; nothing happens while open. Returns whether it is open.
    bool Open(const char* p_pkPath, bool p_bAppend);
    void Close();
    bool IsOpen() const;
    void SetEcho(bool p_bOn);

    // An open takes the first free slot and the next serial; with every slot
    // in use it is not recorded. A close writes one line for each slot that
    // holds the handle and frees it.
    void Opened(const char* p_pkName, bool p_bWrite, const void* p_pkHandle);
    void Closed(const void* p_pkHandle);

    // "%4d:%02d.%03d" from minutes, seconds and milliseconds.
    static YStr FormatTime(int64_t p_iMs);

    // The debug output: the echo of logs made without an echo function, and
    // yfopen's complaints. None until set; the Windows start-up
    // (YStartUp) sets DebuggerLine. Returns the output set before.
    static OutputFunc SetDebugOutput(OutputFunc p_pfOutput);
#if defined(_WIN32)
    // One line to the debugger output and the console (DebugPrintf).
    static void DebuggerLine(const char* p_pkLine);
#endif

private:
    struct Slot
    {
        const void* m_pkFile = nullptr;  // null: free
        bool m_bWrite = false;
        uint32_t m_iSerial = 0;
        YStr m_sName;
    };

    void WriteLine(const char* p_pkEvent, const Slot& p_krSlot);

    Slot m_vxSlots[kiSlots];
    FILE* m_pxLogFile = nullptr;
    uint32_t m_iNextSerial = 1;
    int64_t m_iCreationMs;
    bool m_bEcho = false;
    ClockFunc m_pfClock;
    OutputFunc m_pfEcho;
    // Loader threads may open files too.
    mutable std::mutex m_xLock;
};
