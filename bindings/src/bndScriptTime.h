#pragma once
// The timer manager the scripts' CTimeMgr.Get hands out.
class CTimeMgr;

namespace bnd {

// Null: the process's own manager on Windows, none elsewhere.
void SetScriptTimeMgr(CTimeMgr* p_pxMgr);

}  // namespace bnd
