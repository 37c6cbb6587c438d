// CGameWrap's own natives over the application's requests (CGameRequests)
// and its two static procedure references. Without an application each
// answers a neutral value.
#include "bndGameModeNatives.h"
#include "clnApp/clnGameRequests.h"
#include "yem/DynArray.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslStringArrayRead.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"

#include <vector>

namespace {

// One pair per run; a new process's registration drops the last process's
// targets without touching them (that process may be gone).
struct SBndGameWrapStatics
{
    // Scripts reach this one as static member 0.
    CProcRef m_xOnMapFound;
    // Static member 1. While it is null, ReportFoundServer returns false and UpdateServerList
    // sends no request.
    CProcRef m_xOnServerFound;
};

SBndGameWrapStatics& BndGameWrapStatics()
{
    // Built on the first call, so it does not depend on the order in which other files' statics
    // are set up.
    static SBndGameWrapStatics s_xStatics;
    return s_xStatics;
}

cln::CGameRequests* BndRequests(const char* p_pkName)
{
    cln::CGameRequests* pxRequests = cln::CGameRequests::GetCurrent();
    if (pxRequests == nullptr) {
        ZEM::LogPrint(cln::kpkGameWrapChannel, kiLogWarn, "%s: no application", p_pkName);
    }
    return pxRequests;
}

// Writes the two fields directly and makes no call through the old target, which may no longer
// exist.
void BndForget(CProcRef& p_rxProc)
{
    p_rxProc.m_pxTarget = nullptr;
    p_rxProc.m_iMethod = -1;
}

}  // namespace

namespace bnd {

CProcRef& GetOnMapFound()
{
    return BndGameWrapStatics().m_xOnMapFound;
}

CProcRef& GetOnServerFound()
{
    return BndGameWrapStatics().m_xOnServerFound;
}

// Has to run before the new process sets either reference, or its own targets would be dropped as
// well.
void ForgetGameWrapStatics()
{
    BndForget(GetOnMapFound());
    BndForget(GetOnServerFound());
}

bool ReportFoundServer(CZSLSystem& p_rxSystem, const YStr& p_krRemote, const YStr& p_krLocal)
{
    const CProcRef& krProc = GetOnServerFound();
    if (krProc.IsNull()) {
        return false;
    }
    DynArray<CScriptValue> vxArgs;
    // Each argument is rebuilt from its characters, so the script gets its own string. The order,
    // remote before local, is the order of the script procedure's parameters.
    vxArgs.AddEntry(CScriptValue(YStr(p_krRemote.c_str())));
    vxArgs.AddEntry(CScriptValue(YStr(p_krLocal.c_str())));
    CScriptValue xResult;
    // The procedure's own result is discarded; the bool returned is what Call reports.
    return krProc.Call(p_rxSystem, vxArgs, xResult);
}

}  // namespace bnd

CClassInstance* ZslStaticMember_CGameWrap(CZSLProcess* p_pxProcess, int32_t p_iIndex)
{
    switch (p_iIndex) {
    case 0:
        return ZslNewProcRefHolder(p_pxProcess, &bnd::GetOnMapFound());
    case 1:
        // The holder gets the address of the static reference, so what a script assigns is what
        // ReportFoundServer later calls.
        return ZslNewProcRefHolder(p_pxProcess, &bnd::GetOnServerFound());
    default:
        return nullptr;
    }
}

YStr ZslNative_CGameWrap_GetInfoAboutServerGS(int32_t p_iIdx, int32_t p_iColumn)
{
    cln::CGameRequests* pxRequests = BndRequests("GetInfoAboutServerGS");
    return pxRequests != nullptr ? pxRequests->GetInfoAboutServerGS(p_iIdx, p_iColumn) : YStr();
}

int32_t ZslNative_CGameWrap_GetOpenServerCountGS()
{
    cln::CGameRequests* pxRequests = BndRequests("GetOpenServerCountGS");
    return pxRequests != nullptr ? pxRequests->GetOpenServerCountGS() : 0;
}

void ZslNative_CGameWrap_SetProcRefOnChatMsg(const CProcRef* p_pkProc)
{
    // The chat procedure goes to the current mode and not into the static pair, so
    // ForgetGameWrapStatics does not clear it.
    cln::SetChatProcOfCurrentMode(p_pkProc);
}

void ZslNative_CGameWrap_UnSetProcRefOnChatMsg()
{
    cln::SetChatProcOfCurrentMode(nullptr);
}

void ZslNative_CGameWrap_UpdateServerList(int32_t p_iPort, CClassInstance* p_pxInclude)
{
    (void)p_iPort;
    // Tested before the application is looked up: with no procedure to receive servers there is
    // neither a request nor a warning.
    if (bnd::GetOnServerFound().IsNull()) {
        return;
    }
    cln::CGameRequests* pxRequests = BndRequests("UpdateServerList");
    if (pxRequests == nullptr) {
        return;
    }
    DynArray<YStr> vsInclude;
    ZslReadStringArray(p_pxInclude, vsInclude);
    // The script array is read into a DynArray, while the request takes a std::vector, hence the
    // second copy.
    pxRequests->UpdateServerList(std::vector<YStr>(vsInclude.begin(), vsInclude.end()));
}
