// The level editor's CEvt_ classes: each static Send hands its values to the
// editor's command sender, which sends over the editor's game-server link.
// Outside the level editor nothing is sent (one warning line).
#include "bndLevelEditorNatives.h"
#include "clnObjects/clnObjMgr.h"
#include "editor/clnEditorCmds.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <optional>
#include <vector>

namespace {

// The log channel for the warning CBndEditorCmds writes when no editor runs.
constexpr const char* kpkEditorEvtChannel = "Zem.Client.Leveleditor";

// Lets the command sender talk to the editor through the IScapeCmdSender interface. It adds
// nothing to a message and returns the editor's own result.
class CBndEditorLink final : public cln::IScapeCmdSender
{
public:
    explicit CBndEditorLink(CLevelEditorInst& p_rxEditor) : m_rxEditor(p_rxEditor) {}
    bool SendToServer(const CEvtPointer& p_krMsg) override { return m_rxEditor.SendToServer(p_krMsg); }

private:
    // A reference without ownership: the link must not outlive the editor. It is held by a
    // CBndEditorCmds, which lasts for one native call.
    CLevelEditorInst& m_rxEditor;
};

// An editor without an object manager resolves nothing.
class CBndNoObjects final : public cln::IEditorObjects
{
public:
    // With false from both methods, a handle never turns into a guid and no object counts as
    // marked. The output guid is left untouched.
    bool GetGuid(CClntHndl, CGuid&) const override { return false; }
    bool MarkAttribsChanged(const CGuid&) override { return false; }
};

// The command sender of the running editor, for one call.
class CBndEditorCmds
{
public:
    // Finds the editor and then builds link, objects and sender in that order, because the sender
    // is given the other two. p_pkName is used only in the warning.
    explicit CBndEditorCmds(const char* p_pkName) : m_pxEditor(bnd::CurrentLevelEditor())
    {
        if (m_pxEditor == nullptr) {
            ZEM::LogPrint(kpkEditorEvtChannel, kiLogWarn, "%s: no level editor; nothing sent", p_pkName);
            // Leaving here keeps m_oxCmds empty, which is what operator bool reports to the
            // natives.
            return;
        }
        m_oxLink.emplace(*m_pxEditor);
        // The fallback is chosen first and replaced only if the editor has an object manager, so
        // the sender gets a valid object in both cases.
        cln::IEditorObjects* pxObjects = &m_xNoObjects;
        if (CObjMgr* pxMgr = m_pxEditor->GetObjMgr()) {
            m_oxObjects.emplace(*pxMgr);
            // Points into the optional's own storage, so m_oxObjects must not be reset or filled
            // again while the sender is in use.
            pxObjects = &*m_oxObjects;
        }
        // The sender receives the address of the link and a reference to the objects, both of them
        // members of this object. A copy's sender would still refer to the original's members, so
        // keep it a local that is neither copied nor moved.
        m_oxCmds.emplace(&*m_oxLink, *pxObjects);
    }
    // Gives null when there is no editor, so test the object before using the arrow.
    cln::CEditorCmds* operator->() { return m_oxCmds ? &*m_oxCmds : nullptr; }
    explicit operator bool() const { return m_oxCmds.has_value(); }
    // Dereferences m_pxEditor without a test; valid only after operator bool gave true.
    CLevelEditorInst& Editor() { return *m_pxEditor; }

private:
    CLevelEditorInst* m_pxEditor;
    CBndNoObjects m_xNoObjects;
    std::optional<CBndEditorLink> m_oxLink;
    std::optional<cln::CEditorObjMgrObjects> m_oxObjects;
    // Declared last and so destroyed first, before the link and the objects it was given.
    std::optional<cln::CEditorCmds> m_oxCmds;
};

// The Send natives take no instance, so an event object a script constructs has nothing to carry.
// One placeholder type therefore serves the constructors below.
bnd::CEvtPlaceholder* BndNewEditorPlaceholder()
{
    return new bnd::CEvtPlaceholder();
}

}  // namespace

// clang-format off
bnd::CEvtPlaceholder* ZslNative_CEvt_CreateMap_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_CreateObj_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_AssignObj_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_DeleteEntry_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_SetPos_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_SetRot_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_SetOwner_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_UpdateAttribs_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_ForestBlock_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_ResetObjMgr_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_SendTriggerDescMgr_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_NewLevel_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_ObjLECommand_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_PlaceWallLE_constructor(CClassInstance*) { return BndNewEditorPlaceholder(); }
// clang-format on

void ZslNative_CEvt_CreateMap_Send(int32_t p_iWidth, int32_t p_iHeight, float p_fInitHeight)
{
    // The sender is a local of the if statement: built, tested, used once and destroyed when the
    // statement ends. Most natives below follow this pattern, and the string is the class name the
    // warning shows.
    if (CBndEditorCmds xCmds("CEvt_CreateMap"); xCmds) {
        xCmds->CreateMap(p_iWidth, p_iHeight, p_fInitHeight);
    }
}

// The five CreateObj variants differ in what the script supplies. This one has guid and position,
// _2 the guid alone, _3 position and rotation without a guid, _4 adds attributes, and _5 has just
// class and owner.
void ZslNative_CEvt_CreateObj_Send(const YStr& p_ksrClass, int32_t p_iOwner, const CGuid& p_kxrGuid,
                                   const Vec3& p_kvrPos)
{
    if (CBndEditorCmds xCmds("CEvt_CreateObj"); xCmds) {
        xCmds->CreateObj(p_ksrClass, p_iOwner, p_kxrGuid, p_kvrPos);
    }
}

void ZslNative_CEvt_CreateObj_Send_2(const YStr& p_ksrClass, int32_t p_iOwner, const CGuid& p_kxrGuid)
{
    if (CBndEditorCmds xCmds("CEvt_CreateObj"); xCmds) {
        xCmds->CreateObj(p_ksrClass, p_iOwner, p_kxrGuid);
    }
}

void ZslNative_CEvt_CreateObj_Send_3(const YStr& p_ksrClass, int32_t p_iOwner, const Vec3& p_kvrPos,
                                     const Quat& p_kqrRot)
{
    if (CBndEditorCmds xCmds("CEvt_CreateObj"); xCmds) {
        xCmds->CreateObj(p_ksrClass, p_iOwner, p_kvrPos, p_kqrRot);
    }
}

// The object first, then its attributes when there are any.
void ZslNative_CEvt_CreateObj_Send_4(const YStr& p_ksrClass, int32_t p_iOwner, const CGuid& p_kxrGuid,
                                     const Vec3& p_kvrPos, ZEM::CAttribs* p_pxAttr)
{
    // Built outside an if statement because the same sender may be used twice.
    CBndEditorCmds xCmds("CEvt_CreateObj");
    if (!xCmds) {
        return;
    }
    xCmds->CreateObj(p_ksrClass, p_iOwner, p_kxrGuid, p_kvrPos);
    // With null attributes one CreateObj call is made; with attributes there are two, both
    // carrying the same class, owner, guid and position.
    if (p_pxAttr != nullptr) {
        // The default-built Quat only fills the rotation's place, so that the attribute pointer
        // can follow it.
        xCmds->CreateObj(p_ksrClass, p_iOwner, p_kxrGuid, p_kvrPos, Quat(), p_pxAttr);
    }
}

void ZslNative_CEvt_CreateObj_Send_5(const YStr& p_ksrClass, int32_t p_iOwner)
{
    if (CBndEditorCmds xCmds("CEvt_CreateObj"); xCmds) {
        xCmds->CreateObj(p_ksrClass, p_iOwner);
    }
}

// Both arguments are non-const references, so neither can be null, and they are passed on as they
// came.
void ZslNative_CEvt_AssignObj_Send(CGuid& p_xrDest, ZEM::CObjBase& p_xrData)
{
    if (CBndEditorCmds xCmds("CEvt_AssignObj"); xCmds) {
        xCmds->AssignObj(p_xrDest, p_xrData);
    }
}

void ZslNative_CEvt_DeleteEntry_Send(const CGuid& p_kxrGuid)
{
    if (CBndEditorCmds xCmds("CEvt_DeleteEntry"); xCmds) {
        xCmds->DeleteEntry(p_kxrGuid);
    }
}

void ZslNative_CEvt_SetPos_Send(const CGuid& p_kxrGuid, const Vec3& p_kvrPos)
{
    if (CBndEditorCmds xCmds("CEvt_SetPos"); xCmds) {
        xCmds->SetPos(p_kxrGuid, p_kvrPos);
    }
}

void ZslNative_CEvt_SetRot_Send(const CGuid& p_kxrGuid, const Quat& p_kxrRot)
{
    if (CBndEditorCmds xCmds("CEvt_SetRot"); xCmds) {
        xCmds->SetRot(p_kxrGuid, p_kxrRot);
    }
}

void ZslNative_CEvt_SetOwner_Send(const CGuid& p_kxrGuid, int32_t p_iOwner)
{
    if (CBndEditorCmds xCmds("CEvt_SetOwner"); xCmds) {
        xCmds->SetOwner(p_kxrGuid, p_iOwner);
    }
}

// Only the guid is passed on; the attribute values themselves are not an argument.
void ZslNative_CEvt_UpdateAttribs_Send(const CGuid& p_kxrGuid)
{
    if (CBndEditorCmds xCmds("CEvt_UpdateAttribs"); xCmds) {
        xCmds->UpdateAttribs(p_kxrGuid);
    }
}

void ZslNative_CEvt_ForestBlock_Send(int32_t p_iBX, int32_t p_iBY, bool p_bEnable, int32_t p_iType)
{
    if (CBndEditorCmds xCmds("CEvt_ForestBlock"); xCmds) {
        xCmds->ForestBlock(p_iBX, p_iBY, p_bEnable, p_iType);
    }
}

void ZslNative_CEvt_ResetObjMgr_Send()
{
    if (CBndEditorCmds xCmds("CEvt_ResetObjMgr"); xCmds) {
        xCmds->ResetObjMgr();
    }
}

void ZslNative_CEvt_SendTriggerDescMgr_Send()
{
    if (CBndEditorCmds xCmds("CEvt_SendTriggerDescMgr"); xCmds) {
        // Editor() may be called here because the if has already proved that an editor exists.
        xCmds->SendTriggerDescMgr(xCmds.Editor().GetTriggerDescMgr());
    }
}

void ZslNative_CEvt_NewLevel_Send()
{
    if (CBndEditorCmds xCmds("CEvt_NewLevel"); xCmds) {
        xCmds->NewLevel();
    }
}

void ZslNative_CEvt_ObjLECommand_Send(const CClntHndl& p_kxSubject, const YStr& p_ksrCommand,
                                      const CClntHndl& p_kxObject, const Vec3& p_kvrPos, const YStr& p_ksrParams)
{
    if (CBndEditorCmds xCmds("CEvt_ObjLECommand"); xCmds) {
        xCmds->ObjLECommand(p_kxSubject, p_ksrCommand, p_kxObject, p_kvrPos, p_ksrParams);
    }
}

void ZslNative_CEvt_ObjLECommand_Send_2(const CObjList& p_kxrSubjects, const YStr& p_ksrCommand,
                                        const CClntHndl& p_kxObject, const Vec3& p_kvrPos, const YStr& p_ksrParams)
{
    // The sender takes a vector, so the list's handles are copied in order, duplicates included: a
    // list of 3 gives 3 handles. The copy is made before the editor is looked up, so without an
    // editor it is simply dropped.
    std::vector<CClntHndl> vxSubjects;
    for (int32_t i = 0; i < p_kxrSubjects.NumEntries(); ++i) {
        vxSubjects.push_back(p_kxrSubjects[i]);
    }
    if (CBndEditorCmds xCmds("CEvt_ObjLECommand"); xCmds) {
        // An empty list is not filtered out; the sender then gets an empty vector.
        xCmds->ObjLECommand(vxSubjects, p_ksrCommand, p_kxObject, p_kvrPos, p_ksrParams);
    }
}

void ZslNative_CEvt_PlaceWallLE_Send(ZEM::CWallDesc& p_xrWall, const CObjList& p_kxrWorkers, bool p_bQueued,
                                     int32_t p_iOwner)
{
    // Same copy as for the subjects above: the workers keep their order, and an empty list stays
    // empty.
    std::vector<CClntHndl> vxWorkers;
    for (int32_t i = 0; i < p_kxrWorkers.NumEntries(); ++i) {
        vxWorkers.push_back(p_kxrWorkers[i]);
    }
    if (CBndEditorCmds xCmds("CEvt_PlaceWallLE"); xCmds) {
        xCmds->PlaceWallLE(p_xrWall, vxWorkers, p_bQueued, p_iOwner);
    }
}
