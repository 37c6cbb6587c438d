/*
 * Finds the cut-out image and offset of a named blend source at a level. Each source keeps two
 * parallel vectors indexed by level minus first level, with -1 for a level that has no cut-out.
 * Set grows both through Extend before it writes, and failed lookups give -1, a default point or
 * null.
 */
#include "clnGui/clnCardTables.h"

#include <algorithm>

namespace cln {

int32_t CBlendSource::CutOutAt(int32_t p_iLevel) const
{
    // The 64-bit difference can't overflow for levels at opposite ends of int32.
    const int64_t iIndex = static_cast<int64_t>(p_iLevel) - m_iFirstLevel;
    return iIndex >= 0 && iIndex < NumLevels() ? m_viCutOuts[static_cast<size_t>(iIndex)] : -1;
}

YPnt CBlendSource::OffsetAt(int32_t p_iLevel) const
{
    const int64_t iIndex = static_cast<int64_t>(p_iLevel) - m_iFirstLevel;
    return iIndex >= 0 && iIndex < NumLevels() ? m_vxOffsets[static_cast<size_t>(iIndex)] : YPnt();
}

void CBlendSource::Extend(int32_t p_iLevel)
{
    if (m_viCutOuts.empty()) {
        m_iFirstLevel = p_iLevel;
        m_viCutOuts.push_back(-1);
        m_vxOffsets.push_back(YPnt());
        return;
    }
    if (p_iLevel < m_iFirstLevel) {
        // Gaps go in at the front so that stored levels keep their entries: with first level 5,
        // setting level 3 inserts two and makes 3 the first.
        const size_t iAdd = static_cast<size_t>(m_iFirstLevel - p_iLevel);
        m_viCutOuts.insert(m_viCutOuts.begin(), iAdd, -1);
        m_vxOffsets.insert(m_vxOffsets.begin(), iAdd, YPnt());
        m_iFirstLevel = p_iLevel;
    }
    const size_t iNeeded = static_cast<size_t>(p_iLevel - m_iFirstLevel) + 1;
    if (iNeeded > m_viCutOuts.size()) {
        m_viCutOuts.resize(iNeeded, -1);
        m_vxOffsets.resize(iNeeded, YPnt());
    }
}

void CBlendSource::Set(int32_t p_iLevel, int32_t p_iCutOut, const YPnt& p_krOffset)
{
    Extend(p_iLevel);
    const size_t iIndex = static_cast<size_t>(p_iLevel - m_iFirstLevel);
    m_viCutOuts[iIndex] = p_iCutOut;
    m_vxOffsets[iIndex] = p_krOffset;
}

int32_t SCardTables::FindSource(const YStr& p_krName) const
{
    int32_t iIndex = -1;
    if (!m_xNames.Find(p_krName, iIndex) || iIndex < 0 || iIndex >= static_cast<int32_t>(m_vxSources.size())) {
        return -1;
    }
    return iIndex;
}

const YImage* SCardTables::CutOutOf(const CBlendSource& p_krSource, int32_t p_iLevel) const
{
    const int32_t iCutOut = p_krSource.CutOutAt(p_iLevel);
    // The pointer refers into m_vxCutOuts and holds only while that element stays in place.
    return iCutOut >= 0 && iCutOut < static_cast<int32_t>(m_vxCutOuts.size()) ? &m_vxCutOuts[iCutOut] : nullptr;
}

}  // namespace cln
