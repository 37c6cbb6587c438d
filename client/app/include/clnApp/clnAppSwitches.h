#pragma once
// The client's command-line switches and the settings checks of its entry.
// Connect files hand their "Params" on to this command line unseen, so no
// switch may do harm when it comes from a file, and none names a path.
#include "yem/yCmdLine.h"
#include "yem/yStr.h"

#include <cstdint>

namespace cln {

// Found anywhere in the raw text, case-sensitive ("x-versionx" counts).
bool HasVersionSwitch(const char* p_pkRawCmdLine);
bool HasCompileSwitch(const char* p_pkRawCmdLine);
// A whole argument, case ignored.
bool HasLevelEditorSwitch(const YCmdLine& p_krCmdLine);
bool HasDebugSwitch(const YCmdLine& p_krCmdLine);

// Host or host:port: letters, digits, '.', '-' and ':' only, no leading
// '-', at most one ':' and then a port of 1..65535.
bool IsServerAddress(const YStr& p_krAddress);

// The argument after "-autoconnect" when it is a server address; false
// (with a warning when one was refused) otherwise.
bool FindAutoconnectAddress(const YCmdLine& p_krCmdLine, YStr& po_rsAddress);

// "Global/HostID" of fewer characters sends the player to the launcher.
constexpr int32_t kiMinHostIdLength = 10;
inline bool IsHostIdSet(const YStr& p_krHostId)
{
    return p_krHostId.GetLength() >= kiMinHostIdLength;
}

}  // namespace cln
