#pragma once
// The result of a wrapped Direct3D call. Assigning a failure logs it, so no
// failed device call goes unnoticed; the caller still tests the code.
#include "yStr.h"

#include <cstdint>

class YLog;

namespace Vesk {

class CDXResult
{
public:
    // The message for a code (the system's, else the DirectX error name).
    using TextFunc = YStr (*)(int32_t p_iCode);
    // One finished line for the debugger output.
    using OutputFunc = void (*)(const char* p_pkLine);

    CDXResult() = default;
    // Taking a result over keeps quiet: only assignment reports.
    CDXResult(const CDXResult& p_krOther) = default;
    explicit CDXResult(int32_t p_iCode) { Assign(p_iCode); }
    CDXResult& operator=(const CDXResult& p_krOther);
    CDXResult& operator=(int32_t p_iCode);

    // Stores the code; a failure (negative) is logged as "DXError:%s" at
    // level Warn on the channel "VeskCore".
    void Assign(int32_t p_iCode);

    bool Succeeded() const { return m_iCode >= 0; }
    bool Failed() const { return m_iCode < 0; }
    bool Is(int32_t p_iCode) const { return m_iCode == p_iCode; }
    int32_t GetCode() const { return m_iCode; }
    YStr GetText() const;

    // For the device calls marked so: a failure also goes to the debugger
    // output as "DxErr: %s @ %s,%d" (text, source file, line). Returns
    // Succeeded().
    bool Check(const char* p_pkFile, int32_t p_iLine) const;

    // The name of a Direct3D, D3DX or common COM failure code; null when the
    // table has none.
    static const char* ErrorName(int32_t p_iCode);
    // ErrorName, else "Unknown error 0x%08X".
    static YStr NameOrNumber(int32_t p_iCode);

    // The seams. Null text source: NameOrNumber; null log or output: the
    // lines are dropped. Each returns what was set before.
    static TextFunc SetTextSource(TextFunc p_pfText);
    static YLog* SetLog(YLog* p_pxLog);
    static OutputFunc SetOutput(OutputFunc p_pfOutput);

#if defined(_WIN32)
    // The system's messages, the process's log and the debugger output.
    // (Windows)
    static bool UsePlatform();
#endif

private:
    int32_t m_iCode = 0;

    static TextFunc ms_pfText;
    static YLog* ms_pxLog;
    static int32_t ms_iChannel;
    static OutputFunc ms_pfOutput;
};

#if defined(_WIN32)
// Puts the platform's seams in place before main. Every file that includes
// this header thereby refers to win/veskDXResultWin.cpp, which a static
// library would otherwise leave out.
inline const bool g_bDXResultPlatform = CDXResult::UsePlatform();
#endif

}  // namespace Vesk
