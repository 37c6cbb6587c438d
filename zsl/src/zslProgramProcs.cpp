/*
 * Keeps a program's procedures in a table indexed by procedure number and moves them to or from an
 * archive. The same routines read and write: the archive's direction decides, so the order of the
 * calls is the stored format. The table owns its entries and keeps emptied slots in a free list,
 * so the other procedures hold on to their numbers. Adding, removing, clearing and reading in code
 * are reported through CProgramChanges.
 */
#include "zsl/zslProgramProcs.h"

#include "yem/yArc.h"
#include "zsl/zslProgramOwner.h"
#include "zsl/zslProgramChanges.h"
#include "zsl/zslRegRecord.h"
#include "zsl/zslScriptClass.h"

namespace {

// A count read from an archive; negative counts drop it.
bool DoArcCount(YArc& p_rxArc, int32_t& p_riCount)
{
    DoYArc(p_rxArc, p_riCount);
    if (p_rxArc.Reading() && p_riCount < 0) {
        p_rxArc.Drop();
    }
    return p_rxArc.IsOpen();
}

}  // namespace

bool CProcCode::DoArc(YArc& p_rxArc)
{
    int32_t iVersion = 1;
    DoYArc(p_rxArc, iVersion);
    DoYArc(p_rxArc, m_sName);
    int32_t iWords = m_viCode.NumEntries();
    if (!DoArcCount(p_rxArc, iWords)) {
        return false;
    }
    if (p_rxArc.Reading()) {
        CProgramChanges::Note();
        m_viCode.Clear();
    }
    // Words arrive in bounded steps, so a damaged count claims no memory
    // beyond the data really there.
    for (int32_t iDone = 0; iDone < iWords && p_rxArc.IsOpen();) {
        const int32_t iStep = YArc::GrowStep(iDone, iWords, sizeof(uint32_t));
        if (p_rxArc.Reading()) {
            m_viCode.NewEntries(iStep);
        }
        // The pointer is fetched anew on each pass, because NewEntries may have moved the array.
        p_rxArc.DoData(m_viCode.GetData() + iDone, static_cast<uint32_t>(iStep) * sizeof(uint32_t));
        iDone += iStep;
    }
    int32_t iLines = m_viLines.NumEntries();
    if (!DoArcCount(p_rxArc, iLines)) {
        return false;
    }
    if (p_rxArc.Reading()) {
        m_viLines.Clear();
    }
    for (int32_t i = 0; i < iLines && p_rxArc.IsOpen(); ++i) {
        // Lines are stored one higher, so that -1 fits an unsigned varint: -1 goes out as 0 and 41
        // as 42, and reading takes the 1 off again.
        uint32_t iStored = p_rxArc.Reading() ? 0 : static_cast<uint32_t>(m_viLines[i] + 1);
        if (DoArcPrefixVarint(p_rxArc, iStored) && p_rxArc.Reading()) {
            m_viLines.AddEntry(static_cast<int32_t>(iStored) - 1);
        }
    }
    return p_rxArc.IsOpen();
}

YStr CProcCode::GetSourceFileName() const
{
    // Only script classes carry a source record.
    if (m_pkClass == nullptr || m_pkClass->m_iTypeId < kiFirstScriptType || m_pkClass->GetProcess() == nullptr) {
        return YStr("<nofilename>");
    }
    // The type id test above is what makes this downcast valid.
    const auto* pkScript = static_cast<const CScriptClassDesc*>(m_pkClass);
    return OwnerSourceFileName(*m_pkClass->GetProcess(), pkScript->m_iSourceRecord);
}

CProcCode* CProcTable::Get(int32_t p_iProcId) const
{
    return p_iProcId >= 0 && p_iProcId < m_vpxProcs.NumEntries() ? m_vpxProcs[p_iProcId] : nullptr;
}

// Takes ownership and reuses the number freed last before growing the table. With slots 0 to 4 and
// only 2 removed, the next two calls give 2 and then 5.
int32_t CProcTable::Add(CProcCode* p_pxProc)
{
    int32_t iProcId = -1;
    while (m_viFree.NumEntries() > 0 && iProcId < 0) {
        const int32_t iLast = m_viFree[m_viFree.NumEntries() - 1];
        m_viFree.RemoveLastEntries(1);
        // A number the table already fills again is not free any more.
        iProcId = Get(iLast) == nullptr && iLast >= 0 && iLast < m_vpxProcs.NumEntries() ? iLast : -1;
    }
    if (iProcId < 0) {
        iProcId = m_vpxProcs.AddEntry(nullptr);
    }
    m_vpxProcs[iProcId] = p_pxProc;
    p_pxProc->m_iProcId = iProcId;
    CProgramChanges::Note();
    return iProcId;
}

// The slot stays as a null entry: closing the gap would renumber the procedures behind it.
void CProcTable::Remove(int32_t p_iProcId)
{
    CProcCode* pxProc = Get(p_iProcId);
    if (pxProc == nullptr) {
        return;
    }
    delete pxProc;
    m_vpxProcs[p_iProcId] = nullptr;
    CProgramChanges::Note();
    m_viFree.AddEntry(p_iProcId);
}

void CProcTable::Clear()
{
    for (CProcCode* pxProc : m_vpxProcs) {
        delete pxProc;
    }
    m_vpxProcs.Clear();
    m_viFree.Clear();
    CProgramChanges::Note();
}

// A presence byte comes first, then the procedure if there is one. Reading appends the slot, so
// slots must be read in order from 0 into an empty table, or p_iSlot would miss the new entry.
bool CProcTable::DoArcSlot(YArc& p_rxArc, int32_t p_iSlot)
{
    uint8_t iPresent = Get(p_iSlot) != nullptr ? 1 : 0;
    DoYArc(p_rxArc, iPresent);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if (p_rxArc.Reading()) {
        m_vpxProcs.AddEntry(nullptr);
        if (iPresent == 0) {
            m_viFree.AddEntry(p_iSlot);
            return true;
        }
        CProcCode* pxProc = new CProcCode(nullptr, YStr("noprocspecified"));
        pxProc->m_iProcId = p_iSlot;
        m_vpxProcs[p_iSlot] = pxProc;
    }
    return iPresent == 0 || m_vpxProcs[p_iSlot]->DoArc(p_rxArc);
}

// If reading fails midway, the slots read so far stay in the table and the result is false.
bool CProcTable::DoArc(YArc& p_rxArc)
{
    int32_t iCount = m_vpxProcs.NumEntries();
    if (p_rxArc.Reading()) {
        Clear();
    }
    if (!DoArcCount(p_rxArc, iCount)) {
        return false;
    }
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        DoArcSlot(p_rxArc, i);
    }
    return p_rxArc.IsOpen();
}
