#pragma once
// The test peer's lines for the "WND" transport, on the role "wnd":
//   wnd-accept <name>                 accept window "VORN_MsgWnd-<name>"
//   wnd-connect <target>              knock at "VORN_MsgWnd-<target>"
//   wnd-post <msg> <wparam> <lparam>  post a raw message to the far window
//                                     of the role's first link
//   wnd-hang <ms>                     sleep without handling any message
//   wnd-vanish                        end the process without closing
// The role's other lines (accept, send, wait, close) are the common ones.
#include "net/vornConnMgr.h"

#include <memory>
#include <string>

// False for a line that failed or is not one of these.
bool PeerWndLine(const std::string& p_krVerb, const std::string& p_krArg1, const std::string& p_krArg2,
                 const std::string& p_krArg3, std::unique_ptr<CConMgr>& p_rpxMgr, const CNetEnv& p_krEnv);
