/*
 * Holds attribute values as text, addressed by key name and described by a CAttribKeyMgr. The
 * manager turns a name into an index, and m_axValues is parallel to its key list, though it may be
 * shorter when the manager gains keys later. The typed getters and setters convert to and from
 * text around GetTypedValue and the four-argument SetValue. A change clears the value's sent flag
 * and adds its groups to m_dwDirtyGroups, which MarkSent and MarkUnsent then update by group mask.
 */
#include "zem/zemAttribs.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cstdlib>

namespace ZEM {

YStr AttribTextOf(float p_fValue)
{
    // %g keeps six significant digits, so 1234567 is stored as 1.23457e+06, and two floats that
    // differ only beyond that give the same text.
    return YStr::Create("%g", static_cast<double>(p_fValue));
}

YStr AttribTextOf(int32_t p_iValue)
{
    return YStr::Create("%d", p_iValue);
}

float AttribParseFloat(const YStr& p_krText)
{
    return static_cast<float>(std::atof(p_krText.c_str()));
}

int32_t AttribParseInt(const YStr& p_krText)
{
    // atoi stops at the first character that does not fit: "1.9" gives 1, and text without a
    // leading number gives 0.
    return std::atoi(p_krText.c_str());
}

// Resets the values because their indices belong to the old key list. The pointer is kept and used
// by later calls, so the manager has to outlive its use here.
void CAttribs::SetKeyMgr(CAttribKeyMgr* p_pxKeyMgr, uint32_t p_dwTypeCode)
{
    m_pxKeyMgr = p_pxKeyMgr;
    m_dwTypeCode = p_dwTypeCode;
    Reset();
}

const CAttribKeyDef* CAttribs::KeyDef(int32_t p_iIndex) const
{
    return m_pxKeyMgr != nullptr ? m_pxKeyMgr->GetKeyDef(m_dwTypeCode, p_iIndex) : nullptr;
}

// Gives the definition only if looking up its name leads back to this index. If a name stands at 0
// and 3, FindKey returns 0, so index 3 yields null and its value cannot override the first.
const CAttribKeyDef* CAttribs::NamedKeyDef(int32_t p_iIndex) const
{
    const CAttribKeyDef* pkKey = KeyDef(p_iIndex);
    const bool bShadowed =
        pkKey != nullptr && m_pxKeyMgr->FindKey(m_dwTypeCode, pkKey->m_sName, pkKey->m_iType) != p_iIndex;
    return bShadowed ? nullptr : pkKey;
}

// Sets the values back to their defaults and marks them unsent. Without a manager the values stay
// as they are.
void CAttribs::Reset()
{
    if (m_pxKeyMgr == nullptr) {
        return;
    }
    m_axValues.SetArraySize(m_pxKeyMgr->NumKeys(m_dwTypeCode));
    for (int32_t i = 0; i < m_axValues.NumEntries(); ++i) {
        const CAttribKeyDef* pkKey = KeyDef(i);
        if (pkKey != nullptr) {
            m_axValues[i].m_sValue = pkKey->m_sDefault;
            m_axValues[i].m_dwGroups = pkKey->m_dwGroups;
            InvalidateIndex(i);
        }
    }
}

void CAttribs::InvalidateIndex(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= m_axValues.NumEntries()) {
        return;
    }
    CAttribValue& rxValue = m_axValues[p_iIndex];
    rxValue.m_bSent = 0;
    m_dwDirtyGroups |= rxValue.m_dwGroups;
}

void CAttribs::Invalidate(const YStr& p_krKey)
{
    const int32_t iIndex = FindEntry(p_krKey);
    // The upper check matters with CDynKeyMgr: the lookup itself may have added the key, whose
    // index then lies past the stored values.
    if (iIndex < 0 || iIndex >= m_axValues.NumEntries()) {
        LogPrint(kpkAttribsChannel, kiLogWarn, "Can't invalidate key '%s' because it does not exist", p_krKey.c_str());
        return;
    }
    InvalidateIndex(iIndex);
}

// With CDynKeyMgr the question itself creates the key, so the answer is true.
bool CAttribs::ContainsKey(const YStr& p_krKey)
{
    return FindEntry(p_krKey) >= 0;
}

int32_t CAttribs::FindEntry(const YStr& p_krKey)
{
    return m_pxKeyMgr != nullptr ? m_pxKeyMgr->FindKey(m_dwTypeCode, p_krKey, kiAttribAnyType) : -1;
}

uint32_t CAttribs::GetGroupMask(const YStr& p_krNames) const
{
    return m_pxKeyMgr != nullptr ? m_pxKeyMgr->GetGroupMask(p_krNames) : 0;
}

bool CAttribs::GetEntry(int32_t p_iIndex, YStr& po_rsKey, YStr& po_rsValue) const
{
    const CAttribKeyDef* pkKey = p_iIndex >= 0 && p_iIndex < m_axValues.NumEntries() ? KeyDef(p_iIndex) : nullptr;
    if (pkKey == nullptr) {
        return false;
    }
    po_rsKey = pkKey->m_sName;
    po_rsValue = m_axValues[p_iIndex].m_sValue;
    return true;
}

YStr CAttribs::GetValueType(const YStr& p_krKey)
{
    const CAttribKeyDef* pkKey = KeyDef(FindEntry(p_krKey));
    return pkKey != nullptr ? YStr(AttribTypeName(pkKey->m_iType)) : YStr("invalid");
}

// Finds the stored text of a key, returning false if there is none. A type mismatch is only warned
// about and the text is still delivered, so the caller converts whatever is stored.
bool CAttribs::GetTypedValue(const YStr& p_krKey, int32_t p_iType, YStr& po_rsText)
{
    const int32_t iIndex = m_pxKeyMgr != nullptr ? m_pxKeyMgr->FindKey(m_dwTypeCode, p_krKey, p_iType) : -1;
    const CAttribKeyDef* pkKey = KeyDef(iIndex);
    if (pkKey == nullptr) {
        return false;
    }
    if (p_iType != kiAttribAnyType && p_iType != pkKey->m_iType) {
        LogPrint(kpkAttribsChannel, kiLogWarn, "Get value, key '%s' isn't of type %s", p_krKey.c_str(),
                 AttribTypeName(p_iType));
    }
    // A key that was added after the last resize has no value yet and reads as empty text.
    po_rsText = iIndex < m_axValues.NumEntries() ? m_axValues[iIndex].m_sValue : YStr();
    return true;
}

YStr CAttribs::GetValue(const YStr& p_krKey)
{
    YStr sText;
    GetTypedValue(p_krKey, kiAttribString, sText);
    return sText;
}

YStr CAttribs::GetValueAny(const YStr& p_krKey)
{
    YStr sText;
    GetTypedValue(p_krKey, kiAttribAnyType, sText);
    return sText;
}

bool CAttribs::GetValueBool(const YStr& p_krKey)
{
    YStr sText;
    return GetTypedValue(p_krKey, kiAttribBool, sText) && AttribParseInt(sText) != 0;
}

int32_t CAttribs::GetValueInt(const YStr& p_krKey)
{
    YStr sText;
    return GetTypedValue(p_krKey, kiAttribInt, sText) ? AttribParseInt(sText) : 0;
}

float CAttribs::GetValueFloat(const YStr& p_krKey)
{
    YStr sText;
    return GetTypedValue(p_krKey, kiAttribFloat, sText) ? AttribParseFloat(sText) : 0.0f;
}

Vesk::CGameTime CAttribs::GetValueGameTime(const YStr& p_krKey)
{
    YStr sText;
    const bool bFound = GetTypedValue(p_krKey, kiAttribGameTime, sText);
    // An unknown key gives kfInvalidSeconds, while a known key with empty text gives 0.
    return Vesk::CGameTime(bFound ? std::atof(sText.c_str()) : kfInvalidSeconds);
}

// Extends the values up to and including p_iIndex with the defaults of their keys. Nothing is
// marked dirty here; SetValue does that for the one key it changes.
void CAttribs::GrowTo(int32_t p_iIndex)
{
    for (int32_t i = m_axValues.NumEntries(); i <= p_iIndex; ++i) {
        CAttribValue& rxValue = m_axValues[m_axValues.NewEntry()];
        const CAttribKeyDef* pkKey = KeyDef(i);
        if (pkKey != nullptr) {
            rxValue.m_sValue = pkKey->m_sDefault;
            rxValue.m_dwGroups = pkKey->m_dwGroups;
        }
    }
}

// Stores the text and returns true only if it differs from what was stored, so false means either
// no change or no such key. A type mismatch does not stop the assignment, and p_bWarn controls
// both warnings.
bool CAttribs::SetValue(const YStr& p_krKey, const YStr& p_krText, int32_t p_iType, bool p_bWarn)
{
    const int32_t iIndex = m_pxKeyMgr != nullptr ? m_pxKeyMgr->FindKey(m_dwTypeCode, p_krKey, p_iType) : -1;
    const CAttribKeyDef* pkKey = KeyDef(iIndex);
    if (pkKey == nullptr) {
        if (p_bWarn) {
            LogPrint(kpkAttribsChannel, kiLogWarn, "Can't set value '%s', don't contains key '%s'", p_krText.c_str(),
                     p_krKey.c_str());
        }
        return false;
    }
    if (p_iType != kiAttribAnyType && p_iType != pkKey->m_iType && p_bWarn) {
        LogPrint(kpkAttribsChannel, kiLogWarn, "Set value '%s', key '%s' isn't of type %s", p_krText.c_str(),
                 p_krKey.c_str(), AttribTypeName(p_iType));
    }
    const bool bNumber =
        pkKey->m_iType == kiAttribFloat || pkKey->m_iType == kiAttribBool || pkKey->m_iType == kiAttribInt;
    // Compared in the stored form, so setting "" twice is no change.
    const YStr sText = bNumber && p_krText.IsEmpty() ? YStr("0") : p_krText;
    // Has to come before the comparison, which reads the entry; a new entry holds its default, so
    // setting the default again is no change.
    GrowTo(iIndex);
    if (m_axValues[iIndex].m_sValue == sText) {
        return false;
    }
    m_axValues[iIndex].m_sValue = sText;
    InvalidateIndex(iIndex);
    return true;
}

bool CAttribs::SetValue(const YStr& p_krKey, bool p_bValue)
{
    return SetValue(p_krKey, AttribTextOf(p_bValue ? 1 : 0), kiAttribBool, true);
}

bool CAttribs::SetValue(const YStr& p_krKey, int32_t p_iValue)
{
    return SetValue(p_krKey, AttribTextOf(p_iValue), kiAttribInt, true);
}

bool CAttribs::SetValue(const YStr& p_krKey, float p_fValue)
{
    return SetValue(p_krKey, AttribTextOf(p_fValue), kiAttribFloat, true);
}

bool CAttribs::SetValue(const YStr& p_krKey, const Vesk::CGameTime& p_krTime)
{
    // %f keeps six decimals, so game times are stored to the microsecond.
    return SetValue(p_krKey, YStr::Create("%f", p_krTime.GetSeconds()), kiAttribGameTime, true);
}

// Copies by name, not by index, so the two sets may use different managers or types. Keys unknown
// on this side are warned about and skipped, or added if the manager is a CDynKeyMgr.
void CAttribs::AssignValues(const CAttribs& p_krOther)
{
    for (int32_t i = 0; i < p_krOther.m_axValues.NumEntries(); ++i) {
        const CAttribKeyDef* pkKey = p_krOther.NamedKeyDef(i);
        if (pkKey != nullptr) {
            SetValue(pkKey->m_sName, p_krOther.m_axValues[i].m_sValue, pkKey->m_iType, true);
        }
    }
}

bool CAttribs::ClearValue(const YStr& p_krKey)
{
    const int32_t iIndex = FindEntry(p_krKey);
    if (iIndex < 0 || iIndex >= m_axValues.NumEntries()) {
        return false;
    }
    m_axValues[iIndex].m_sValue.Empty();
    return true;
}

// Makes the other set use the same manager and type along with the values, so the indices keep
// their meaning. Returns the number of values.
int32_t CAttribs::CopyTo(CAttribs& po_rxOther) const
{
    if (&po_rxOther == this) {
        return m_axValues.NumEntries();
    }
    po_rxOther.m_pxKeyMgr = m_pxKeyMgr;
    po_rxOther.m_dwTypeCode = m_dwTypeCode;
    po_rxOther.m_axValues = m_axValues;
    return m_axValues.NumEntries();
}

// One shared group is enough: a value in groups 1 and 4 is marked by a mask of 4. The mask's bits
// then leave the dirty groups.
void CAttribs::MarkSent(uint32_t p_dwMask)
{
    for (CAttribValue& rxValue : m_axValues) {
        if (rxValue.m_bSent == 0 && (rxValue.m_dwGroups & p_dwMask) != 0) {
            rxValue.m_bSent = 1;
        }
    }
    m_dwDirtyGroups &= ~p_dwMask;
}

// The reverse of MarkSent, used to have whole groups go out again. The mask's bits become dirty
// even if no value belongs to them.
void CAttribs::MarkUnsent(uint32_t p_dwMask)
{
    for (CAttribValue& rxValue : m_axValues) {
        if (rxValue.m_bSent != 0 && (rxValue.m_dwGroups & p_dwMask) != 0) {
            rxValue.m_bSent = 0;
        }
    }
    m_dwDirtyGroups |= p_dwMask;
}

void CAttribs::Dump() const
{
    for (int32_t i = 0; i < m_axValues.NumEntries(); ++i) {
        const CAttribKeyDef* pkKey = KeyDef(i);
        if (pkKey != nullptr) {
            DumpPrint("key: '%s', value: '%s'", pkKey->m_sName.c_str(), m_axValues[i].m_sValue.c_str());
        }
    }
}

}  // namespace ZEM
