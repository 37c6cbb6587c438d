// Console output goes through the interpreter's one print path, so what
// scripts print with the print instructions and with Console keeps its
// order. Texts are written as they are, never as formats.
#include "zslConsoleLib.h"
#include "zslConsoleLib.zslbind.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslConsole.h"
#include "zsl/zslInterp.h"

#include <atomic>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Lines are read into 258 characters; a longer line keeps its first 257
// and the rest of it is dropped, so the next read starts on the next line.
constexpr int32_t kiConsoleLineChars = 257;

// Off until the host calls ZslConsoleAllowExecute, so scripts cannot run commands by default.
// Atomic, so it can be switched while another thread reads it.
std::atomic<bool> g_bConsoleExecute{false};
// Null means standard input. The stream is not owned: nothing here closes it, so it must stay open
// while scripts may read.
std::atomic<FILE*> g_pxConsoleInput{nullptr};

// Declared apart from its definition to carry the attribute that lets the compiler check arguments
// against the format.
void ConsolePrintf(const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(1, 2);

void ConsolePrintf(const char* p_pkFormat, ...)
{
    // Large enough for the numeric formats used below: the longest, a float near 3.4e38 printed
    // with "%f\n", takes a sign, 39 digits, the point, 6 decimals and the line end, 48 characters.
    // Script texts have no length limit, so they go to InterpPrint directly.
    char acText[96];
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    std::vsnprintf(acText, sizeof acText, p_pkFormat, xArgs);
    va_end(xArgs);
    InterpPrint(acText);
}

// False at the end of input with nothing read.
bool ConsoleReadLine(YStr& po_rsLine)
{
    FILE* pxIn = g_pxConsoleInput.load();
    if (pxIn == nullptr) {
        pxIn = stdin;
    }
    char acLine[kiConsoleLineChars + 1];
    int32_t iLen = 0;
    int iChar = std::fgetc(pxIn);
    // Taken from the first character, before the loop, so an empty line counts as read and only a
    // true end of input gives false.
    const bool bAny = iChar != EOF;
    for (; iChar != EOF && iChar != '\n'; iChar = std::fgetc(pxIn)) {
        // Characters past the limit are still consumed, just not stored; this also leaves room for
        // the terminator.
        if (iLen < kiConsoleLineChars) {
            acLine[iLen++] = static_cast<char>(iChar);
        }
    }
    // Drops the carriage return of a Windows line end: "abc\r\n" gives "abc".
    if (iLen > 0 && acLine[iLen - 1] == '\r') {
        --iLen;
    }
    acLine[iLen] = '\0';
    po_rsLine = YStr(acLine);
    return bAny;
}

}  // namespace

void ZslConsoleAllowExecute(bool p_bAllow)
{
    g_bConsoleExecute = p_bAllow;
}

bool ZslConsoleExecuteAllowed()
{
    return g_bConsoleExecute;
}

void ZslConsoleSetInput(FILE* p_pxStream)
{
    g_pxConsoleInput = p_pxStream;
}

bool RegisterConsoleModule(CZSLProcess& p_rxProcess)
{
    return ZslRegister_zslConsoleLib(&p_rxProcess);
}

void ZslNative_Console_Cls()
{
    ConsoleHostClear();
}
int32_t ZslNative_Console_Execute(const YStr& p_sCommand)
{
    // Asked on every call, so switching execution off takes effect at once. The -1 is also what
    // ConsoleHostRun gives for a command that could not run; only the log line tells them apart.
    if (!ZslConsoleExecuteAllowed()) {
        YLogHook::Log("Zsl.SystemLib", kiLogWarn, "Console.Execute refused: command execution is switched off");
        return -1;
    }
    return ConsoleHostRun(p_sCommand.c_str());
}
void ZslNative_Console_GotoXY(int32_t p_iX, int32_t p_iY)
{
    ConsoleHostGotoXY(p_iX, p_iY);
}
bool ZslNative_Console_KeyPressed()
{
    return ConsoleHostKeyWaiting();
}
void ZslNative_Console_Print(float p_fVal)
{
    ConsolePrintf("%f", static_cast<double>(p_fVal));
}
void ZslNative_Console_Print_2(bool p_bVal)
{
    InterpPrint(p_bVal ? "true" : "false");
}
void ZslNative_Console_Print_3(int32_t p_iVal)
{
    ConsolePrintf("%i", static_cast<int>(p_iVal));
}
void ZslNative_Console_Print_4(const YStr& p_sText)
{
    InterpPrint(p_sText.c_str());
}
void ZslNative_Console_Print_5(uint32_t p_dwVal)
{
    // Always eight hex digits: 255 prints as 0x000000FF.
    ConsolePrintf("0x%.8X", static_cast<unsigned>(p_dwVal));
}
void ZslNative_Console_PrintLn(float p_fVal)
{
    ConsolePrintf("%f\n", static_cast<double>(p_fVal));
}
void ZslNative_Console_PrintLn_2(int32_t p_iVal)
{
    ConsolePrintf("%i\n", static_cast<int>(p_iVal));
}
void ZslNative_Console_PrintLn_3()
{
    InterpPrint("\n");
}
void ZslNative_Console_PrintLn_4(uint32_t p_dwVal)
{
    ConsolePrintf("0x%.8X\n", static_cast<unsigned>(p_dwVal));
}
void ZslNative_Console_PrintLn_5(const YStr& p_sText)
{
    InterpPrint(p_sText.c_str());
    InterpPrint("\n");
}
void ZslNative_Console_PrintLn_6(bool p_bVal)
{
    InterpPrint(p_bVal ? "true\n" : "false\n");
}
char ZslNative_Console_ReadChar()
{
    return ConsoleHostReadKey();
}
int32_t ZslNative_Console_ReadInt()
{
    YStr sLine;
    ConsoleReadLine(sLine);
    const long long iValue = std::strtoll(sLine.c_str(), nullptr, 10);
    // Parsed in 64 bits and then clamped, so "3000000000" gives 2147483647 instead of wrapping.
    // Text without a leading number, an empty line and the end of input all give 0.
    return static_cast<int32_t>(iValue < INT32_MIN ? INT32_MIN : (iValue > INT32_MAX ? INT32_MAX : iValue));
}
float ZslNative_Console_ReadReal()
{
    YStr sLine;
    ConsoleReadLine(sLine);
    return static_cast<float>(std::strtod(sLine.c_str(), nullptr));
}
YStr ZslNative_Console_ReadString()
{
    YStr sLine;
    ConsoleReadLine(sLine);
    return sLine;
}
void ZslNative_Console_SetBlackOnWhite()
{
    ConsoleHostSetAttribute(0x70);
}
void ZslNative_Console_SetColor(int32_t p_iCol)
{
    // Only the low 16 bits reach the host: 0x12345 becomes 0x2345.
    ConsoleHostSetAttribute(static_cast<uint16_t>(p_iCol & 0xFFFF));
}
void ZslNative_Console_SetColor_2(uint32_t p_dwCol)
{
    ConsoleHostSetAttribute(static_cast<uint16_t>(p_dwCol & 0xFFFFu));
}
void ZslNative_Console_SetCursorInfo(bool p_bVisible, int32_t p_iSize)
{
    // A hidden cursor is passed with size 1, so p_iSize counts only while the cursor is visible.
    ConsoleHostSetCursor(p_bVisible, p_bVisible ? p_iSize : 1);
}
void ZslNative_Console_SetEOLBreak(bool p_bBreak)
{
    ConsoleHostSetWrap(p_bBreak);
}
void ZslNative_Console_SetWhiteOnBlack()
{
    ConsoleHostSetAttribute(7);
}
void ZslNative_Console_ShowLogo()
{
    InterpPrint("------------------------------------------------------\n"
                "--           ZSL Console: Version 0.2               --\n"
                "------------------------------------------------------\n");
}
