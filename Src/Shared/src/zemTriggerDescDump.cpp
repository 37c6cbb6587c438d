/*
 * Turns the trigger tree into readable dumps. GenerateTriggerInfo walks the folders recursively
 * and records every trigger with its conditions, actions and parameters, while
 * GenerateTriggerBugInfo goes through the flat trigger list and keeps only triggers with an
 * "obj_class" parameter. Both fill a CPropDB, pass it to SaveDump and return its text.
 * DumpHierarchy only prints folder names and counts.
 */
#include "zem/zemTriggerDescMgr.h"

#include "yem/yLog.h"
#include "yem/yPropDB.h"
#include "zem/zemLog.h"

namespace ZEM {

namespace {

const char* const kpkTrigDumpChannel = "Zem.Shared.Trigger";
const char* const kpkTrigDumpInfoFile = "TriggerInfoDump.txt";
const char* const kpkTrigDumpBugFile = "TriggerBugInfoDump.txt";

// Shared by all managers. While it is null, SaveDump writes no file.
CTriggerDescMgr::DumpPathSource g_pfTrigDumpPathSource = nullptr;

// The type code's four characters, the first from the lowest byte; bytes
// that are not printable show as "?".
YStr TrigDumpTypeText(uint32_t p_dwType)
{
    // The fifth character stays 0 and ends the string. For 0x64636261 the lowest byte 0x61 comes
    // first, giving "abcd".
    char acText[5] = {};
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t iByte = static_cast<uint8_t>(p_dwType >> (8 * i));
        acText[i] = iByte >= 0x20 && iByte < 0x7F ? static_cast<char>(iByte) : '?';
    }
    return YStr(acText);
}

// Adds a node named from prefix, number and type, such as "Cond#1_abcd", with the record's name as
// its value and its description and parameters below it.
void TrigDumpRecord(CPropDB::CNode& p_rxParent, const char* p_pkPrefix, int32_t p_iNumber,
                    const CTriggerRecord& p_krRecord)
{
    CPropDB::CNode* pxNode = p_rxParent.AddValue(
        YStr::Create("%s#%d_%s", p_pkPrefix, p_iNumber, TrigDumpTypeText(p_krRecord.m_dwType).c_str()),
        p_krRecord.m_sName);
    pxNode->AddValue(YStr("description"), p_krRecord.m_sDesc);
    const CAttribs& krParams = p_krRecord.m_xParams;
    for (int32_t i = 0; i < krParams.NumEntries(); ++i) {
        const CAttribKeyDef* pkKey =
            krParams.GetKeyMgr() != nullptr ? krParams.GetKeyMgr()->GetKeyDef(krParams.GetTypeCode(), i) : nullptr;
        // A parameter without a key definition is left out, but the numbering follows the entry
        // index, so the numbers may have gaps.
        if (pkKey != nullptr) {
            pxNode->AddValue(
                YStr::Create("param#%d_%s_%s", i + 1, AttribTypeName(pkKey->m_iType), pkKey->m_sName.c_str()),
                krParams.GetValueRecord(i).m_sValue);
        }
    }
}

void TrigDumpTrigger(CPropDB::CNode& p_rxFolder, int32_t p_iNumber, const CTriggerDesc& p_krTrigger)
{
    CPropDB::CNode* pxNode = p_rxFolder.AddValue(YStr::Create("Trig#%d", p_iNumber), p_krTrigger.m_sName);
    pxNode->AddValue(YStr("flags"), static_cast<int32_t>(p_krTrigger.m_dwFlags));
    pxNode->AddValue(YStr("expression"), p_krTrigger.m_sExpression);
    pxNode->AddValue(YStr("description"), p_krTrigger.m_sDesc);
    pxNode->AddValue(YStr("guid"), p_krTrigger.m_xGuid.ToString());
    // Added even for a trigger without conditions, so each dumped trigger has the same layout.
    CPropDB::CNode* pxConditions = pxNode->AddValue(YStr("Conditions"), YStr());
    for (int32_t i = 0; i < p_krTrigger.NumConditions(); ++i) {
        TrigDumpRecord(*pxConditions, "Cond", i + 1, *p_krTrigger.GetCondition(i));
    }
    CPropDB::CNode* pxActions = pxNode->AddValue(YStr("Actions"), YStr());
    for (int32_t i = 0; i < p_krTrigger.NumActions(); ++i) {
        TrigDumpRecord(*pxActions, "Acti", i + 1, *p_krTrigger.GetAction(i));
    }
}

// Lists a folder's own triggers before its subfolders. Subfolders nest below their parent's node,
// and each node also carries its path as value, since all of them are named "Node".
void TrigDumpFolder(CPropDB::CNode& p_rxParent, const CTriggerNode& p_krFolder, const CTriggerDescMgr& p_krMgr)
{
    CPropDB::CNode* pxNode = p_rxParent.AddValue(YStr("Node"), p_krMgr.GetNodePath(&p_krFolder));
    for (int32_t i = 0; i < p_krFolder.NumTriggers(); ++i) {
        TrigDumpTrigger(*pxNode, i + 1, *p_krFolder.GetTrigger(i));
    }
    for (int32_t i = 0; i < p_krFolder.NumChildren(); ++i) {
        TrigDumpFolder(*pxNode, *p_krFolder.GetChild(i), p_krMgr);
    }
}

// Prints a folder before its children, so the output runs depth first from the folder passed in.
void TrigDumpHierarchyOf(const CTriggerNode& p_krFolder)
{
    DumpPrint("NODE: %s ( Children ( %d ) // Trigger ( %d ) )", p_krFolder.GetName().c_str(), p_krFolder.NumChildren(),
              p_krFolder.NumTriggers());
    for (int32_t i = 0; i < p_krFolder.NumChildren(); ++i) {
        TrigDumpHierarchyOf(*p_krFolder.GetChild(i));
    }
}

// The records that carry an "obj_class" parameter; false when none does.
bool TrigDumpObjClasses(CPropDB::CNode& p_rxParent, const char* p_pkPrefix,
                        const CTriggerDesc::RecordList& p_krvpxRecords)
{
    const YStr sKey("obj_class");
    bool bAny = false;
    for (size_t i = 0; i < p_krvpxRecords.size(); ++i) {
        CAttribs& rxParams = p_krvpxRecords[i]->m_xParams;
        if (rxParams.FindEntry(sKey) < 0) {
            continue;
        }
        // The number is the record's position in the full list: if only the third condition has
        // the parameter, it shows as "cond#3".
        CPropDB::CNode* pxNode = p_rxParent.AddValue(YStr::Create("%s#%d", p_pkPrefix, static_cast<int32_t>(i + 1)),
                                                     p_krvpxRecords[i]->m_sName);
        pxNode->AddValue(sKey, rxParams.GetValueAny(sKey));
        bAny = true;
    }
    return bAny;
}

}  // namespace

// Returns the former source, so a caller can put it back later. Null turns saving off.
CTriggerDescMgr::DumpPathSource CTriggerDescMgr::SetDumpPathSource(DumpPathSource p_pfSource)
{
    const DumpPathSource pfOld = g_pfTrigDumpPathSource;
    g_pfTrigDumpPathSource = p_pfSource;
    return pfOld;
}

void CTriggerDescMgr::DumpHierarchy() const
{
    TrigDumpHierarchyOf(*m_pxRoot);
}

// A missing path or a failed save is only logged, so the Generate methods still return their text.
void CTriggerDescMgr::SaveDump(CPropDB& p_rxDB, const char* p_pkName) const
{
    const YStr sPath = g_pfTrigDumpPathSource != nullptr ? g_pfTrigDumpPathSource(p_pkName) : YStr();
    if (sPath.IsEmpty()) {
        LogPrint(kpkTrigDumpChannel, kiLogWarn, "no folder for \"%s\"; not saved", p_pkName);
        return;
    }
    if (!p_rxDB.Save(sPath.c_str()).IsOk()) {
        LogPrint(kpkTrigDumpChannel, kiLogError, "\"%s\" could not be saved", sPath.c_str());
    }
}

YStr CTriggerDescMgr::GenerateTriggerInfo() const
{
    CPropDB xDB;
    TrigDumpFolder(*xDB.GetRoot(), *m_pxRoot, *this);
    SaveDump(xDB, kpkTrigDumpInfoFile);
    return xDB.ToText();
}

// Each trigger's node is added first and removed again if neither its conditions nor its actions
// had anything to show. The numbers come from the trigger list, so skipped triggers leave gaps.
YStr CTriggerDescMgr::GenerateTriggerBugInfo() const
{
    CPropDB xDB;
    for (int32_t i = 0; i < NumTrigger(); ++i) {
        const CTriggerDesc& krTrigger = *m_vpxTriggers[i];
        const YStr sPath = GetNodePath(FindTriggerNode(&krTrigger));
        CPropDB::CNode* pxRoot = xDB.GetRoot();
        CPropDB::CNode* pxTrigger =
            pxRoot->AddValue(YStr::Create("tri#%d %s", i + 1, sPath.c_str()), krTrigger.m_sName);
        // Both lists are processed before the results are tested; joining the calls with || would
        // skip the actions whenever a condition matched.
        const bool bConditions =
            TrigDumpObjClasses(*pxTrigger->AddValue(YStr("Conditions"), YStr()), "cond", krTrigger.m_vpxConditions);
        const bool bActions =
            TrigDumpObjClasses(*pxTrigger->AddValue(YStr("Actions"), YStr()), "act", krTrigger.m_vpxActions);
        if (!bConditions && !bActions) {
            // The node to remove is the last child of the root, because it was the latest one
            // added there.
            pxRoot->DeleteChild(pxRoot->NumChildren() - 1);
        }
    }
    SaveDump(xDB, kpkTrigDumpBugFile);
    return xDB.ToText();
}

}  // namespace ZEM
