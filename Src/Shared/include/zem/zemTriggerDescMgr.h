#pragma once
// The level editor's trigger descriptions: the triggers, their folder tree,
// a private clipboard of one item, the manager form of "SGameCmd" 22 and
// the review dumps. The manager is itself the condition key manager.
#include "qor/qorMemChannel.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemTriggerDesc.h"
#include "zem/zemTriggerNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMsgBlock;
class CEvtPointer;
class CPropDB;

namespace ZEM {

class CTriggerDescMgr : public CTypedFixKeyMgr
{
public:
    using CHierarchyDesc = CTriggerNode;
    using TriggerList = std::vector<std::unique_ptr<CTriggerDesc>>;
    // Makes a fresh guid; false when none could be made.
    using GuidSource = bool (*)(CGuid& po_rxGuid);
    // The full file name for a dump file name; empty: not saved.
    using DumpPathSource = YStr (*)(const char* p_pkName);

    static constexpr int32_t CDT_Free = -1;
    static constexpr int32_t CDT_Trigger = 0;
    static constexpr int32_t CDT_Node = 1;
    static constexpr int32_t CDT_Condition = 2;
    static constexpr int32_t CDT_Action = 3;

    // Numbers beyond this are not offered again as default names.
    static constexpr int32_t kiMaxFreeNumber = 9999;

    static GuidSource SetGuidSource(GuidSource p_pfSource);
    static DumpPathSource SetDumpPathSource(DumpPathSource p_pfSource);

    CTriggerDescMgr();
    ~CTriggerDescMgr() override;
    CTriggerDescMgr(const CTriggerDescMgr&) = delete;
    CTriggerDescMgr& operator=(const CTriggerDescMgr&) = delete;

    // The result is the action file's load.
    bool LoadKeyMgr(const char* p_pkConditionFile, const char* p_pkActionFile);
    CTypedFixKeyMgr& ConditionKeys() { return *this; }
    CTypedFixKeyMgr& ActionKeys() { return m_xActionKeys; }

    // Empty name: the default name. The new trigger's guid.
    CGuid CreateTrigger(const YStr& p_krName = YStr());
    int32_t DeleteTrigger(const CGuid& p_krGuid);
    int32_t NumTrigger() const { return static_cast<int32_t>(m_vpxTriggers.size()); }
    CTriggerDesc* GetTrigger(int32_t p_iIndex) const;
    CTriggerDesc* FindTrigger(const CGuid& p_krGuid) const;
    int32_t FindTriggerIndex(const CGuid& p_krGuid) const;
    CTriggerNode* FindTriggerNode(const CTriggerDesc* p_pkTrigger) const;
    CTriggerNode* FindTriggerNode(const CGuid& p_krGuid) const { return FindTriggerNode(FindTrigger(p_krGuid)); }
    CTriggerNode* FindNodeByName(const YStr& p_krName) const;
    int32_t MoveTrigger(CTriggerDesc* p_pxTrigger, CTriggerNode* p_pxFrom, CTriggerNode* p_pxTo);
    // The root keeps itself; every trigger in and below the folder goes.
    void DeleteNodeAndSubs(CTriggerNode* p_pxNode);
    const std::vector<int32_t>& GetFreeNumbers() const { return m_viFreeNumbers; }
    YStr MakeDefaultName();

    CTriggerNode* GetRoot() const { return m_pxRoot.get(); }
    CTriggerNode* AddChildNode(CTriggerNode* p_pxParent, const YStr& p_krName);
    bool MoveChildNode(CTriggerNode* p_pxNode, int32_t p_iIndex, bool p_bUp);
    // Refused for the root and for a target in or below the folder.
    bool MoveNode(CTriggerNode* p_pxNode, CTriggerNode* p_pxNewParent);
    // The children go to the parent; not for the root.
    bool DeleteNode(CTriggerNode* p_pxNode);
    static YStr GetNodePath(const CTriggerNode* p_pkNode);
    CTriggerNode* FindNodeByPath(const YStr& p_krPath) const;

    static bool ValidateExpression(const YStr& p_krText);

    bool CopyToClipbord(CTriggerDesc* p_pxTrigger);
    bool CopyToClipbord(CTriggerNode* p_pxNode);
    bool CopyConditionToClipbord(CTriggerRecord* p_pxCondition);
    bool CopyActionToClipbord(CTriggerRecord* p_pxAction);
    bool PasteFromClipboard(CTriggerNode* p_pxTarget);
    // The new index, -1 unless the clipboard holds a condition or an action.
    int32_t PasteConditionFromClipboard(CTriggerDesc* p_pxTrigger);
    int32_t PasteActionFromClipboard(CTriggerDesc* p_pxTrigger, int32_t p_iDifficulty);
    int32_t GetClipboardDataType() const { return m_iClipboardType; }
    void FreeClipboard();

    void Clear();

    // The manager form without key managers, full parameters. Reading takes
    // the form over only when all of it was read; false otherwise.
    bool DoYArc(YArc& p_rxArc);
    // With key managers and delta parameters: "SGameCmd" 22. p_iEnd bounds
    // reading counts by the archive byte count where the form ends.
    bool DoYArcWithKeys(YArc& p_rxArc, int64_t p_iEnd = CTriggerFormLimit::kiUnbounded);
    bool BuildCmd22(CEvtPointer& po_rxOut);
    bool ReadCmd22(const CMsgBlock& p_krBlock);

    void DumpHierarchy() const;
    YStr GenerateTriggerInfo() const;
    YStr GenerateTriggerBugInfo() const;

    // Reading helpers of the forms.
    bool MakeGuid(CGuid& po_rxGuid) const;
    TriggerList& Triggers() { return m_vpxTriggers; }

private:
    class CFormReader;

    bool WriteForm(YArc& p_rxArc, bool p_bWithKeys);
    bool ReadForm(YArc& p_rxArc, bool p_bWithKeys, int64_t p_iEnd);
    void RebuildFreeNumbers();
    CTriggerDesc* AdoptTrigger(std::unique_ptr<CTriggerDesc> p_pxTrigger);
    void DeleteTriggersIn(CTriggerNode& p_rxNode);
    void RemoveTriggerAt(int32_t p_iIndex);
    bool NameTaken(const YStr& p_krName, const CTriggerDesc* p_pkExcept) const;
    YStr UniqueTriggerName(const YStr& p_krBase, int32_t p_iFirstK, const CTriggerDesc* p_pkExcept) const;
    void RenameUniqueBelow(CTriggerNode& p_rxNode);
    bool OpenClipboardWrite(YArc& p_rxArc);
    bool OpenClipboardRead(YArc& p_rxArc);
    int32_t PasteRecord(CTriggerDesc* p_pxTrigger, bool p_bAction, int32_t p_iDifficulty);
    void SaveDump(CPropDB& p_rxDB, const char* p_pkName) const;

    CTypedFixKeyMgr m_xActionKeys;
    TriggerList m_vpxTriggers;
    std::vector<int32_t> m_viFreeNumbers;
    std::unique_ptr<CTriggerNode> m_pxRoot;
    int32_t m_iClipboardType = CDT_Free;
    CMemChannel m_xClipboard;
};

}  // namespace ZEM
