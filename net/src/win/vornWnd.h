#pragma once
// The "WND" transport: two processes on one machine linked by message-only
// windows and a 64 KB named shared memory at each end. A sender copies its
// bytes into the peer's memory and posts (length, offset); the peer reads
// them and posts a release back.
//
// Posted messages carry no sender, so any local program could post to our
// windows: every (offset, length) is bounded by the mapping, releases must
// match what we allocated, the queue cannot outgrow the memory, and both
// mappings are open to the current user only.
#include "net/vornAcceptMgr.h"
#include "net/vornConnection.h"
#include "vornRangeQueue.h"
#include "win/vornMsgWindow.h"
#include "yem/yRangeAlloc.h"

#include <windows.h>

#include <cstdint>
#include <memory>

class CWndConnection : public CConnection
{
public:
    static constexpr UINT kiMsgData = WM_USER;
    static constexpr UINT kiMsgRelease = WM_USER + 1;
    static constexpr UINT kiSendTimeoutMs = 1000;
    static constexpr int64_t kiCloseWaitMs = 1000;

    explicit CWndConnection(CConMgr& p_rxMgr);
    ~CWndConnection() override;

    void Poll() override;
    bool Connect(const char* p_pkTarget) override;
    int32_t SendRaw(const void* p_pkBytes, int32_t p_iCount) override;
    int32_t RecvRaw(void* po_pBuffer, int32_t p_iCount) override;
    void Close() override;
    bool IsClosed() override;
    YStr GetLocalAddress() override;
    YStr GetRemoteAddress() override;
    const char* GetTransportName() const override { return "WND"; }

    // The accepting end: the asking window (already checked) and its process.
    bool Accept(HWND p_hPeer, DWORD p_iPeerProcess);
    HWND GetWindowHandle() const { return m_pxWindow ? m_pxWindow->GetHandle() : nullptr; }
    HWND GetPeerHandle() const { return m_hPeer; }
    const CRangeQueue& GetQueue() const { return m_xQueue; }
    const YRangeAlloc64& GetRanges() const { return m_xRanges; }

    LRESULT ConnWindowProc(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam);

    // A fresh window name: the prefix and 32 guid letters; empty on failure.
    static YStr MakeFreshName();
    // The process of a message-only window of the transport's name and
    // class form; 0 when it is not one.
    static DWORD CheckPeerWindow(HWND p_hWnd);

private:
    bool CreateOwnWindow();
    // Opens the shared memory the peer window's class names, at least
    // 65,536 bytes of it.
    bool OpenPeerMapping();
    // The peer window still exists and belongs to the process seen first
    // (handles are reused).
    bool PeerIsSame() const;
    // Closes the link at once, with a log line.
    void Fail(const char* p_pkWhy);
    bool PostToPeer(UINT p_iMsg, uint32_t p_iLength, uint32_t p_iOffset);
    void DropWindow();

    int64_t m_iCloseDeadline = 0;
    uint8_t m_iPeerAck = 0;
    bool m_bLinked = false;
    bool m_bBroken = false;
    YRangeAlloc64 m_xRanges;
    YMappedFile m_xPeerShared;
    HWND m_hPeer = nullptr;
    DWORD m_iPeerProcess = 0;
    std::unique_ptr<CMsgWindow> m_pxWindow;
    CRangeQueue m_xQueue;
};

class CAcceptMgrWnd : public CAcceptMgr
{
public:
    explicit CAcceptMgrWnd(CConMgr& p_rxMgr) : CAcceptMgr(p_rxMgr) {}
    ~CAcceptMgrWnd() override { StopAccept(); }

    // WND links only come from a peer knocking at the accept window.
    CConnection* CreateConnection(const char*) override { return nullptr; }
    const char* GetName() const override { return "WND"; }
    // The accept window is named exactly p_pkName; peers connecting to
    // target T look for "VORN_MsgWnd-" + T.
    bool StartAccept(const char* p_pkName) override;
    void StopAccept() override;
    bool IsAccepting() const override { return m_pxWindow != nullptr; }
    void Poll() override;

    HWND GetWindowHandle() const { return m_pxWindow ? m_pxWindow->GetHandle() : nullptr; }
    LRESULT AcceptWindowProc(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam);

private:
    // The new connection window's handle, 0 when refused.
    LRESULT AcceptPeer(HWND p_hAsking);

    std::unique_ptr<CMsgWindow> m_pxWindow;
};
