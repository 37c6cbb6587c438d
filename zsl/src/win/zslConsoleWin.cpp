// The console calls on the standard handles. Their results are not checked:
// a process without a console simply sees nothing change.
#include "zslConsoleLib.h"

#include <conio.h>
#include <cstdlib>
#include <windows.h>

namespace {

HANDLE ConsoleWinOut()
{
    return GetStdHandle(STD_OUTPUT_HANDLE);
}

}  // namespace

// Clears the whole screen buffer, not just the visible window: a buffer of 120 by 300 means 36000
// cells from the top left.
void ConsoleHostClear()
{
    const HANDLE hOut = ConsoleWinOut();
    CONSOLE_SCREEN_BUFFER_INFO xInfo;
    if (!GetConsoleScreenBufferInfo(hOut, &xInfo)) {
        return;
    }
    const DWORD iCells = static_cast<DWORD>(xInfo.dwSize.X) * static_cast<DWORD>(xInfo.dwSize.Y);
    const COORD xHome = {0, 0};
    DWORD iWritten = 0;
    FillConsoleOutputCharacterA(hOut, ' ', iCells, xHome, &iWritten);
    GetConsoleScreenBufferInfo(hOut, &xInfo);
    // Writing blanks leaves the old colours in place, so the attributes are filled separately.
    // Neither fill moves the cursor.
    FillConsoleOutputAttribute(hOut, xInfo.wAttributes, iCells, xHome, &iWritten);
    SetConsoleCursorPosition(hOut, xHome);
}

void ConsoleHostGotoXY(int32_t p_iX, int32_t p_iY)
{
    // Coordinates count from 0 at the buffer's top left corner.
    const COORD xAt = {static_cast<SHORT>(p_iX), static_cast<SHORT>(p_iY)};
    SetConsoleCursorPosition(ConsoleWinOut(), xAt);
}

void ConsoleHostSetAttribute(uint16_t p_iAttribute)
{
    SetConsoleTextAttribute(ConsoleWinOut(), p_iAttribute);
}

void ConsoleHostSetCursor(bool p_bVisible, int32_t p_iSize)
{
    CONSOLE_CURSOR_INFO xInfo;
    xInfo.bVisible = p_bVisible ? TRUE : FALSE;
    // Windows takes the size as a percentage of the cell, from 1 to 100.
    xInfo.dwSize = static_cast<DWORD>(p_iSize);
    SetConsoleCursorInfo(ConsoleWinOut(), &xInfo);
}

void ConsoleHostSetWrap(bool p_bWrap)
{
    const HANDLE hOut = ConsoleWinOut();
    DWORD iMode = 0;
    // The current mode is read first so that only the wrap bit changes.
    GetConsoleMode(hOut, &iMode);
    iMode = p_bWrap ? (iMode | ENABLE_WRAP_AT_EOL_OUTPUT) : (iMode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
    SetConsoleMode(hOut, iMode);
}

// Waits for a key without echoing it. Function and arrow keys arrive as two reads: a lead value of
// 0 or 0xE0, then the key's code.
char ConsoleHostReadKey()
{
    return static_cast<char>(_getch() & 0xFF);
}

bool ConsoleHostKeyWaiting()
{
    return _kbhit() != 0;
}

int32_t ConsoleHostRun(const char* p_pkCommand)
{
    return static_cast<int32_t>(std::system(p_pkCommand));
}
