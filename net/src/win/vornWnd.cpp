/*
 * Carries bytes between two processes, each end owning a window and a block of memory that the
 * other end writes into. Connect asks the acceptor's window and gets the handle of a new peer
 * window back; Accept is the answering half. SendRaw books a range of the peer's memory, fills it
 * and posts its position, RecvRaw copies it out and posts a release, and ConnWindowProc handles
 * both posts. m_bBroken ends a link at once, while m_iCloseDeadline marks an orderly close that
 * waits for the peer's acknowledgement.
 */
#include "win/vornWnd.h"

#include "net/vornConnMgr.h"
#include "vornWndForm.h"
#include "yem/yGuid.h"

#include <cstring>

namespace {

class CWndConnWindow : public CMsgWindow
{
public:
    explicit CWndConnWindow(CWndConnection& p_rxOwner) : m_rxOwner(p_rxOwner) {}
    LRESULT OnMessage(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam) override
    {
        return m_rxOwner.ConnWindowProc(p_hWnd, p_iMsg, p_iWParam, p_iLParam);
    }

private:
    CWndConnection& m_rxOwner;
};

uint64_t WndConnParam(WPARAM p_iValue)
{
    return static_cast<uint64_t>(p_iValue);
}

uint64_t WndConnParam(LPARAM p_iValue)
{
    // Going through ULONG_PTR avoids sign extension in a 32-bit build: -1 becomes 4294967295 and
    // not a number with all 64 bits set.
    return static_cast<uint64_t>(static_cast<ULONG_PTR>(p_iValue));
}

YStr WndConnWindowText(HWND p_hWnd)
{
    char vcText[256] = {};
    if (p_hWnd == nullptr || GetWindowTextA(p_hWnd, vcText, sizeof vcText) <= 0) {
        return YStr();
    }
    return YStr(vcText);
}

}  // namespace

CWndConnection::CWndConnection(CConMgr& p_rxMgr) : CConnection(p_rxMgr), m_xQueue(kiWndSharedBytes)
{
    m_xRanges.Init(kiWndSharedBytes);
}

CWndConnection::~CWndConnection()
{
    // The window goes first, because its procedure calls back into this object and must not run on
    // members already torn down.
    DropWindow();
    m_xPeerShared.Close();
    m_xRanges.Clear();
}

YStr CWndConnection::MakeFreshName()
{
    CGuid xGuid;
    if (!xGuid.Generate()) {
        return YStr();
    }
    return YStr(kpkWndPrefix) + xGuid.ToString();
}

DWORD CWndConnection::CheckPeerWindow(HWND p_hWnd)
{
    char vcClass[256] = {};
    if (p_hWnd == nullptr || !IsWindow(p_hWnd) || GetClassNameA(p_hWnd, vcClass, sizeof vcClass) <= 0 ||
        !IsWndClassName(vcClass) || !IsWndWindowName(WndConnWindowText(p_hWnd).c_str())) {
        return 0;
    }
    // Only a message-only window is found below HWND_MESSAGE; the class
    // name holds a fresh guid, so there is no other of that class.
    const YStr sText = WndConnWindowText(p_hWnd);
    if (FindWindowExA(HWND_MESSAGE, nullptr, vcClass, sText.c_str()) != p_hWnd) {
        return 0;
    }
    DWORD iProcess = 0;
    return GetWindowThreadProcessId(p_hWnd, &iProcess) != 0 ? iProcess : 0;
}

void CWndConnection::DropWindow()
{
    if (m_pxWindow) {
        m_pxWindow->Destroy();
        m_pxWindow.reset();
    }
}

bool CWndConnection::CreateOwnWindow()
{
    const YStr sName = MakeFreshName();
    m_pxWindow = std::make_unique<CWndConnWindow>(*this);
    if (sName.IsEmpty() || !m_pxWindow->CreateShared(sName, this)) {
        GetEnv().Log(kiLogError, "WND: no connection window");
        m_pxWindow.reset();
        return false;
    }
    return true;
}

bool CWndConnection::Connect(const char* p_pkTarget)
{
    if (p_pkTarget == nullptr || m_pxWindow) {
        return false;
    }
    const YStr sName = YStr(kpkWndPrefix) + p_pkTarget;
    const YStr sClass = sName + kpkWndClassSuffix;
    // FindWindowA never looks at message-only windows.
    const HWND hAcceptor = FindWindowExA(HWND_MESSAGE, nullptr, sClass.c_str(), sName.c_str());
    DWORD iAcceptProcess = 0;
    if (hAcceptor == nullptr || GetWindowThreadProcessId(hAcceptor, &iAcceptProcess) == 0) {
        GetEnv().Log(kiLogWarn, "WND: no acceptor %s", sName.c_str());
        return false;
    }
    // The own window and its shared memory must exist before the request goes out, since the
    // acceptor opens that memory while this thread still waits for the answer.
    if (!CreateOwnWindow()) {
        return false;
    }
    DWORD_PTR iResult = 0;
    const bool bAnswered =
        SendMessageTimeoutA(hAcceptor, WM_COMMAND, 0, reinterpret_cast<LPARAM>(m_pxWindow->GetHandle()),
                            SMTO_ABORTIFHUNG, kiSendTimeoutMs, &iResult) != 0;
    m_hPeer = reinterpret_cast<HWND>(iResult);
    // The answer is a window handle, or 0 for a refusal. It is used only if it passes the form
    // check and belongs to the process that owns the acceptor window.
    m_iPeerProcess = bAnswered && iResult != 0 ? CheckPeerWindow(m_hPeer) : 0;
    if (m_iPeerProcess == 0 || m_iPeerProcess != iAcceptProcess || !OpenPeerMapping()) {
        GetEnv().Log(kiLogWarn, "WND: connect to %s refused", sName.c_str());
        if (m_iPeerProcess != 0) {
            // The acceptor has listed its end: let it go.
            DWORD_PTR iIgnored = 0;
            SendMessageTimeoutA(m_hPeer, WM_COMMAND, 0, 0, SMTO_ABORTIFHUNG, kiSendTimeoutMs, &iIgnored);
        }
        m_hPeer = nullptr;
        m_iPeerProcess = 0;
        DropWindow();
        return false;
    }
    m_bLinked = true;
    return true;
}

bool CWndConnection::Accept(HWND p_hPeer, DWORD p_iPeerProcess)
{
    m_hPeer = p_hPeer;
    m_iPeerProcess = p_iPeerProcess;
    if (!CreateOwnWindow() || !OpenPeerMapping()) {
        // m_bBroken makes IsClosed true at once and keeps a later Close from sending the asking
        // window a request.
        DropWindow();
        m_bBroken = true;
        return false;
    }
    m_bLinked = true;
    return true;
}

bool CWndConnection::OpenPeerMapping()
{
    char vcClass[256] = {};
    if (GetClassNameA(m_hPeer, vcClass, sizeof vcClass) <= 0 || !IsWndClassName(vcClass) ||
        !m_xPeerShared.OpenNamed(vcClass)) {
        GetEnv().Log(kiLogError, "WND: peer memory %s not opened", vcClass);
        return false;
    }
    // OpenNamed leaves the size 0: a smaller mapping would let writes run past it.
    MEMORY_BASIC_INFORMATION xInfo = {};
    if (VirtualQuery(m_xPeerShared.GetView(), &xInfo, sizeof xInfo) == 0 || xInfo.RegionSize < kiWndSharedBytes) {
        GetEnv().Log(kiLogError, "WND: peer memory %s is too small", vcClass);
        m_xPeerShared.Close();
        return false;
    }
    return true;
}

bool CWndConnection::PeerIsSame() const
{
    DWORD iProcess = 0;
    return m_hPeer != nullptr && IsWindow(m_hPeer) && GetWindowThreadProcessId(m_hPeer, &iProcess) != 0 &&
           iProcess == m_iPeerProcess;
}

void CWndConnection::Fail(const char* p_pkWhy)
{
    if (!m_bBroken) {
        GetEnv().Log(kiLogError, "WND link %s closed: %s", GetLocalAddress().c_str(), p_pkWhy);
    }
    m_bBroken = true;
}

bool CWndConnection::PostToPeer(UINT p_iMsg, uint32_t p_iLength, uint32_t p_iOffset)
{
    if (!PeerIsSame()) {
        Fail("peer window gone");
        return false;
    }
    return PostMessageA(m_hPeer, p_iMsg, p_iLength, p_iOffset) != 0;
}

void CWndConnection::Poll()
{
    if (m_pxWindow) {
        m_pxWindow->Pump(true);
    }
    // Catches a peer that went away without a close request, for example because its process
    // ended.
    if (m_bLinked && !m_bBroken && !PeerIsSame()) {
        Fail("peer window gone");
    }
}

int32_t CWndConnection::SendRaw(const void* p_pkBytes, int32_t p_iCount)
{
    if (IsClosed() || !m_pxWindow || !m_bLinked || p_pkBytes == nullptr || p_iCount <= 0 ||
        static_cast<uint32_t>(p_iCount) > kiWndSharedBytes) {
        return -1;
    }
    // m_xRanges books space in the peer's memory, not in the own one. A range stays taken until
    // kiMsgRelease comes back, so with 65,536 bytes unread at the peer nothing more fits and the
    // call returns -1.
    const uint64_t iOffset = m_xRanges.Alloc(static_cast<uint64_t>(p_iCount), YRangeAlloc64::kiFirstFit);
    if (iOffset == YRangeAlloc64::kNone) {
        return -1;
    }
    // The bytes must be in place before the post, because the peer may read them as soon as the
    // message arrives. If the post fails, the range is freed here, as no release will come for it.
    std::memcpy(m_xPeerShared.GetView() + iOffset, p_pkBytes, static_cast<size_t>(p_iCount));
    if (!PostToPeer(kiMsgData, static_cast<uint32_t>(p_iCount), static_cast<uint32_t>(iOffset))) {
        m_xRanges.Free(iOffset, static_cast<uint64_t>(p_iCount));
        return -1;
    }
    CountSent(p_iCount);
    return p_iCount;
}

int32_t CWndConnection::RecvRaw(void* po_pBuffer, int32_t p_iCount)
{
    if (m_bBroken || !m_pxWindow) {
        return -1;
    }
    const CRangeQueue::Entry* pkFront = m_xQueue.Front();
    if (pkFront == nullptr) {
        return 0;
    }
    // Without a buffer the call only reports the length of the front range and takes nothing.
    if (po_pBuffer == nullptr || p_iCount <= 0) {
        return static_cast<int32_t>(pkFront->m_iLength);
    }
    const uint32_t iOffset = pkFront->m_iOffset;
    // A short read takes the head of the range: with 100 bytes waiting and room for 40, 40 are
    // copied and only those 40 are released. The release comes after the copy, since the peer may
    // then write over them.
    const uint32_t iTaken =
        static_cast<uint32_t>(p_iCount) < pkFront->m_iLength ? static_cast<uint32_t>(p_iCount) : pkFront->m_iLength;
    // The queue only holds ranges inside the own mapping.
    std::memcpy(po_pBuffer, m_pxWindow->GetShared().GetView() + iOffset, iTaken);
    m_xQueue.Consume(iTaken);
    CountReceived(static_cast<int32_t>(iTaken));
    PostToPeer(kiMsgRelease, iTaken, iOffset);
    return static_cast<int32_t>(iTaken);
}

LRESULT CWndConnection::ConnWindowProc(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam)
{
    if (p_iMsg == kiMsgData) {
        // PostToPeer puts the length in wParam and the offset in lParam, while Push and Free take
        // the offset first.
        if (!m_xQueue.Push(WndConnParam(p_iLParam), WndConnParam(p_iWParam))) {
            Fail("data message outside the shared memory or beyond its room");
        }
        return 1;
    }
    if (p_iMsg == kiMsgRelease) {
        if (!WndRangeFits(WndConnParam(p_iLParam), WndConnParam(p_iWParam)) ||
            !m_xRanges.Free(WndConnParam(p_iLParam), WndConnParam(p_iWParam))) {
            Fail("release of a range never sent");
        }
        return 1;
    }
    if (p_iMsg == WM_COMMAND && p_iWParam == 0) {
        // Acknowledges first, then closes this end too. The acknowledgement can arrive while the
        // peer is still inside its own SendMessageTimeoutA, because a thread waiting there without
        // SMTO_BLOCK still handles messages sent to its windows.
        if (m_bLinked && PeerIsSame() && m_pxWindow) {
            DWORD_PTR iIgnored = 0;
            SendMessageTimeoutA(m_hPeer, WM_COMMAND, 1, reinterpret_cast<LPARAM>(m_pxWindow->GetHandle()),
                                SMTO_ABORTIFHUNG, kiSendTimeoutMs, &iIgnored);
        }
        Close();
        return 1;
    }
    if (p_iMsg == WM_COMMAND && p_iWParam == 1) {
        // Only the peer's own window may acknowledge.
        if (m_hPeer != nullptr && reinterpret_cast<HWND>(p_iLParam) == m_hPeer) {
            m_iPeerAck = 1;
        }
        return 1;
    }
    return DefWindowProcA(p_hWnd, p_iMsg, p_iWParam, p_iLParam);
}

void CWndConnection::Close()
{
    // A non-zero deadline means that closing has begun. It is set before the request goes out,
    // because the peer answers by calling its own Close, which sends a request back here; the
    // nested Close stops at this check, so the two ends do not go on asking each other.
    if (m_iCloseDeadline != 0) {
        return;
    }
    m_iCloseDeadline = GetEnv().TickMs() + kiCloseWaitMs;
    if (m_bLinked && !m_bBroken && PeerIsSame()) {
        DWORD_PTR iIgnored = 0;
        if (SendMessageTimeoutA(m_hPeer, WM_COMMAND, 0, 0, SMTO_ABORTIFHUNG, kiSendTimeoutMs, &iIgnored) == 0) {
            Fail("close request not answered");
        }
    }
}

bool CWndConnection::IsClosed()
{
    // After a Close at tick 5000 the link counts as closed when the acknowledgement arrives, or at
    // tick 6000 without one. Until then RecvRaw still hands out queued bytes, as it looks only at
    // m_bBroken.
    return m_bBroken || (m_iCloseDeadline != 0 && (m_iPeerAck != 0 || GetEnv().TickMs() >= m_iCloseDeadline));
}

YStr CWndConnection::GetLocalAddress()
{
    return m_pxWindow ? WndConnWindowText(m_pxWindow->GetHandle()) : YStr();
}

YStr CWndConnection::GetRemoteAddress()
{
    return WndConnWindowText(m_hPeer);
}
