#pragma once
// A file name a script hands over, resolved by the script path routine
// (reads from the read roots, writes to the write roots); a refusal logs
// "<Op>: '<name>' refused" on the caller's channel.
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yStr.h"
#include "zsl/zslScriptPath.h"

namespace bnd {

inline bool ScriptFile(const char* p_pkChannel, const char* p_pkOp, const YStr& p_krName, bool p_bWrite,
                       YStr& po_rsPath)
{
    if (CZslScriptPaths::ResolveFile(p_krName.c_str(), p_bWrite, po_rsPath)) {
        return true;
    }
    YLogHook::Log(p_pkChannel, kiLogWarn, "%s: '%s' refused", p_pkOp, p_krName.c_str());
    return false;
}

}  // namespace bnd
