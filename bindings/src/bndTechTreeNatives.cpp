// Natives of the tech-tree script classes: trees, definitions and change
// descriptions scripts make own their native object; nodes and change
// records are borrowed and never freed here. An index the native would pass
// on unchecked raises VM error 6 and changes nothing.
#include "bndEngineLogic.zslbind.h"
#include "zsl/zslVMError.h"

namespace {

using CBndNode = Vesk::CTechTree::CNode;
using CBndChangeDesc = Vesk::CTechTreeDef::TFilterChangeDesc;

// Accepts 0 up to p_iCount - 1. With a count of 3, index 2 passes, while 3 and -1 raise; with a
// count of 0 every index raises. Callers must test the result before they use the index.
bool BndIndexOk(CBindCall& p_rxCall, int32_t p_iIdx, int32_t p_iCount)
{
    if (p_iIdx < 0 || p_iIdx >= p_iCount) {
        // The code runs on after Raise, so it is the false result that keeps the caller from using
        // the index.
        p_rxCall.Raise(kiVMErrArrayBounds);
        return false;
    }
    return true;
}

}  // namespace

// CTechTree
Vesk::CTechTree* ZslNative_CTechTree_constructor(CClassInstance*)
{
    // The script instance isn't used here. The returned pointer is the one link to the new tree,
    // so the caller has to take it over.
    return new Vesk::CTechTree();
}
Vesk::CTechTree* ZslNative_CTechTree_op_Assign(Vesk::CTechTree* p_pxSelf, const Vesk::CTechTree& p_kxrO)
{
    *p_pxSelf = p_kxrO;
    // Returns the assigned tree itself, not a copy, so the script's object keeps the same native
    // tree and just its contents change.
    return p_pxSelf;
}
Vesk::CTechTree* ZslNative_CTechTree_constructor_2(CClassInstance*, const Vesk::CTechTree& p_kxrO)
{
    // Builds a separate tree through the copy constructor, whereas op_Assign changes a tree that
    // exists already.
    return new Vesk::CTechTree(p_kxrO);
}
void ZslNative_CTechTree_Dump(Vesk::CTechTree*) {}
CBndNode* ZslNative_CTechTree_FindNode(Vesk::CTechTree* p_pxSelf, const YStr& p_krsPath)
{
    return p_pxSelf->FindNode(p_krsPath);
}
// Takes no tree: hash values and paths are translated by functions outside any single tree.
YStr ZslNative_CTechTree_GetPathHashPath(int32_t p_iHashVal)
{
    return Vesk::GetTechTreePath(p_iHashVal);
}
// Goes through RegisterTechTreePath, so in spite of its name this isn't a plain read; treat it as
// a call that may add the path.
int32_t ZslNative_CTechTree_GetPathHashVal(const YStr& p_sPath)
{
    return Vesk::RegisterTechTreePath(p_sPath);
}
CBndNode* ZslNative_CTechTree_GetRootNode(Vesk::CTechTree* p_pxSelf)
{
    return p_pxSelf->GetRootNode();
}
// The index isn't tested here and this native raises no VM error; the tree's own method deals with
// an index that doesn't fit. GetSubRelPath works the same way.
YStr ZslNative_CTechTree_GetSubAbsPath(Vesk::CTechTree* p_pxSelf, const YStr& p_krsPath, int32_t p_iIdx)
{
    return p_pxSelf->GetSubAbsPath(p_krsPath, p_iIdx);
}
YStr ZslNative_CTechTree_GetSubRelPath(Vesk::CTechTree* p_pxSelf, const YStr& p_krsPath, int32_t p_iIdx)
{
    return p_pxSelf->GetSubRelPath(p_krsPath, p_iIdx);
}
// The four GetValue natives differ in the type they read. The script supplies the default, and the
// tree decides when to use it.
bool ZslNative_CTechTree_GetValueB(Vesk::CTechTree* p_pxSelf, const YStr& p_krsPath, bool p_bDefault)
{
    return p_pxSelf->GetValueB(p_krsPath, p_bDefault);
}
int32_t ZslNative_CTechTree_GetValueI(Vesk::CTechTree* p_pxSelf, const YStr& p_krsPath, int32_t p_iDefault)
{
    return p_pxSelf->GetValueI(p_krsPath, p_iDefault);
}
float ZslNative_CTechTree_GetValueR(Vesk::CTechTree* p_pxSelf, const YStr& p_krsPath, float p_fDefault)
{
    return p_pxSelf->GetValueR(p_krsPath, p_fDefault);
}
YStr ZslNative_CTechTree_GetValueS(Vesk::CTechTree* p_pxSelf, const YStr& p_krsPath, const YStr& p_krsDefault)
{
    return p_pxSelf->GetValueS(p_krsPath, p_krsDefault);
}
int32_t ZslNative_CTechTree_NumSubs(Vesk::CTechTree* p_pxSelf, const YStr& p_krsPath)
{
    return p_pxSelf->NumSubs(p_krsPath);
}

// CTechTree.CNode
YStr ZslNative_CTechTree_CNode_Dump(CBndNode* p_pxSelf)
{
    return p_pxSelf->Dump();
}
CBndNode* ZslNative_CTechTree_CNode_FindNodeRecursiveByName(CBndNode* p_pxSelf, const YStr& p_krsName)
{
    return p_pxSelf->FindNodeRecursiveByName(p_krsName);
}
CBndNode* ZslNative_CTechTree_CNode_FindNodeRecursiveByValue(CBndNode* p_pxSelf, const YStr& p_krsValue)
{
    return p_pxSelf->FindNodeRecursiveByValue(p_krsValue);
}
YStr ZslNative_CTechTree_CNode_GetAbsPath(CBndNode* p_pxSelf)
{
    return p_pxSelf->GetAbsPath();
}
int32_t ZslNative_CTechTree_CNode_GetHashValue(CBndNode* p_pxSelf)
{
    return p_pxSelf->GetHashValue();
}
YStr ZslNative_CTechTree_CNode_GetName(CBndNode* p_pxSelf)
{
    return p_pxSelf->GetName();
}
// Looks up by name, so there is no index to test and no need for the call object that the index
// form takes.
CBndNode* ZslNative_CTechTree_CNode_GetSub(CBndNode* p_pxSelf, const YStr& p_krsName)
{
    return p_pxSelf->GetSub(p_krsName);
}
CBndNode* ZslNative_CTechTree_CNode_GetSub_2(CBndNode* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The count is read afresh at each call, and the conditional keeps GetSub from running on a
    // refused index. With 4 children, index 3 returns a node, while index 4 raises the error and
    // returns null.
    return BndIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumChildren()) ? p_pxSelf->GetSub(p_iIdx) : nullptr;
}
YStr ZslNative_CTechTree_CNode_GetSubValue(CBndNode* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The empty string after a refused index is just a filler. The raised VM error is what tells
    // it from a child whose value is empty.
    return BndIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumChildren()) ? p_pxSelf->GetSubValue(p_iIdx) : YStr();
}
YStr ZslNative_CTechTree_CNode_GetSubValue_2(CBndNode* p_pxSelf, const YStr& p_krsName)
{
    return p_pxSelf->GetSubValue(p_krsName);
}
YStr ZslNative_CTechTree_CNode_GetSubValue_3(CBndNode* p_pxSelf, const YStr& p_krsName, const YStr& p_krsDef)
{
    return p_pxSelf->GetSubValue(p_krsName, p_krsDef);
}
bool ZslNative_CTechTree_CNode_GetSubValueB(CBndNode* p_pxSelf, const YStr& p_krsName, bool p_bDef)
{
    return p_pxSelf->GetSubValueB(p_krsName, p_bDef);
}
bool ZslNative_CTechTree_CNode_GetSubValueB_2(CBndNode* p_pxSelf, const YStr& p_krsName)
{
    return p_pxSelf->GetSubValueB(p_krsName);
}
float ZslNative_CTechTree_CNode_GetSubValueF(CBndNode* p_pxSelf, const YStr& p_krsName, float p_fDef)
{
    return p_pxSelf->GetSubValueF(p_krsName, p_fDef);
}
float ZslNative_CTechTree_CNode_GetSubValueF_2(CBndNode* p_pxSelf, const YStr& p_krsName)
{
    return p_pxSelf->GetSubValueF(p_krsName);
}
int32_t ZslNative_CTechTree_CNode_GetSubValueI(CBndNode* p_pxSelf, const YStr& p_krsName, int32_t p_iDef)
{
    return p_pxSelf->GetSubValueI(p_krsName, p_iDef);
}
int32_t ZslNative_CTechTree_CNode_GetSubValueI_2(CBndNode* p_pxSelf, const YStr& p_krsName)
{
    return p_pxSelf->GetSubValueI(p_krsName);
}
YStr ZslNative_CTechTree_CNode_GetValue(CBndNode* p_pxSelf)
{
    return p_pxSelf->GetValue();
}
bool ZslNative_CTechTree_CNode_GetValueB(CBndNode* p_pxSelf)
{
    return p_pxSelf->GetValueB();
}
float ZslNative_CTechTree_CNode_GetValueF(CBndNode* p_pxSelf)
{
    return p_pxSelf->GetValueF();
}
int32_t ZslNative_CTechTree_CNode_GetValueI(CBndNode* p_pxSelf)
{
    return p_pxSelf->GetValueI();
}
bool ZslNative_CTechTree_CNode_IsVisible(CBndNode* p_pxSelf)
{
    return p_pxSelf->IsVisible();
}
int32_t ZslNative_CTechTree_CNode_NumSubs(CBndNode* p_pxSelf)
{
    return p_pxSelf->NumSubs();
}

// CTechTreeDef
Vesk::CTechTreeDef* ZslNative_CTechTreeDef_constructor(CClassInstance*)
{
    return new Vesk::CTechTreeDef();
}
void ZslNative_CTechTreeDef_AddFilter(Vesk::CTechTreeDef* p_pxSelf, const Vesk::CTechTreeDef& p_kxrSource)
{
    p_pxSelf->AddFilter(p_kxrSource);
}
// The parent goes in as a pointer, so this native makes no copy of the parent definition.
Vesk::CTechTreeDef* ZslNative_CTechTreeDef_constructor_2(CClassInstance*, Vesk::CTechTreeDef* p_pxParent)
{
    return new Vesk::CTechTreeDef(p_pxParent);
}
void ZslNative_CTechTreeDef_ClearFilters(Vesk::CTechTreeDef* p_pxSelf)
{
    p_pxSelf->ClearFilters();
}
void ZslNative_CTechTreeDef_DisableFilter(Vesk::CTechTreeDef* p_pxSelf, const YStr& p_ksrFilter)
{
    p_pxSelf->DisableFilter(p_ksrFilter);
}
void ZslNative_CTechTreeDef_EnableFilter(Vesk::CTechTreeDef* p_pxSelf, const YStr& p_ksrFilter)
{
    p_pxSelf->EnableFilter(p_ksrFilter);
}
YStr ZslNative_CTechTreeDef_GetFilter(Vesk::CTechTreeDef* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The valid range follows NumEntries of this definition, so an index kept while filters are
    // added or cleared has to be tested against the new count.
    return BndIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumEntries()) ? p_pxSelf->GetFilter(p_iIdx) : YStr();
}
// Fills a record the script already has and returns nothing, so the script must make the record
// first.
void ZslNative_CTechTreeDef_GetFilterChangeDesc(Vesk::CTechTreeDef* p_pxSelf, CBndChangeDesc& po_rxFilterChangeDesc)
{
    p_pxSelf->GetFilterChangeDesc(po_rxFilterChangeDesc);
}
// No copy is made, so a change through the result reaches the parent definition itself.
Vesk::CTechTreeDef* ZslNative_CTechTreeDef_GetParent(Vesk::CTechTreeDef* p_pxSelf)
{
    // Scripts see definitions as changeable objects; the parent is one of theirs.
    return const_cast<Vesk::CTechTreeDef*>(p_pxSelf->GetParent());
}
bool ZslNative_CTechTreeDef_HasFilter(Vesk::CTechTreeDef* p_pxSelf, const YStr& p_ksrFilter)
{
    return p_pxSelf->HasFilter(p_ksrFilter);
}
int32_t ZslNative_CTechTreeDef_NumEntries(Vesk::CTechTreeDef* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
void ZslNative_CTechTreeDef_SetParent(Vesk::CTechTreeDef* p_pxSelf, Vesk::CTechTreeDef* p_pxParent)
{
    p_pxSelf->SetParent(p_pxParent);
}

// CTechTreeDef.TFilterChangeDesc
CBndChangeDesc* ZslNative_CTechTreeDef_TFilterChangeDesc_constructor(CClassInstance*)
{
    return new CBndChangeDesc();
}
// The definition is taken by reference, so the script has to supply one along with the record.
YStr ZslNative_CTechTreeDef_TFilterChangeDesc_Dump(CBndChangeDesc* p_pxSelf, Vesk::CTechTreeDef& p_rxTTDef)
{
    return p_pxSelf->Dump(p_rxTTDef);
}
CBndChangeDesc::TFilter* ZslNative_CTechTreeDef_TFilterChangeDesc_GetFilter(CBndChangeDesc* p_pxSelf,
                                                                            CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The result isn't a new object but a pointer obtained from the change description, so it must
    // not be freed by the caller. A refused index raises the error and gives null.
    return BndIndexOk(p_rxCall, p_iIdx, p_pxSelf->GetNumFilters()) ? p_pxSelf->GetFilter(p_iIdx) : nullptr;
}
int32_t ZslNative_CTechTreeDef_TFilterChangeDesc_GetNumFilters(CBndChangeDesc* p_pxSelf)
{
    return p_pxSelf->GetNumFilters();
}

// CTechTreeDef.TFilterChangeDesc.TFilter
bool ZslNative_CTechTreeDef_TFilterChangeDesc_TFilter_GetAdd(CBndChangeDesc::TFilter* p_pxSelf)
{
    return p_pxSelf->GetAdd();
}
CClassInstance* ZslNative_CTechTreeDef_TFilterChangeDesc_TFilter_GetFilters(CBndChangeDesc::TFilter* p_pxSelf,
                                                                            CBindCall& p_rxCall)
{
    // The script gets the paths in a list of its own, gone with the frame.
    return ZslNewStringArray(p_rxCall.GetProcess(), p_pxSelf->GetFilters());
}
YStr* ZslNative_CTechTreeDef_TFilterChangeDesc_TFilter_GetName(CBndChangeDesc::TFilter* p_pxSelf)
{
    // A change record's name is the script's to read and write, as it is
    // the script's record.
    return const_cast<YStr*>(&p_pxSelf->GetName());
}

// CTechTreeMgr
Vesk::CTechTreeMgr* ZslNative_CTechTreeMgr_Get()
{
    // Get returns a reference, so the script always receives a manager here. It is shared and
    // borrowed, and must not be deleted.
    return &Vesk::CTechTreeMgr::Get();
}
int32_t ZslNative_CTechTreeMgr_GetFilterIdx(Vesk::CTechTreeMgr* p_pxSelf, const YStr& p_ksrPath)
{
    return p_pxSelf->GetFilterIdx(p_ksrPath);
}
YStr ZslNative_CTechTreeMgr_GetFilterPath(Vesk::CTechTreeMgr* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The range is that of the manager's NumFilters, not of its NumEntries. With 10 filters,
    // indexes 0 to 9 return a path, and 10 raises the error with an empty string.
    return BndIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumFilters()) ? p_pxSelf->GetFilterPath(p_iIdx) : YStr();
}
Vesk::CTechTree ZslNative_CTechTreeMgr_GetTechTree(Vesk::CTechTreeMgr* p_pxSelf, const Vesk::CTechTreeDef& p_krxTTDef,
                                                   const Vesk::CTechTree& p_krxStartTT)
{
    // Scripts see this as an overload of GetTechTree, but it calls BuildTechTree, with the start
    // tree as a second, read-only input. The result comes back by value, so it is a separate tree
    // object.
    return p_pxSelf->BuildTechTree(p_krxTTDef, p_krxStartTT);
}
// Without a start tree the manager's GetTechTree is used instead of BuildTechTree, so a change to
// one path doesn't reach the other by itself.
Vesk::CTechTree ZslNative_CTechTreeMgr_GetTechTree_2(Vesk::CTechTreeMgr* p_pxSelf, const Vesk::CTechTreeDef& p_krxTTDef)
{
    return p_pxSelf->GetTechTree(p_krxTTDef);
}
// Don't use this number as the limit for GetFilterPath, which is tested against NumFilters.
int32_t ZslNative_CTechTreeMgr_NumEntries(Vesk::CTechTreeMgr* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
