#pragma once
// The assertion report seam: code that meets a broken expectation of its
// own (a value that does not fit its packed field, say) hands the source
// position, a title and the text here and carries on. Nothing is installed
// by default, so reports vanish; a library or program that wants them
// routes them to its log.
#include <cstdint>

class YAssertHook
{
public:
    // p_bFatal: the reporter cannot go on sensibly (kept for the hook to
    // decide; reporters in this code base always carry on).
    using HookFunc = void (*)(const char* p_pkFile, int32_t p_iLine, const char* p_pkTitle, bool p_bFatal,
                              const char* p_pkText);

    // Returns the hook installed before; null removes it.
    static HookFunc Install(HookFunc p_pfHook);
    static HookFunc Get();
    static void Report(const char* p_pkFile, int32_t p_iLine, const char* p_pkTitle, bool p_bFatal,
                       const char* p_pkText);
};
