#pragma once
// The "GS" transport: the connection library's frames over the GameSpy
// service's GT2 connections, through the process's one CGaeSpyWrap.
// Outgoing links name a browsed server by its address text
// ("GS:game|version|host|public:port|private:port").
#include "net/vornAcceptMgr.h"
#include "net/vornConnection.h"
#include "vornGaeSpyKit.h"
#include "yem/yGuid.h"

#include <memory>

class CGaeSpyWrap;

class CAcceptMgrGS : public CAcceptMgr
{
public:
    // Creates the process's wrapper over the kit (the program's kit when
    // null).
    CAcceptMgrGS(CConMgr& p_rxMgr, std::unique_ptr<IGaeSpyKit> p_pxKit);
    ~CAcceptMgrGS() override;

    CConnection* CreateConnection(const char* p_pkAddress) override;
    const char* GetName() const override { return "GS"; }
    // Only when hosting; starts listening.
    bool StartAccept(const char* p_pkAddress) override;
    void StopAccept() override { m_bAccepting = false; }
    bool ShutDown() override;
    bool IsAccepting() const override { return m_bAccepting; }
    void Poll() override;
    bool ApplyServerInfo(const char* p_pkKey, const char* p_pkValue, bool p_bNotify) override;

    // This end hosts a game: accepted GT2 connections become links.
    void SetHosting(bool p_bHosting);
    bool IsHosting() const { return m_bHosting; }
    CGaeSpyWrap& GetWrap() { return *m_pxWrap; }

private:
    std::unique_ptr<IGaeSpyKit> m_pxKit;
    std::unique_ptr<CGaeSpyWrap> m_pxWrap;
    bool m_bHosting = false;
    bool m_bAccepting = false;
};

class CGSConnection : public CConnection
{
public:
    static constexpr int32_t kiByteRate = 8192;
    static constexpr int32_t kiMaxChunk = 512;

    explicit CGSConnection(CConMgr& p_rxMgr);
    ~CGSConnection() override;

    bool Connect(const char* p_pkAddress) override;
    int32_t SendRaw(const void* p_pkBytes, int32_t p_iCount) override;
    int32_t RecvRaw(void* po_pBuffer, int32_t p_iCount) override;
    void Close() override;
    bool IsClosed() override { return !m_bConnected; }
    YStr GetLocalAddress() override { return m_xKey.ToString(); }
    YStr GetRemoteAddress() override { return m_xKey.ToString(); }
    const char* GetTransportName() const override { return "GS"; }
    int32_t GetByteRate() const override { return kiByteRate; }
    int32_t GetMaxChunk() const override { return kiMaxChunk; }

    // A hosted link of an accepted wrapper connection.
    void SetAccepted(const CGuid& p_krKey);

private:
    // Null once the transport that made the link is gone.
    CGaeSpyWrap* Wrap() const;

    CGaeSpyWrap* m_pxWrap = nullptr;
    bool m_bHosting = false;
    CGuid m_xKey;
    bool m_bConnected = false;
};
