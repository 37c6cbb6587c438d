#pragma once
// CMsgRouter: delivers every received message that the connection manager
// does not keep for itself. The current mode sees each message first; then
// the channel tag alone decides the owner. A false result is logged by the
// pump as "Unhandled MSG".
#include "clnApp/clnClientMode.h"
#include "clnApp/clnUTCmdSender.h"
#include "clnObjects/clnMsgReceiver.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "zem/zemCmdLaunch.h"

#include <cstdint>
#include <memory>

class CConnection;

namespace Vesk {
class CFOWMap;
}

namespace cln {

class CUserProfileList;

enum class ERouteReceiver : int32_t
{
    Forest,       // "SFrstCmd"
    ObjMgr,       // "SGObjCmd"
    IdiObjMgr,    // "SIObjCmd"
    SoundEvents,  // "SSound"
};

// What the router needs of the application.
class IMsgRouteHost
{
public:
    virtual ~IMsgRouteHost() = default;

    virtual CClient* GetMode() const = 0;
    // Opens the game-server link; false when it did not open.
    virtual bool OpenServerLink(const YStr& p_krAddress) = 0;
    virtual void SetConnectFailure() = 0;
    virtual bool HandleGameCmd(const CEvtPointer& p_krMsg) = 0;
    // The settings layer the local data server fills ("LSetting" 3) and the
    // clearing of its modified marks afterwards.
    virtual CPropDB* GetDataServerSettings() = 0;
    virtual void ClearDataServerSettingsModified() = 0;
    // One line to the debugger output and standard output.
    virtual void WriteDebugLine(const char* p_pkText) = 0;
    // Null while the receiver's subsystem is absent.
    virtual IMsgReceiver* GetReceiver(ERouteReceiver p_eReceiver)
    {
        (void)p_eReceiver;
        return nullptr;
    }
    // The fog-of-war map that "SFOW" fills; null while the application has
    // none.
    virtual Vesk::CFOWMap* GetFogOfWarMap() { return nullptr; }
    // A sender bound to the application and the current mode; null while
    // its subsystem is absent.
    virtual std::unique_ptr<CUTCmdSender> CreateUTCmdSender() { return nullptr; }
    // The application's profile list; null while there is none.
    virtual CUserProfileList* GetUserProfileList() { return nullptr; }
};

class CMsgRouter
{
public:
    explicit CMsgRouter(IMsgRouteHost& p_rxHost) : m_rxHost(p_rxHost) {}

    bool RouteMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg);

    CUTCmdSender* GetUTCmdSender() const { return m_pxUTSender.get(); }
    // Game end drops the sender (game command 18).
    void DeleteUTCmdSender() { m_pxUTSender.reset(); }
    // The user profiles the local data server sent last ("LSetting" 5).
    const ZEM::CUserProfileRecord& GetUserProfiles() const { return m_xUserProfiles; }

private:
    bool RouteByChannel(CConnection& p_rxFrom, const CEvtPointer& p_krMsg, CClient& p_rxMode);
    bool OnLaunch(const CMsgBlock& p_krBlock, int16_t p_iCommand, CClient& p_rxMode);
    bool OnSetting(const CMsgBlock& p_krBlock, int16_t p_iCommand, CClient& p_rxMode);
    bool OnReceiver(ERouteReceiver p_eReceiver, CConnection& p_rxFrom, const CEvtPointer& p_krMsg);
    bool OnScape(CConnection& p_rxFrom, const CEvtPointer& p_krMsg, CClient& p_rxMode);
    bool OnFogOfWar(const CMsgBlock& p_krBlock, int16_t p_iCommand);
    bool ReadFogOfWar(const CMsgBlock& p_krBlock, int16_t p_iCommand, Vesk::CFOWMap& p_rxMap);
    bool OnUnTT(const CEvtPointer& p_krMsg, int16_t p_iCommand);
    // One Info line per absent member, the first time a message needs it.
    void LogAbsentOnce(int32_t p_iBit, const char* p_pkWhat);

    IMsgRouteHost& m_rxHost;
    std::unique_ptr<CUTCmdSender> m_pxUTSender;
    ZEM::CUserProfileRecord m_xUserProfiles;
    uint32_t m_iAbsentLogged = 0;
};

}  // namespace cln
