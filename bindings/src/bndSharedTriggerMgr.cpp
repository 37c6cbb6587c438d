// Natives of the trigger manager, its folders and the folder handle. Index
// arguments outside a list raise VM error 6 and change nothing; handles of
// deleted folders act as null handles; key files go through the script
// paths.
#include "bndShared.zslbind.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslVMError.h"

namespace {

// Guards the natives that take an index. With a count of 3, the indexes 0 to 2 pass while -1 and 3
// raise the error; with a count of 0 no index passes. The count must come from the same list that
// is indexed afterwards.
bool BndTrigMgrIndexOk(CBindCall& p_rxCall, int32_t p_iIndex, int32_t p_iCount)
{
    if (p_iIndex < 0 || p_iIndex >= p_iCount) {
        // Raise records the error for the script, but control comes back here. The caller
        // therefore has to act on the false result and skip its own list access.
        p_rxCall.Raise(kiVMErrArrayBounds);
        return false;
    }
    return true;
}

// Gives the script a handle in place of the raw folder pointer. Lookups may pass null, which
// yields a handle that IsValid reports as false.
ZEM::CTriggerNodeHandle BndTrigMgrHandle(ZEM::CTriggerNode* p_pxNode)
{
    return ZEM::CTriggerNodeHandle(p_pxNode);
}

}  // namespace

// CTriggerDescMgr
void ZslNative_CTriggerDescMgr_CopyToClipbord(ZEM::CTriggerDescMgr* p_pxSelf, ZEM::CTriggerRecord* p_pxAction)
{
    // Actions and conditions are both CTriggerRecord, so the pointer type cannot tell them apart.
    // This overload has to call the action variant by name, and the _4 overload the condition
    // variant.
    p_pxSelf->CopyActionToClipbord(p_pxAction);
}
void ZslNative_CTriggerDescMgr_CopyToClipbord_2(ZEM::CTriggerDescMgr* p_pxSelf, ZEM::CTriggerDesc* p_pxTrigger)
{
    p_pxSelf->CopyToClipbord(p_pxTrigger);
}
void ZslNative_CTriggerDescMgr_CopyToClipbord_3(ZEM::CTriggerDescMgr* p_pxSelf, const ZEM::CTriggerNodeHandle& p_xNode)
{
    // The handle is resolved at the moment of the call. If its folder has been deleted since, the
    // manager receives null.
    p_pxSelf->CopyToClipbord(p_xNode.Get());
}
void ZslNative_CTriggerDescMgr_CopyToClipbord_4(ZEM::CTriggerDescMgr* p_pxSelf, ZEM::CTriggerRecord* p_pxCondition)
{
    // The condition counterpart of the first overload. Swapping the two would still compile,
    // because their parameter types are the same.
    p_pxSelf->CopyConditionToClipbord(p_pxCondition);
}
ZEM::CTriggerNodeHandle ZslNative_CTriggerDescMgr_CreateNewNode(ZEM::CTriggerDescMgr* p_pxSelf,
                                                                const ZEM::CTriggerNodeHandle& p_xParent,
                                                                const YStr& p_sName)
{
    // The new folder comes back as a handle, so a script can keep it and later ask IsValid whether
    // the folder still exists.
    return BndTrigMgrHandle(p_pxSelf->AddChildNode(p_xParent.Get(), p_sName));
}
CGuid ZslNative_CTriggerDescMgr_CreateTrigger(ZEM::CTriggerDescMgr* p_pxSelf)
{
    // The result is the new trigger's GUID and not the trigger. A script passes it to GetTrigger
    // to reach the description.
    return p_pxSelf->CreateTrigger();
}
CGuid ZslNative_CTriggerDescMgr_CreateTrigger_2(ZEM::CTriggerDescMgr* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->CreateTrigger(p_ksrName);
}
void ZslNative_CTriggerDescMgr_DeleteNode(ZEM::CTriggerDescMgr* p_pxSelf, const ZEM::CTriggerNodeHandle& p_xNode)
{
    p_pxSelf->DeleteNode(p_xNode.Get());
}
void ZslNative_CTriggerDescMgr_DeleteNodeAndSubs(ZEM::CTriggerDescMgr* p_pxSelf, const ZEM::CTriggerNodeHandle& p_xNode)
{
    // Takes the folder together with what lies below it. Script handles to folders removed this
    // way resolve to null from then on.
    p_pxSelf->DeleteNodeAndSubs(p_xNode.Get());
}
void ZslNative_CTriggerDescMgr_DeleteTrigger(ZEM::CTriggerDescMgr* p_pxSelf, const CGuid& p_kxrGuid)
{
    p_pxSelf->DeleteTrigger(p_kxrGuid);
}
void ZslNative_CTriggerDescMgr_DumpHierarchy(ZEM::CTriggerDescMgr* p_pxSelf)
{
    p_pxSelf->DumpHierarchy();
}
ZEM::CTriggerNodeHandle ZslNative_CTriggerDescMgr_FindNodeByName(ZEM::CTriggerDescMgr* p_pxSelf, const YStr& p_krsPath)
{
    return BndTrigMgrHandle(p_pxSelf->FindNodeByName(p_krsPath));
}
int32_t ZslNative_CTriggerDescMgr_FindTrigger(ZEM::CTriggerDescMgr* p_pxSelf, const CGuid& p_kxrGuid)
{
    // Answers with a position; the GetTrigger overload that takes a GUID answers with the
    // description itself.
    return p_pxSelf->FindTriggerIndex(p_kxrGuid);
}
ZEM::CTriggerNodeHandle ZslNative_CTriggerDescMgr_FindTriggerNode(ZEM::CTriggerDescMgr* p_pxSelf, const CGuid& p_rxGuid)
{
    // Finds the folder that holds the trigger with this GUID. The _2 overload starts from the
    // description instead, and both wrap the result as a handle.
    return BndTrigMgrHandle(p_pxSelf->FindTriggerNode(p_rxGuid));
}
ZEM::CTriggerNodeHandle ZslNative_CTriggerDescMgr_FindTriggerNode_2(ZEM::CTriggerDescMgr* p_pxSelf,
                                                                    ZEM::CTriggerDesc* p_pxTrigger)
{
    return BndTrigMgrHandle(p_pxSelf->FindTriggerNode(p_pxTrigger));
}
void ZslNative_CTriggerDescMgr_FreeClipboard(ZEM::CTriggerDescMgr* p_pxSelf)
{
    p_pxSelf->FreeClipboard();
}
YStr ZslNative_CTriggerDescMgr_GenerateTriggerBugInfo(ZEM::CTriggerDescMgr* p_pxSelf)
{
    return p_pxSelf->GenerateTriggerBugInfo();
}
YStr ZslNative_CTriggerDescMgr_GenerateTriggerInfo(ZEM::CTriggerDescMgr* p_pxSelf)
{
    return p_pxSelf->GenerateTriggerInfo();
}
uint32_t ZslNative_CTriggerDescMgr_GetClipboardDataType(ZEM::CTriggerDescMgr* p_pxSelf)
{
    // The script side sees the type as a plain unsigned number, hence the explicit cast.
    return static_cast<uint32_t>(p_pxSelf->GetClipboardDataType());
}
ZEM::CTriggerNodeHandle ZslNative_CTriggerDescMgr_GetHierarchyRoot(ZEM::CTriggerDescMgr* p_pxSelf)
{
    return BndTrigMgrHandle(p_pxSelf->GetRoot());
}
ZEM::CTriggerDesc* ZslNative_CTriggerDescMgr_GetTrigger(ZEM::CTriggerDescMgr* p_pxSelf, const CGuid& p_kxrGuid)
{
    // A lookup by GUID has no range to check, so unlike the index overload below it raises no
    // error here.
    return p_pxSelf->FindTrigger(p_kxrGuid);
}
ZEM::CTriggerDesc* ZslNative_CTriggerDescMgr_GetTrigger_2(ZEM::CTriggerDescMgr* p_pxSelf, CBindCall& p_rxCall,
                                                          int32_t p_iIdx)
{
    // The index counts through the manager's whole trigger list, not through one folder. The check
    // runs first, so GetTrigger is not called with a bad index; the script then gets the error and
    // null.
    return BndTrigMgrIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumTrigger()) ? p_pxSelf->GetTrigger(p_iIdx) : nullptr;
}
void ZslNative_CTriggerDescMgr_LoadKeyMgr(ZEM::CTriggerDescMgr* p_pxSelf, const YStr& p_ksrConditionFile,
                                          const YStr& p_ksrActionFile)
{
    YStr sConditions;
    YStr sActions;
    // Both names are resolved before anything is loaded. If either is refused, the && stops the
    // load, so conditions are not replaced without their matching actions. The refusal is silent:
    // no error is raised and nothing is returned.
    if (CZslScriptPaths::ResolveFile(p_ksrConditionFile.c_str(), false, sConditions) &&
        CZslScriptPaths::ResolveFile(p_ksrActionFile.c_str(), false, sActions)) {
        // Only the resolved paths are passed on, not the names as the script wrote them.
        p_pxSelf->LoadKeyMgr(sConditions.c_str(), sActions.c_str());
    }
}
void ZslNative_CTriggerDescMgr_MoveNode(ZEM::CTriggerDescMgr* p_pxSelf, const ZEM::CTriggerNodeHandle& p_xNode,
                                        const ZEM::CTriggerNodeHandle& p_xNewParent)
{
    // Both handles are resolved without a test here, so dealing with a null folder or a null
    // parent is up to the manager.
    p_pxSelf->MoveNode(p_xNode.Get(), p_xNewParent.Get());
}
void ZslNative_CTriggerDescMgr_MoveNode_2(ZEM::CTriggerDescMgr* p_pxSelf, CBindCall& p_rxCall,
                                          const ZEM::CTriggerNodeHandle& p_xParent, int32_t p_iNodeIdx, bool p_bUp)
{
    // Resolved once and kept in a local, so the test, the count and the move all use the same
    // folder.
    ZEM::CTriggerNode* pxParent = p_xParent.Get();
    // The null test must come first, since the count is read from the folder. A null parent ends
    // the call quietly, while a bad index raises the error.
    if (pxParent != nullptr && BndTrigMgrIndexOk(p_rxCall, p_iNodeIdx, pxParent->NumChildren())) {
        p_pxSelf->MoveChildNode(pxParent, p_iNodeIdx, p_bUp);
    }
}
void ZslNative_CTriggerDescMgr_MoveTrigger(ZEM::CTriggerDescMgr* p_pxSelf, ZEM::CTriggerDesc* p_pxTrigger,
                                           const ZEM::CTriggerNodeHandle& p_xFrom, const ZEM::CTriggerNodeHandle& p_xTo)
{
    // Moves a trigger from one folder to another; the _2 overload only shifts it within its
    // folder.
    p_pxSelf->MoveTrigger(p_pxTrigger, p_xFrom.Get(), p_xTo.Get());
}
void ZslNative_CTriggerDescMgr_MoveTrigger_2(ZEM::CTriggerDescMgr*, CBindCall& p_rxCall,
                                             const ZEM::CTriggerNodeHandle& p_xParent, int32_t p_iTriggerIdx,
                                             bool p_bUp)
{
    ZEM::CTriggerNode* pxParent = p_xParent.Get();
    // Checked against the folder's own triggers and not its children, as in the MoveNode overload
    // above, since a folder keeps the two as separate lists.
    if (pxParent != nullptr && BndTrigMgrIndexOk(p_rxCall, p_iTriggerIdx, pxParent->NumTriggers())) {
        // Reordering within one folder is done by the folder itself, so the manager argument stays
        // unnamed.
        pxParent->MoveTrigger(p_iTriggerIdx, p_bUp);
    }
}
int32_t ZslNative_CTriggerDescMgr_NumTrigger(ZEM::CTriggerDescMgr* p_pxSelf)
{
    return p_pxSelf->NumTrigger();
}
void ZslNative_CTriggerDescMgr_PasteActionFromClipboard(ZEM::CTriggerDescMgr* p_pxSelf, ZEM::CTriggerDesc* p_pxTrigger,
                                                        int32_t p_iDifficulty)
{
    // The difficulty is handed on as given; BndTrigMgrIndexOk is not applied, because it is not an
    // index into a list whose count is known here.
    p_pxSelf->PasteActionFromClipboard(p_pxTrigger, p_iDifficulty);
}
void ZslNative_CTriggerDescMgr_PasteConditionFromClipboard(ZEM::CTriggerDescMgr* p_pxSelf,
                                                           ZEM::CTriggerDesc* p_pxTrigger)
{
    p_pxSelf->PasteConditionFromClipboard(p_pxTrigger);
}
void ZslNative_CTriggerDescMgr_PasteFromClipboard(ZEM::CTriggerDescMgr* p_pxSelf,
                                                  const ZEM::CTriggerNodeHandle& p_xTargetNode)
{
    p_pxSelf->PasteFromClipboard(p_xTargetNode.Get());
}
bool ZslNative_CTriggerDescMgr_ValidateExpression(ZEM::CTriggerDescMgr*, const YStr& p_ksrExpression)
{
    // A static check of the text alone: it needs no manager and does not touch the stored
    // triggers.
    return ZEM::CTriggerDescMgr::ValidateExpression(p_ksrExpression);
}

// CTriggerDescMgr.CHierarchyDesc: a folder.
int32_t ZslNative_CTriggerDescMgr_CHierarchyDesc_AddTrigger(ZEM::CTriggerNode* p_pxSelf, ZEM::CTriggerDesc* p_pxT)
{
    // From here on the object is the folder itself, as CNode.GetData hands it out, and not a
    // handle. These natives therefore use it without a null test.
    return p_pxSelf->AddTrigger(p_pxT);
}
void ZslNative_CTriggerDescMgr_CHierarchyDesc_ClearTrigger(ZEM::CTriggerNode* p_pxSelf)
{
    p_pxSelf->ClearTrigger();
}
int32_t ZslNative_CTriggerDescMgr_CHierarchyDesc_FindTrigger(ZEM::CTriggerNode* p_pxSelf, ZEM::CTriggerDesc* p_pxT)
{
    return p_pxSelf->FindTrigger(p_pxT);
}
YStr ZslNative_CTriggerDescMgr_CHierarchyDesc_GetNodeName(ZEM::CTriggerNode* p_pxSelf)
{
    return p_pxSelf->GetName();
}
ZEM::CTriggerDesc* ZslNative_CTriggerDescMgr_CHierarchyDesc_GetTrigger(ZEM::CTriggerNode* p_pxSelf, CBindCall& p_rxCall,
                                                                       int32_t p_iIdx)
{
    // The index is local to this folder. Index 0 here and index 0 in the manager's GetTrigger can
    // be different triggers.
    return BndTrigMgrIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumTriggers()) ? p_pxSelf->GetTrigger(p_iIdx) : nullptr;
}
int32_t ZslNative_CTriggerDescMgr_CHierarchyDesc_NumTriggers(ZEM::CTriggerNode* p_pxSelf)
{
    return p_pxSelf->NumTriggers();
}
void ZslNative_CTriggerDescMgr_CHierarchyDesc_RemTrigger(ZEM::CTriggerNode* p_pxSelf, CBindCall& p_rxCall,
                                                         int32_t p_iIdx)
{
    // The check has to precede the GetTrigger below, which would otherwise be asked for an entry
    // that does not exist.
    if (BndTrigMgrIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumTriggers())) {
        // The folder removes by object and not by position, so the index is first turned into its
        // trigger.
        p_pxSelf->RemTrigger(p_pxSelf->GetTrigger(p_iIdx));
    }
}
void ZslNative_CTriggerDescMgr_CHierarchyDesc_SetNodeName(ZEM::CTriggerNode* p_pxSelf, const YStr& p_sName)
{
    p_pxSelf->SetNodeName(p_sName);
}

// CTriggerDescMgr.CNode: the handle.
ZEM::CTriggerNodeHandle* ZslNative_CTriggerDescMgr_CNode_constructor(CClassInstance*)
{
    // A new handle refers to no folder. Until one is assigned, IsValid answers false, NumChildren
    // 0 and GetChildIdx -1.
    return new ZEM::CTriggerNodeHandle();
}
ZEM::CTriggerNodeHandle* ZslNative_CTriggerDescMgr_CNode_op_Assign(ZEM::CTriggerNodeHandle* p_pxSelf,
                                                                   const ZEM::CTriggerNodeHandle& rhs)
{
    *p_pxSelf = rhs;
    // Returning the object itself lets a script chain assignments.
    return p_pxSelf;
}
ZEM::CTriggerNodeHandle* ZslNative_CTriggerDescMgr_CNode_constructor_2(CClassInstance*,
                                                                       const ZEM::CTriggerNodeHandle& p_rxNode)
{
    // Copies the handle and not the folder: both handles refer to the same one afterwards.
    return new ZEM::CTriggerNodeHandle(p_rxNode);
}
ZEM::CTriggerNodeHandle ZslNative_CTriggerDescMgr_CNode_FindChild(ZEM::CTriggerNodeHandle* p_pxSelf,
                                                                  const YStr& p_sName)
{
    ZEM::CTriggerNode* pxNode = p_pxSelf->Get();
    // The name is turned into an index and the index into the child. The index is not tested in
    // between, so a name that is not found relies on GetChild accepting what GetChildIdx reports.
    return BndTrigMgrHandle(pxNode != nullptr ? pxNode->GetChild(pxNode->GetChildIdx(p_sName)) : nullptr);
}
ZEM::CTriggerNodeHandle ZslNative_CTriggerDescMgr_CNode_GetChild(ZEM::CTriggerNodeHandle* p_pxSelf, CBindCall& p_rxCall,
                                                                 int32_t p_iIdx)
{
    ZEM::CTriggerNode* pxNode = p_pxSelf->Get();
    // Two different failures: a null handle gives a null handle back without an error, while an
    // index outside the children also raises one. The order matters, since NumChildren needs the
    // folder.
    if (pxNode == nullptr || !BndTrigMgrIndexOk(p_rxCall, p_iIdx, pxNode->NumChildren())) {
        return ZEM::CTriggerNodeHandle();
    }
    return BndTrigMgrHandle(pxNode->GetChild(p_iIdx));
}
int32_t ZslNative_CTriggerDescMgr_CNode_GetChildIdx(ZEM::CTriggerNodeHandle* p_pxSelf, const YStr& p_sName)
{
    ZEM::CTriggerNode* pxNode = p_pxSelf->Get();
    // -1 cannot be mistaken for a child, as valid indexes start at 0. Passed on to GetChild of a
    // live handle, it raises the array bounds error.
    return pxNode != nullptr ? pxNode->GetChildIdx(p_sName) : -1;
}
ZEM::CTriggerNode* ZslNative_CTriggerDescMgr_CNode_GetData(ZEM::CTriggerNodeHandle* p_pxSelf)
{
    // The way from the handle to the folder natives above. The plain pointer no longer goes
    // through the handle's check for deleted folders, so a script does better to keep the handle.
    return p_pxSelf->Get();
}
YStr ZslNative_CTriggerDescMgr_CNode_GetFullPath(ZEM::CTriggerNodeHandle* p_pxSelf)
{
    // The path builder is static and gets the resolved pointer as it is, null included.
    return ZEM::CTriggerDescMgr::GetNodePath(p_pxSelf->Get());
}
ZEM::CTriggerNodeHandle ZslNative_CTriggerDescMgr_CNode_GetParent(ZEM::CTriggerNodeHandle* p_pxSelf)
{
    ZEM::CTriggerNode* pxNode = p_pxSelf->Get();
    // A null handle and a folder without a parent both end in a null handle, so a loop that climbs
    // with GetParent can stop on IsValid.
    return BndTrigMgrHandle(pxNode != nullptr ? pxNode->GetParent() : nullptr);
}
bool ZslNative_CTriggerDescMgr_CNode_IsActive(ZEM::CTriggerNodeHandle* p_pxSelf)
{
    ZEM::CTriggerNode* pxNode = p_pxSelf->Get();
    // A null handle counts as inactive, so false alone does not prove that the folder exists.
    return pxNode != nullptr && pxNode->IsEnabled();
}
bool ZslNative_CTriggerDescMgr_CNode_IsValid(ZEM::CTriggerNodeHandle* p_pxSelf)
{
    // Uses the same Get as the other handle natives, so true means that they will find the folder
    // too.
    return p_pxSelf->Get() != nullptr;
}
int32_t ZslNative_CTriggerDescMgr_CNode_NumChildren(ZEM::CTriggerNodeHandle* p_pxSelf)
{
    ZEM::CTriggerNode* pxNode = p_pxSelf->Get();
    // 0 for a null handle keeps a script loop over the children from running at all.
    return pxNode != nullptr ? pxNode->NumChildren() : 0;
}
void ZslNative_CTriggerDescMgr_CNode_SetActive(ZEM::CTriggerNodeHandle* p_pxSelf, bool p_bActive, bool p_bRecursive)
{
    // On a null handle the call does nothing and raises no error; the pointer exists only inside
    // the if.
    if (ZEM::CTriggerNode* pxNode = p_pxSelf->Get()) {
        pxNode->SetNodeEnabled(p_bActive, p_bRecursive);
    }
}
void ZslNative_CTriggerDescMgr_CNode_SortChildren(ZEM::CTriggerNodeHandle* p_pxSelf, bool p_bAscending,
                                                  bool p_bRecursive)
{
    if (ZEM::CTriggerNode* pxNode = p_pxSelf->Get()) {
        // Sorting changes the positions of the children, so an index a script took earlier may
        // name another folder afterwards.
        pxNode->SortNode(p_bAscending, p_bRecursive);
    }
}
