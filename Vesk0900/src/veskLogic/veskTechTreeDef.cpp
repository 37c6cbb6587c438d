// Filter switches of a definition, their change records and archive forms.
#include "veskLogic/veskTechTreeDef.h"
#include "veskLogic/veskTechTreeLog.h"
#include "veskLogic/veskTechTreeMgr.h"

#include "yem/DynArrayArc.h"
#include "yem/yArc.h"
#include "yem/yLog.h"

#include <initializer_list>

namespace Vesk {

namespace {

// Keeps the change lists free of duplicates; the search is linear.
void AddUnique(DynArray<int32_t>& p_rviList, int32_t p_iValue)
{
    if (p_rviList.FindEntry(p_iValue) < 0) {
        p_rviList.AddEntry(p_iValue);
    }
}

// Removal keeping the order of the others.
void RemoveOrdered(DynArray<int32_t>& p_rviList, int32_t p_iValue)
{
    const int32_t iAt = p_rviList.FindEntry(p_iValue);
    if (iAt >= 0) {
        p_rviList.DeleteEntry(iAt);
    }
}

// Gives a negative index for an unknown name, after a warning. HasFilter() asks the manager
// directly, so a mere query logs nothing.
int32_t FilterIdxLogged(const YStr& p_krName)
{
    const int32_t iIdx = CTechTreeMgr::Get().GetFilterIdx(p_krName);
    if (iIdx < 0) {
        TechTreeLog(kiLogWarn, "no filter (%s) present", p_krName.c_str());
    }
    return iIdx;
}

}  // namespace

// The owner is not copied: whoever is told about changes of the original is not told about those
// of the copy.
CTechTreeDef::CTechTreeDef(const CTechTreeDef& p_krOther)
    : m_pkParent(p_krOther.m_pkParent),
      m_viActive(p_krOther.m_viActive),
      m_viEnabled(p_krOther.m_viEnabled),
      m_viDisabled(p_krOther.m_viDisabled)
{
}

// This definition keeps its own owner, and the owner is not notified of the new contents.
CTechTreeDef& CTechTreeDef::operator=(const CTechTreeDef& p_krOther)
{
    if (this != &p_krOther) {
        m_pkParent = p_krOther.m_pkParent;
        m_viActive = p_krOther.m_viActive;
        m_viEnabled = p_krOther.m_viEnabled;
        m_viDisabled = p_krOther.m_viDisabled;
    }
    return *this;
}

// Walks from the new parent upwards and refuses if it meets this definition. If A has parent B,
// B.SetParent(A) visits A, then B, and returns false with B's old parent still in place. A null
// parent ends the walk at once and clears the link.
bool CTechTreeDef::SetParent(const CTechTreeDef* p_pkParent)
{
    for (const CTechTreeDef* pkUp = p_pkParent; pkUp != nullptr; pkUp = pkUp->m_pkParent) {
        if (pkUp == this) {
            TechTreeLog(kiLogError, "tech-tree definition refused as its own ancestor");
            return false;
        }
    }
    m_pkParent = p_pkParent;
    return true;
}

void CTechTreeDef::NotifyOwner()
{
    if (m_pxOwner != nullptr) {
        m_pxOwner->OnTechTreeDefChanged();
    }
}

// Does not check whether the index is already active, so callers must, or it would be listed
// twice. Moving the index from the disabled to the enabled list keeps it out of both at once. The
// owner is not told here, which lets AddFilter() report a whole batch once.
void CTechTreeDef::SwitchOn(int32_t p_iIdx)
{
    m_viActive.AddEntry(p_iIdx);
    AddUnique(m_viEnabled, p_iIdx);
    RemoveOrdered(m_viDisabled, p_iIdx);
}

// A filter that is already active counts as no change: neither the lists nor the owner hear of it.
void CTechTreeDef::EnableFilter(const YStr& p_krName)
{
    const int32_t iIdx = FilterIdxLogged(p_krName);
    if (iIdx < 0 || m_viActive.FindEntry(iIdx) >= 0) {
        return;
    }
    SwitchOn(iIdx);
    NotifyOwner();
}

void CTechTreeDef::DisableFilter(const YStr& p_krName)
{
    const int32_t iIdx = FilterIdxLogged(p_krName);
    // RemoveValue() also serves as the test whether the filter was active, so the owner is told of
    // real changes only.
    if (iIdx < 0 || !m_viActive.RemoveValue(iIdx)) {
        return;
    }
    AddUnique(m_viDisabled, iIdx);
    RemoveOrdered(m_viEnabled, iIdx);
    NotifyOwner();
}

// Each active filter is recorded as disabled before the active list is emptied, since the record
// is made from that list. The owner is told once, even if nothing was active.
void CTechTreeDef::ClearFilters()
{
    for (int32_t iIdx : m_viActive) {
        AddUnique(m_viDisabled, iIdx);
        RemoveOrdered(m_viEnabled, iIdx);
    }
    m_viActive.Clear();
    NotifyOwner();
}

// Forms the union of both active lists; filters active here and not in the source stay on. The
// owner is told once at the end, also when nothing was new.
void CTechTreeDef::AddFilter(const CTechTreeDef& p_krSource)
{
    // A copy: the source may be this definition.
    const DynArray<int32_t> viSource = p_krSource.m_viActive;
    for (int32_t iIdx : viSource) {
        if (m_viActive.FindEntry(iIdx) < 0) {
            SwitchOn(iIdx);
        }
    }
    NotifyOwner();
}

bool CTechTreeDef::HasFilter(const YStr& p_krName) const
{
    const int32_t iIdx = CTechTreeMgr::Get().GetFilterIdx(p_krName);
    return iIdx >= 0 && m_viActive.FindEntry(iIdx) >= 0;
}

// The index is a position in this definition's active list, not a filter index of the manager's
// table. Outside the list the result is an empty string.
YStr CTechTreeDef::GetFilter(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= m_viActive.NumEntries()) {
        return YStr();
    }
    return CTechTreeMgr::Get().GetFilterPath(m_viActive[p_iIndex]);
}

// Starts a new record of changes; the active filters stay as they are. What DoYArc() writes
// afterwards covers just the changes made since this call.
void CTechTreeDef::ClearChangeLists()
{
    m_viEnabled.Clear();
    m_viDisabled.Clear();
}

// ---- change description ----

void CTechTreeDef::GetFilterChangeDesc(TFilterChangeDesc& po_rxDesc) const
{
    po_rxDesc.m_vxFilters.Clear();
    const CTechTreeMgr& krMgr = CTechTreeMgr::Get();
    for (const DynArray<int32_t>* pkList : {&m_viEnabled, &m_viDisabled}) {
        for (int32_t iIdx : *pkList) {
            TFilterChangeDesc::TFilter& rxFilter = po_rxDesc.m_vxFilters[po_rxDesc.m_vxFilters.NewEntry()];
            rxFilter.m_sName = krMgr.GetFilterPath(iIdx);
            rxFilter.m_iIndex = iIdx;
            // The address of the list being walked tells switched-on filters from switched-off
            // ones.
            rxFilter.m_bAdd = pkList == &m_viEnabled;
        }
    }
}

// The paths are fetched from the manager's table at the first call and kept, so a description that
// has been read once no longer follows the table.
const DynArray<YStr>& CTechTreeDef::TFilterChangeDesc::TFilter::GetFilters()
{
    if (m_vsPaths.NumEntries() == 0) {
        m_vsPaths = CTechTreeMgr::Get().GetEntry(m_iIndex).m_vsPaths;
    }
    return m_vsPaths;
}

CTechTreeDef::TFilterChangeDesc::TFilter* CTechTreeDef::TFilterChangeDesc::GetFilter(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= m_vxFilters.NumEntries()) {
        return nullptr;
    }
    return &m_vxFilters[p_iIndex];
}

// Builds the definition's whole tree to show the values the changed filters' paths have now. Each
// filter gives a line with its number, 1 or 0 for on or off, and its name, followed by one
// indented line per path; a path not found in the tree shows "<n/a>".
YStr CTechTreeDef::TFilterChangeDesc::Dump(const CTechTreeDef& p_krDef)
{
    const CTechTree xTree = CTechTreeMgr::Get().GetTechTree(p_krDef);
    YStr sText;
    for (int32_t i = 0; i < m_vxFilters.NumEntries(); ++i) {
        TFilter& rxFilter = m_vxFilters[i];
        sText += YStr::Create("%i %i %s\n", i, rxFilter.m_bAdd ? 1 : 0, rxFilter.m_sName.c_str());
        const DynArray<YStr>& krvsPaths = rxFilter.GetFilters();
        for (int32_t j = 0; j < krvsPaths.NumEntries(); ++j) {
            const CTechTree::CNode* pkNode = xTree.FindNode(krvsPaths[j]);
            const YStr sValue = pkNode != nullptr ? pkNode->GetValue() : YStr("<n/a>");
            sText += YStr::Create("\t%i %s %s\n", j, krvsPaths[j].c_str(), sValue.c_str());
        }
    }
    return sText;
}

// ---- archive forms ----

bool CTechTreeDef::ReadIndexList(YArc& p_rxArc, DynArray<int32_t>& po_rviList) const
{
    DynArray<int32_t> viRead;
    ::DoYArc(p_rxArc, viRead);
    if (!p_rxArc.Reading()) {
        return false;  // entries past a short read were never filled
    }
    // Indices are positions in the filter table, so sender and receiver must have loaded the same
    // filters in the same order. With a table of 5, a read list of 1, 7, 1 gives just 1: the 7 is
    // refused and the repeat is dropped.
    const int32_t iNumFilters = CTechTreeMgr::Get().NumFilters();
    for (int32_t iIdx : viRead) {
        if (iIdx < 0 || iIdx >= iNumFilters) {
            TechTreeLog(kiLogError, "filter index (%d) from archive refused: the table has %d filters", iIdx,
                        iNumFilters);
            continue;
        }
        AddUnique(po_rviList, iIdx);
    }
    return true;
}

// Carries the two change lists, not the active list, so the reader applies them to its own state.
// Active filters 1, 2 with 3 enabled and 2 disabled become 1, 3. The enabled list comes first in
// both directions.
void CTechTreeDef::DoYArc(YArc& p_rxArc)
{
    if (p_rxArc.Writing()) {
        ::DoYArc(p_rxArc, m_viEnabled);
        ::DoYArc(p_rxArc, m_viDisabled);
        return;
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    DynArray<int32_t> viEnabled;
    DynArray<int32_t> viDisabled;
    // Both lists are read into locals before any member changes, so a damaged archive cannot leave
    // the definition half updated.
    if (!ReadIndexList(p_rxArc, viEnabled) || !ReadIndexList(p_rxArc, viDisabled)) {
        TechTreeLog(kiLogError, "tech-tree definition archive is damaged; definition kept");
        return;
    }
    // An index is never both switched on and off: the later list wins.
    for (int32_t iIdx : viDisabled) {
        RemoveOrdered(viEnabled, iIdx);
    }
    m_viEnabled = viEnabled;
    m_viDisabled = viDisabled;
    for (int32_t iIdx : m_viEnabled) {
        AddUnique(m_viActive, iIdx);
    }
    for (int32_t iIdx : m_viDisabled) {
        m_viActive.RemoveValue(iIdx);
    }
    NotifyOwner();
}

// Carries the names of all active filters, so it does not depend on how each side's table is
// numbered. Reading adds to what is active and switches nothing off; an unknown name is logged and
// skipped by EnableFilter(), which also tells the owner of each filter newly switched on.
void CTechTreeDef::DoYArcFilters(YArc& p_rxArc)
{
    const CTechTreeMgr& krMgr = CTechTreeMgr::Get();
    int32_t iCount = m_viActive.NumEntries();
    ::DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (int32_t iIdx : m_viActive) {
            YStr sName = krMgr.GetFilterPath(iIdx);
            ::DoYArc(p_rxArc, sName);
        }
        return;
    }
    if (iCount < 0) {
        TechTreeLog(kiLogError, "negative filter count (%d) in archive", iCount);
        p_rxArc.Drop();
        return;
    }
    // Names are read one at a time: a damaged count ends with the data.
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        YStr sName;
        ::DoYArc(p_rxArc, sName);
        // Asked again after the read, so a name cut short by the end of the data is not looked up.
        if (p_rxArc.Reading()) {
            EnableFilter(sName);
        }
    }
}

}  // namespace Vesk
