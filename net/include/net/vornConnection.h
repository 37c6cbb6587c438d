#pragma once
// One link of the connection manager: a reference-counted object that owns
// its packet codec and offers record-level Send and Receive. Transports
// derive from it and move the raw bytes.
#include "net/vornCodec.h"
#include "net/vornRawLink.h"
#include "yem/yStr.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CConMgr;

class CConnection : public CRawLink
{
public:
    // The manager gives the codec its settings; it must outlive the
    // connection or Detach it first.
    explicit CConnection(CConMgr& p_rxMgr);
    ~CConnection() override;
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    // Interlocked; the holder that drops the last reference deletes it.
    void AddRef();
    void Release();
    int32_t GetRefCount() const { return m_iRefCount.load(); }

    // Called once per service, before decoding.
    virtual void Poll() {}
    virtual bool Connect(const char* p_pkAddress) = 0;
    virtual void Close() = 0;
    virtual bool IsClosed() = 0;
    virtual YStr GetLocalAddress() = 0;
    virtual YStr GetRemoteAddress() = 0;
    virtual const char* GetTransportName() const = 0;

    // Queues one record (its own u32 length field first) for the next
    // update. False when closed or when the record's length field is not
    // p_iLength.
    bool Send(const void* p_pkRecord, int32_t p_iLength);
    // With a null buffer or size 0: the length of the next record, 0 when
    // none. With a buffer: takes the next record, copies min(length, size)
    // bytes and returns that count, 0 when none. -1 once closed and no
    // received record is left, or when the stream breaks.
    // Records that arrived before the peer closed are handed out first;
    // what it cut off is dropped with a log line.
    int32_t Receive(void* po_pBuffer, int32_t p_iSize);
    // Closed, and Receive has handed out every record received before.
    bool IsFinished() const { return m_bFinished; }

    // Transports count every raw transfer here.
    void CountSent(int32_t p_iBytes);
    void CountReceived(int32_t p_iBytes);
    // Transports that count received chunks append their sizes.
    void AddReceivedSize(int32_t p_iBytes) { m_viReceivedSizes.push_back(p_iBytes); }
    std::vector<int32_t>& GetReceivedSizes() { return m_viReceivedSizes; }

    int64_t GetBytesSent() const { return m_iBytesSent; }
    int64_t GetBytesReceived() const { return m_iBytesReceived; }
    CPacketCodec& GetCodec() { return *m_pxCodec; }
    // The manager's services, kept by the codec beyond the manager's life.
    const CNetEnv& GetEnv() const { return m_pxCodec->GetEnv(); }
    CConMgr* GetManager() const { return m_pxMgr; }
    // The manager is going away; counts stay with the connection.
    void Detach() { m_pxMgr = nullptr; }

private:
    std::atomic<int32_t> m_iRefCount{0};
    int64_t m_iBytesSent = 0;
    int64_t m_iBytesReceived = 0;
    bool m_bFinished = false;
    CConMgr* m_pxMgr;
    std::unique_ptr<CPacketCodec> m_pxCodec;
    std::vector<int32_t> m_viReceivedSizes;
};

// Holds one reference to a connection, or none.
class CConnectionPtr
{
public:
    CConnectionPtr() = default;
    // Adds a reference.
    explicit CConnectionPtr(CConnection* p_pxConnection);
    CConnectionPtr(const CConnectionPtr& p_krOther);
    CConnectionPtr(CConnectionPtr&& p_rrOther) noexcept;
    ~CConnectionPtr() { Reset(); }
    CConnectionPtr& operator=(CConnectionPtr p_xOther) noexcept;

    void Reset();
    CConnection* Get() const { return m_pxConnection; }
    CConnection* operator->() const { return m_pxConnection; }
    explicit operator bool() const { return m_pxConnection != nullptr; }

private:
    CConnection* m_pxConnection = nullptr;
};
