#pragma once
// A trigger description of the level editor: its conditions and actions
// (typed parameter sets by type code), the logical expression over the
// conditions, flags, name and description, and its archive forms.
#include "yem/yGuid.h"
#include "yem/yStr.h"
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemAttribs.h"
#include "zem/zemScriptLives.h"
#include "zsl/zslScriptLife.h"

#include <cstdint>
#include <memory>
#include <vector>

class YArc;

namespace ZEM {

class CTriggerDescMgr;

// The readers' limit: the archive byte count at which the form ends, so
// that counts are bounded by the bytes really left.
class CTriggerFormLimit
{
public:
    static constexpr int64_t kiUnbounded = INT64_MAX;

    explicit CTriggerFormLimit(int64_t p_iEnd = kiUnbounded) : m_iEnd(p_iEnd) {}
    // False (with a log line) when p_iCount items of at least p_iMinBytes
    // each cannot fit the bytes left.
    bool Fits(const YArc& p_krArc, uint32_t p_iCount, int64_t p_iMinBytes, const char* p_pkWhat) const;

private:
    int64_t m_iEnd;
};

// A condition or an action.
class CTriggerRecord
{
public:
    // Shortest record in any form: type code, two empty texts, an empty
    // parameter form.
    static constexpr int64_t kiMinBytes = 10;

    // The parameters take the key list of the type code.
    void Init(CAttribKeyMgr* p_pxKeyMgr, uint32_t p_dwType);

    // Record form (clipboard): type code, name, description, full
    // parameters. Reading refuses a type code the key manager lacks.
    bool DoYArcRecord(YArc& p_rxArc, CTypedFixKeyMgr& p_rxKeyMgr);

    uint32_t m_dwType = 0;
    YStr m_sName;
    YStr m_sDesc;
    CAttribs m_xParams;
    // Script wrappers of the item report VM error 4 once it is deleted.
    CRecordLife m_xScriptLife;
};

// True when the key manager defines the type code.
bool TriggerKeysHaveType(const CTypedFixKeyMgr& p_krKeyMgr, uint32_t p_dwType);

class CTriggerDesc
{
public:
    using CCondition = CTriggerRecord;
    using CAction = CTriggerRecord;
    using RecordList = std::vector<std::unique_ptr<CTriggerRecord>>;

    static constexpr uint32_t TF_TrailingEdge = 1;
    static constexpr uint32_t TF_RisingEdge = 2;
    static constexpr uint32_t TF_AllEdges = 3;
    static constexpr uint32_t TF_FireOnce = 4;
    static constexpr uint32_t TF_InitialyEnabled = 8;
    static constexpr uint32_t TF_CompleteDisabled = 0x10;
    static constexpr uint32_t TF_RandomAction = 0x20;
    static constexpr uint32_t TF_NodeDisabled = 0x40;
    static constexpr uint32_t TF_MultiDifficulty = 0x80;
    static constexpr uint32_t TF_HasDescription = 0x80000000u;
    static constexpr uint32_t kdwNewFlags = TF_HasDescription | TF_InitialyEnabled | TF_FireOnce | TF_RisingEdge;

    // Guid, flags, three empty texts and two zero counts.
    static constexpr int64_t kiMinBytes = 38;

    explicit CTriggerDesc(CTriggerDescMgr* p_pxMgr);
    CTriggerDesc(const CTriggerDesc&) = delete;
    CTriggerDesc& operator=(const CTriggerDesc&) = delete;

    // A new record of the type attached to the matching key manager; the
    // new index, or -1 without a manager.
    int32_t AddCondition(uint32_t p_dwType);
    int32_t AddAction(uint32_t p_dwType);
    int32_t AddCondition(std::unique_ptr<CTriggerRecord> p_pxRecord);
    int32_t AddAction(std::unique_ptr<CTriggerRecord> p_pxRecord);
    // Indices outside the list change nothing (false, null, -1).
    bool DelCondition(int32_t p_iIndex) { return DelRecord(m_vpxConditions, p_iIndex); }
    bool DelAction(int32_t p_iIndex) { return DelRecord(m_vpxActions, p_iIndex); }
    void ClearConditions() { m_vpxConditions.clear(); }
    void ClearActions() { m_vpxActions.clear(); }
    CTriggerRecord* GetCondition(int32_t p_iIndex) const { return RecordAt(m_vpxConditions, p_iIndex); }
    CTriggerRecord* GetAction(int32_t p_iIndex) const { return RecordAt(m_vpxActions, p_iIndex); }
    int32_t NumConditions() const { return static_cast<int32_t>(m_vpxConditions.size()); }
    int32_t NumActions() const { return static_cast<int32_t>(m_vpxActions.size()); }
    int32_t FindAction(const CTriggerRecord* p_pkAction) const;
    bool MoveCondition(int32_t p_iIndex, bool p_bUp) { return MoveRecord(m_vpxConditions, p_iIndex, p_bUp); }
    bool MoveAction(int32_t p_iIndex, bool p_bUp) { return MoveRecord(m_vpxActions, p_iIndex, p_bUp); }

    const YStr& GetDesc() const { return m_sDesc; }
    void SetDesc(const YStr& p_krText) { m_sDesc = p_krText; }
    const YStr& GetExpression() const { return m_sExpression; }
    void SetExpression(const YStr& p_krText) { m_sExpression = p_krText; }
    int32_t GetEdgeType() const { return static_cast<int32_t>(m_dwFlags & TF_AllEdges); }
    void SetEdgeType(int32_t p_iEdges);
    bool IsCompleteDisabled() const { return (m_dwFlags & TF_CompleteDisabled) != 0; }
    void SetCompleteDisabled(bool p_bOn) { SetFlag(TF_CompleteDisabled, p_bOn); }
    bool GetRandomAction() const { return (m_dwFlags & TF_RandomAction) != 0; }
    void SetRandomAction(bool p_bOn) { SetFlag(TF_RandomAction, p_bOn); }
    bool GetMultiDifficulty() const { return (m_dwFlags & TF_MultiDifficulty) != 0; }
    void SetMultiDifficulty(bool p_bOn) { SetFlag(TF_MultiDifficulty, p_bOn); }
    void SetFlag(uint32_t p_dwFlag, bool p_bOn);

    // Trigger form. Writing sets TF_HasDescription first. p_bDelta picks the
    // parameters' delta form (every value) over the full form. Reading needs
    // the manager set and refuses a record of a type its key managers lack.
    bool DoYArc(YArc& p_rxArc, bool p_bDelta, const CTriggerFormLimit& p_krLimit);

    CGuid m_xGuid;
    CTriggerDescMgr* m_pxMgr = nullptr;
    uint32_t m_dwFlags = kdwNewFlags;
    YStr m_sName;
    YStr m_sExpression;
    YStr m_sDesc;
    RecordList m_vpxConditions;
    RecordList m_vpxActions;
    // Script wrappers of the trigger report VM error 4 once it is deleted.
    CZslScriptLife m_xScriptLife;

private:
    static bool DelRecord(RecordList& p_rvpxList, int32_t p_iIndex);
    static CTriggerRecord* RecordAt(const RecordList& p_krvpxList, int32_t p_iIndex);
    static bool MoveRecord(RecordList& p_rvpxList, int32_t p_iIndex, bool p_bUp);
    bool DoYArcRecords(YArc& p_rxArc, RecordList& p_rvpxList, CTypedFixKeyMgr& p_rxKeyMgr, bool p_bDelta,
                       const CTriggerFormLimit& p_krLimit);
};

}  // namespace ZEM
