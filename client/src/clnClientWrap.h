#pragma once
// The client script class's services reach the current mode through this
// process-wide pointer, which each mode sets when it starts.
#include "clnClientMode.h"

namespace cln {

class CClientWrap
{
public:
    static void SetCurrentClient(CClient* p_pxMode) { ms_pxCurrent = p_pxMode; }
    static CClient* GetCurrentClient() { return ms_pxCurrent; }
    // The current mode's terrain manager; none without a mode.
    static IScapeMgr* GetScapeMgr() { return ms_pxCurrent != nullptr ? ms_pxCurrent->GetScapeMgr() : nullptr; }

private:
    static inline CClient* ms_pxCurrent = nullptr;
};

}  // namespace cln
