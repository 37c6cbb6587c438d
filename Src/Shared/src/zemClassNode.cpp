/*
 * Builds a tree of groups and classes and carries it through an archive, each node writing its
 * type, name, optional class record and child count before its children. A parent owns its
 * children, and Read hands back either a complete tree or nothing. GetArchiveSize adds up the same
 * fields without writing them, so a change to the stored fields has to be made in the size, write
 * and read code together.
 */
#include "zem/zemClassNode.h"

#include "yem/yArc.h"

namespace ZEM {

namespace {

// An archive string: count, characters, terminating zero.
int32_t StringSize(const YStr& p_krText)
{
    // Four bytes of count plus the zero, so "Ogre" takes 9.
    return 5 + p_krText.GetLength();
}

int32_t ClassDataSize(const CObjClassData& p_krData)
{
    // The 8 stands for the class id and the attribute count, four bytes each.
    int32_t iSize = 8 + StringSize(p_krData.m_sClassName) + StringSize(p_krData.m_sGfx) +
                    StringSize(p_krData.m_sLeveledGfx) + StringSize(p_krData.m_sDefAnim);
    for (const CObjAttribDef& krAttrib : p_krData.m_axObjAttribs) {
        // Two strings at 5 bytes each, the type and the extra count make 18. Name "hp" with
        // default "10" and no extras takes 22.
        iSize += 18 + krAttrib.m_sName.GetLength() + krAttrib.m_sDef.GetLength();
        for (const CObjAttribExtra& krExtra : krAttrib.m_axExtra) {
            iSize += 10 + krExtra.m_sKey.GetLength() + krExtra.m_sValue.GetLength();
        }
    }
    return iSize;
}

void DoYArcExtra(YArc& p_rxArc, CObjAttribExtra& p_rxExtra)
{
    DoYArc(p_rxArc, p_rxExtra.m_sKey);
    DoYArc(p_rxArc, p_rxExtra.m_sValue);
}

// A counted list; reading appends entries as they arrive, so a damaged count
// costs nothing.
template <class T, class F>
void DoYArcList(YArc& p_rxArc, DynArray<T>& p_rxList, F p_fEntry)
{
    // When reading, this start value is overwritten by the count from the archive.
    int32_t iCount = p_rxList.NumEntries();
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (T& rxEntry : p_rxList) {
            p_fEntry(p_rxArc, rxEntry);
        }
        return;
    }
    if (iCount < 0) {
        p_rxArc.Drop();
    }
    p_rxList.Clear();
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        p_fEntry(p_rxArc, p_rxList[p_rxList.NewEntry()]);
    }
}

void DoYArcAttrib(YArc& p_rxArc, CObjAttribDef& p_rxAttrib)
{
    DoYArc(p_rxArc, p_rxAttrib.m_sName);
    DoYArc(p_rxArc, p_rxAttrib.m_sDef);
    DoYArc(p_rxArc, p_rxAttrib.m_iType);
    DoYArcList(p_rxArc, p_rxAttrib.m_axExtra, &DoYArcExtra);
}

void DoYArcClassData(YArc& p_rxArc, CObjClassData& p_rxData)
{
    DoYArc(p_rxArc, p_rxData.m_iClassID);
    DoYArc(p_rxArc, p_rxData.m_sClassName);
    DoYArc(p_rxArc, p_rxData.m_sGfx);
    DoYArc(p_rxArc, p_rxData.m_sLeveledGfx);
    DoYArc(p_rxArc, p_rxData.m_sDefAnim);
    DoYArcList(p_rxArc, p_rxData.m_axObjAttribs, &DoYArcAttrib);
}

}  // namespace

CClassNode::CClassNode(int32_t p_iType, const YStr& p_krName) : m_iType(p_iType), m_sName(p_krName) {}

// Deletes the whole subtree, so a node must come from new and belong to one parent only.
CClassNode::~CClassNode()
{
    for (CClassNode* pxSub : m_axSubs) {
        delete pxSub;
    }
}

CClassNode* CClassNode::GetSub(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_axSubs.NumEntries() ? m_axSubs[p_iIndex] : nullptr;
}

CClassNode* CClassNode::FindChild(const YStr& p_krName) const
{
    for (CClassNode* pxSub : m_axSubs) {
        if (pxSub->m_sName == p_krName) {
            return pxSub;
        }
    }
    return nullptr;
}

int32_t CClassNode::IndexOfSub(const CClassNode* p_pkSub) const
{
    for (int32_t i = 0; i < m_axSubs.NumEntries(); ++i) {
        if (m_axSubs[i] == p_pkSub) {
            return i;
        }
    }
    return -1;
}

CClassNode* CClassNode::AddSub(CClassNode* p_pxSub)
{
    // Takes over ownership and needs a non-null node. It isn't removed from a former parent, so it
    // must not have one.
    p_pxSub->m_pxParent = this;
    m_axSubs.AddEntry(p_pxSub);
    return p_pxSub;
}

CObjClassData* CClassNode::MakeClassData()
{
    // Replaces any earlier record, which makes pointers to the old one invalid.
    m_pxClass = std::make_unique<CObjClassData>();
    return m_pxClass.get();
}

int32_t CClassNode::GetArchiveSize() const
{
    int32_t iSize = 4 + StringSize(m_sName) + 4;
    // A class without a record adds nothing, because Write stores it as a group.
    if (m_iType == kiClass && m_pxClass != nullptr) {
        iSize += ClassDataSize(*m_pxClass);
    }
    for (const CClassNode* pkSub : m_axSubs) {
        iSize += pkSub->GetArchiveSize();
    }
    return iSize;
}

void CClassNode::Write(YArc& p_rxArc)
{
    // A class without record would not read back as one.
    int32_t iType = m_iType == kiClass && m_pxClass == nullptr ? kiGroup : m_iType;
    DoYArc(p_rxArc, iType);
    DoYArc(p_rxArc, m_sName);
    if (iType == kiClass) {
        DoYArcClassData(p_rxArc, *m_pxClass);
    }
    int32_t iCount = m_axSubs.NumEntries();
    DoYArc(p_rxArc, iCount);
    for (CClassNode* pxSub : m_axSubs) {
        pxSub->Write(p_rxArc);
    }
}

std::unique_ptr<CClassNode> CClassNode::Read(YArc& p_rxArc, int32_t p_iDepth)
{
    int32_t iType = -1;
    YStr sName;
    DoYArc(p_rxArc, iType);
    DoYArc(p_rxArc, sName);
    // The depth limit bounds the recursion, so deeply nested input can't exhaust the stack. A node
    // exactly at kiMaxDepth is still accepted.
    if (!p_rxArc.Reading() || (iType != kiGroup && iType != kiClass) || p_iDepth > kiMaxDepth) {
        p_rxArc.Drop();
        return nullptr;
    }
    auto pxNode = std::make_unique<CClassNode>(iType, sName);
    if (iType == kiClass) {
        DoYArcClassData(p_rxArc, *pxNode->MakeClassData());
        // The id is given again when the class table is replayed.
        pxNode->m_pxClass->m_iClassID = -1;
    }
    int32_t iCount = 0;
    DoYArc(p_rxArc, iCount);
    if (iCount < 0) {
        p_rxArc.Drop();
    }
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        std::unique_ptr<CClassNode> pxSub = Read(p_rxArc, p_iDepth + 1);
        // A null child means the archive has stopped reading, which also ends the loop.
        if (pxSub != nullptr) {
            pxNode->AddSub(pxSub.release());
        }
    }
    // A failure anywhere below discards this node too, and the unique_ptr frees the children
    // already attached.
    return p_rxArc.Reading() ? std::move(pxNode) : nullptr;
}

}  // namespace ZEM
