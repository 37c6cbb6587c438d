// The three serial forms of CAttribs: full, delta and packed.
#include "zem/zemAttribs.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cstring>
#include <string>

namespace ZEM {

namespace {

// The delta form closes its list with this byte where the next index would stand, so a value with
// that index can't travel there. The packed form counts its entries instead and still accepts the
// index.
const uint8_t kbyEndIndex = static_cast<uint8_t>(CAttribs::kiEndIndex);
// A game-time text in the packed form carries a one-byte length.
const int32_t kiMaxPackedTimeChars = 255;

// Copies the value in the machine's own byte order and moves the caller's cursor past it. There is
// no bounds check, so the buffer must have been measured first, as WritePacked does with
// PackedSize.
template <class T>
void PutLE(uint8_t*& p_rpCursor, T p_xValue)
{
    std::memcpy(p_rpCursor, &p_xValue, sizeof p_xValue);
    p_rpCursor += sizeof p_xValue;
}

// Reads from a bounded buffer; every read past the end fails.
class CPackedReader
{
public:
    CPackedReader(const uint8_t* p_pkData, int32_t p_iLength) : m_pkData(p_pkData), m_iLeft(p_iLength) {}

    template <class T>
    bool Get(T& po_rxValue)
    {
        // The size is cast to signed so that a negative length fails here; compared as unsigned,
        // -1 would look like a huge remainder.
        if (m_iLeft < static_cast<int32_t>(sizeof(T))) {
            return false;
        }
        std::memcpy(&po_rxValue, m_pkData, sizeof(T));
        Skip(sizeof(T));
        return true;
    }

    // p_iChars characters and the terminating zero behind them.
    bool GetText(uint32_t p_iChars, YStr& po_rsText)
    {
        // Equality fails too, because the terminator needs a byte of its own: with 5 bytes left, 4
        // characters pass and 5 don't. Comparing unsigned keeps a count such as 0xFFFFFFFF from
        // turning negative, and relies on m_iLeft not being negative, which holds after the Get
        // that reads the count.
        if (p_iChars >= static_cast<uint32_t>(m_iLeft)) {
            return false;
        }
        const int32_t iChars = static_cast<int32_t>(p_iChars);
        // The bounded copy brings its own terminator, so taking the text as a C string can't run
        // past the buffer when the sender's zero is missing.
        const std::string sText(reinterpret_cast<const char*>(m_pkData), static_cast<size_t>(iChars));
        // The text ends at its first zero, like the sender's C string.
        po_rsText = sText.c_str();
        // Skips the announced length, not that of the possibly shorter text, so the next entry is
        // read from its proper start.
        Skip(iChars + 1);
        return true;
    }

    int32_t Left() const { return m_iLeft; }

private:
    void Skip(int32_t p_iCount)
    {
        m_pkData += p_iCount;
        m_iLeft -= p_iCount;
    }

    const uint8_t* m_pkData;
    int32_t m_iLeft;
};

// PackedSize and WritePackedValue both take the length from here, which keeps the measured and the
// written size equal. A game-time text of 300 characters counts as 255; other types keep their
// full length.
int32_t PackedTextChars(const YStr& p_krText, int32_t p_iType)
{
    const int32_t iLen = p_krText.GetLength();
    return p_iType == kiAttribGameTime && iLen > kiMaxPackedTimeChars ? kiMaxPackedTimeChars : iLen;
}

}  // namespace

// ---- full form ----

void CAttribs::DoYArc(YArc& p_rxArc)
{
    if (p_rxArc.Writing()) {
        // The count goes out before the pairs, so the values are tested twice. Both loops must use
        // the same condition, or the reader would expect a different number of pairs.
        int32_t iCount = 0;
        for (int32_t i = 0; i < m_axValues.NumEntries(); ++i) {
            const CAttribKeyDef* pkKey = NamedKeyDef(i);
            iCount += pkKey != nullptr && m_axValues[i].m_sValue != pkKey->m_sDefault ? 1 : 0;
        }
        ::DoYArc(p_rxArc, iCount);
        for (int32_t i = 0; i < m_axValues.NumEntries(); ++i) {
            const CAttribKeyDef* pkKey = NamedKeyDef(i);
            if (pkKey != nullptr && m_axValues[i].m_sValue != pkKey->m_sDefault) {
                // DoYArc also serves reading and needs a string it may modify, so the const key
                // name is copied first.
                YStr sKey = pkKey->m_sName;
                ::DoYArc(p_rxArc, sKey);
                ::DoYArc(p_rxArc, m_axValues[i].m_sValue);
            }
        }
        return;
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    // The writer leaves out values equal to their default. Without this reset, an old value here
    // would survive although the sender has the default.
    for (int32_t i = 0; i < m_axValues.NumEntries(); ++i) {
        const CAttribKeyDef* pkKey = NamedKeyDef(i);
        if (pkKey != nullptr) {
            SetValue(pkKey->m_sName, pkKey->m_sDefault, kiAttribAnyType, true);
        }
    }
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, iCount);
    if (iCount < 0) {
        p_rxArc.Drop();
    }
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        YStr sKey;
        YStr sValue;
        ::DoYArc(p_rxArc, sKey);
        ::DoYArc(p_rxArc, sValue);
        // A pair cut off halfway must not be stored. Pairs read before the failure stay applied.
        if (p_rxArc.Reading()) {
            SetValue(sKey, sValue, kiAttribAnyType, true);
        }
    }
}

// ---- delta form ----

void CAttribs::WriteDeltaValue(YArc& p_rxArc, int32_t p_iIndex, int32_t p_iType)
{
    // The cast loses nothing because DoYArcDelta skips every index from kiEndIndex on.
    uint8_t byIndex = static_cast<uint8_t>(p_iIndex);
    ::DoYArc(p_rxArc, byIndex);
    YStr& rsText = m_axValues[p_iIndex].m_sValue;
    // The type itself isn't sent. ReadDeltaValue chooses its branch by its own key definition, so
    // both ends must agree on the type of each key.
    if (p_iType == kiAttribFloat) {
        float fValue = AttribParseFloat(rsText);
        ::DoYArc(p_rxArc, fValue);
    } else if (p_iType == kiAttribBool) {
        uint8_t byValue = AttribParseInt(rsText) != 0 ? 1 : 0;
        ::DoYArc(p_rxArc, byValue);
    } else if (p_iType == kiAttribInt) {
        int32_t iValue = AttribParseInt(rsText);
        ::DoYArc(p_rxArc, iValue);
    } else {
        ::DoYArc(p_rxArc, rsText);
    }
}

bool CAttribs::ReadDeltaValue(YArc& p_rxArc, int32_t p_iIndex, int32_t& po_riByteCount)
{
    const CAttribKeyDef* pkKey = KeyDef(p_iIndex);
    if (pkKey == nullptr) {
        // Without the key's type the rest of the form cannot be parsed.
        LogPrint(kpkAttribsChannel, kiLogWarn, "Delta names attrib index %d that type has no key for", p_iIndex);
        p_rxArc.Drop();
        return false;
    }
    YStr sText;
    if (pkKey->m_iType == kiAttribFloat) {
        float fValue = 0.0f;
        ::DoYArc(p_rxArc, fValue);
        sText = AttribTextOf(fValue);
        po_riByteCount += 4;
    } else if (pkKey->m_iType == kiAttribBool) {
        uint8_t byValue = 0;
        ::DoYArc(p_rxArc, byValue);
        sText = AttribTextOf(byValue != 0 ? 1 : 0);
        po_riByteCount += 1;
    } else if (pkKey->m_iType == kiAttribInt) {
        int32_t iValue = 0;
        ::DoYArc(p_rxArc, iValue);
        sText = AttribTextOf(iValue);
        po_riByteCount += 4;
    } else {
        ::DoYArc(p_rxArc, sText);
        // Five bytes cover the four-byte count and the terminating zero, so "abc" adds 8. The
        // index byte is counted by the caller.
        po_riByteCount += 5 + sText.GetLength();
    }
    // The value is replaced only after a complete read; a cut-off one leaves the old text in
    // place.
    if (!p_rxArc.Reading()) {
        return false;
    }
    // The key may be known while the value array is still too short for its index, so it has to
    // grow before the write.
    GrowTo(p_iIndex);
    m_axValues[p_iIndex].m_sValue = sText;
    InvalidateIndex(p_iIndex);
    return true;
}

// Writing returns the groups that are still dirty, reading the groups of the values received. The
// mask and p_bMarkSent matter only for writing, and the byte count only for reading.
uint32_t CAttribs::DoYArcDelta(uint32_t p_dwMask, YArc& p_rxArc, bool p_bMarkSent, int32_t& po_riByteCount)
{
    po_riByteCount = 0;
    if (p_rxArc.Writing()) {
        // With mask 0x3 and dirty groups 0x6, 0x2 is selected. If the call marks as sent, 0x4
        // stays dirty. The selection must be taken before the bits are cleared.
        const uint32_t dwSelected = p_dwMask & m_dwDirtyGroups;
        if (p_bMarkSent) {
            m_dwDirtyGroups &= ~p_dwMask;
        }
        // With nothing selected the loop doesn't start, but the end byte is still written, since
        // the reader needs it to stop.
        for (int32_t i = 0; dwSelected != 0 && i < m_axValues.NumEntries(); ++i) {
            CAttribValue& rxValue = m_axValues[i];
            const CAttribKeyDef* pkKey = KeyDef(i);
            if (rxValue.m_bSent != 0 || (rxValue.m_dwGroups & dwSelected) == 0 || pkKey == nullptr) {
                continue;
            }
            if (i >= kiEndIndex) {
                LogPrint(kpkAttribsChannel, kiLogWarn, "Can't send attrib '%s': index %d is beyond the delta form",
                         pkKey->m_sName.c_str(), i);
                continue;
            }
            WriteDeltaValue(p_rxArc, i, pkKey->m_iType);
            // Without marking, neither the flags nor the dirty groups change, so a further call
            // with the same mask writes the same values again.
            if (p_bMarkSent) {
                rxValue.m_bSent = 1;
            }
        }
        uint8_t byEnd = kbyEndIndex;
        ::DoYArc(p_rxArc, byEnd);
        return m_dwDirtyGroups;
    }
    uint32_t dwReceived = 0;
    uint8_t byIndex = kbyEndIndex;
    ::DoYArc(p_rxArc, byIndex);
    ++po_riByteCount;
    while (p_rxArc.Reading() && byIndex != kbyEndIndex) {
        if (!ReadDeltaValue(p_rxArc, byIndex, po_riByteCount)) {
            break;
        }
        dwReceived |= m_axValues[byIndex].m_dwGroups;
        ::DoYArc(p_rxArc, byIndex);
        // Index bytes count as well, the closing one included: a single int gives 1 + 4 + 1 = 6.
        ++po_riByteCount;
    }
    return dwReceived;
}

// ---- packed form ----

int32_t CAttribs::PackedSize(int32_t p_iIndex) const
{
    // The key is used without a null test, so callers must pass only indices that have one, as
    // WritePacked does.
    const int32_t iType = KeyDef(p_iIndex)->m_iType;
    const int32_t iChars = PackedTextChars(m_axValues[p_iIndex].m_sValue, iType);
    switch (iType) {
    case kiAttribFloat:
    case kiAttribInt:
        return 5;
    case kiAttribBool:
        return 2;
    case kiAttribString:
        // One index byte, four for the count and one for the zero: "abc" takes 9 bytes. As a game
        // time, with its one-byte length, it takes 6.
        return iChars + 6;
    case kiAttribGameTime:
        return iChars + 3;
    default:
        return 1;
    }
}

// Must write exactly PackedSize bytes, because WritePacked advances by that amount and not by this
// local cursor.
void CAttribs::WritePackedValue(int32_t p_iIndex, uint8_t* po_pBuffer) const
{
    const int32_t iType = KeyDef(p_iIndex)->m_iType;
    const YStr& krText = m_axValues[p_iIndex].m_sValue;
    uint8_t* pCursor = po_pBuffer;
    PutLE(pCursor, static_cast<uint8_t>(p_iIndex));
    if (iType == kiAttribFloat) {
        PutLE(pCursor, AttribParseFloat(krText));
    } else if (iType == kiAttribBool) {
        PutLE(pCursor, static_cast<uint8_t>(AttribParseInt(krText) != 0 ? 1 : 0));
    } else if (iType == kiAttribInt) {
        PutLE(pCursor, AttribParseInt(krText));
    } else if (iType == kiAttribString || iType == kiAttribGameTime) {
        const int32_t iChars = PackedTextChars(krText, iType);
        if (iType == kiAttribString) {
            PutLE(pCursor, iChars);
        } else {
            PutLE(pCursor, static_cast<uint8_t>(iChars));
        }
        std::memcpy(pCursor, krText.c_str(), static_cast<size_t>(iChars));
        pCursor[iChars] = 0;
    }
}

// A null buffer only asks for the size, and too small a capacity gives -1; neither changes any
// state. Only a real write marks values as sent. Selection goes by mask and sent flag, without
// looking at or clearing the dirty groups.
int32_t CAttribs::WritePacked(uint32_t p_dwMask, uint8_t* po_pBuffer, int32_t p_iCapacity)
{
    int32_t iSize = 4;
    int32_t iCount = 0;
    for (int32_t i = 0; i < m_axValues.NumEntries(); ++i) {
        const CAttribValue& krValue = m_axValues[i];
        if (krValue.m_bSent == 0 && KeyDef(i) != nullptr && (krValue.m_dwGroups & p_dwMask) != 0 && i <= kiEndIndex) {
            iSize += PackedSize(i);
            ++iCount;
        }
    }
    if (po_pBuffer == nullptr) {
        return iSize;
    }
    if (p_iCapacity < iSize) {
        return -1;
    }
    uint8_t* pCursor = po_pBuffer;
    PutLE(pCursor, iCount);
    for (int32_t i = 0; i < m_axValues.NumEntries(); ++i) {
        CAttribValue& rxValue = m_axValues[i];
        // Has to match the test in the measuring loop, or the count and size already fixed there
        // would be wrong.
        if (rxValue.m_bSent == 0 && KeyDef(i) != nullptr && (rxValue.m_dwGroups & p_dwMask) != 0 && i <= kiEndIndex) {
            WritePackedValue(i, pCursor);
            pCursor += PackedSize(i);
            rxValue.m_bSent = 1;
        }
    }
    return iSize;
}

// Returns the bytes consumed, or -1 on failure. Entries stored before a failure keep their new
// values.
int32_t CAttribs::ReadPacked(const uint8_t* p_pkBuffer, int32_t p_iLength)
{
    if (m_pxKeyMgr == nullptr || p_pkBuffer == nullptr) {
        return -1;
    }
    CPackedReader xReader(p_pkBuffer, p_iLength);
    int32_t iCount = 0;
    if (!xReader.Get(iCount) || iCount < 0) {
        return -1;
    }
    // Every entry takes at least its index byte, so an exaggerated count runs out of buffer and
    // ends with -1.
    for (int32_t i = 0; i < iCount; ++i) {
        uint8_t byIndex = 0;
        if (!xReader.Get(byIndex)) {
            return -1;
        }
        const CAttribKeyDef* pkKey = KeyDef(byIndex);
        if (pkKey == nullptr) {
            LogPrint(kpkAttribsChannel, kiLogWarn, "Packed attribs name index %d that type has no key for", byIndex);
            return -1;
        }
        YStr sText;
        bool bRead = true;
        if (pkKey->m_iType == kiAttribFloat) {
            float fValue = 0.0f;
            bRead = xReader.Get(fValue);
            sText = AttribTextOf(fValue);
        } else if (pkKey->m_iType == kiAttribBool) {
            uint8_t byValue = 0;
            bRead = xReader.Get(byValue);
            sText = AttribTextOf(byValue != 0 ? 1 : 0);
        } else if (pkKey->m_iType == kiAttribInt) {
            int32_t iValue = 0;
            bRead = xReader.Get(iValue);
            sText = AttribTextOf(iValue);
        } else if (pkKey->m_iType == kiAttribString) {
            uint32_t iChars = 0;
            bRead = xReader.Get(iChars) && xReader.GetText(iChars, sText);
        } else if (pkKey->m_iType == kiAttribGameTime) {
            uint8_t byChars = 0;
            bRead = xReader.Get(byChars) && xReader.GetText(byChars, sText);
        } else {
            // Keys of other types travel as their index alone.
            continue;
        }
        if (!bRead) {
            return -1;
        }
        GrowTo(byIndex);
        m_axValues[byIndex].m_sValue = sText;
    }
    // A single int in a 20-byte buffer leaves 11 bytes, so 9 is returned: 4 for the count and 5
    // for the entry.
    return p_iLength - xReader.Left();
}

}  // namespace ZEM
