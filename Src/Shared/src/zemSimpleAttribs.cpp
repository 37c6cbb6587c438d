/*
 * Holds key and value strings as an ordered list of pairs, searched from the front. Setting a
 * known key replaces its value in place, and a new key goes in as a new entry. Numbers are stored
 * as text. The same routine writes the list to an archive and reads it back.
 */
#include "zem/zemSimpleAttribs.h"

#include "yem/yArc.h"

namespace ZEM {

int32_t CSimpleAttribs::FindValue(const YStr& p_krKey) const
{
    for (int32_t i = 0; i < m_axPairs.NumEntries(); ++i) {
        if (m_axPairs[i].m_sKey == p_krKey) {
            return i;
        }
    }
    return -1;
}

YStr CSimpleAttribs::GetNameByIndex(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_axPairs.NumEntries() ? m_axPairs[p_iIndex].m_sKey : YStr();
}

YStr CSimpleAttribs::GetValueByIndex(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_axPairs.NumEntries() ? m_axPairs[p_iIndex].m_sValue : YStr();
}

YStr CSimpleAttribs::GetValue(const YStr& p_krKey) const
{
    // An unknown key gives index -1, which GetValueByIndex turns into an empty string; callers
    // needing to tell it from a stored empty value use FindValue.
    return GetValueByIndex(FindValue(p_krKey));
}

void CSimpleAttribs::SetValue(const YStr& p_krKey, const YStr& p_krValue)
{
    int32_t iIndex = FindValue(p_krKey);
    if (iIndex < 0) {
        iIndex = m_axPairs.NewEntry();
        m_axPairs[iIndex].m_sKey = p_krKey;
    }
    m_axPairs[iIndex].m_sValue = p_krValue;
}

void CSimpleAttribs::SetValue(const YStr& p_krKey, float p_fValue)
{
    // "%g" keeps six significant digits, so 1234567 is stored as "1.23457e+06".
    SetValue(p_krKey, YStr::Create("%g", static_cast<double>(p_fValue)));
}

void CSimpleAttribs::SetValue(const YStr& p_krKey, int32_t p_iValue)
{
    SetValue(p_krKey, YStr::Create("%i", p_iValue));
}

void CSimpleAttribs::DoYArc(YArc& p_rxArc)
{
    int32_t iCount = m_axPairs.NumEntries();
    ::DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (CPair& rxPair : m_axPairs) {
            ::DoYArc(p_rxArc, rxPair.m_sKey);
            ::DoYArc(p_rxArc, rxPair.m_sValue);
        }
        return;
    }
    if (iCount < 0) {
        p_rxArc.Drop();
    }
    DynArray<CPair> axRead;
    // The archive is tested before each pair, so a damaged large count stops once the data fails.
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        CPair& rxPair = axRead[axRead.NewEntry()];
        ::DoYArc(p_rxArc, rxPair.m_sKey);
        ::DoYArc(p_rxArc, rxPair.m_sValue);
    }
    if (p_rxArc.Reading()) {
        // The old pairs are replaced only after a complete read; an archive that failed midway
        // leaves them untouched.
        m_axPairs = axRead;
    }
}

}  // namespace ZEM
