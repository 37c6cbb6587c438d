#pragma once
// A transport registered in the connection manager: it creates outgoing
// connections of its kind and may accept incoming ones.
#include <cstdint>

class CConMgr;
class CConnection;

class CAcceptMgr
{
public:
    explicit CAcceptMgr(CConMgr& p_rxMgr) : m_pxMgr(&p_rxMgr) {}
    virtual ~CAcceptMgr() = default;
    CAcceptMgr(const CAcceptMgr&) = delete;
    CAcceptMgr& operator=(const CAcceptMgr&) = delete;

    // A new connection for the address, or null when the address is not
    // for this transport.
    virtual CConnection* CreateConnection(const char* p_pkAddress) = 0;
    virtual const char* GetName() const = 0;
    virtual bool StartAccept(const char* p_pkAddress) = 0;
    virtual void StopAccept() = 0;
    // Stops accepting and the transport's services.
    virtual bool ShutDown()
    {
        StopAccept();
        return true;
    }
    virtual bool IsAccepting() const = 0;
    // Accepts waiting peers; hands each to AddToManager.
    virtual void Poll() = 0;
    // Server information for transports that publish it; false here.
    virtual bool ApplyServerInfo(const char* p_pkKey, const char* p_pkValue, bool p_bNotify);

    CConMgr& GetManager() const { return *m_pxMgr; }

protected:
    // Appends an accepted connection to the manager's list (one reference
    // there); the index.
    int32_t AddToManager(CConnection* p_pxConnection);

private:
    CConMgr* m_pxMgr;
};
