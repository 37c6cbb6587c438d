/*
 * Keeps the constants of a class in a list that is searched by name and archived, and numbers
 * class members separately for instance and static storage.
 */
#include "zsl/zslProgramConsts.h"

#include "yem/yArc.h"
#include "zsl/zslClassDesc.h"

int32_t CClassConstList::Add(const CClassConst& p_krConst, uint8_t p_iFlag)
{
    // The flag argument replaces the one carried in the constant.
    const int32_t iIndex = m_vxConsts.AddEntry(p_krConst);
    m_vxConsts[iIndex].m_iFlag = p_iFlag;
    return iIndex;
}

int32_t CClassConstList::FindByName(const YStr& p_krName) const
{
    for (int32_t i = 0; i < m_vxConsts.NumEntries(); ++i) {
        if (m_vxConsts[i].m_sName == p_krName) {
            return i;
        }
    }
    return -1;
}

bool CClassConstList::DoArc(YArc& p_rxArc)
{
    int32_t iCount = m_vxConsts.NumEntries();
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Reading()) {
        if (iCount < 0) {
            p_rxArc.Drop();
        }
        m_vxConsts.Clear();
    }
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        // Entries are added as they are read, so a damaged count does not reserve memory up front.
        if (p_rxArc.Reading()) {
            m_vxConsts.NewEntry();
        }
        CClassConst& rxConst = m_vxConsts[i];
        DoYArc(p_rxArc, rxConst.m_sName);
        DoYArc(p_rxArc, rxConst.m_iTypeId);
        DoYArc(p_rxArc, rxConst.m_iValue);
        DoYArc(p_rxArc, rxConst.m_iFlag);
    }
    return p_rxArc.IsOpen();
}

void BuildMemberSlotMap(const DynArray<CClassMember>& p_krMembers, DynArray<int32_t>& po_rviMap)
{
    int32_t iInstance = 0;
    int32_t iStatic = 0;
    for (const CClassMember& rkMember : p_krMembers) {
        // Each kind has its own counter: instance, static, instance gives 0, kiMemberSlotStatic |
        // 0, 1. Entries are appended, so the caller supplies an empty map.
        const int32_t iEntry = rkMember.m_iStatic != 0
                                   ? static_cast<int32_t>(kiMemberSlotStatic | static_cast<uint32_t>(iStatic++))
                                   : iInstance++;
        po_rviMap.AddEntry(iEntry);
    }
}
