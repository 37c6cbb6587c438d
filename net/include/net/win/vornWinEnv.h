#pragma once
// The connection library's services in the program: the process timer, the
// configuration's codec settings and the transports this build has.
#include "net/vornNetEnv.h"

class CConnection;

// "TCP" gives the Winsock transport, "WND" the window-message one, "GS" the
// GameSpy transport over the program's kit, which has no services.
CAcceptMgr* CreateWinTransport(CConMgr& p_rxMgr, const char* p_pkName);

// A "WND" link not yet connected: the manager never makes one itself, so a
// host that knocks at another process's accept window makes it here, calls
// its Connect(target) and adds it to the manager.
CConnection* CreateWndConnection(CConMgr& p_rxMgr);

CNetEnv MakeWinNetEnv();
