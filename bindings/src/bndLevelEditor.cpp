// The level editor's batch: its registration, the undo calls it installs in
// the running editor, the editor's event interface and the editor's own
// script object.
#include "bindings/bndLevelEditor.h"

#include "bndClient.zslbind.h"
#include "bndLevelEditor.zslbind.h"
#include "bndLevelEditorNatives.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnCurEvtInterface.h"
#include "yem/DynArray.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslValue.h"

namespace {

// Both warnings below go to this log channel.
constexpr const char* kpkLevelEditorChannel = "Zem.Client.Leveleditor";
// The method number BndCallUndo hands to CallWithArgs. If the methods of the script undo classes
// are renumbered, this value has to follow.
constexpr int32_t kiUndoMethod = 3;

// Runs the undo method of a script's entry. An entry without a process and a call that fails end
// alike, in one warning, and the caller gets no result.
void BndCallUndo(CClassInstance& p_rxInstance)
{
    CZSLProcess* pxProcess = p_rxInstance.m_pxProcess;
    // The null test has to stay first, since the call's last argument is read from the process.
    if (pxProcess == nullptr || !p_rxInstance.CallWithArgs(kiUndoMethod, nullptr, nullptr, pxProcess->GetDefCtx())) {
        ZEM::LogPrint(kpkLevelEditorChannel, kiLogWarn, "a script undo entry could not be undone");
    }
}

// Gives the entry back to the process that owns it. Treat p_rxInstance as gone after this call.
void BndReleaseEntry(CClassInstance& p_rxInstance)
{
    CZSLProcess* pxProcess = p_rxInstance.m_pxProcess;
    if (pxProcess == nullptr || !pxProcess->DeleteInstance(&p_rxInstance)) {
        ZEM::LogPrint(kpkLevelEditorChannel, kiLogWarn, "a script undo entry could not be released");
    }
}

// A script's own buffer: its change goes to the current event interface.
class CBndScriptUndoCalls final : public cln::IUndoScripts
{
public:
    // These two forward to the same functions that RegisterLevelEditorClasses installs as
    // defaults, so a script's buffer and the editor's undo entries alike.
    void CallUndo(CClassInstance& p_rxInstance) override { BndCallUndo(p_rxInstance); }
    void Release(CClassInstance& p_rxInstance) override { BndReleaseEntry(p_rxInstance); }
    void OnUndoBufferChanged() override
    {
        // The cast gives null both when there is no current interface and when it is one of
        // another kind. In either case the change is not reported.
        if (auto* pxEvents = dynamic_cast<IEvtInterfaceLE*>(cln::GetCurEvtCallouts())) {
            pxEvents->Evt_OnUndoBufferChanged();
        }
    }
};

// Behind a script's IEvtInterfaceLE: the handlers do nothing; a script
// class overrides them.
class CBndScriptEvtInterfaceLE : public IEvtInterfaceLE, public CZslScriptBacked
{
public:
    // Keeps the script instance as a plain pointer, without owning it.
    explicit CBndScriptEvtInterfaceLE(CClassInstance* p_pxScript) : m_pxScript(p_pxScript) {}
    CClassInstance* GetScriptObject() const override { return m_pxScript; }
    // The other two handlers are not overridden here, so calls to them run the bodies
    // IEvtInterfaceLE supplies.
    void Evt_OnConnectFailed() override {}

private:
    CClassInstance* m_pxScript;
};

}  // namespace

namespace bnd {

CLevelEditorInst* CurrentLevelEditor()
{
    CClient* pxMode = cln::CClientWrap::GetCurrentClient();
    // The mode kind is what makes the static_cast valid: only a CLevelEditorInst may report
    // kiKindLevelEditor. No client or another mode gives null.
    return pxMode != nullptr && pxMode->GetModeKind() == CClient::kiKindLevelEditor
               ? static_cast<CLevelEditorInst*>(pxMode)
               : nullptr;
}

cln::IUndoScripts& ScriptUndoCalls()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The class has no fields, so all buffers can share it.
    static CBndScriptUndoCalls s_xCalls;
    return s_xCalls;
}

bool RegisterLevelEditorClasses(CZSLProcess& p_rxProcess)
{
    // The defaults are set before the classes are registered, and they stay set even if
    // registration returns false.
    CLevelEditorInst::SetDefaultUndoCalls(&BndCallUndo, &BndReleaseEntry);
    return ZslRegister_bndLevelEditor(&p_rxProcess);
}

}  // namespace bnd

IEvtInterfaceLE* ZslNative_IEvtInterfaceLE_constructor(CClassInstance* p_pxSelf)
{
    // When the instance has a root holder, that one is kept, so GetScriptObject returns the root
    // and not the part under construction.
    return new CBndScriptEvtInterfaceLE(p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf);
}

void ZslNative_IEvtInterfaceLE_Evt_OnResetTriggerDescMgr(IEvtInterfaceLE* p_pxSelf)
{
    p_pxSelf->Evt_OnResetTriggerDescMgr();
}

void ZslNative_IEvtInterfaceLE_Evt_OnUndoBufferChanged(IEvtInterfaceLE* p_pxSelf)
{
    p_pxSelf->Evt_OnUndoBufferChanged();
}

// The editor's members are CClient's two.
CClassInstance* ZslMemberHolder_CLevelEditor(CZSLProcess* p_pxProcess, CClient* p_pxSelf, int32_t p_iIndex)
{
    // Takes a CClient, so no cast to the editor's type is needed.
    return ZslMemberHolder_CClient(p_pxProcess, p_pxSelf, p_iIndex);
}

int32_t ZslNative_CLevelEditor_GetPlayerID(CClient* p_pxSelf)
{
    return p_pxSelf->GetLocalPlayerID();
}
