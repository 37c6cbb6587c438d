/*
 * Carries out the script lines for window-message links, working on the manager slot of the peer's
 * "wnd" role. The accept and connect lines fill that slot on first use, and Peer::Service then
 * updates it like the other roles' managers. Posting needs a link that already exists, while
 * hanging and vanishing act on the whole process.
 */
#include "TlPeerWnd.h"

#include "net/vornAcceptMgr.h"
#include "net/win/vornWinEnv.h"

#include <windows.h>

#include <cstdlib>

namespace {

bool PeerWndPost(CConMgr& p_rxMgr, const std::string& p_krMsg, const std::string& p_krWParam,
                 const std::string& p_krLParam)
{
    if (p_rxMgr.NumConnections() == 0) {
        return false;
    }
    const YStr sRemote = p_rxMgr.GetConnection(0)->GetRemoteAddress();
    // The far window is message-only, so it is searched under HWND_MESSAGE; its title is the
    // remote address and its class that address plus "WinClass".
    const HWND hFar = FindWindowExA(HWND_MESSAGE, nullptr, (sRemote + "WinClass").c_str(), sRemote.c_str());
    // Base 0 lets the script write "0x10" or "16" for the same number; a leading 0 alone means
    // octal.
    return hFar != nullptr && PostMessageA(hFar, static_cast<UINT>(std::strtoul(p_krMsg.c_str(), nullptr, 0)),
                                           static_cast<WPARAM>(std::strtoull(p_krWParam.c_str(), nullptr, 0)),
                                           static_cast<LPARAM>(std::strtoull(p_krLParam.c_str(), nullptr, 0))) != 0;
}

}  // namespace

bool PeerWndLine(const std::string& p_krVerb, const std::string& p_krArg1, const std::string& p_krArg2,
                 const std::string& p_krArg3, std::unique_ptr<CConMgr>& p_rpxMgr, const CNetEnv& p_krEnv)
{
    if ((p_krVerb == "wnd-accept" || p_krVerb == "wnd-connect") && !p_rpxMgr) {
        p_rpxMgr = std::make_unique<CConMgr>(0, p_krEnv);
        if (!p_rpxMgr->AddTransport("WND")) {
            return false;
        }
    }
    if (p_krVerb == "wnd-accept") {
        return p_rpxMgr->FindTransport("WND")->StartAccept(("VORN_MsgWnd-" + p_krArg1).c_str());
    }
    if (p_krVerb == "wnd-connect") {
        CConnectionPtr xLink(CreateWndConnection(*p_rpxMgr));
        if (!xLink->Connect(p_krArg1.c_str())) {
            return false;
        }
        // Added only after Connect succeeded, so a failed knock never counts as a link.
        p_rpxMgr->AddConnection(xLink.Get());
        return true;
    }
    if (p_krVerb == "wnd-post") {
        return p_rpxMgr && PeerWndPost(*p_rpxMgr, p_krArg1, p_krArg2, p_krArg3);
    }
    if (p_krVerb == "wnd-hang") {
        Sleep(static_cast<DWORD>(std::atoi(p_krArg1.c_str())));
        return true;
    }
    if (p_krVerb == "wnd-vanish") {
        // Ends the process without unwinding, so no destructor of the peer gets to close a link
        // and no "done" is logged.
        ExitProcess(0);
    }
    return false;
}
