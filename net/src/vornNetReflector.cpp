/*
 * Keeps the reflector's parameters as a list of pairs, searched from the front. Reads and writes
 * go through FindParam, whose index lets SetParam replace a value in place, so keys stay unique
 * and in order.
 */
#include "vornNetReflector.h"

#include <cstring>

int32_t CNetReflectorInfo::FindParam(const YStr& p_krKey) const
{
    for (size_t i = 0; i < m_vxParams.size(); ++i) {
        if (std::strcmp(m_vxParams[i].first.c_str(), p_krKey.c_str()) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool CNetReflectorInfo::HasParam(const YStr& p_krKey) const
{
    return FindParam(p_krKey) >= 0;
}

YStr CNetReflectorInfo::GetParam(const YStr& p_krKey) const
{
    const int32_t iIndex = FindParam(p_krKey);
    return iIndex >= 0 ? m_vxParams[static_cast<size_t>(iIndex)].second : YStr("");
}

void CNetReflectorInfo::SetParam(const YStr& p_krKey, const YStr& p_krValue)
{
    const int32_t iIndex = FindParam(p_krKey);
    if (iIndex >= 0) {
        m_vxParams[static_cast<size_t>(iIndex)].second = p_krValue;
        return;
    }
    m_vxParams.emplace_back(p_krKey, p_krValue);
}

// An absent key reads as "", so updating it with an empty value adds no pair, whereas SetParam
// would.
void CNetReflectorInfo::UpdateParam(const YStr& p_krKey, const YStr& p_krValue)
{
    if (std::strcmp(GetParam(p_krKey).c_str(), p_krValue.c_str()) != 0) {
        SetParam(p_krKey, p_krValue);
    }
}

// Replaces the whole list, dropping keys the other lacks; names and addresses stay.
void CNetReflectorInfo::CopyParams(const CNetReflectorInfo& p_krOther)
{
    m_vxParams = p_krOther.m_vxParams;
}

YStr CNetReflectorInfo::ParamsToText() const
{
    YStr sText;
    for (const std::pair<YStr, YStr>& krPair : m_vxParams) {
        sText = YStr::Create("%s%s:%s\n", sText.c_str(), krPair.first.c_str(), krPair.second.c_str());
    }
    return sText;
}
