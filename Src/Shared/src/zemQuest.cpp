/*
 * Keeps quests as attribute sets under a GUID, in a list that CQuestMgr owns. A quest reports flag
 * changes to its owner through OnQuestChanged and asks it for display text through LookUpText; the
 * manager's own versions here do nothing and find no text, so the quest's attributes serve
 * instead. Changes from a message enter through ReadQuestChanges, which finds or creates the
 * quest, fills it and ends in the same OnQuestChanged. Quest pointers handed out stay owned by the
 * manager and dangle after RemoveQuest or Reset.
 */
#include "zem/zemQuest.h"

#include "yem/yArc.h"
#include "zem/zemLog.h"
#include "zemCmdGameRecords.h"

#include <algorithm>
#include <utility>

namespace ZEM {

CQuest::CQuest(const CGuid& p_krGuid) : m_xGuid(p_krGuid)
{
    SetValue("visible", false);
    SetValue("accomplished", false);
    SetValue("unaccomplishable", false);
}

void CQuest::DoYArc(YArc& p_rxArc)
{
    int32_t iUnused = 0;
    ::DoYArc(p_rxArc, iUnused);
    CGuid xGuid = m_xGuid;
    uint8_t viBytes[CGuid::kiBytes];
    std::copy(xGuid.GetBytes(), xGuid.GetBytes() + CGuid::kiBytes, viBytes);
    p_rxArc.DoData(viBytes, sizeof viBytes);
    CGameAttribs::DoYArc(p_rxArc);
    // The bytes go back into the GUID only after a read that is still good at the end, so a broken
    // archive leaves the old GUID in place.
    if (p_rxArc.Reading() && p_rxArc.IsOpen()) {
        m_xGuid.SetBytes(viBytes);
    }
}

void CQuest::SetFlag(const char* p_pkKey, bool p_bOn)
{
    const YStr ksKey(p_pkKey);
    // The index test comes first so that a key not stored yet is written and reported even when
    // the new value is false.
    if (FindIndex(ksKey) >= 0 && GetValueBool(ksKey) == p_bOn) {
        return;
    }
    SetValue(ksKey, p_bOn);
    if (m_pxOwner != nullptr) {
        m_pxOwner->OnQuestChanged(*this);
    }
}

YStr CQuest::LookUpOr(const char* p_pkSuffix, const char* p_pkKey) const
{
    YStr sText;
    // For a quest named "Mill" and the suffix "_Headline" the key is "_Mill_Headline". The text
    // counts only when the owner returns true, because LookUpText may fill it on failure too.
    if (m_pxOwner != nullptr && m_pxOwner->LookUpText("_" + GetName() + p_pkSuffix, sText)) {
        return sText;
    }
    return GetValue(p_pkKey);
}

YStr CQuest::GetHeadline() const
{
    return LookUpOr("_Headline", "headline");
}

YStr CQuest::GetAdditionalInfo() const
{
    return LookUpOr("_AdditionalInfo", "additionalInfo");
}

CQuest* CQuestMgr::NewQuestRef()
{
    return NewQuestRef(CQuest::NewGuid());
}

void CQuest::Dump() const
{
    DumpPrint("Quest: '%s', accomplished: %d, unaccomplishable: %d, visible: %d", GetName().c_str(),
              IsAccomplished() ? 1 : 0, IsUnaccomplishable() ? 1 : 0, IsVisible() ? 1 : 0);
}

CQuestMgr::~CQuestMgr() = default;

void CQuestMgr::Reset()
{
    m_vxQuests.clear();
}

void CQuestMgr::RemoveQuest(const CGuid& p_krGuid)
{
    const int32_t kiIndex = FindQuestIndex(p_krGuid);
    if (kiIndex >= 0) {
        m_vxQuests.erase(m_vxQuests.begin() + kiIndex);
    }
}

void CQuestMgr::SwapQuests(const CGuid& p_krA, const CGuid& p_krB)
{
    const int32_t kiA = FindQuestIndex(p_krA);
    const int32_t kiB = FindQuestIndex(p_krB);
    if (kiA < 0 || kiB < 0) {
        return;
    }
    // Only the owning pointers change places, so a CQuest pointer held elsewhere still points to
    // the same quest.
    std::swap(m_vxQuests[static_cast<size_t>(kiA)], m_vxQuests[static_cast<size_t>(kiB)]);
}

void CQuestMgr::OnQuestChanged(CQuest&) {}

bool CQuestMgr::LookUpText(const YStr& p_krKey, YStr& po_rsText) const
{
    po_rsText = p_krKey;
    return false;
}

CQuest* CQuestMgr::GetQuest(const CGuid& p_krGuid) const
{
    const int32_t kiIndex = FindQuestIndex(p_krGuid);
    return kiIndex >= 0 ? m_vxQuests[static_cast<size_t>(kiIndex)].get() : nullptr;
}

CQuest* CQuestMgr::GetQuest(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumQuests()) {
        return nullptr;
    }
    return m_vxQuests[static_cast<size_t>(p_iIndex)].get();
}

CQuest* CQuestMgr::GetQuest(const YStr& p_krName) const
{
    for (const std::unique_ptr<CQuest>& krQuest : m_vxQuests) {
        if (krQuest->GetName() == p_krName) {
            return krQuest.get();
        }
    }
    return nullptr;
}

// Does not look for an existing quest with this GUID. A duplicate would be hidden from lookups by
// GUID, which stop at the first match, so ReadQuestChanges searches before it calls this.
CQuest* CQuestMgr::NewQuestRef(const CGuid& p_krGuid)
{
    m_vxQuests.push_back(std::make_unique<CQuest>(p_krGuid));
    m_vxQuests.back()->SetOwner(this);
    return m_vxQuests.back().get();
}

int32_t CQuestMgr::FindQuestIndex(const CGuid& p_krGuid) const
{
    for (size_t i = 0; i < m_vxQuests.size(); ++i) {
        if (m_vxQuests[i]->GetGuid() == p_krGuid) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

CQuest* CQuestMgr::ReadQuestChanges(const CMsgBlock& p_krBlock, bool p_bSettle)
{
    CGuid xGuid;
    CGameAttribs xScratch;
    // The first pass reads into a scratch set: it yields the GUID and proves the block readable
    // before any quest is created or altered. The second pass applies the same block to the real
    // quest.
    if (!ReadSGameCmd53(p_krBlock, xGuid, [&](YArc& p_rxArc) { xScratch.DoYArcChanges(p_rxArc, true); })) {
        return nullptr;
    }
    CQuest* pxQuest = GetQuest(xGuid);
    if (pxQuest == nullptr) {
        pxQuest = NewQuestRef(xGuid);
    }
    ReadSGameCmd53(p_krBlock, xGuid, [&](YArc& p_rxArc) { pxQuest->DoYArcChanges(p_rxArc, p_bSettle); });
    OnQuestChanged(*pxQuest);
    return pxQuest;
}

}  // namespace ZEM
