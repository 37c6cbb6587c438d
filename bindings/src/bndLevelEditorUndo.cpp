// The undo classes: entries a script makes carry their script object, so
// the buffer undoes them through the script's Undo and releases them
// through the script system; the editor's buffer and a script's own.
#include "bndLevelEditorNatives.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "editor/clnUndoEntries.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslInstance.h"

#include <vector>

namespace {

constexpr const char* kpkUndoChannel = "Zem.Client.Leveleditor";

// Object entries send when undone: to whichever editor then runs.
class CBndCurrentEditorLink final : public cln::IScapeCmdSender
{
public:
    // An entry may be undone long after it was made, so the editor is looked up at the time of
    // sending. With no editor the message is not sent and the result is false.
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        CLevelEditorInst* pxEditor = bnd::CurrentLevelEditor();
        return pxEditor != nullptr && pxEditor->SendToServer(p_krMsg);
    }
};

// Object entries receive this link's address, so it is a static that outlives them rather than
// something made per entry.
CBndCurrentEditorLink& BndEditorLink()
{
    static CBndCurrentEditorLink s_xLink;
    return s_xLink;
}

// Ties a new entry to its script object and returns the same entry, so constructors can wrap their
// new expression in it. The root holder is preferred over the instance itself, as that is the
// object whose Undo the buffer has to reach.
cln::CUndoEntry* BndAttach(CClassInstance* p_pxSelf, cln::CUndoEntry* p_pxEntry)
{
    p_pxEntry->SetScriptInstance(p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf);
    return p_pxEntry;
}

cln::CUndoEntry* BndObjEntry(CClassInstance* p_pxSelf, const std::vector<const ZEM::CObjBase*>& p_krvpkObjs)
{
    return BndAttach(p_pxSelf, new cln::CObjUndoEntry(&BndEditorLink(), p_krvpkObjs));
}

}  // namespace

cln::CUndoEntry* ZslNative_CUndoEntry_constructor(CClassInstance* p_pxSelf)
{
    return BndAttach(p_pxSelf, new cln::CUndoEntry());
}

void ZslNative_CUndoEntry_Undo(cln::CUndoEntry* p_pxSelf)
{
    p_pxSelf->Undo();
}

// Without the editor's terrain there is nothing to copy: no entry.
cln::CUndoEntry* ZslNative_CScapeUndoEntry_constructor(CClassInstance* p_pxSelf)
{
    // Editor and terrain are checked in one chain, so a missing editor and an editor without
    // terrain end in the same warning and a null entry.
    CLevelEditorInst* pxEditor = bnd::CurrentLevelEditor();
    cln::CScapeMgrLE* pxScape = pxEditor != nullptr ? pxEditor->GetScapeMgrLE() : nullptr;
    if (pxScape == nullptr) {
        ZEM::LogPrint(kpkUndoChannel, kiLogWarn, "CScapeUndoEntry: no level editor terrain");
        return nullptr;
    }
    // The entry is built on a reference to the terrain, which is why the null check must come
    // before it.
    return BndAttach(p_pxSelf, new cln::CScapeUndoEntry(*pxScape));
}

void ZslNative_CScapeUndoEntry_Undo(cln::CUndoEntry* p_pxSelf)
{
    p_pxSelf->Undo();
}

cln::CUndoEntry* ZslNative_CObjUndoEntry_constructor(CClassInstance* p_pxSelf, const ZEM::CObjBase& p_kxrObj)
{
    // A single object arrives as a reference and is wrapped in a list of one; no handle lookup is
    // needed here, unlike in the list form below.
    return BndObjEntry(p_pxSelf, {&p_kxrObj});
}

// Only the listed objects that still exist are copied.
cln::CUndoEntry* ZslNative_CObjUndoEntry_constructor_2(CClassInstance* p_pxSelf, const CObjList& p_kxrObjs)
{
    std::vector<const ZEM::CObjBase*> vpkObjs;
    CLevelEditorInst* pxEditor = bnd::CurrentLevelEditor();
    CObjMgr* pxMgr = pxEditor != nullptr ? pxEditor->GetObjMgr() : nullptr;
    // The manager is tested in the loop condition, so without one the loop body never runs.
    // Handles that no longer resolve are skipped: of three handles with one object gone, two
    // objects are recorded. If none resolve, an entry with an empty list is still made.
    for (int32_t i = 0; pxMgr != nullptr && i < p_kxrObjs.NumEntries(); ++i) {
        if (const CObj* pkObj = pxMgr->GetObjByHandle(p_kxrObjs[i])) {
            vpkObjs.push_back(pkObj);
        }
    }
    return BndObjEntry(p_pxSelf, vpkObjs);
}

void ZslNative_CObjUndoEntry_Undo(cln::CUndoEntry* p_pxSelf)
{
    p_pxSelf->Undo();
}

cln::CUndoBuffer* ZslNative_CUndoBuffer_constructor(CClassInstance*)
{
    // Buffers made by scripts all receive the address of the same ScriptUndoCalls object, and none
    // of them is the running editor's own buffer.
    return new cln::CUndoBuffer(&bnd::ScriptUndoCalls());
}

void ZslNative_CUndoBuffer_AcceptStep(cln::CUndoBuffer* p_pxSelf, const YStr& p_ksrTitle)
{
    p_pxSelf->AcceptStep(p_ksrTitle);
}

void ZslNative_CUndoBuffer_Add2Step(cln::CUndoBuffer* p_pxSelf, cln::CUndoEntry* p_pxEntry)
{
    p_pxSelf->Add2Step(p_pxEntry);
}

void ZslNative_CUndoBuffer_BeginStep(cln::CUndoBuffer* p_pxSelf)
{
    p_pxSelf->BeginStep();
}

void ZslNative_CUndoBuffer_CancelStep(cln::CUndoBuffer* p_pxSelf)
{
    p_pxSelf->CancelStep();
}

YStr ZslNative_CUndoBuffer_GetUndoTitle(cln::CUndoBuffer* p_pxSelf, int32_t p_iStepIdx)
{
    return p_pxSelf->GetUndoTitle(p_iStepIdx);
}

int32_t ZslNative_CUndoBuffer_NumUndoSteps(cln::CUndoBuffer* p_pxSelf)
{
    return p_pxSelf->NumUndoSteps();
}

bool ZslNative_CUndoBuffer_UndoStep(cln::CUndoBuffer* p_pxSelf)
{
    return p_pxSelf->UndoStep();
}
