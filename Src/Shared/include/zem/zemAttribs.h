#pragma once
// The typed attribute set of objects, players, levels and triggers: one text
// per key of a key manager, with the groups of values changed since they
// were last sent, in a full, a delta and a packed form.
#include "veskLogic/veskGameClock.h"
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zem/zemAttribKeyMgr.h"

#include <cstdint>

class YArc;

namespace ZEM {

class CAttribValue
{
public:
    YStr m_sValue;
    // Set while the value went out in a delta or packed form and did not
    // change since.
    uint8_t m_bSent = 1;
    uint32_t m_dwGroups = 0;
};

class CAttribs
{
public:
    // The delta form ends with this index; keys at or above it cannot travel
    // in the delta or packed forms.
    static constexpr int32_t kiEndIndex = 255;
    static constexpr double kfInvalidSeconds = -1.0;

    CAttribs() = default;
    virtual ~CAttribs() = default;
    CAttribs(const CAttribs&) = default;
    CAttribs& operator=(const CAttribs&) = default;

    // Stores both, then resets to the defaults.
    void SetKeyMgr(CAttribKeyMgr* p_pxKeyMgr, uint32_t p_dwTypeCode);
    CAttribKeyMgr* GetKeyMgr() const { return m_pxKeyMgr; }
    // Another manager with the same keys: the values stay as they are.
    void RebindKeyMgr(CAttribKeyMgr* p_pxKeyMgr) { m_pxKeyMgr = p_pxKeyMgr; }
    uint32_t GetTypeCode() const { return m_dwTypeCode; }
    uint32_t GetDirtyGroups() const { return m_dwDirtyGroups; }

    // Every value to its key's default, every value unsent.
    virtual void Reset();
    // An index outside the values is ignored.
    virtual void InvalidateIndex(int32_t p_iIndex);
    void Invalidate(const YStr& p_krKey);

    bool ContainsKey(const YStr& p_krKey);
    int32_t FindEntry(const YStr& p_krKey);
    int32_t NumEntries() const { return m_axValues.NumEntries(); }
    uint32_t GetGroupMask(const YStr& p_krNames) const;
    bool GetEntry(int32_t p_iIndex, YStr& po_rsKey, YStr& po_rsValue) const;
    const CAttribValue& GetValueRecord(int32_t p_iIndex) const { return m_axValues[p_iIndex]; }
    // The key's type name, "invalid" for an unknown key.
    YStr GetValueType(const YStr& p_krKey);

    // False, text untouched, for an unknown key; a type other than the
    // key's (and not -1) is reported and read anyway.
    bool GetTypedValue(const YStr& p_krKey, int32_t p_iType, YStr& po_rsText);
    YStr GetValue(const YStr& p_krKey);
    YStr GetValueAny(const YStr& p_krKey);
    bool GetValueBool(const YStr& p_krKey);
    int32_t GetValueInt(const YStr& p_krKey);
    float GetValueFloat(const YStr& p_krKey);
    // The invalid game time -1.0 for an unknown key.
    Vesk::CGameTime GetValueGameTime(const YStr& p_krKey);

    // True when the value changed. Number keys store an empty text as "0".
    bool SetValue(const YStr& p_krKey, const YStr& p_krText, int32_t p_iType, bool p_bWarn);
    bool SetValue(const YStr& p_krKey, const YStr& p_krText)
    {
        return SetValue(p_krKey, p_krText, kiAttribString, true);
    }
    bool SetValue(const YStr& p_krKey, const char* p_pkText) { return SetValue(p_krKey, YStr(p_pkText)); }
    bool SetValue(const YStr& p_krKey, bool p_bValue);
    bool SetValue(const YStr& p_krKey, int32_t p_iValue);
    bool SetValue(const YStr& p_krKey, float p_fValue);
    bool SetValue(const YStr& p_krKey, const Vesk::CGameTime& p_krTime);
    bool SetValueAny(const YStr& p_krKey, const YStr& p_krText)
    {
        return SetValue(p_krKey, p_krText, kiAttribAnyType, true);
    }

    void AssignValues(const CAttribs& p_krOther);
    // Empties the text without invalidating it.
    bool ClearValue(const YStr& p_krKey);
    void ClearValues() { m_axValues.Clear(); }
    // Manager, type code and value records; not the dirty groups.
    int32_t CopyTo(CAttribs& po_rxOther) const;
    void MarkSent(uint32_t p_dwMask);
    void MarkUnsent(uint32_t p_dwMask);

    // Full form: the values that differ from their defaults by name.
    // Reading restores every default first.
    void DoYArc(YArc& p_rxArc);
    // Delta form: the unsent values of the dirty groups in p_dwMask by index,
    // ended by the index 255. Writing gives the dirty groups left; reading
    // gives the groups of the values received and their byte count. Reading
    // an index without a key drops the archive.
    uint32_t DoYArcDelta(uint32_t p_dwMask, YArc& p_rxArc, bool p_bMarkSent, int32_t& po_riByteCount);
    // Packed form of the unsent values of the groups in p_dwMask: its size;
    // with a buffer of at least that capacity the form is written and the
    // values marked sent. -1 (nothing written) when the capacity is short.
    int32_t WritePacked(uint32_t p_dwMask, uint8_t* po_pBuffer, int32_t p_iCapacity);
    // The bytes taken, or -1 when the buffer is short or names a key the
    // manager lacks; values read before that stay.
    int32_t ReadPacked(const uint8_t* p_pkBuffer, int32_t p_iLength);

    // One line per defined value to the dump output.
    void Dump() const;

private:
    const CAttribKeyDef* KeyDef(int32_t p_iIndex) const;
    // The key, unless an earlier key of its name shadows it: such a key is
    // never reached by name, and the name forms must leave it alone.
    const CAttribKeyDef* NamedKeyDef(int32_t p_iIndex) const;
    // Grows the value list to the index with the keys' defaults.
    void GrowTo(int32_t p_iIndex);
    void WriteDeltaValue(YArc& p_rxArc, int32_t p_iIndex, int32_t p_iType);
    bool ReadDeltaValue(YArc& p_rxArc, int32_t p_iIndex, int32_t& po_riByteCount);
    int32_t PackedSize(int32_t p_iIndex) const;
    void WritePackedValue(int32_t p_iIndex, uint8_t* po_pBuffer) const;

    CAttribKeyMgr* m_pxKeyMgr = nullptr;
    uint32_t m_dwTypeCode = 0;
    uint32_t m_dwDirtyGroups = 0;
    DynArray<CAttribValue> m_axValues;
};

// The texts numbers are stored as, and how they read back.
YStr AttribTextOf(float p_fValue);
YStr AttribTextOf(int32_t p_iValue);
float AttribParseFloat(const YStr& p_krText);
int32_t AttribParseInt(const YStr& p_krText);

}  // namespace ZEM
