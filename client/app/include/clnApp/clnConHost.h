#pragma once
// What the connection manager needs of the application it lives in: the
// router for the messages it does not handle itself, the quit request, the
// current client mode's connection events, the client event interface, the
// macro player's send hook and the server-list store. The defaults stand
// for "no mode, no macro player, no store".
#include "clnObjects/clnEvtInterface.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"

class CConnection;

class IClientConHost
{
public:
    virtual ~IClientConHost() = default;

    // A received message that is not the manager's own; true when taken.
    virtual bool RouteMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) = 0;
    // The local data server asked the program to end.
    virtual void Quit() = 0;

    // The current mode's events; p_bRemote is false for the local server.
    virtual void OnServerStarted(bool p_bRemote) { (void)p_bRemote; }
    virtual void OnServerClosed() {}
    virtual void OnGameSpyInitFailed() {}
    virtual void OnGameSpyErrorReason(const YStr& p_krReason) { (void)p_krReason; }
    // Null while no mode has bound its script instance.
    virtual IEvtInterface* GetEvtInterface() { return nullptr; }

    // Sees every message to the game server first; false holds it back.
    virtual bool OfferToSendHook(const CEvtPointer& p_krMsg)
    {
        (void)p_krMsg;
        return true;
    }

    virtual void ClearServerList() {}
    virtual void AddServerListEntry(const YStr& p_krRemote, const YStr& p_krLocal)
    {
        (void)p_krRemote;
        (void)p_krLocal;
    }
};
