#pragma once
// The native side of the script class "CClientWrap" (its record and natives
// are the client batch's): two process-wide pointers to the application and
// the current mode, which the application and each starting mode set.
#include "clnApp/clnClientMode.h"

#include <cstdint>

class CUTCmdSender;

namespace cln {

class CUserProfileList;

// What the script class needs of the application.
class IClientWrapHost
{
public:
    virtual ~IClientWrapHost() = default;

    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual bool IsFullScreen() const = 0;
    // The requested size fits the desktop.
    virtual bool CanDoWindowMode() const = 0;
    // Both cursor-wrap flags: wrap until no button is held.
    virtual void StartMouseWrap() = 0;
    virtual void SetFullColorClear(bool p_bOn) = 0;
    virtual void ToggleFullScreen() = 0;
    // The application's profile list; none where the host has none.
    virtual CUserProfileList* GetUserProfileList() { return nullptr; }
    // The profile list to the local data server ("LSetting" 4).
    virtual void SendProfileSettings() {}
    // The command sender while the game server has made one.
    virtual CUTCmdSender* GetUTCmdSender() { return nullptr; }
};

class CClientWrap
{
public:
    static void SetCurrentClient(CClient* p_pxMode) { ms_pxCurrent = p_pxMode; }
    static CClient* GetCurrentClient() { return ms_pxCurrent; }
    static void SetHost(IClientWrapHost* p_pxHost) { ms_pxHost = p_pxHost; }
    static IClientWrapHost* GetHost() { return ms_pxHost; }
    // The current mode's terrain manager; none without a mode.
    static IScapeMgr* GetScapeMgr() { return ms_pxCurrent != nullptr ? ms_pxCurrent->GetScapeMgr() : nullptr; }
    // Null while no command sender exists. The script method comes with the
    // script class of the command sender.
    static CUTCmdSender* GetUTCmdSender() { return ms_pxHost != nullptr ? ms_pxHost->GetUTCmdSender() : nullptr; }
    // "Zem.Client.ZSL.Game." or, for the level editor, "...Leveleditor."
    // followed by the module name.
    static YStr ScriptLogChannel(const YStr& p_krModule);

private:
    static inline CClient* ms_pxCurrent = nullptr;
    static inline IClientWrapHost* ms_pxHost = nullptr;
};

}  // namespace cln
