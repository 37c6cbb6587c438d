/*
 * Moves a folder tree through a YArc, with one code path for writing and reading, and rebuilds the
 * list of unused trigger numbers from the trigger names. TriggerDoFolder recurses: begin marker,
 * name, trigger count and triggers, child count and children, end marker. Triggers go out as guid
 * references, which a read resolves against a list filled beforehand, or inline, where a read
 * creates each trigger and adds it to that list. A refused marker, count or depth drops the
 * archive, and a failed read leaves a partly filled node for the caller to discard.
 */
#include "zemTriggerDescForms.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemTriggerDescMgr.h"

#include <algorithm>
#include <cstring>

namespace ZEM {

namespace {

const char* const kpkTrigFormChannel = "Zem.Shared.Trigger";

// iMarker starts as the expected value, so a write emits it and a read overwrites it before the
// comparison.
bool TrigFormMarker(YArc& p_rxArc, uint16_t p_iExpected)
{
    uint16_t iMarker = p_iExpected;
    DoYArc(p_rxArc, iMarker);
    if (p_rxArc.Reading() && iMarker != p_iExpected) {
        LogPrint(kpkTrigFormChannel, kiLogError, "trigger folder marker %u where %u belongs", iMarker, p_iExpected);
        p_rxArc.Drop();
    }
    return p_rxArc.IsOpen();
}

CTriggerDesc* TrigFormFindGuid(const CTriggerDescMgr::TriggerList& p_krvpxList, const CGuid& p_krGuid)
{
    for (const std::unique_ptr<CTriggerDesc>& krpxTrigger : p_krvpxList) {
        if (krpxTrigger->m_xGuid == p_krGuid) {
            return krpxTrigger.get();
        }
    }
    return nullptr;
}

bool TrigFormWriteTriggers(YArc& p_rxArc, CTriggerNode& p_rxNode, const CTriggerFolderForm& p_krForm)
{
    for (CTriggerDesc* pxTrigger : p_rxNode.m_vpxTriggers) {
        if (p_krForm.m_bInline) {
            pxTrigger->DoYArc(p_rxArc, false, p_krForm.m_xLimit);
        } else {
            CGuid xGuid = pxTrigger->m_xGuid;
            p_rxArc.DoData(&xGuid, CGuid::kiBytes);
        }
    }
    return p_rxArc.IsOpen();
}

// A null result for an unknown guid skips one entry and not the folder: its bytes are already
// consumed, so the next entry starts in the right place.
CTriggerDesc* TrigFormReadTrigger(YArc& p_rxArc, const CTriggerFolderForm& p_krForm)
{
    if (!p_krForm.m_bInline) {
        CGuid xGuid;
        p_rxArc.DoData(&xGuid, CGuid::kiBytes);
        CTriggerDesc* pxFound = p_rxArc.Reading() ? TrigFormFindGuid(*p_krForm.m_pvpxTriggers, xGuid) : nullptr;
        if (p_rxArc.Reading() && pxFound == nullptr) {
            LogPrint(kpkTrigFormChannel, kiLogWarn, "trigger folder names an unknown trigger %s; left out",
                     xGuid.ToString().c_str());
        }
        return pxFound;
    }
    auto pxTrigger = std::make_unique<CTriggerDesc>(p_krForm.m_pxKeys);
    if (!pxTrigger->DoYArc(p_rxArc, false, p_krForm.m_xLimit)) {
        return nullptr;
    }
    // The guid that came with the copied trigger is replaced, otherwise the copy and its source
    // would share one identity.
    p_krForm.m_pxKeys->MakeGuid(pxTrigger->m_xGuid);
    p_krForm.m_pvpxTriggers->push_back(std::move(pxTrigger));
    return p_krForm.m_pvpxTriggers->back().get();
}

bool TrigFormReadTriggers(YArc& p_rxArc, CTriggerNode& p_rxNode, uint32_t p_iCount, const CTriggerFolderForm& p_krForm)
{
    const int64_t iMin = p_krForm.m_bInline ? CTriggerDesc::kiMinBytes : CGuid::kiBytes;
    // Checked before the loop so that a damaged count can't drive it: p_iCount entries take at
    // least p_iCount * iMin bytes.
    if (!p_krForm.m_xLimit.Fits(p_rxArc, p_iCount, iMin, "folder triggers")) {
        p_rxArc.Drop();
        return false;
    }
    bool bFirst = true;
    for (uint32_t i = 0; i < p_iCount && p_rxArc.IsOpen(); ++i) {
        CTriggerDesc* pxTrigger = TrigFormReadTrigger(p_rxArc, p_krForm);
        if (pxTrigger != nullptr && p_rxNode.AddTrigger(pxTrigger) >= 0 && bFirst) {
            // The form has no field for the folder's enabled state; the first trigger that gets
            // listed carries it in its flags. If the first guid is unknown, the second trigger
            // decides.
            p_rxNode.m_bEnabled = (pxTrigger->m_dwFlags & CTriggerDesc::TF_NodeDisabled) == 0;
            bFirst = false;
        }
    }
    return p_rxArc.IsOpen();
}

}  // namespace

bool TriggerDoFolder(YArc& p_rxArc, CTriggerNode& p_rxNode, const CTriggerFolderForm& p_krForm, int32_t p_iDepth)
{
    if (p_iDepth > CTriggerNode::kiMaxDepth) {
        LogPrint(kpkTrigFormChannel, kiLogError, "trigger folders nested deeper than %d", CTriggerNode::kiMaxDepth);
        p_rxArc.Drop();
        return false;
    }
    if (!TrigFormMarker(p_rxArc, CTriggerNode::kiBeginMarker)) {
        return false;
    }
    DoYArc(p_rxArc, p_rxNode.m_sName);
    uint32_t iCount = static_cast<uint32_t>(p_rxNode.m_vpxTriggers.size());
    DoYArc(p_rxArc, iCount);
    const bool bTriggers = p_rxArc.Writing() ? TrigFormWriteTriggers(p_rxArc, p_rxNode, p_krForm)
                                             : TrigFormReadTriggers(p_rxArc, p_rxNode, iCount, p_krForm);
    uint32_t iChildren = static_cast<uint32_t>(p_rxNode.m_vpxChildren.size());
    DoYArc(p_rxArc, iChildren);
    if (!bTriggers || !p_rxArc.IsOpen()) {
        return false;
    }
    if (p_rxArc.Writing()) {
        for (std::unique_ptr<CTriggerNode>& rpxChild : p_rxNode.m_vpxChildren) {
            TriggerDoFolder(p_rxArc, *rpxChild, p_krForm, p_iDepth + 1);
        }
    } else {
        if (!p_krForm.m_xLimit.Fits(p_rxArc, iChildren, CTriggerNode::kiMinBytes, "trigger folders")) {
            p_rxArc.Drop();
            return false;
        }
        for (uint32_t i = 0; i < iChildren; ++i) {
            CTriggerNode* pxChild = p_rxNode.AddChild(std::make_unique<CTriggerNode>(YStr()));
            if (!TriggerDoFolder(p_rxArc, *pxChild, p_krForm, p_iDepth + 1)) {
                return false;
            }
        }
    }
    return TrigFormMarker(p_rxArc, CTriggerNode::kiEndMarker);
}

// Takes the digits after the last underscore, or from the start of a name without one.
// Trigger_001, Trigger_004 and Trigger_004 give 1, 4 and 4, so 2 and 3 are free. Gate_#2 gives 0,
// since '#' ends the parse at once, and reserves nothing.
void TriggerCollectFreeNumbers(const CTriggerDescMgr::TriggerList& p_krvpxList, std::vector<int32_t>& po_rviFree)
{
    constexpr int32_t kiMaxChars = 999;
    std::vector<int32_t> viUsed;
    for (const std::unique_ptr<CTriggerDesc>& krpxTrigger : p_krvpxList) {
        const char* pkName = krpxTrigger->m_sName.c_str();
        const char* pkLast = std::strrchr(pkName, '_');
        const char* pkDigits = pkLast != nullptr ? pkLast + 1 : pkName;
        int64_t iValue = 0;
        for (int32_t i = 0; i < kiMaxChars && pkDigits[i] >= '0' && pkDigits[i] <= '9'; ++i) {
            iValue = std::min<int64_t>(iValue * 10 + (pkDigits[i] - '0'), INT32_MAX);
        }
        // The upper bound also limits the list of gaps, as the last loop runs up to the largest
        // number kept here.
        if (iValue > 0 && iValue <= CTriggerDescMgr::kiMaxFreeNumber) {
            viUsed.push_back(static_cast<int32_t>(iValue));
        }
    }
    std::sort(viUsed.begin(), viUsed.end());
    po_rviFree.clear();
    const int32_t iLargest = viUsed.empty() ? 0 : viUsed.back();
    for (int32_t i = 1; i < iLargest; ++i) {
        if (!std::binary_search(viUsed.begin(), viUsed.end(), i)) {
            po_rviFree.push_back(i);
        }
    }
}

}  // namespace ZEM
