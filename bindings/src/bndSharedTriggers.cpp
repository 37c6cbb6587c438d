// Natives of a trigger description and its conditions and actions. An index
// outside a list raises VM error 6 and changes nothing; a kept trigger or
// item reports error 4 once deleted. The edge setter replaces the whole flag
// word, as levels' scripts expect.
#include "bndShared.zslbind.h"
#include "zsl/zslVMError.h"

#include <memory>

namespace {

// With a count of 2, the indexes 0 and 1 pass, while 2 and -1 raise the error; an empty list
// accepts none. The caller must take the count from the list it is about to use and must skip its
// access on false.
bool BndTriggerIndexOk(CBindCall& p_rxCall, int32_t p_iIndex, int32_t p_iCount)
{
    if (p_iIndex < 0 || p_iIndex >= p_iCount) {
        // The error is raised on the script's call, yet this function still returns normally, so
        // the false below is what protects the list.
        p_rxCall.Raise(kiVMErrArrayBounds);
        return false;
    }
    return true;
}

// An item of another trigger is added as a copy: each list owns its items.
std::unique_ptr<ZEM::CTriggerRecord> BndTriggerItemCopy(const ZEM::CTriggerRecord* p_pkItem)
{
    // A null item gives a null copy, which the callers hand straight to AddAction or AddCondition.
    if (p_pkItem == nullptr) {
        return nullptr;
    }
    // The copy is built field by field from a fresh record. m_xScriptLife is left out on purpose
    // of the result: the copy has a life of its own, so deleting the source does not end it. A
    // field added to the record must be added here as well, or it is lost when an item is added.
    auto pxCopy = std::make_unique<ZEM::CTriggerRecord>();
    pxCopy->m_dwType = p_pkItem->m_dwType;
    pxCopy->m_sName = p_pkItem->m_sName;
    pxCopy->m_sDesc = p_pkItem->m_sDesc;
    pxCopy->m_xParams = p_pkItem->m_xParams;
    // The caller receives sole ownership and moves it into the list of the trigger.
    return pxCopy;
}

}  // namespace

// CTriggerDesc
int32_t ZslNative_CTriggerDesc_AddAction(ZEM::CTriggerDesc* p_pxSelf, ZEM::CTriggerRecord* p_pxAction)
{
    // The script's record stays where it is, and the trigger takes over the copy. Handing over the
    // raw pointer instead would leave two owners for one record.
    return p_pxSelf->AddAction(BndTriggerItemCopy(p_pxAction));
}
int32_t ZslNative_CTriggerDesc_AddAction_2(ZEM::CTriggerDesc* p_pxSelf, const CFourCC& p_xType)
{
    // Creates an action from its type code alone; GetValue unpacks the CFourCC into the plain
    // number the trigger works with.
    return p_pxSelf->AddAction(p_xType.GetValue());
}
int32_t ZslNative_CTriggerDesc_AddCondition(ZEM::CTriggerDesc* p_pxSelf, const CFourCC& p_xType)
{
    // For conditions the type code is the first overload and the record the second, the reverse of
    // AddAction. The suffix has to match the script declaration, so the two pairs cannot be
    // aligned by eye.
    return p_pxSelf->AddCondition(p_xType.GetValue());
}
int32_t ZslNative_CTriggerDesc_AddCondition_2(ZEM::CTriggerDesc* p_pxSelf, ZEM::CTriggerRecord* p_pxCondition)
{
    return p_pxSelf->AddCondition(BndTriggerItemCopy(p_pxCondition));
}
void ZslNative_CTriggerDesc_ClearActions(ZEM::CTriggerDesc* p_pxSelf)
{
    p_pxSelf->ClearActions();
}
void ZslNative_CTriggerDesc_ClearConditions(ZEM::CTriggerDesc* p_pxSelf)
{
    p_pxSelf->ClearConditions();
}
void ZslNative_CTriggerDesc_DelAction(ZEM::CTriggerDesc* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The count is read at the time of the call. After a deletion the list is shorter, so a script
    // that deletes in a loop should run from the last index down.
    if (BndTriggerIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumActions())) {
        p_pxSelf->DelAction(p_iIdx);
    }
}
void ZslNative_CTriggerDesc_DelCondition(ZEM::CTriggerDesc* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // Conditions are checked against their own count; an index that is valid for the actions may
    // be outside this list.
    if (BndTriggerIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumConditions())) {
        p_pxSelf->DelCondition(p_iIdx);
    }
}
int32_t ZslNative_CTriggerDesc_FindAction(ZEM::CTriggerDesc* p_pxSelf, ZEM::CTriggerRecord* p_pxAction)
{
    return p_pxSelf->FindAction(p_pxAction);
}
ZEM::CTriggerRecord* ZslNative_CTriggerDesc_GetAction(ZEM::CTriggerDesc* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The record returned still belongs to the trigger's list. Adding it to another trigger goes
    // through the copy above. A bad index gives null along with the error.
    return BndTriggerIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumActions()) ? p_pxSelf->GetAction(p_iIdx) : nullptr;
}
ZEM::CTriggerRecord* ZslNative_CTriggerDesc_GetCondition(ZEM::CTriggerDesc* p_pxSelf, CBindCall& p_rxCall,
                                                         int32_t p_iIdx)
{
    return BndTriggerIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumConditions()) ? p_pxSelf->GetCondition(p_iIdx) : nullptr;
}
YStr ZslNative_CTriggerDesc_GetDesc(ZEM::CTriggerDesc* p_pxSelf)
{
    return p_pxSelf->GetDesc();
}
uint32_t ZslNative_CTriggerDesc_GetEdgeType(ZEM::CTriggerDesc* p_pxSelf)
{
    // Returns the whole flag word and not just an edge part, so it may hold bits a script did not
    // expect.
    return p_pxSelf->m_dwFlags;
}
YStr ZslNative_CTriggerDesc_GetExpression(ZEM::CTriggerDesc* p_pxSelf)
{
    return p_pxSelf->GetExpression();
}
CGuid ZslNative_CTriggerDesc_GetGuid(ZEM::CTriggerDesc* p_pxSelf)
{
    // Returned by value: a script can keep the GUID and use it with the manager to find the
    // trigger again.
    return p_pxSelf->m_xGuid;
}
bool ZslNative_CTriggerDesc_GetMultiDifficulty(ZEM::CTriggerDesc* p_pxSelf)
{
    return p_pxSelf->GetMultiDifficulty();
}
YStr ZslNative_CTriggerDesc_GetName(ZEM::CTriggerDesc* p_pxSelf)
{
    return p_pxSelf->m_sName;
}
bool ZslNative_CTriggerDesc_GetRandomAction(ZEM::CTriggerDesc* p_pxSelf)
{
    return p_pxSelf->GetRandomAction();
}
bool ZslNative_CTriggerDesc_IsCompleteDisabled(ZEM::CTriggerDesc* p_pxSelf)
{
    return p_pxSelf->IsCompleteDisabled();
}
void ZslNative_CTriggerDesc_MoveAction(ZEM::CTriggerDesc* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx, bool p_bUp)
{
    // Only the starting index is checked here. What happens to the first item moved up or the last
    // one moved down is decided in MoveAction.
    if (BndTriggerIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumActions())) {
        p_pxSelf->MoveAction(p_iIdx, p_bUp);
    }
}
void ZslNative_CTriggerDesc_MoveCondition(ZEM::CTriggerDesc* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx, bool p_bUp)
{
    if (BndTriggerIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumConditions())) {
        p_pxSelf->MoveCondition(p_iIdx, p_bUp);
    }
}
int32_t ZslNative_CTriggerDesc_NumActions(ZEM::CTriggerDesc* p_pxSelf)
{
    return p_pxSelf->NumActions();
}
int32_t ZslNative_CTriggerDesc_NumConditions(ZEM::CTriggerDesc* p_pxSelf)
{
    return p_pxSelf->NumConditions();
}
void ZslNative_CTriggerDesc_SetCompleteDisabled(ZEM::CTriggerDesc* p_pxSelf, bool p_bVal)
{
    // Goes through the setter, in contrast to the flag word and the name, which are written
    // directly to their fields.
    p_pxSelf->SetCompleteDisabled(p_bVal);
}
void ZslNative_CTriggerDesc_SetDesc(ZEM::CTriggerDesc* p_pxSelf, const YStr& p_ksrDesc)
{
    p_pxSelf->SetDesc(p_ksrDesc);
}
void ZslNative_CTriggerDesc_SetEdgeType(ZEM::CTriggerDesc* p_pxSelf, uint32_t p_dwType)
{
    // Nothing is merged: with a flag word of 5, setting 2 leaves 2 and not 7. A script that wants
    // to keep the other bits has to read them with GetEdgeType, change them and write the sum
    // back. Merging here would alter what existing scripts get.
    p_pxSelf->m_dwFlags = p_dwType;
}
void ZslNative_CTriggerDesc_SetExpression(ZEM::CTriggerDesc* p_pxSelf, const YStr& p_ksrExp)
{
    p_pxSelf->SetExpression(p_ksrExp);
}
void ZslNative_CTriggerDesc_SetMultiDifficulty(ZEM::CTriggerDesc* p_pxSelf, bool p_bOn)
{
    p_pxSelf->SetMultiDifficulty(p_bOn);
}
void ZslNative_CTriggerDesc_SetName(ZEM::CTriggerDesc* p_pxSelf, const YStr& p_ksrName)
{
    // Written straight to the field, with no check for an empty name or one that another trigger
    // already uses.
    p_pxSelf->m_sName = p_ksrName;
}
void ZslNative_CTriggerDesc_SetRandomAction(ZEM::CTriggerDesc* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->SetRandomAction(p_bEnable);
}

// CTriggerDesc.CCondition and CTriggerDesc.CAction: the same record. The
// parameter set is tied to the item's life.
#define BND_TRIGGER_ITEM_NATIVES(ITEM)                                                                           \
    YStr ZslNative_CTriggerDesc_##ITEM##_GetDesc(ZEM::CTriggerRecord* p_pxSelf)                                  \
    {                                                                                                            \
        return p_pxSelf->m_sDesc;                                                                                \
    }                                                                                                            \
    YStr ZslNative_CTriggerDesc_##ITEM##_GetName(ZEM::CTriggerRecord* p_pxSelf)                                  \
    {                                                                                                            \
        return p_pxSelf->m_sName;                                                                                \
    }                                                                                                            \
    ZEM::CAttribs* ZslNative_CTriggerDesc_##ITEM##_GetParams(ZEM::CTriggerRecord* p_pxSelf, CBindCall& p_rxCall) \
    {                                                                                                            \
        p_rxCall.TieResult(p_pxSelf->m_xScriptLife.Get());                                                       \
        return &p_pxSelf->m_xParams;                                                                             \
    }                                                                                                            \
    CFourCC ZslNative_CTriggerDesc_##ITEM##_GetType(ZEM::CTriggerRecord* p_pxSelf)                               \
    {                                                                                                            \
        return CFourCC(p_pxSelf->m_dwType);                                                                      \
    }                                                                                                            \
    void ZslNative_CTriggerDesc_##ITEM##_SetDesc(ZEM::CTriggerRecord* p_pxSelf, const YStr& p_ksrDesc)           \
    {                                                                                                            \
        p_pxSelf->m_sDesc = p_ksrDesc;                                                                           \
    }                                                                                                            \
    void ZslNative_CTriggerDesc_##ITEM##_SetName(ZEM::CTriggerRecord* p_pxSelf, const YStr& p_ksrName)           \
    {                                                                                                            \
        p_pxSelf->m_sName = p_ksrName;                                                                           \
    }

// Each use pastes its argument into the names, so this one yields
// ZslNative_CTriggerDesc_CCondition_GetDesc and its siblings, and the next the same set for
// CAction. GetParams returns a pointer into the record, so it first ties the result to the
// record's m_xScriptLife; without that, a script could go on using the parameters after the item
// was deleted. The texts are returned as values and need no such tie.
BND_TRIGGER_ITEM_NATIVES(CCondition)
BND_TRIGGER_ITEM_NATIVES(CAction)
#undef BND_TRIGGER_ITEM_NATIVES
