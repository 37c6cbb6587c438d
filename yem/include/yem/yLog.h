#pragma once
// The program's diagnostic log: named channels, each with a threshold level
// kept in the configuration under "YLog", writing lines that pass to the
// debugger output.
#include "yem/yStr.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>

class YConfig;

// Levels, as channel thresholds and as message levels.
const int32_t kiLogDefault = -1;  // threshold or message level: the default level
const int32_t kiLogAll = 0;
const int32_t kiLogSpam = 1;
const int32_t kiLogInfo = 2;
const int32_t kiLogWarn = 3;
const int32_t kiLogError = 4;
const int32_t kiLogNothing = 5;

// Passed with every message.
struct YLogContext
{
    int32_t m_iChannel;  // index from YLog::RegisterModule
    int32_t m_iLevel;
    const char* m_pkFile;  // source file or null
    int32_t m_iLine;       // -1 when there is none
};

class YLog
{
public:
    static constexpr int32_t kiMaxChannels = 512;
    static constexpr int32_t kiMaxNameChars = 255;
    static constexpr int32_t kiMaxExeNameChars = 259;
    // The whole line, header and source position included.
    static constexpr int32_t kiMaxLineChars = 4095;

    // Receives one finished line; no line end is added. Called on the
    // printing thread.
    using OutputFunc = void (*)(const char* p_pkLine);

    // Loads the settings from the configuration (null: none are read or
    // written). p_pkExePath gives the name for "PrependExeName".
    YLog(YConfig* p_pxConfig, const char* p_pkExePath, OutputFunc p_pfOutput);
    // Carries out a pending save of the settings.
    ~YLog();
    YLog(const YLog&) = delete;
    YLog& operator=(const YLog&) = delete;

    // The process's log over the global configuration, writing to the
    // debugger output; built on first use, also from static initialisers.
    // (Windows)
    static YLog& Get();
    // The process's log: YLog::Get().AddModule / Write.
    static int32_t RegisterModule(const char* p_pkName);
    static int32_t Print(const YLogContext& p_krContext, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(2, 3);

    // The index of the channel of that name (names cut to kiMaxNameChars,
    // compared case-sensitively), else the first free record takes the name
    // and the settings are saved; -1 for a null or empty name and when the
    // table is full.
    int32_t AddModule(const char* p_pkName);
    // Formats and emits the line when the level passes the channel's
    // threshold; returns 0. Safe on any thread.
    int32_t Write(const YLogContext& p_krContext, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(3, 4);
    int32_t WriteV(const YLogContext& p_krContext, const char* p_pkFormat, va_list p_xArgs);
    bool Passes(const YLogContext& p_krContext) const;

    // Puts another output in place of the current one (null: lines are
    // dropped); returns the one used before.
    OutputFunc SetOutput(OutputFunc p_pfOutput);

    // Writes the settings into layer 3 of the configuration: "YLog/Settings"
    // and, under "YLog/Modules", the channels whose threshold is set (all
    // named channels with "StoreDefaultLevels").
    void SaveSettings();

    int32_t GetDefaultLevel() const { return m_iDefaultLevel; }
    // -1 (default level) for a free record or an index outside the table.
    int32_t GetThreshold(int32_t p_iChannel) const;
    // Empty for a free record or an index outside the table.
    const char* GetModuleName(int32_t p_iChannel) const;
    const char* GetExeName() const { return m_vcExeName; }
    bool GetPrependExeName() const { return m_bPrependExeName; }

    // "LogAll" 0, "Spam" 1, "Info" 2, "Warn" 3, "Error" 4, "Default" -1, any
    // case; any other text (and null) gives 5.
    static int32_t LevelFromName(const char* p_pkName);
    // The name of a level; "Nothing" for any value without one.
    static const char* LevelName(int32_t p_iLevel);
    // The level's text in a line: "SPAM ", "INFO ", "WARN ", "ERROR", else
    // "INVALID".
    static const char* LevelText(int32_t p_iLevel);
    // The file name after the last "/" and then the last "\", without a
    // final ".exe" (exact case).
    static YStr ExeNameOf(const char* p_pkPath);

private:
    struct CChannel
    {
        int32_t m_iThreshold = kiLogDefault;
        char m_vcName[kiMaxNameChars + 1] = {};
    };

    // Once, at construction: the channels named in the configuration take
    // the first records.
    void LoadSettings();
    int32_t FindOrAdd(const char* p_pkName, bool& po_rbAdded);
    void SetChannel(int32_t p_iIndex, const char* p_pkName, int32_t p_iThreshold);
    void LoadModules();
    void SaveModules();

    std::unique_ptr<CChannel[]> m_pxChannels;
    int32_t m_iDefaultLevel = kiLogError;
    bool m_bStoreDefaultLevels = false;
    bool m_bPrependExeName = false;
    bool m_bSavePending = false;
    char m_vcExeName[kiMaxExeNameChars + 1] = {};
    YConfig* m_pxConfig;
    std::atomic<OutputFunc> m_pfOutput;
    // Registration may come from more than one thread; printing needs no lock.
    std::mutex m_xRegisterLock;
};
