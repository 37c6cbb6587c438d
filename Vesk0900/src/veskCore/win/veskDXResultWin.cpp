#include "veskCore/veskDXResult.h"

#include "yLog.h"
#include "yPlatform.h"

#include <windows.h>

namespace Vesk {

namespace {

constexpr DWORD kiMessageBufferSize = 1024;

// The system's message for the code; the DirectX name when the system has
// none. The line break the system appends is dropped: the text goes into
// one log line.
YStr SystemText(int32_t p_iCode)
{
    char vcBuffer[kiMessageBufferSize] = {};
    const DWORD iLength = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                         static_cast<DWORD>(p_iCode), 0, vcBuffer, kiMessageBufferSize, nullptr);
    if (iLength == 0) {
        return CDXResult::NameOrNumber(p_iCode);
    }
    YStr sText(vcBuffer);
    sText.TrimRight("\r\n ");
    return sText;
}

void ResultDebuggerLine(const char* p_pkLine)
{
    DebugPrintf("%s", p_pkLine);
}

}  // namespace

bool CDXResult::UsePlatform()
{
    SetTextSource(&SystemText);
    SetLog(&YLog::Get());
    SetOutput(&ResultDebuggerLine);
    return true;
}

}  // namespace Vesk
