#pragma once
// The client event interface: the script events that native code raises on
// the current mode's main script instance. Only the events the connection
// manager raises are here so far.
class IEvtInterface
{
public:
    virtual ~IEvtInterface() = default;

    virtual void Evt_OnConnectFailed() = 0;
};
