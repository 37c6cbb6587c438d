/*
 * Opens and closes C files through the path mappers and keeps a log of which files are open.
 * yfopen maps the name, opens the file and registers the handle in a slot of the single YFileLog;
 * yfclose looks the handle up again, so the close line carries the same name and serial number as
 * the open line. Lines go to a log file, to an echo function, or to both. The slots, the log file
 * and the echo switch share one mutex, while the debug output is a separate atomic.
 */
#include "yem/yFileOpen.h"

#include "yem/yFileMap.h"

#include <atomic>
#include <chrono>
#include <cstring>

namespace {

// Constant-initialised, so that it is valid before any dynamic initialiser.
constinit std::atomic<YFileLog::OutputFunc> g_pfDebugOutput{nullptr};

int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void WriteDebugLine(const char* p_pkLine)
{
    const YFileLog::OutputFunc pfOutput = g_pfDebugOutput.load();
    if (pfOutput != nullptr) {
        pfOutput(p_pkLine);
    }
}

// Built before main, so that log times count from the program's start.
[[maybe_unused]] const YFileLog& s_krBuiltBeforeMain = YFileLog::Get();

}  // namespace

YFileLog::YFileLog(ClockFunc p_pfClock, OutputFunc p_pfEcho)
    : m_pfClock(p_pfClock != nullptr ? p_pfClock : &SteadyMs), m_pfEcho(p_pfEcho)
{
    m_iCreationMs = m_pfClock();
}

bool YFileLog::IsOpen() const
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    return m_pxLogFile != nullptr;
}

void YFileLog::SetEcho(bool p_bOn)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    m_bEcho = p_bOn;
}

YFileLog::~YFileLog()
{
    Close();
}

YFileLog& YFileLog::Get()
{
    // Never destroyed: static objects may still close files after the
    // destructors of other statics have run.
    static YFileLog* const s_pxLog = new YFileLog();
    return *s_pxLog;
}

// While a log file is open, a further call ignores its path and returns true; Close has to come
// first to switch files.
bool YFileLog::Open(const char* p_pkPath, bool p_bAppend)
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    if (m_pxLogFile == nullptr && p_pkPath != nullptr) {
        m_pxLogFile = std::fopen(p_pkPath, p_bAppend ? "a" : "w");
    }
    return m_pxLogFile != nullptr;
}

void YFileLog::Close()
{
    std::lock_guard<std::mutex> xGuard(m_xLock);
    if (m_pxLogFile != nullptr) {
        std::fclose(m_pxLogFile);
        m_pxLogFile = nullptr;
    }
}

void YFileLog::Opened(const char* p_pkName, bool p_bWrite, const void* p_pkHandle)
{
    // A null handle would look like a free slot.
    if (p_pkHandle == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> xGuard(m_xLock);
    // The first free slot is taken. When none is free the file goes unlogged and uses up no serial
    // number, and its close is silent too.
    for (Slot& rxSlot : m_vxSlots) {
        if (rxSlot.m_pkFile == nullptr) {
            rxSlot.m_pkFile = p_pkHandle;
            rxSlot.m_bWrite = p_bWrite;
            rxSlot.m_iSerial = m_iNextSerial++;
            rxSlot.m_sName = p_pkName;
            WriteLine(p_bWrite ? "openw" : "openr", rxSlot);
            return;
        }
    }
}

void YFileLog::Closed(const void* p_pkHandle)
{
    if (p_pkHandle == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> xGuard(m_xLock);
    for (Slot& rxSlot : m_vxSlots) {
        if (rxSlot.m_pkFile == p_pkHandle) {
            // The line is written before the slot is reset, because it needs the slot's name and
            // serial number.
            WriteLine("close", rxSlot);
            rxSlot = Slot();
        }
    }
}

YFileLog::OutputFunc YFileLog::SetDebugOutput(OutputFunc p_pfOutput)
{
    return g_pfDebugOutput.exchange(p_pfOutput);
}

// Minutes, seconds and milliseconds: 83456 ms gives 1, 23 and 456, so "   1:23.456". Negative
// times count as 0.
YStr YFileLog::FormatTime(int64_t p_iMs)
{
    const int64_t iMs = p_iMs > 0 ? p_iMs : 0;
    return YStr::Create("%4d:%02d.%03d", static_cast<int>(iMs / 60000), static_cast<int>(iMs / 1000 % 60),
                        static_cast<int>(iMs % 1000));
}

// The caller holds m_xLock. An echo function therefore runs under the lock and must not open or
// close files through this log, as the mutex is not recursive.
void YFileLog::WriteLine(const char* p_pkEvent, const Slot& p_krSlot)
{
    if (m_pxLogFile == nullptr && !m_bEcho) {
        return;
    }
    const YStr sLine = YStr::Create("%s: %s [%5u] %s", FormatTime(m_pfClock() - m_iCreationMs).c_str(), p_pkEvent,
                                    p_krSlot.m_iSerial, p_krSlot.m_sName.c_str());
    if (m_pxLogFile != nullptr) {
        std::fprintf(m_pxLogFile, "%s\n", sLine.c_str());
        // Flushed line by line, so that the lines so far have left the process if it ends
        // abruptly.
        std::fflush(m_pxLogFile);
    }
    if (m_bEcho) {
        // Without a function of its own the log echoes to the debug output
        // as it is now, which may be set after the log was made.
        if (m_pfEcho != nullptr) {
            m_pfEcho(sLine.c_str());
        } else {
            WriteDebugLine(sLine.c_str());
        }
    }
}

FILE* yfopen(const char* p_pkName, const char* p_pkMode)
{
    if (p_pkName == nullptr || *p_pkName == 0) {
        WriteDebugLine("ERROR: yfopen called with empty filename!");
        return nullptr;
    }
    if (p_pkMode == nullptr) {
        return nullptr;
    }
    // Any mode that can write uses the write mapping, "r+" included. The log goes by the first
    // letter instead and lists "r+" as "openr".
    const bool bWrite = std::strpbrk(p_pkMode, "wa+") != nullptr;
    const YStr sMapped = bWrite ? YMapWriteFileName(p_pkName) : YMapFileName(p_pkName);
    FILE* pxFile = std::fopen(sMapped.c_str(), p_pkMode);
    if (pxFile != nullptr) {
        FileLogOpened(sMapped.c_str(), p_pkMode[0] == 'a' || p_pkMode[0] == 'w', pxFile);
    }
    return pxFile;
}

int yfclose(FILE* p_pxFile)
{
    if (p_pxFile == nullptr) {
        return EOF;
    }
    // Logged before fclose: afterwards another thread's fopen could get the same address, and its
    // slot would be cleared instead.
    FileLogClosed(p_pxFile);
    return std::fclose(p_pxFile);
}

void FileLogOpened(const char* p_pkName, bool p_bWrite, const void* p_pkHandle)
{
    YFileLog::Get().Opened(p_pkName, p_bWrite, p_pkHandle);
}

void FileLogClosed(const void* p_pkHandle)
{
    YFileLog::Get().Closed(p_pkHandle);
}

void SetFileLogEcho(bool p_bOn)
{
    YFileLog::Get().SetEcho(p_bOn);
}
