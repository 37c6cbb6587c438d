#pragma once
// The connection manager's platform in the program: Winsock, the process
// timer, a fresh client GUID, the program's folder, the launcher start and
// the settings.
#include "clnApp/clnClientConMgr.h"

// Starts the program alone: no inherited handles, its own start-up block.
bool StartLauncherProcess(const CLaunchCommand& p_krCommand);
// The running program's folder, empty when it cannot be read.
YStr GetProgramFolder();
// The settings, read once here; missing keys are created with their defaults.
CClientConSettings ReadClientConSettings();

CClientConEnv MakeWinClientConEnv();
