#pragma once
// Host switches of the Console module (library flag 0x02).
#include <cstdio>

// Console.Execute hands script text to the command interpreter: it runs
// only after the host switched it on (off by default).
void ZslConsoleAllowExecute(bool p_bAllow);
bool ZslConsoleExecuteAllowed();

// Where ReadInt, ReadReal and ReadString read lines: standard input unless
// the host names another open stream (null: standard input again).
void ZslConsoleSetInput(FILE* p_pxStream);
