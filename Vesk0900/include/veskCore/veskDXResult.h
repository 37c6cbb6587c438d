#pragma once
// The result of a wrapped Direct3D call. Assigning a failure logs it, so no
// failed device call goes unnoticed; the caller still tests the code.
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {

class CDXResult
{
public:
    // The message for a code (the system's, else the DirectX error name).
    using TextFunc = YStr (*)(int32_t p_iCode);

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
    // output (a plain line of yLogHook.h) as "DxErr: %s @ %s,%d" (text,
    // source file, line). Returns Succeeded().
    bool Check(const char* p_pkFile, int32_t p_iLine) const;

    // The name of a Direct3D, D3DX or common COM failure code; null when the
    // table has none.
    static const char* ErrorName(int32_t p_iCode);
    // ErrorName, else "Unknown error 0x%08X".
    static YStr NameOrNumber(int32_t p_iCode);

    // Null text source: NameOrNumber. Returns the one set before.
    static TextFunc SetTextSource(TextFunc p_pfText);

#if defined(_WIN32)
    // The system's messages as the text source. (Windows)
    static bool UsePlatform();
#endif

private:
    int32_t m_iCode = 0;

    static TextFunc ms_pfText;
};

}  // namespace Vesk
