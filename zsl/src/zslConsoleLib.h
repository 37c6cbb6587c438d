#pragma once
// Natives of the Console module (library flag 0x02) and the console calls
// they need, which only the Windows build has (the native build's stand-ins
// change nothing).
#include "zslMathLib.h"

#include <cstdint>

bool RegisterConsoleModule(CZSLProcess& p_rxProcess);

// The standard output console.
void ConsoleHostClear();
void ConsoleHostGotoXY(int32_t p_iX, int32_t p_iY);
void ConsoleHostSetAttribute(uint16_t p_iAttribute);
void ConsoleHostSetCursor(bool p_bVisible, int32_t p_iSize);
void ConsoleHostSetWrap(bool p_bWrap);
// Unbuffered keyboard input: one key without echo; a key waiting.
char ConsoleHostReadKey();
bool ConsoleHostKeyWaiting();
// The command interpreter's exit result, -1 when it could not run.
int32_t ConsoleHostRun(const char* p_pkCommand);
