// The natives of "CRegionMgrClient" and its node value: the current mode's
// regions and their tree. A node value whose node was freed counts as none
// everywhere; region wrappers report VM error 4 once the region is gone.
#include "bndClient.zslbind.h"
#include "clnApp/clnClientWrap.h"

using TRegionNode = CRegionMgrClient::CNode;

// Gives null while no mode is current, so callers have to test the result. Otherwise it is the
// address of the manager that the mode hands out by reference: it is borrowed, must not be
// deleted, and has to be fetched again after the mode changes.
CRegionMgrClient* ZslNative_CClientWrap_GetRegionMgr()
{
    CClient* pxMode = cln::CClientWrap::GetCurrentClient();
    return pxMode != nullptr ? &pxMode->GetRegionMgr() : nullptr;
}

TRegionNode ZslNative_CRegionMgrClient_CreateNewNode(CRegionMgrClient* p_pxSelf, const TRegionNode& p_xParent,
                                                     const YStr& p_sName)
{
    return p_pxSelf->CreateNewNode(p_xParent, p_sName);
}

// The three creation forms differ only in what they take: nothing, a parent node or a name. All of
// them return the new region's GUID rather than a pointer, and GetRegion_2 is the native that
// takes a GUID to reach the region itself.
CGuid ZslNative_CRegionMgrClient_CreateRegion(CRegionMgrClient* p_pxSelf)
{
    return p_pxSelf->CreateRegion();
}

CGuid ZslNative_CRegionMgrClient_CreateRegion_2(CRegionMgrClient* p_pxSelf, const TRegionNode& p_xParent)
{
    return p_pxSelf->CreateRegion(p_xParent);
}

CGuid ZslNative_CRegionMgrClient_CreateRegion_3(CRegionMgrClient* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->CreateRegion(p_ksrName);
}

// The node is passed by const reference, so the script's own value object outlives the deletion.
// IsValid is how a script can tell that such a value no longer stands for a node.
void ZslNative_CRegionMgrClient_DeleteNode(CRegionMgrClient* p_pxSelf, const TRegionNode& p_xNode)
{
    p_pxSelf->DeleteNode(p_xNode);
}

void ZslNative_CRegionMgrClient_DeleteRegion(CRegionMgrClient* p_pxSelf, const CGuid& p_kxrGUID)
{
    p_pxSelf->DeleteRegion(p_kxrGUID);
}

TRegionNode ZslNative_CRegionMgrClient_FindNodeByGuid(CRegionMgrClient* p_pxSelf, const CGuid& p_krxGuid)
{
    return p_pxSelf->FindNodeByGuid(p_krxGuid);
}

TRegionNode ZslNative_CRegionMgrClient_FindNodeByPath(CRegionMgrClient* p_pxSelf, const YStr& p_krsPath)
{
    return p_pxSelf->FindNodeByPath(p_krsPath);
}

int32_t ZslNative_CRegionMgrClient_FindRegion(CRegionMgrClient* p_pxSelf, const CGuid& p_krxGUID)
{
    return p_pxSelf->FindRegion(p_krxGUID);
}

int32_t ZslNative_CRegionMgrClient_FindRegion_2(CRegionMgrClient* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->FindRegion(p_ksrName);
}

TRegionNode ZslNative_CRegionMgrClient_GetHierarchyRoot(CRegionMgrClient* p_pxSelf)
{
    return p_pxSelf->GetHierarchyRoot();
}

YStr ZslNative_CRegionMgrClient_GetNodeName(CRegionMgrClient* p_pxSelf, const TRegionNode& p_xNode)
{
    return p_pxSelf->GetNodeName(p_xNode);
}

// The three lookups by index, GUID and name return a pointer to the region, not a copy, so changes
// made through it act on the region itself.
ZEM::CRegionBase* ZslNative_CRegionMgrClient_GetRegion(CRegionMgrClient* p_pxSelf, int32_t p_iIndex)
{
    return p_pxSelf->GetRegion(p_iIndex);
}

ZEM::CRegionBase* ZslNative_CRegionMgrClient_GetRegion_2(CRegionMgrClient* p_pxSelf, const CGuid& p_krxGUID)
{
    return p_pxSelf->GetRegion(p_krxGUID);
}

ZEM::CRegionBase* ZslNative_CRegionMgrClient_GetRegion_3(CRegionMgrClient* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->GetRegion(p_ksrName);
}

bool ZslNative_CRegionMgrClient_GetRenderAllRegions(CRegionMgrClient* p_pxSelf)
{
    return p_pxSelf->GetRenderAllRegions();
}

// p_bSubtree is handed on as given. There is no default here, so the script binding has to supply
// it.
void ZslNative_CRegionMgrClient_InvalidateNode(CRegionMgrClient* p_pxSelf, const TRegionNode& p_xNode, bool p_bSubtree)
{
    p_pxSelf->InvalidateNode(p_xNode, p_bSubtree);
}

// The order matters because both arguments have the same type: the node to move comes first, its
// new parent second. Swapping them would still compile.
void ZslNative_CRegionMgrClient_MoveNode(CRegionMgrClient* p_pxSelf, const TRegionNode& p_xNode,
                                         const TRegionNode& p_xNewParent)
{
    p_pxSelf->MoveNode(p_xNode, p_xNewParent);
}

int32_t ZslNative_CRegionMgrClient_NumRegions(CRegionMgrClient* p_pxSelf)
{
    return p_pxSelf->NumRegions();
}

void ZslNative_CRegionMgrClient_RenameNode(CRegionMgrClient* p_pxSelf, const TRegionNode& p_xNode,
                                           const YStr& p_ksrNewName)
{
    p_pxSelf->RenameNode(p_xNode, p_ksrNewName);
}

void ZslNative_CRegionMgrClient_SetRenderAllRegions(CRegionMgrClient* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->SetRenderAllRegions(p_bEnable);
}

// The index operator goes through the manager's op_Index rather than GetRegion, so a change to how
// GetRegion treats an index reaches this form only if op_Index relies on it.
ZEM::CRegionBase* ZslNative_CRegionMgrClient_op_Index(CRegionMgrClient* p_pxSelf, int32_t p_iIdx)
{
    return p_pxSelf->op_Index(p_iIdx);
}

// Makes a default node value on the heap. The caller receives a plain pointer and with it the duty
// to delete the object; the class instance passed in is not used.
TRegionNode* ZslNative_CRegionMgrClient_CNode_constructor(CClassInstance*)
{
    return new TRegionNode();
}

TRegionNode* ZslNative_CRegionMgrClient_CNode_op_Assign(TRegionNode* p_pxSelf, const TRegionNode& rhs)
{
    *p_pxSelf = rhs;
    // Returning the target itself, not a new value, lets script assignments be chained.
    return p_pxSelf;
}

// Copies the value into a separate heap object, which the caller has to delete. Assigning to one
// of the two value objects later does not reassign the other.
TRegionNode* ZslNative_CRegionMgrClient_CNode_constructor_2(CClassInstance*, const TRegionNode& p_rxNode)
{
    return new TRegionNode(p_rxNode);
}

// Children and parents come back by value, so no pointer can signal a missing node. A script
// should ask IsValid before relying on the result.
TRegionNode ZslNative_CRegionMgrClient_CNode_FindChild(TRegionNode* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->FindChild(p_ksrName);
}

TRegionNode ZslNative_CRegionMgrClient_CNode_GetChild(TRegionNode* p_pxSelf, int32_t p_iIdx)
{
    return p_pxSelf->GetChild(p_iIdx);
}

// Unlike the neighbouring node getters this returns a pointer, so a script works on the node's
// data itself and not on a copy.
ZEM::CRegionBase::TNodeData* ZslNative_CRegionMgrClient_CNode_GetData(TRegionNode* p_pxSelf)
{
    return p_pxSelf->GetData();
}

YStr ZslNative_CRegionMgrClient_CNode_GetFullPath(TRegionNode* p_pxSelf)
{
    return p_pxSelf->GetFullPath();
}

TRegionNode ZslNative_CRegionMgrClient_CNode_GetParent(TRegionNode* p_pxSelf)
{
    return p_pxSelf->GetParent();
}

bool ZslNative_CRegionMgrClient_CNode_IsValid(TRegionNode* p_pxSelf)
{
    return p_pxSelf->IsValid();
}

int32_t ZslNative_CRegionMgrClient_CNode_NumChildren(TRegionNode* p_pxSelf)
{
    return p_pxSelf->NumChildren();
}

// Two flags of the same type follow each other: direction first, then whether to descend. Swapped
// arguments would compile unnoticed.
void ZslNative_CRegionMgrClient_CNode_SortChildren(TRegionNode* p_pxSelf, bool p_bAscending, bool p_bRecursive)
{
    p_pxSelf->SortChildren(p_bAscending, p_bRecursive);
}
