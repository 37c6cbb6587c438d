#pragma once
// The command line that starts the game's launcher program (the local data
// server) beside the client, and the address checks of the local link.
// Everything here is text work; starting the process is the platform's
// (win/clnLaunchWin.h).
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

// An add-on switch taken from the client's own command line and handed on
// to the launcher: " -enable name" or " -disable name".
struct CAddOnSwitch
{
    bool m_bEnable = true;
    YStr m_sName;
};

struct CLaunchCommand
{
    YStr m_sApplication;  // absolute path of the program
    YStr m_sCommandLine;  // the quoted path, then the switches
};

// The launcher sits in "../bin/" beside the client's own folder.
constexpr const char* kpkLauncherRelPath = "../bin/Tessaland.exe";
// The most characters a launcher command line may have.
constexpr int32_t kiMaxLaunchCmdLine = 259;

// The switches of the add-on manager's text (" -enable a -disable b"), in
// order; words that are no switch or no name are left out.
std::vector<CAddOnSwitch> ParseAddOnSwitches(const YStr& p_krText);

// The launcher's absolute path for the client's folder (a drive or UNC
// path, '/' or '\'), with backslashes. False for a relative folder or a
// folder without a parent.
bool MakeLauncherPath(const YStr& p_krExeFolder, YStr& po_rsPath);

// The quoted launcher path, the add-on switches in order (unsafe names are
// left out with a log line), then p_pkSwitches. False, with a log line, when
// the path cannot be made or the line would be longer than
// kiMaxLaunchCmdLine.
bool BuildLaunchCommand(const YStr& p_krExeFolder, const std::vector<CAddOnSwitch>& p_kvxAddOns,
                        const char* p_pkSwitches, CLaunchCommand& po_rxCommand);

// The local data server runs on this machine: its address must be
// "localhost" or a dotted 127.x.x.x address, with an optional ":port".
bool IsLoopbackAddress(const char* p_pkAddress);
