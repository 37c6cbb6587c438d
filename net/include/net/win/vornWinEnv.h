#pragma once
// The connection library's services in the program: the process timer, the
// configuration's codec settings and the transports this build has.
#include "net/vornNetEnv.h"

// "TCP" gives the Winsock transport, "WND" the window-message one; "GS"
// none yet.
CAcceptMgr* CreateWinTransport(CConMgr& p_rxMgr, const char* p_pkName);

CNetEnv MakeWinNetEnv();
