/*
 * Keeps the one script object that currently receives the client's events, with its process,
 * default context and native interface, in a file-wide record. A binding set beforehand finds the
 * native side of an instance and supplies the callouts.
 */
#include "clnApp/clnCurEvtInterface.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslProcess.h"

namespace {

cln::IEvtInterfaceBinding* g_pxClnEvtBinding = nullptr;
cln::SCurEvtInterface g_xClnCurEvt;

}  // namespace

namespace cln {

void SetEvtInterfaceBinding(IEvtInterfaceBinding* p_pxBinding)
{
    g_pxClnEvtBinding = p_pxBinding;
}

bool SetCurEvtInterface(CClassInstance* p_pxInstance, CZSLProcess* p_pxProcess)
{
    // The old record goes first, so each failed attempt below leaves no current interface instead
    // of the previous one.
    ClearCurEvtInterface();
    if (p_pxInstance == nullptr || p_pxProcess == nullptr) {
        return false;
    }
    if (g_pxClnEvtBinding == nullptr) {
        ZEM::LogPrint("Zem.Client", kiLogInfo, "absent: the script event binding: no script hears the client's events");
        return false;
    }
    IEvtInterface* pxNative = g_pxClnEvtBinding->FindNative(*p_pxInstance);
    if (pxNative == nullptr) {
        return false;
    }
    g_xClnCurEvt = {p_pxInstance, p_pxProcess, &p_pxProcess->GetDefCtx(), pxNative};
    return true;
}

void ClearCurEvtInterface()
{
    g_xClnCurEvt = SCurEvtInterface();
}

const SCurEvtInterface& GetCurEvtInterface()
{
    return g_xClnCurEvt;
}

IEvtInterface* GetCurEvtCallouts()
{
    // Needs both a current instance and a binding, since the binding can be replaced or set to
    // null after the instance was stored.
    if (g_xClnCurEvt.m_pxInstance == nullptr || g_pxClnEvtBinding == nullptr) {
        return nullptr;
    }
    return &g_pxClnEvtBinding->GetCallouts();
}

}  // namespace cln
