#pragma once
// The server browser's results for the game mode's scripts: the procedure
// they set lives in the bindings, so the program installs the report that
// calls it and the application hands each found server to it.
#include "yem/yStr.h"

class CClient;
class CZSLSystem;

namespace cln {

// False when the scripts set no procedure or the call failed.
using ServerFoundReport = bool (*)(CZSLSystem& p_rxSystem, const YStr& p_krRemote, const YStr& p_krLocal);

// Null takes the report away again.
void SetServerFoundReport(ServerFoundReport p_pfReport);

// One found server to the mode's scripts; false without a mode or a report
// (one line).
bool ReportServerFound(CClient* p_pxMode, const YStr& p_krRemote, const YStr& p_krLocal);

}  // namespace cln
