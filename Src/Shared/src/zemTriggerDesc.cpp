/*
 * Holds a trigger's conditions and actions as two lists of owned records and moves them through a
 * YArc archive. The same functions read and write, branching on the archive's direction, so the
 * order of their calls is the stream format. DoYArc handles the trigger's own fields and then has
 * DoYArcRecords handle the conditions followed by the actions. When reading, a record count must
 * fit the bytes left and each type code must be known to the key manager.
 */
#include "zem/zemTriggerDesc.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemTriggerDescMgr.h"

#include <algorithm>
#include <utility>

namespace ZEM {

namespace {

const char* const kpkTrigDescChannel = "Zem.Shared.Trigger";
constexpr uint32_t kdwTrigDescAllGroups = 0xFFFFFFFFu;

// Every value travels, whatever went out before; the trigger's own sent
// marks stay as they were.
void TrigDescWriteDelta(YArc& p_rxArc, const CAttribs& p_krParams)
{
    CAttribs xCopy(p_krParams);
    xCopy.MarkUnsent(kdwTrigDescAllGroups);
    int32_t iBytes = 0;
    xCopy.DoYArcDelta(kdwTrigDescAllGroups, p_rxArc, false, iBytes);
}

// Whether parameters travel in full or delta form is not written to the stream, so reader and
// writer must pass the same p_bDelta.
void TrigDescDoParams(YArc& p_rxArc, CAttribs& p_rxParams, bool p_bDelta)
{
    if (!p_bDelta) {
        p_rxParams.DoYArc(p_rxArc);
    } else if (p_rxArc.Writing()) {
        TrigDescWriteDelta(p_rxArc, p_rxParams);
    } else {
        int32_t iBytes = 0;
        p_rxParams.DoYArcDelta(kdwTrigDescAllGroups, p_rxArc, false, iBytes);
    }
}

// Reads a type code and attaches the record to it; false for a code the
// key manager lacks.
bool TrigDescDoType(YArc& p_rxArc, CTriggerRecord& p_rxRecord, CTypedFixKeyMgr& p_rxKeyMgr)
{
    DoYArc(p_rxArc, p_rxRecord.m_dwType);
    // When writing, the code alone is enough. An archive that is neither reading nor writing
    // yields false.
    if (!p_rxArc.Reading()) {
        return p_rxArc.Writing();
    }
    if (!TriggerKeysHaveType(p_rxKeyMgr, p_rxRecord.m_dwType)) {
        LogPrint(kpkTrigDescChannel, kiLogError, "trigger record of unknown type 0x%08X refused", p_rxRecord.m_dwType);
        p_rxArc.Drop();
        return false;
    }
    // Binds the parameters to their key manager and type before the caller reads their values.
    p_rxRecord.Init(&p_rxKeyMgr, p_rxRecord.m_dwType);
    return true;
}

// A record inside the trigger form: its description comes before its name.
bool TrigDescDoRecord(YArc& p_rxArc, CTriggerRecord& p_rxRecord, CTypedFixKeyMgr& p_rxKeyMgr, bool p_bDelta,
                      bool p_bDesc)
{
    if (!TrigDescDoType(p_rxArc, p_rxRecord, p_rxKeyMgr)) {
        return false;
    }
    if (p_bDesc) {
        DoYArc(p_rxArc, p_rxRecord.m_sDesc);
    }
    DoYArc(p_rxArc, p_rxRecord.m_sName);
    TrigDescDoParams(p_rxArc, p_rxRecord.m_xParams, p_bDelta);
    return p_rxArc.IsOpen();
}

}  // namespace

// Checks a count taken from the stream before any record is created for it. The product is formed
// in 64 bits, so a huge count cannot wrap around to a small one. With 100 bytes left and a minimum
// of 20, a count of 5 passes and 6 is refused. m_iEnd must be counted from the same start as the
// archive's GetByteCount.
bool CTriggerFormLimit::Fits(const YArc& p_krArc, uint32_t p_iCount, int64_t p_iMinBytes, const char* p_pkWhat) const
{
    const int64_t iLeft = m_iEnd - p_krArc.GetByteCount();
    if (static_cast<int64_t>(p_iCount) * p_iMinBytes <= iLeft) {
        return true;
    }
    LogPrint(kpkTrigDescChannel, kiLogError, "%u %s cannot fit the %lld bytes left", p_iCount, p_pkWhat,
             static_cast<long long>(iLeft));
    return false;
}

bool TriggerKeysHaveType(const CTypedFixKeyMgr& p_krKeyMgr, uint32_t p_dwType)
{
    for (const CAttribType& krType : p_krKeyMgr.GetTypes()) {
        if (krType.m_dwCode == p_dwType) {
            return true;
        }
    }
    return false;
}

void CTriggerRecord::Init(CAttribKeyMgr* p_pxKeyMgr, uint32_t p_dwType)
{
    m_dwType = p_dwType;
    m_xParams.SetKeyMgr(p_pxKeyMgr, p_dwType);
}

// The form for a record on its own: name before description, both present, parameters in full.
// TrigDescDoRecord uses the opposite order, so data written by one cannot be read by the other.
bool CTriggerRecord::DoYArcRecord(YArc& p_rxArc, CTypedFixKeyMgr& p_rxKeyMgr)
{
    if (!TrigDescDoType(p_rxArc, *this, p_rxKeyMgr)) {
        return false;
    }
    DoYArc(p_rxArc, m_sName);
    DoYArc(p_rxArc, m_sDesc);
    m_xParams.DoYArc(p_rxArc);
    return p_rxArc.IsOpen();
}

CTriggerDesc::CTriggerDesc(CTriggerDescMgr* p_pxMgr) : m_pxMgr(p_pxMgr) {}

// Returns the index of the new record, or -1 without a manager, whose condition keys the record is
// bound to.
int32_t CTriggerDesc::AddCondition(uint32_t p_dwType)
{
    if (m_pxMgr == nullptr) {
        return -1;
    }
    auto pxRecord = std::make_unique<CTriggerRecord>();
    pxRecord->Init(&m_pxMgr->ConditionKeys(), p_dwType);
    return AddCondition(std::move(pxRecord));
}

int32_t CTriggerDesc::AddAction(uint32_t p_dwType)
{
    if (m_pxMgr == nullptr) {
        return -1;
    }
    auto pxRecord = std::make_unique<CTriggerRecord>();
    pxRecord->Init(&m_pxMgr->ActionKeys(), p_dwType);
    return AddAction(std::move(pxRecord));
}

// Takes ownership and appends, so the indexes of existing records stay valid. A null record adds
// nothing and returns -1.
int32_t CTriggerDesc::AddCondition(std::unique_ptr<CTriggerRecord> p_pxRecord)
{
    if (p_pxRecord == nullptr) {
        return -1;
    }
    m_vpxConditions.push_back(std::move(p_pxRecord));
    return NumConditions() - 1;
}

int32_t CTriggerDesc::AddAction(std::unique_ptr<CTriggerRecord> p_pxRecord)
{
    if (p_pxRecord == nullptr) {
        return -1;
    }
    m_vpxActions.push_back(std::move(p_pxRecord));
    return NumActions() - 1;
}

// Compares addresses, not contents, so an equal copy of an action is not found and gives -1.
int32_t CTriggerDesc::FindAction(const CTriggerRecord* p_pkAction) const
{
    for (size_t i = 0; i < m_vpxActions.size(); ++i) {
        if (m_vpxActions[i].get() == p_pkAction) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Replaces only the bits under TF_AllEdges; other bits in p_iEdges are ignored and the other flags
// survive.
void CTriggerDesc::SetEdgeType(int32_t p_iEdges)
{
    m_dwFlags = (m_dwFlags & ~TF_AllEdges) | (static_cast<uint32_t>(p_iEdges) & TF_AllEdges);
}

void CTriggerDesc::SetFlag(uint32_t p_dwFlag, bool p_bOn)
{
    m_dwFlags = p_bOn ? (m_dwFlags | p_dwFlag) : (m_dwFlags & ~p_dwFlag);
}

// Destroys the record, so pointers to it end here, and the records behind it move down by one
// index.
bool CTriggerDesc::DelRecord(RecordList& p_rvpxList, int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(p_rvpxList.size())) {
        return false;
    }
    p_rvpxList.erase(p_rvpxList.begin() + p_iIndex);
    return true;
}

// The returned pointer stays owned by the list; an index out of range gives null.
CTriggerRecord* CTriggerDesc::RecordAt(const RecordList& p_krvpxList, int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(p_krvpxList.size())) {
        return nullptr;
    }
    return p_krvpxList[p_iIndex].get();
}

// Swaps with the direct neighbour. Moving index 0 up or the last one down changes nothing and
// returns false. Only the owning pointers are swapped, so the addresses of both records stay
// valid.
bool CTriggerDesc::MoveRecord(RecordList& p_rvpxList, int32_t p_iIndex, bool p_bUp)
{
    const int32_t iOther = p_bUp ? p_iIndex - 1 : p_iIndex + 1;
    const int32_t iCount = static_cast<int32_t>(p_rvpxList.size());
    if (p_iIndex < 0 || p_iIndex >= iCount || iOther < 0 || iOther >= iCount) {
        return false;
    }
    std::swap(p_rvpxList[p_iIndex], p_rvpxList[iOther]);
    return true;
}

bool CTriggerDesc::DoYArc(YArc& p_rxArc, bool p_bDelta, const CTriggerFormLimit& p_krLimit)
{
    if (p_rxArc.Writing()) {
        // Writing always includes the description and therefore sets the flag; a reader takes the
        // flag from the stream to know whether that string follows.
        m_dwFlags |= TF_HasDescription;
    }
    // The GUID passes through a buffer, so when reading, m_xGuid changes only after the fields up
    // to the expression came through. Flags and strings are read straight into the members and may
    // already have changed when false is returned.
    uint8_t viGuid[CGuid::kiBytes] = {};
    if (p_rxArc.Writing()) {
        std::copy(m_xGuid.GetBytes(), m_xGuid.GetBytes() + CGuid::kiBytes, viGuid);
    }
    p_rxArc.DoData(viGuid, CGuid::kiBytes);
    ::DoYArc(p_rxArc, m_dwFlags);
    ::DoYArc(p_rxArc, m_sName);
    if ((m_dwFlags & TF_HasDescription) != 0) {
        ::DoYArc(p_rxArc, m_sDesc);
    }
    ::DoYArc(p_rxArc, m_sExpression);
    if (!p_rxArc.IsOpen() || m_pxMgr == nullptr) {
        return false;
    }
    if (p_rxArc.Reading()) {
        m_xGuid.SetBytes(viGuid);
    }
    return DoYArcRecords(p_rxArc, m_vpxConditions, m_pxMgr->ConditionKeys(), p_bDelta, p_krLimit) &&
           DoYArcRecords(p_rxArc, m_vpxActions, m_pxMgr->ActionKeys(), p_bDelta, p_krLimit);
}

// Reading replaces the whole list. If a record fails, the list keeps those read before it and the
// result is false, so a caller must not take the trigger as complete.
bool CTriggerDesc::DoYArcRecords(YArc& p_rxArc, RecordList& p_rvpxList, CTypedFixKeyMgr& p_rxKeyMgr, bool p_bDelta,
                                 const CTriggerFormLimit& p_krLimit)
{
    uint32_t iCount = static_cast<uint32_t>(p_rvpxList.size());
    ::DoYArc(p_rxArc, iCount);
    const bool bDesc = (m_dwFlags & TF_HasDescription) != 0;
    if (p_rxArc.Writing()) {
        for (std::unique_ptr<CTriggerRecord>& rpxRecord : p_rvpxList) {
            // The result is not needed for each record, since the state of the archive after the
            // loop decides.
            TrigDescDoRecord(p_rxArc, *rpxRecord, p_rxKeyMgr, p_bDelta, bDesc);
        }
        return p_rxArc.IsOpen();
    }
    // Must come before the list is cleared: a count that cannot fit leaves the old records in
    // place.
    if (!p_rxArc.Reading() || !p_krLimit.Fits(p_rxArc, iCount, CTriggerRecord::kiMinBytes, "trigger records")) {
        p_rxArc.Drop();
        return false;
    }
    p_rvpxList.clear();
    for (uint32_t i = 0; i < iCount; ++i) {
        auto pxRecord = std::make_unique<CTriggerRecord>();
        if (!TrigDescDoRecord(p_rxArc, *pxRecord, p_rxKeyMgr, p_bDelta, bDesc)) {
            return false;
        }
        p_rvpxList.push_back(std::move(pxRecord));
    }
    return true;
}

}  // namespace ZEM
