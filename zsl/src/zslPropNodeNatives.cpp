// Natives of the script class CPropDB.CNode: one node of a property
// database, reached only through its database. Before anything deletes
// nodes, their lives end (zslPropDBLife.h). Index arguments outside the
// children report VM error 6 and change nothing; Insert gives null.
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslVMError.h"
#include "zslBaseLib.zslbind.h"
#include "zsl/zslPropDBLife.h"

using CPropNode = CPropDB::CNode;

namespace {

// With 3 children, 0 to 2 pass, while -1 and 3 raise the error. Raise doesn't leave the calling
// native, so each caller must test the result before it touches a child.
bool PropNodeIndexOk(const CPropNode* p_pkNode, CBindCall& p_rxCall, int32_t p_iIndex)
{
    if (p_iIndex >= 0 && p_iIndex < p_pkNode->NumChildren()) {
        return true;
    }
    p_rxCall.Raise(kiVMErrArrayBounds);
    return false;
}

// The index must already be checked. The lives end first, because the walk reads the child and
// everything below it, which DeleteChild then removes.
void PropNodeDelete(CPropNode* p_pxNode, int32_t p_iIndex)
{
    CZslNodeLives::EndSubtree(p_pxNode->GetChild(p_iIndex));
    p_pxNode->DeleteChild(p_iIndex);
}

}  // namespace

// Assigning a node to itself is skipped, as it would otherwise end the lives of children that
// ought to stay. In other cases the node keeps its own life and only those below it end.
CPropNode* ZslNative_CPropDB_CNode_op_Assign(CPropNode* p_pxSelf, const CPropNode& p_kxrOther)
{
    if (&p_kxrOther != p_pxSelf) {
        CZslNodeLives::EndBelow(p_pxSelf);
        p_pxSelf->CopyFrom(p_kxrOther);
    }
    return p_pxSelf;
}
CPropNode* ZslNative_CPropDB_CNode_AddValue(CPropNode* p_pxSelf, const YStr& p_krsName, const YStr& p_krsValue)
{
    return p_pxSelf->AddValue(p_krsName, p_krsValue);
}
// The cast picks the double overload; widening a float to double loses nothing.
CPropNode* ZslNative_CPropDB_CNode_AddValue_2(CPropNode* p_pxSelf, const YStr& p_krsName, float p_fValue)
{
    return p_pxSelf->AddValue(p_krsName, static_cast<double>(p_fValue));
}
CPropNode* ZslNative_CPropDB_CNode_AddValue_3(CPropNode* p_pxSelf, const YStr& p_krsName, int32_t p_iValue)
{
    return p_pxSelf->AddValue(p_krsName, p_iValue);
}
// Only what lies below goes. Wrappers of the node itself stay valid, which is why this is EndBelow
// and not EndSubtree.
void ZslNative_CPropDB_CNode_Clear(CPropNode* p_pxSelf)
{
    CZslNodeLives::EndBelow(p_pxSelf);
    p_pxSelf->DeleteChildren();
}
void ZslNative_CPropDB_CNode_Dump(CPropNode* p_pxSelf)
{
#if defined(_WIN32)
    p_pxSelf->Dump();
#else
    YStr sText;
    p_pxSelf->ToText(sText, 0);
    YLogHook::LogText(YLogHook::kpkDebugger, kiLogInfo, sText.c_str());
#endif
}
int32_t ZslNative_CPropDB_CNode_Find(CPropNode* p_pxSelf, const YStr& p_krsName)
{
    return p_pxSelf->FindChildIndex(p_krsName);
}
// A start below 0 counts as 0, and one past the end finds nothing. Passing the last hit plus 1
// walks through children of the same name: for a, b, a, looking for a from 0 gives 0, from 1 gives
// 2 and from 3 gives -1.
int32_t ZslNative_CPropDB_CNode_Find_2(CPropNode* p_pxSelf, const YStr& p_krsName, int32_t p_iStart)
{
    for (int32_t i = p_iStart < 0 ? 0 : p_iStart; i < p_pxSelf->NumChildren(); ++i) {
        if (p_pxSelf->GetChild(i)->Name() == p_krsName) {
            return i;
        }
    }
    return -1;
}
CPropNode* ZslNative_CPropDB_CNode_FindNode(CPropNode* p_pxSelf, const YStr& p_krsPath, bool p_bCreateIfMissing)
{
    return p_pxSelf->FindPath(p_krsPath.c_str(), p_bCreateIfMissing);
}
CPropNode* ZslNative_CPropDB_CNode_Get(CPropNode* p_pxSelf, const YStr& p_krsName)
{
    return p_pxSelf->Find(p_krsName);
}
// A bad index gives null in addition to the raised error.
CPropNode* ZslNative_CPropDB_CNode_Get_2(CPropNode* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    return PropNodeIndexOk(p_pxSelf, p_rxCall, p_iIdx) ? p_pxSelf->GetChild(p_iIdx) : nullptr;
}
CPropNode* ZslNative_CPropDB_CNode_GetParent(CPropNode* p_pxSelf)
{
    return p_pxSelf->GetParent();
}
// The output is written only on success, so a script variable keeps its old value when the lookup
// fails. A null output is allowed and turns the call into a plain test.
bool ZslNative_CPropDB_CNode_GetValue(CPropNode* p_pxSelf, const YStr& p_krsName, YStr* po_sValue)
{
    YStr sValue;
    if (!p_pxSelf->GetValue(p_krsName, sValue)) {
        return false;
    }
    if (po_sValue != nullptr) {
        *po_sValue = sValue;
    }
    return true;
}
// The value is read as a double and narrowed, so digits beyond float precision are lost.
bool ZslNative_CPropDB_CNode_GetValue_2(CPropNode* p_pxSelf, const YStr& p_krsName, float* po_fValue)
{
    double fValue = 0.0;
    if (!p_pxSelf->GetValue(p_krsName, fValue)) {
        return false;
    }
    if (po_fValue != nullptr) {
        *po_fValue = static_cast<float>(fValue);
    }
    return true;
}
bool ZslNative_CPropDB_CNode_GetValue_3(CPropNode* p_pxSelf, const YStr& p_krsName, int32_t* po_iValue)
{
    int32_t iValue = 0;
    if (!p_pxSelf->GetValue(p_krsName, iValue)) {
        return false;
    }
    if (po_iValue != nullptr) {
        *po_iValue = iValue;
    }
    return true;
}
int32_t ZslNative_CPropDB_CNode_GetValueI(CPropNode* p_pxSelf, const YStr& p_krsName, int32_t p_iDefault)
{
    return p_pxSelf->GetValueI(p_krsName, p_iDefault);
}
int32_t ZslNative_CPropDB_CNode_GetValueI_2(CPropNode* p_pxSelf, const YStr& p_krsName)
{
    return p_pxSelf->GetValueI(p_krsName, 0);
}
// The default is widened for the call and the result narrowed again. A default that comes back
// unchanged survives this exactly.
float ZslNative_CPropDB_CNode_GetValueR(CPropNode* p_pxSelf, const YStr& p_krsName, float p_fDefault)
{
    return static_cast<float>(p_pxSelf->GetValueR(p_krsName, static_cast<double>(p_fDefault)));
}
float ZslNative_CPropDB_CNode_GetValueR_2(CPropNode* p_pxSelf, const YStr& p_krsName)
{
    return static_cast<float>(p_pxSelf->GetValueR(p_krsName, 0.0));
}
YStr ZslNative_CPropDB_CNode_GetValueS(CPropNode* p_pxSelf, const YStr& p_krsName)
{
    return p_pxSelf->GetValueS(p_krsName);
}
YStr ZslNative_CPropDB_CNode_GetValueS_2(CPropNode* p_pxSelf, const YStr& p_krsName, const YStr& p_krsDefault)
{
    return p_pxSelf->GetValueS(p_krsName, p_krsDefault);
}
CPropNode* ZslNative_CPropDB_CNode_Insert(CPropNode* p_pxSelf, int32_t p_iIdx)
{
    return p_pxSelf->InsertNode(p_iIdx);
}
// A null node from the script is ignored.
void ZslNative_CPropDB_CNode_Join(CPropNode* p_pxSelf, CPropNode* p_pxOther)
{
    if (p_pxOther != nullptr) {
        p_pxSelf->Join(*p_pxOther);
    }
}
// The result points into the node, so it is tied to the node's life: once the node is removed,
// that life reads dead and the pointer must no longer be followed.
YStr* ZslNative_CPropDB_CNode_Name(CPropNode* p_pxSelf, CBindCall& p_rxCall)
{
    // The name is the node's own member: assigning through it renames.
    p_rxCall.TieResult(CZslNodeLives::Of(p_pxSelf));
    return const_cast<YStr*>(&p_pxSelf->Name());
}
int32_t ZslNative_CPropDB_CNode_NumSubs(CPropNode* p_pxSelf)
{
    return p_pxSelf->NumChildren();
}
// Removes one child per call, so a script that wants all children of a name gone has to repeat it
// until it gets false.
bool ZslNative_CPropDB_CNode_Remove(CPropNode* p_pxSelf, const YStr& p_krsName)
{
    const int32_t iIndex = p_pxSelf->FindChildIndex(p_krsName);
    if (iIndex < 0) {
        return false;
    }
    PropNodeDelete(p_pxSelf, iIndex);
    return true;
}
void ZslNative_CPropDB_CNode_Remove_2(CPropNode* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    if (PropNodeIndexOk(p_pxSelf, p_rxCall, p_iIdx)) {
        PropNodeDelete(p_pxSelf, p_iIdx);
    }
}
CPropNode* ZslNative_CPropDB_CNode_SetValue(CPropNode* p_pxSelf, const YStr& p_krsName, int32_t p_iValue)
{
    return p_pxSelf->SetValueI(p_krsName, p_iValue);
}
CPropNode* ZslNative_CPropDB_CNode_SetValue_2(CPropNode* p_pxSelf, const YStr& p_krsName, const YStr& p_krsValue)
{
    return p_pxSelf->SetValueS(p_krsName, p_krsValue);
}
CPropNode* ZslNative_CPropDB_CNode_SetValue_3(CPropNode* p_pxSelf, const YStr& p_krsName, float p_fValue)
{
    return p_pxSelf->SetValueR(p_krsName, static_cast<double>(p_fValue));
}
// Both indices are checked before anything moves. The second check is skipped when the first
// fails, so a call raises at most one error. No node is deleted, so no life ends.
void ZslNative_CPropDB_CNode_Swap(CPropNode* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex1, int32_t p_iIndex2)
{
    if (PropNodeIndexOk(p_pxSelf, p_rxCall, p_iIndex1) && PropNodeIndexOk(p_pxSelf, p_rxCall, p_iIndex2)) {
        p_pxSelf->SwapChildren(p_iIndex1, p_iIndex2);
    }
}
// Tied to the node's life for the same reason as the name. Writing through the pointer changes the
// text in place, without passing through SetValueS.
YStr* ZslNative_CPropDB_CNode_Value(CPropNode* p_pxSelf, CBindCall& p_rxCall)
{
    p_rxCall.TieResult(CZslNodeLives::Of(p_pxSelf));
    return const_cast<YStr*>(&p_pxSelf->Value());
}
int32_t ZslNative_CPropDB_CNode_ValueI(CPropNode* p_pxSelf)
{
    return p_pxSelf->ValueI();
}
float ZslNative_CPropDB_CNode_ValueR(CPropNode* p_pxSelf)
{
    return static_cast<float>(p_pxSelf->ValueR());
}
// Returns the assigned number rather than the node, unlike the assignment from another node. The
// text and float forms below do the same with their values.
int32_t ZslNative_CPropDB_CNode_op_Assign_2(CPropNode* p_pxSelf, int32_t p_iValue)
{
    p_pxSelf->SetValueI(YStr(), p_iValue);
    return p_iValue;
}
YStr ZslNative_CPropDB_CNode_op_Assign_3(CPropNode* p_pxSelf, const YStr& p_krsValue)
{
    p_pxSelf->SetValueS(YStr(), p_krsValue);
    return p_krsValue;
}
float ZslNative_CPropDB_CNode_op_Assign_4(CPropNode* p_pxSelf, float p_fValue)
{
    p_pxSelf->SetValueR(YStr(), static_cast<double>(p_fValue));
    return p_fValue;
}
// Unlike indexing the database by path, this never creates a child: an index outside the range
// raises the error and gives null.
CPropNode* ZslNative_CPropDB_CNode_op_Index(CPropNode* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    return PropNodeIndexOk(p_pxSelf, p_rxCall, p_iIdx) ? p_pxSelf->GetChild(p_iIdx) : nullptr;
}
