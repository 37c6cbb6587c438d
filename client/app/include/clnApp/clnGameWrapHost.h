#pragma once
// What the game mode's script natives ("CGameWrap") reach of the
// application: its managers, mouse speeds, settings, the fog map, the
// section profiler and the program-wide requests. The application sets the
// one host at start-up; without a host the natives answer neutral values.
#include "clnApp/clnGameQueries.h"
#include "yem/yStr.h"

#include <cstdint>

class CSpiritMgrClient;
class CSubscriptionMgr;
class YConfig;
class YProfiler;

namespace cln {

class IGameWrapHost
{
public:
    virtual ~IGameWrapHost() = default;

    // Null while the application has no such manager.
    virtual CSpiritMgrClient* GetSpiritMgr() { return nullptr; }
    virtual CSubscriptionMgr* GetSubscriptionMgr() { return nullptr; }
    // The connection manager's client id, -1 for none.
    virtual int32_t GetClientID() const = 0;
    virtual int32_t GetIngameMouseSpeed() const = 0;
    virtual int32_t GetSystemMouseSpeed() const = 0;
    virtual void SetIngameMouseSpeed(int32_t p_iSpeed) = 0;
    virtual bool IsSequencePlaying() const { return false; }
    virtual YConfig& GetConfig() = 0;
    // The fog map's grid; an empty view while there is no fog map.
    virtual CFogGridView GetFogGrid() const { return CFogGridView{}; }
    // A second top-level desktop window; false when it could not be made.
    virtual bool Open2ndDesktop() = 0;
    virtual YProfiler& GetProfiler() = 0;
    // Where YSCP_End writes; false when there is no such place.
    virtual bool GetProfilerDumpPath(YStr& po_rsPath) = 0;
    virtual void Quit() = 0;
    // A request: the next frame tick switches the mode.
    virtual void RequestLevelEditor() = 0;
};

class CGameWrapState
{
public:
    static void SetHost(IGameWrapHost* p_pxHost) { ms_pxHost = p_pxHost; }
    static IGameWrapHost* GetHost() { return ms_pxHost; }
    // Open2ndDesktop acts once per run; tests start a new run.
    static bool Is2ndDesktopOpened() { return ms_b2ndDesktopOpened; }
    static void Set2ndDesktopOpened(bool p_bOpened) { ms_b2ndDesktopOpened = p_bOpened; }

private:
    static inline IGameWrapHost* ms_pxHost = nullptr;
    static inline bool ms_b2ndDesktopOpened = false;
};

}  // namespace cln
