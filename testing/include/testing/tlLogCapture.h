#pragma once
// The one log capture of the tests: while it lives, every line the libraries
// write through the process's log seam (yLogHook.h) is kept here instead of
// going to the program's route; the hook before comes back at its end.
// Captures share one list, cleared when a capture starts.
#include "yem/yLogHook.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tltest {

struct CLogLine
{
    std::string m_sChannel;  // empty: a plain debugger line
    int32_t m_iLevel;
    std::string m_sText;
    bool m_bHasPos = false;  // written with LogAt
    std::string m_sFile;
    int32_t m_iLine = -1;

    bool IsPlain() const { return m_sChannel.empty(); }
    // As the program's log writes it without settings: "Channel LEVEL:text",
    // then "  (file,line)" when it has a position; a plain line as it is.
    std::string Formatted() const;
};

class CLogCapture
{
public:
    CLogCapture();
    ~CLogCapture();
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // Every line, in the order written.
    static std::vector<CLogLine> Records();
    // Every line formatted.
    static std::vector<std::string> Lines();
    // The texts of one channel's lines (kpkDebugger: the plain lines).
    static std::vector<std::string> Texts(const std::string& p_krChannel);
    // The formatted lines of at least the level (plain lines always), each
    // ended by "\n": what a program's log with that threshold would show.
    static std::string Joined(int32_t p_iMinLevel);
    // Whether a formatted line holds the text.
    static bool Has(const std::string& p_krText);
    static void Clear();

private:
    static void Collect(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText, const YLogPos& p_krPos);

    YLogHook::HookFunc m_pfBefore;
};

}  // namespace tltest
