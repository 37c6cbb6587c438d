/*
 * Decodes a compact class registration record, a run of variable-length numbers, into a
 * CRegClassRecord. Read wraps the bytes in a memory stream and an archive, then ReadBody takes the
 * header and counts, and ReadLists takes constants, members, overrides and new methods. Names and
 * constant values are not in the record, which holds indexes into the module's tables instead.
 * Nothing marks where a field starts, so the order of the reads is the format. A failing step
 * returns false up through its callers, and the first message recorded stays.
 */
#include "zsl/zslRegRecord.h"

#include "yem/yArc.h"
#include "zsl/zslTypeMgr.h"

#include <algorithm>
#include <cstring>

namespace {

// Four bytes hold 32 bits, of which the longest prefix takes four, leaving 28 for the value.
constexpr int32_t kiMaxVarintBytes = 4;

// The number of 1 bits at the low end of the first byte is the number of bytes that follow. The
// shift brings in zeros, so even 0xFF ends the loop, at 8.
int32_t TrailingOnes(uint8_t p_iByte)
{
    int32_t iCount = 0;
    while ((p_iByte & 1) != 0) {
        ++iCount;
        p_iByte = static_cast<uint8_t>(p_iByte >> 1);
    }
    return iCount;
}

// Example: for the bytes 0xB1 0x04 the first ends in a single 1, so one more follows. Together
// they are 0x04B1 = 1201, and 1201 >> 2 = 300. On failure the output is left unwritten.
bool ReadVarint(YArc& p_rxArc, uint32_t& po_riValue)
{
    uint8_t aiBytes[kiMaxVarintBytes] = {};
    if (p_rxArc.DoData(aiBytes, 1) != 1) {
        return false;
    }
    const int32_t iExtra = TrailingOnes(aiBytes[0]);
    // Four or more leading ones would ask for more bytes than aiBytes holds, so this test must
    // come before the second read.
    if (iExtra >= kiMaxVarintBytes) {
        p_rxArc.Drop();
        return false;
    }
    if (iExtra > 0 && p_rxArc.DoData(aiBytes + 1, static_cast<uint32_t>(iExtra)) != iExtra) {
        return false;
    }
    uint32_t iRaw = 0;
    // The low byte comes first in the record, so the number is put together from the last byte
    // backwards.
    for (int32_t i = iExtra; i >= 0; --i) {
        iRaw = (iRaw << 8) | aiBytes[i];
    }
    // Removes the prefix: iExtra ones and the zero that ends them.
    po_riValue = iRaw >> (iExtra + 1);
    return true;
}

bool WriteVarint(YArc& p_rxArc, uint32_t p_iValue)
{
    // Tested before anything is written, because the shift by up to 4 below would push the top
    // bits of a larger value out of the word.
    if (p_iValue > kiMaxPrefixVarint) {
        p_rxArc.Drop();
        return false;
    }
    int32_t iExtra = 0;
    // Each further byte adds 7 bits of room, and the smallest length that fits is taken: 127 needs
    // one byte, 128 needs two.
    while (iExtra < kiMaxVarintBytes - 1 && (p_iValue >> (7 * (iExtra + 1))) != 0) {
        ++iExtra;
    }
    // Puts the prefix below the value, the reverse of ReadVarint: 300 becomes (300 << 2) | 1 =
    // 1201.
    const uint32_t iRaw = (p_iValue << (iExtra + 1)) | ((1u << iExtra) - 1);
    uint8_t aiBytes[kiMaxVarintBytes];
    for (int32_t i = 0; i <= iExtra; ++i) {
        aiBytes[i] = static_cast<uint8_t>(iRaw >> (8 * i));
    }
    const int32_t iBytes = iExtra + 1;
    return p_rxArc.DoData(aiBytes, static_cast<uint32_t>(iBytes)) == iBytes;
}

}  // namespace

// One call for both directions, so the value is output when reading and input when writing. An
// archive that does neither gives false.
bool DoArcPrefixVarint(YArc& p_rxArc, uint32_t& p_riValue)
{
    if (p_rxArc.Reading()) {
        return ReadVarint(p_rxArc, p_riValue);
    }
    return p_rxArc.Writing() && WriteVarint(p_rxArc, p_riValue);
}

int32_t CRegMemStream::Read(void* po_pTarget, int32_t p_iCount)
{
    if (p_iCount <= 0) {
        return 0;
    }
    // At the end of the bytes the read is cut short and not refused. The returned count tells,
    // which is why ReadVarint compares it with what it asked for.
    const size_t iTake = std::min(GetLeft(), static_cast<size_t>(p_iCount));
    if (iTake > 0) {
        std::memcpy(po_pTarget, m_pkBytes + m_iPos, iTake);
    }
    m_iPos += iTake;
    return static_cast<int32_t>(iTake);
}

// Returns false so that callers can report and leave in one statement. The first message stays,
// since later ones would merely follow from it. The position is that after the last number read,
// or -1 outside Read.
bool CRegRecordReader::Fail(const char* p_pkWhat)
{
    if (m_sError.IsEmpty()) {
        m_sError = YStr::Create("registration record: %s at byte %d", p_pkWhat,
                                m_pxStream != nullptr ? static_cast<int32_t>(m_pxStream->GetPos()) : -1);
    }
    return false;
}

bool CRegRecordReader::ReadValue(uint32_t& po_riValue)
{
    return ReadVarint(*m_pxArc, po_riValue) || Fail("record ends early or holds a bad number");
}

// Refusing the count here keeps a damaged record from making NewEntries allocate a list that its
// bytes could never fill.
bool CRegRecordReader::ReadCount(int32_t& po_riCount, const char* p_pkWhat)
{
    uint32_t iCount = 0;
    if (!ReadValue(iCount)) {
        return false;
    }
    // Every entry takes at least one byte of the record.
    if (iCount > m_pxStream->GetLeft()) {
        return Fail(p_pkWhat);
    }
    po_riCount = static_cast<int32_t>(iCount);
    return true;
}

bool CRegRecordReader::ReadName(YStr& po_rsName)
{
    uint32_t iIndex = 0;
    if (!ReadValue(iIndex)) {
        return false;
    }
    // The index comes from the record, so it is tested against the table before the lookup.
    if (iIndex >= static_cast<uint32_t>(m_krTables.m_iNameCount) || m_krTables.m_ppkNames == nullptr) {
        return Fail("name index beyond the name table");
    }
    po_rsName = YStr(m_krTables.m_ppkNames[iIndex]);
    return true;
}

// The low bits choose the form. Even codes count from the batch base: 6 is base + 3. Codes ending
// in binary 11 are type ids themselves: 23 is 5. Codes ending in 01 index the table of global ids:
// 9 is entry 2.
int32_t CRegRecordReader::DecodeType(uint32_t p_iCode) const
{
    if ((p_iCode & 1) == 0) {
        return m_iBatchBase + static_cast<int32_t>(p_iCode >> 1);
    }
    if ((p_iCode & 3) == 3) {
        return static_cast<int32_t>(p_iCode >> 2);
    }
    const uint32_t iEntry = p_iCode >> 2;
    if (iEntry >= static_cast<uint32_t>(m_krTables.m_iGlobalIdCount) || m_pkTypeMgr == nullptr ||
        m_krTables.m_ppiGlobalIds[iEntry] == nullptr) {
        return kiTypeNone;
    }
    return m_pkTypeMgr->GetTypeFromGlobalTypeID(*m_krTables.m_ppiGlobalIds[iEntry]);
}

bool CRegRecordReader::TypeOf(uint32_t p_iCode, int32_t& po_riTypeId)
{
    // Just an entry outside the table is an error. One inside it that cannot be resolved passes as
    // kiTypeNone.
    if ((p_iCode & 3) == 1 && (p_iCode >> 2) >= static_cast<uint32_t>(m_krTables.m_iGlobalIdCount)) {
        return Fail("pointer-table entry beyond the module's table");
    }
    po_riTypeId = DecodeType(p_iCode);
    return true;
}

bool CRegRecordReader::ReadSignature(CTypePart& p_rxType)
{
    int32_t iCount = 0;
    if (!ReadCount(iCount, "signature list longer than the record")) {
        return false;
    }
    // Filled locally and handed over at the end, so a failure midway leaves no partial signature
    // in p_rxType.
    DynArray<CTypePart> vxEntries;
    vxEntries.NewEntries(iCount);
    for (CTypePart& rxEntry : vxEntries) {
        uint32_t iWord = 0;
        if (!ReadValue(iWord)) {
            return false;
        }
        // The low two bits of the word are the qualifier mode, the rest is the type code.
        if (!TypeOf(iWord >> 2, rxEntry.m_iTypeId)) {
            return false;
        }
        rxEntry.m_iQualifier = QualifierOfMode(iWord & 3);
    }
    p_rxType.SetSignaturePart(vxEntries);
    return true;
}

bool CRegRecordReader::ReadConst(CClassConst& po_rxConst)
{
    uint32_t iIndex = 0;
    if (!ReadName(po_rxConst.m_sName) || !ReadValue(iIndex)) {
        return false;
    }
    if (iIndex >= static_cast<uint32_t>(m_krTables.m_iIntegerCount) || m_krTables.m_piIntegers == nullptr) {
        return Fail("integer index beyond the integer table");
    }
    // The record does not give a type for constants: each gets kiTypeBitset, and its value comes
    // from the integer table.
    po_rxConst.m_iTypeId = kiTypeBitset;
    po_rxConst.m_iValue = m_krTables.m_piIntegers[iIndex];
    po_rxConst.m_iFlag = 1;
    return true;
}

// Bits of the word: 0 says a signature follows, 1 static, 2 and 3 the qualifier mode, the rest the
// type code. 38 is binary 100110: no signature, static, mode 1, type code 2, which is batch base +
// 1.
bool CRegRecordReader::ReadMember(CClassMember& po_rxMember)
{
    uint32_t iWord = 0;
    if (!ReadName(po_rxMember.m_sName) || !ReadValue(iWord) || !TypeOf(iWord >> 4, po_rxMember.m_xType.m_iTypeId)) {
        return false;
    }
    po_rxMember.m_xType.m_iQualifier = QualifierOfMode((iWord >> 2) & 3);
    po_rxMember.m_iExported = 1;
    po_rxMember.m_iStatic = (iWord & 2) != 0 ? 1 : 0;
    return (iWord & 1) == 0 || ReadSignature(po_rxMember.m_xType);
}

// Parameters have no static bit, so mode and type code sit one bit lower than in ReadMember.
bool CRegRecordReader::ReadParam(CTypeRef& po_rxParam)
{
    uint32_t iWord = 0;
    if (!ReadName(po_rxParam.m_sIdent) || !ReadValue(iWord) || !TypeOf(iWord >> 3, po_rxParam.m_iTypeId)) {
        return false;
    }
    po_rxParam.m_iQualifier = QualifierOfMode((iWord >> 1) & 3);
    return (iWord & 1) == 0 || ReadSignature(po_rxParam);
}

bool CRegRecordReader::ReadMethod(CMethodEntry& po_rxEntry)
{
    po_rxEntry = CMethodEntry();
    YStr sName;
    if (!ReadName(sName)) {
        return false;
    }
    // An empty name is the whole entry: nothing more is read for it, and it stays a default
    // CMethodEntry. Reading on would take bytes of the next entry.
    if (sName.IsEmpty()) {
        return true;
    }
    uint32_t iWord = 0;
    int32_t iParams = 0;
    if (!ReadValue(iWord) || !TypeOf(iWord >> 4, po_rxEntry.m_xReturnType.m_iTypeId) ||
        !ReadCount(iParams, "parameter count longer than the record")) {
        return false;
    }
    // Bit 0 means the method takes the context, bit 1 that it is static. Bits 2 and 3 are the
    // return type's mode, and the type code starts at bit 4.
    po_rxEntry.m_iFlags =
        kiMethodExported | ((iWord & 2) != 0 ? kiMethodStatic : 0) | ((iWord & 1) != 0 ? kiMethodTakesContext : 0);
    po_rxEntry.m_xSignature.m_sName = sName;
    po_rxEntry.m_xReturnType.m_iQualifier = QualifierOfMode((iWord >> 2) & 3);
    po_rxEntry.m_xSignature.m_vxParams.NewEntries(iParams);
    for (CTypeRef& rxParam : po_rxEntry.m_xSignature.m_vxParams) {
        if (!ReadParam(rxParam)) {
            return false;
        }
    }
    return true;
}

bool CRegRecordReader::Read(const uint8_t* p_pkRecord, size_t p_iSize, CRegClassRecord& po_rxRecord)
{
    CRegMemStream xStream(p_pkRecord, p_iSize);
    YArc xArc;
    xArc.OpenRead(&xStream);
    m_pxArc = &xArc;
    m_pxStream = &xStream;
    m_sError.Empty();
    // Starts from an empty record, so nothing of an earlier read remains. After a failure it can
    // still hold the part decoded so far.
    po_rxRecord = CRegClassRecord();
    const bool bOk = ReadBody(po_rxRecord);
    // Set on failure too. On success it is the length of the record, which may be less than
    // p_iSize.
    po_rxRecord.m_iByteCount = static_cast<int32_t>(xStream.GetPos());
    xArc.Close();
    // Both pointers refer to locals of this call and must not outlive it. Fail tests the stream
    // pointer for this reason.
    m_pxArc = nullptr;
    m_pxStream = nullptr;
    return bOk;
}

bool CRegRecordReader::ReadBody(CRegClassRecord& po_rxRecord)
{
    uint32_t iOffset = 0;
    uint32_t iBase = 0;
    uint32_t iFlags = 0;
    if (!ReadName(po_rxRecord.m_sName) || !ReadValue(iOffset) || !ReadValue(iBase) || !ReadValue(iFlags)) {
        return false;
    }
    po_rxRecord.m_iTypeOffset = static_cast<int32_t>(iOffset);
    if (!TypeOf(iBase, po_rxRecord.m_iBaseTypeId)) {
        return false;
    }
    // A base of void stands for no base class and is stored as kiTypeNone.
    if (po_rxRecord.m_iBaseTypeId == kiTypeVoid) {
        po_rxRecord.m_iBaseTypeId = kiTypeNone;
    }
    po_rxRecord.m_iInheritedMembers = static_cast<int32_t>(iFlags >> 3);
    int32_t iConsts = 0;
    int32_t iMembers = 0;
    int32_t iOverrides = 0;
    int32_t iMethods = 0;
    // A count is present only if its flag bit is set and otherwise stays 0, while the method count
    // is read in any case. Flags of 29, binary 11101, mean 3 inherited members, constants and
    // overrides, but no member count.
    if (((iFlags & 4) != 0 && !ReadCount(iConsts, "constant count longer than the record")) ||
        ((iFlags & 2) != 0 && !ReadCount(iMembers, "member count longer than the record")) ||
        ((iFlags & 1) != 0 && !ReadCount(iOverrides, "override count longer than the record")) ||
        !ReadCount(iMethods, "method count longer than the record")) {
        return false;
    }
    return ReadLists(po_rxRecord, iConsts, iMembers, iOverrides, iMethods);
}

bool CRegRecordReader::ReadLists(CRegClassRecord& po_rxRecord, int32_t p_iConsts, int32_t p_iMembers,
                                 int32_t p_iOverrides, int32_t p_iMethods)
{
    // The counts were read before their entries, so each list is checked
    // again against what is left when its turn comes.
    if (p_iConsts > static_cast<int32_t>(m_pxStream->GetLeft())) {
        return Fail("constant count longer than the record");
    }
    po_rxRecord.m_vxConsts.NewEntries(p_iConsts);
    for (CClassConst& rxConst : po_rxRecord.m_vxConsts) {
        if (!ReadConst(rxConst)) {
            return false;
        }
    }
    if (p_iMembers > static_cast<int32_t>(m_pxStream->GetLeft())) {
        return Fail("member count longer than the record");
    }
    po_rxRecord.m_vxMembers.NewEntries(p_iMembers);
    for (CClassMember& rxMember : po_rxRecord.m_vxMembers) {
        if (!ReadMember(rxMember)) {
            return false;
        }
    }
    return ReadOverrides(po_rxRecord, p_iOverrides) && ReadNewMethods(po_rxRecord, p_iMethods);
}

bool CRegRecordReader::ReadOverrides(CRegClassRecord& po_rxRecord, int32_t p_iCount)
{
    if (p_iCount > static_cast<int32_t>(m_pxStream->GetLeft())) {
        return Fail("override count longer than the record");
    }
    po_rxRecord.m_vxOverrides.NewEntries(p_iCount);
    for (CRegOverride& rxOverride : po_rxRecord.m_vxOverrides) {
        // The slot number stands before the method entry, so an override with an empty name still
        // tells which slot it belongs to.
        uint32_t iSlot = 0;
        if (!ReadValue(iSlot) || !ReadMethod(rxOverride.m_xEntry)) {
            return false;
        }
        rxOverride.m_iSlot = static_cast<int32_t>(iSlot);
    }
    return true;
}

// New methods come last and carry no slot number, so their order in the list is all that places
// them.
bool CRegRecordReader::ReadNewMethods(CRegClassRecord& po_rxRecord, int32_t p_iCount)
{
    if (p_iCount > static_cast<int32_t>(m_pxStream->GetLeft())) {
        return Fail("method count longer than the record");
    }
    po_rxRecord.m_vxMethods.NewEntries(p_iCount);
    for (CMethodEntry& rxEntry : po_rxRecord.m_vxMethods) {
        if (!ReadMethod(rxEntry)) {
            return false;
        }
    }
    return true;
}
