/*
 * Saves and loads the whole trigger manager through a YArc, and runs a clipboard for one item on
 * the same trigger, record and folder forms. The full form holds the key managers if asked for,
 * then the triggers, then the folder tree, whose guid references need the triggers to be read
 * before it. Loading fills a scratch manager and takes over its contents at the end; pasting a
 * folder likewise collects the new triggers aside before adopting them. m_iClipboardType tells
 * what the clipboard holds and which paste accepts it.
 */
#include "zem/zemTriggerDescMgr.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemCmdLayout.h"
#include "zemCmdGameRecords.h"
#include "zemTriggerDescForms.h"

namespace ZEM {

namespace {

const char* const kpkTrigMgrFormChannel = "Zem.Shared.Trigger";

// Records read into the scratch manager use its key managers, which die with it, so each record
// has to be pointed at those of the manager that takes it over.
void TrigMgrFormRebind(CTriggerDesc& p_rxTrigger, CTriggerDescMgr& p_rxMgr)
{
    p_rxTrigger.m_pxMgr = &p_rxMgr;
    for (std::unique_ptr<CTriggerRecord>& rpxRecord : p_rxTrigger.m_vpxConditions) {
        rpxRecord->m_xParams.RebindKeyMgr(&p_rxMgr.ConditionKeys());
    }
    for (std::unique_ptr<CTriggerRecord>& rpxRecord : p_rxTrigger.m_vpxActions) {
        rpxRecord->m_xParams.RebindKeyMgr(&p_rxMgr.ActionKeys());
    }
}

}  // namespace

bool CTriggerDescMgr::DoYArc(YArc& p_rxArc)
{
    return p_rxArc.Writing() ? WriteForm(p_rxArc, false) : ReadForm(p_rxArc, false, CTriggerFormLimit::kiUnbounded);
}

bool CTriggerDescMgr::DoYArcWithKeys(YArc& p_rxArc, int64_t p_iEnd)
{
    return p_rxArc.Writing() ? WriteForm(p_rxArc, true) : ReadForm(p_rxArc, true, p_iEnd);
}

bool CTriggerDescMgr::WriteForm(YArc& p_rxArc, bool p_bWithKeys)
{
    if (p_bWithKeys) {
        CTypedFixKeyMgr::DoYArc(p_rxArc);
        m_xActionKeys.DoYArc(p_rxArc);
    }
    uint32_t iCount = static_cast<uint32_t>(m_vpxTriggers.size());
    ::DoYArc(p_rxArc, iCount);
    const CTriggerFormLimit xLimit;
    for (std::unique_ptr<CTriggerDesc>& rpxTrigger : m_vpxTriggers) {
        rpxTrigger->DoYArc(p_rxArc, p_bWithKeys, xLimit);
    }
    CTriggerFolderForm xForm;
    return TriggerDoFolder(p_rxArc, *m_pxRoot, xForm, 1);
}

bool CTriggerDescMgr::ReadForm(YArc& p_rxArc, bool p_bWithKeys, int64_t p_iEnd)
{
    // Everything goes into a scratch manager first: a damaged form leaves
    // this one as it was.
    auto pxScratch = std::make_unique<CTriggerDescMgr>();
    if (p_bWithKeys) {
        pxScratch->CTypedFixKeyMgr::DoYArc(p_rxArc);
        pxScratch->m_xActionKeys.DoYArc(p_rxArc);
    } else {
        // With no keys in the form, the records are read against copies of the current key
        // managers.
        static_cast<CTypedFixKeyMgr&>(*pxScratch) = *this;
        pxScratch->m_xActionKeys = m_xActionKeys;
    }
    const CTriggerFormLimit xLimit(p_iEnd);
    uint32_t iCount = 0;
    ::DoYArc(p_rxArc, iCount);
    if (!p_rxArc.Reading() || !xLimit.Fits(p_rxArc, iCount, CTriggerDesc::kiMinBytes, "triggers")) {
        LogPrint(kpkTrigMgrFormChannel, kiLogError, "trigger descriptions refused");
        return false;
    }
    for (uint32_t i = 0; i < iCount; ++i) {
        auto pxTrigger = std::make_unique<CTriggerDesc>(pxScratch.get());
        if (!pxTrigger->DoYArc(p_rxArc, p_bWithKeys, xLimit)) {
            LogPrint(kpkTrigMgrFormChannel, kiLogError, "trigger descriptions refused at trigger %u", i);
            return false;
        }
        pxScratch->m_vpxTriggers.push_back(std::move(pxTrigger));
    }
    CTriggerFolderForm xForm;
    xForm.m_xLimit = xLimit;
    xForm.m_pxKeys = pxScratch.get();
    xForm.m_pvpxTriggers = &pxScratch->m_vpxTriggers;
    if (!TriggerDoFolder(p_rxArc, *pxScratch->m_pxRoot, xForm, 1)) {
        LogPrint(kpkTrigMgrFormChannel, kiLogError, "trigger folders refused");
        return false;
    }
    // No refusal happens past this point. The old triggers and folders are freed below, so
    // pointers to them kept elsewhere are no longer valid after a successful load.
    if (p_bWithKeys) {
        static_cast<CTypedFixKeyMgr&>(*this) = *pxScratch;
        m_xActionKeys = pxScratch->m_xActionKeys;
    }
    m_vpxTriggers = std::move(pxScratch->m_vpxTriggers);
    m_pxRoot = std::move(pxScratch->m_pxRoot);
    for (std::unique_ptr<CTriggerDesc>& rpxTrigger : m_vpxTriggers) {
        TrigMgrFormRebind(*rpxTrigger, *this);
    }
    TriggerCollectFreeNumbers(m_vpxTriggers, m_viFreeNumbers);
    return true;
}

// Includes the key managers, as ReadCmd22 reads them back first.
bool CTriggerDescMgr::BuildCmd22(CEvtPointer& po_rxOut)
{
    return BuildSGameCmd22(po_rxOut, [this](YArc& p_rxArc) { DoYArcWithKeys(p_rxArc); });
}

bool CTriggerDescMgr::ReadCmd22(const CMsgBlock& p_krBlock)
{
    // The payload's size bounds every count; the form takes itself over
    // only once complete.
    bool bTaken = false;
    const int64_t iEnd = static_cast<int64_t>(GetCmdPayloadSize(p_krBlock));
    // The callback returns nothing, so bTaken carries the form's own result out; a command that
    // was read well can still hold a refused form.
    return ReadSGameCmd22(p_krBlock, [&](YArc& p_rxArc) { bTaken = DoYArcWithKeys(p_rxArc, iEnd); }) && bTaken;
}

// ---- clipboard ----

void CTriggerDescMgr::FreeClipboard()
{
    m_xClipboard.Close();
    m_iClipboardType = CDT_Free;
}

// Drops the old contents before the open, so a failed open leaves the clipboard empty. The copy
// methods test for null first, and in that case the old contents stay.
bool CTriggerDescMgr::OpenClipboardWrite(YArc& p_rxArc)
{
    FreeClipboard();
    return p_rxArc.OpenWrite(&m_xClipboard);
}

bool CTriggerDescMgr::OpenClipboardRead(YArc& p_rxArc)
{
    if (m_iClipboardType == CDT_Free || m_xClipboard.GetSize() <= 0) {
        return false;
    }
    // Each read starts from the beginning, so the same contents can be pasted more than once.
    m_xClipboard.Seek(0);
    return p_rxArc.OpenRead(&m_xClipboard);
}

bool CTriggerDescMgr::CopyToClipbord(CTriggerDesc* p_pxTrigger)
{
    YArc xArc;
    if (p_pxTrigger == nullptr || !OpenClipboardWrite(xArc)) {
        return false;
    }
    const bool bDone = p_pxTrigger->DoYArc(xArc, false, CTriggerFormLimit());
    // The type is set only after the write; a failed copy stays CDT_Free, which OpenClipboardRead
    // refuses.
    m_iClipboardType = bDone ? CDT_Trigger : CDT_Free;
    return bDone;
}

bool CTriggerDescMgr::CopyToClipbord(CTriggerNode* p_pxNode)
{
    YArc xArc;
    if (p_pxNode == nullptr || !OpenClipboardWrite(xArc)) {
        return false;
    }
    CTriggerFolderForm xForm;
    // Inline, so a paste doesn't depend on the copied triggers still existing. A trigger listed in
    // two of the folders is written twice and comes back as two triggers.
    xForm.m_bInline = true;
    const bool bDone = TriggerDoFolder(xArc, *p_pxNode, xForm, 1);
    m_iClipboardType = bDone ? CDT_Node : CDT_Free;
    return bDone;
}

bool CTriggerDescMgr::CopyConditionToClipbord(CTriggerRecord* p_pxCondition)
{
    YArc xArc;
    if (p_pxCondition == nullptr || !OpenClipboardWrite(xArc)) {
        return false;
    }
    // Conditions use this manager itself as their key manager, actions use m_xActionKeys.
    // PasteRecord chooses the same way.
    const bool bDone = p_pxCondition->DoYArcRecord(xArc, *this);
    m_iClipboardType = bDone ? CDT_Condition : CDT_Free;
    return bDone;
}

bool CTriggerDescMgr::CopyActionToClipbord(CTriggerRecord* p_pxAction)
{
    YArc xArc;
    if (p_pxAction == nullptr || !OpenClipboardWrite(xArc)) {
        return false;
    }
    const bool bDone = p_pxAction->DoYArcRecord(xArc, m_xActionKeys);
    m_iClipboardType = bDone ? CDT_Action : CDT_Free;
    return bDone;
}

bool CTriggerDescMgr::PasteFromClipboard(CTriggerNode* p_pxTarget)
{
    YArc xArc;
    if (p_pxTarget == nullptr || (m_iClipboardType != CDT_Trigger && m_iClipboardType != CDT_Node) ||
        !OpenClipboardRead(xArc)) {
        return false;
    }
    CTriggerFolderForm xForm;
    xForm.m_bInline = true;
    xForm.m_xLimit = CTriggerFormLimit(m_xClipboard.GetSize());
    xForm.m_pxKeys = this;
    // Triggers read by the folder form wait here. If the form is refused, vpxNew and pxNode are
    // destroyed on return and the manager's triggers and tree are unchanged.
    TriggerList vpxNew;
    xForm.m_pvpxTriggers = &vpxNew;
    if (m_iClipboardType == CDT_Trigger) {
        auto pxTrigger = std::make_unique<CTriggerDesc>(this);
        if (!pxTrigger->DoYArc(xArc, false, xForm.m_xLimit)) {
            return false;
        }
        MakeGuid(pxTrigger->m_xGuid);
        // Named before it is adopted, so it needs no exception in the search: Gate becomes
        // Gate_#0, or Gate_#1 if that is taken.
        pxTrigger->m_sName = UniqueTriggerName(pxTrigger->m_sName, 0, nullptr);
        p_pxTarget->AddTrigger(AdoptTrigger(std::move(pxTrigger)));
        return true;
    }
    auto pxNode = std::make_unique<CTriggerNode>(YStr("NewNode"));
    if (!TriggerDoFolder(xArc, *pxNode, xForm, 1)) {
        return false;
    }
    // Must come before RenameUniqueBelow, because NameTaken searches m_vpxTriggers and has to see
    // the pasted triggers too. Their guids were made while reading.
    for (std::unique_ptr<CTriggerDesc>& rpxTrigger : vpxNew) {
        AdoptTrigger(std::move(rpxTrigger));
    }
    int32_t iK = 1;
    const YStr sBase = pxNode->m_sName;
    // Only the top folder gets a new name, checked against the target's children: Area becomes
    // Area_#1, and a second paste Area_#2. Its subfolders keep theirs.
    YStr sName = YStr::Create("%s_#%d", sBase.c_str(), iK);
    while (p_pxTarget->GetChildIdx(sName) >= 0 && iK < INT32_MAX) {
        sName = YStr::Create("%s_#%d", sBase.c_str(), ++iK);
    }
    pxNode->m_sName = sName;
    RenameUniqueBelow(*p_pxTarget->AddChild(std::move(pxNode)));
    return true;
}

// Two pasted triggers both called Gate become Gate_#1 and Gate_#2, since the first already has its
// new name when the second is checked.
void CTriggerDescMgr::RenameUniqueBelow(CTriggerNode& p_rxNode)
{
    for (CTriggerDesc* pxTrigger : p_rxNode.m_vpxTriggers) {
        pxTrigger->m_sName = UniqueTriggerName(pxTrigger->m_sName, 1, pxTrigger);
    }
    for (std::unique_ptr<CTriggerNode>& rpxChild : p_rxNode.m_vpxChildren) {
        RenameUniqueBelow(*rpxChild);
    }
}

bool CTriggerDescMgr::NameTaken(const YStr& p_krName, const CTriggerDesc* p_pkExcept) const
{
    for (const std::unique_ptr<CTriggerDesc>& krpxTrigger : m_vpxTriggers) {
        if (krpxTrigger.get() != p_pkExcept && krpxTrigger->m_sName == p_krName) {
            return true;
        }
    }
    return false;
}

// A suffix is added and never replaced, so a pasted copy of Gate_#0 is first tried as Gate_#0_#0.
// The count ends at INT32_MAX, and that name is returned even if taken.
YStr CTriggerDescMgr::UniqueTriggerName(const YStr& p_krBase, int32_t p_iFirstK, const CTriggerDesc* p_pkExcept) const
{
    int32_t iK = p_iFirstK;
    YStr sName = YStr::Create("%s_#%d", p_krBase.c_str(), iK);
    while (NameTaken(sName, p_pkExcept) && iK < INT32_MAX) {
        sName = YStr::Create("%s_#%d", p_krBase.c_str(), ++iK);
    }
    return sName;
}

int32_t CTriggerDescMgr::PasteConditionFromClipboard(CTriggerDesc* p_pxTrigger)
{
    return PasteRecord(p_pxTrigger, false, 0);
}

int32_t CTriggerDescMgr::PasteActionFromClipboard(CTriggerDesc* p_pxTrigger, int32_t p_iDifficulty)
{
    return PasteRecord(p_pxTrigger, true, p_iDifficulty);
}

// A copied condition can be pasted as an action and the other way round: p_bAction alone picks the
// key manager and the list. Returns -1 if the clipboard or the read refuses, otherwise the result
// of the add.
int32_t CTriggerDescMgr::PasteRecord(CTriggerDesc* p_pxTrigger, bool p_bAction, int32_t p_iDifficulty)
{
    YArc xArc;
    if (p_pxTrigger == nullptr || (m_iClipboardType != CDT_Condition && m_iClipboardType != CDT_Action) ||
        !OpenClipboardRead(xArc)) {
        return -1;
    }
    auto pxRecord = std::make_unique<CTriggerRecord>();
    if (!pxRecord->DoYArcRecord(xArc, p_bAction ? m_xActionKeys : ConditionKeys())) {
        return -1;
    }
    if (!p_bAction) {
        return p_pxTrigger->AddCondition(std::move(pxRecord));
    }
    // Set after the read, so the difficulty asked for replaces the one that was copied.
    pxRecord->m_xParams.SetValue(YStr("difficulty"), p_iDifficulty);
    return p_pxTrigger->AddAction(std::move(pxRecord));
}

}  // namespace ZEM
