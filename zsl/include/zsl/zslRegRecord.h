#pragma once
// The compact registration records of generated bindings: one byte record
// per native class (name, type offset, base, constants, members, method
// signatures), decoded into the class's descriptor when a binding module
// registers its classes with a process.
//
// Prefix varint: the number n of low 1-bits of the first byte (0..3) is
// the number of bytes that follow; the n + 1 bytes, little-endian, shifted
// right by n + 1 give the value. 1 byte holds values below 2^7, 2 below
// 2^14, 3 below 2^21, 4 below 2^28.
//
// Type code T: T & 3 == 3 an absolute id T >> 2; T & 3 == 1 the class whose
// global wrapper id pointer-table entry T >> 2 holds; T & 1 == 0 the class
// a + (T >> 1) of the module's batch (a: the batch base). Mode (2 bits): 0
// value, 1 reference, 2 and 3 pointer.
//
//   class record   name, offset, base T, flags (bit 0 overrides, bit 1
//                  members, bit 2 constants follow; >> 3 inherited member
//                  count), [constants], [members], [overrides], methods,
//                  then the constants (name, integer index), the members
//                  (name, word: bit 0 signature, bit 1 static, bits 2-3
//                  mode, T << 4), the overrides (slot, method) and the new
//                  methods
//   method         name (0: empty slot, nothing follows), word (bit 0
//                  takes the VM context, bit 1 static, bits 2-3 mode,
//                  T << 4), parameter count, parameters (name, word: bit 0
//                  signature, bits 1-2 mode, T << 3)
//   signature      count, entries (bits 0-1 mode, T << 2); the return type
//                  first
//
// Records start on 4-byte boundaries. Every count, index and slot read from
// a record is checked against the record's length and the module's tables.
#include "yem/DynArray.h"
#include "yem/qorStream.h"
#include "yem/yStr.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProgramConsts.h"
#include "zsl/zslProgramMethods.h"

#include <cstddef>
#include <cstdint>

class CTypeMgr;
class CZSLProcess;
class YArc;

// Reads or writes one prefix varint. A value of 2^28 or more cannot be
// written, and a first byte announcing more than 3 further bytes cannot be
// read: both drop the archive. Returns whether it is still open.
bool DoArcPrefixVarint(YArc& p_rxArc, uint32_t& p_riValue);
constexpr uint32_t kiMaxPrefixVarint = (1u << 28) - 1;

// A read-only stream over bytes the caller keeps.
class CRegMemStream : public CQorStream
{
public:
    CRegMemStream(const uint8_t* p_pkBytes, size_t p_iSize) : m_pkBytes(p_pkBytes), m_iSize(p_iSize) {}
    bool IsOpen() const override { return true; }
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return false; }
    int32_t Read(void* po_pTarget, int32_t p_iCount) override;
    int32_t Write(const void*, int32_t) override { return 0; }
    size_t GetPos() const { return m_iPos; }
    size_t GetLeft() const { return m_iSize - m_iPos; }

private:
    const uint8_t* m_pkBytes;
    size_t m_iSize;
    size_t m_iPos = 0;
};

// The read-only tables of one binding module with their sizes. Entry 0 of
// the name table is the empty text.
struct CRegModuleTables
{
    const char* const* m_ppkNames = nullptr;
    int32_t m_iNameCount = 0;
    const int32_t* m_piIntegers = nullptr;
    int32_t m_iIntegerCount = 0;
    // The global wrapper id variables of classes of other modules.
    int32_t* const* m_ppiGlobalIds = nullptr;
    int32_t m_iGlobalIdCount = 0;
};

// One override of a base slot.
struct CRegOverride
{
    int32_t m_iSlot = 0;
    CMethodEntry m_xEntry;
};

// A decoded record, before it enters a descriptor. Empty slot records have
// an empty name and flags 0.
class CRegClassRecord
{
public:
    YStr m_sName;
    int32_t m_iTypeOffset = 0;
    int32_t m_iBaseTypeId = kiTypeNone;
    int32_t m_iInheritedMembers = 0;
    DynArray<CClassConst> m_vxConsts;
    DynArray<CClassMember> m_vxMembers;
    DynArray<CRegOverride> m_vxOverrides;
    DynArray<CMethodEntry> m_vxMethods;
    // Bytes the record took, without the padding after it.
    int32_t m_iByteCount = 0;
};

class CRegRecordReader
{
public:
    // Pointer-table classes are looked up in p_pkTypeMgr (none: -1).
    CRegRecordReader(const CRegModuleTables& p_krTables, int32_t p_iBatchBase, const CTypeMgr* p_pkTypeMgr)
        : m_krTables(p_krTables), m_iBatchBase(p_iBatchBase), m_pkTypeMgr(p_pkTypeMgr)
    {
    }

    // Decodes the record at the start of p_iSize bytes. False, with the
    // reason in GetError, for a record that runs past the bytes or names an
    // entry its tables do not have.
    bool Read(const uint8_t* p_pkRecord, size_t p_iSize, CRegClassRecord& po_rxRecord);
    const YStr& GetError() const { return m_sError; }

    // The type id a type code stands for.
    int32_t DecodeType(uint32_t p_iCode) const;
    static int32_t QualifierOfMode(uint32_t p_iMode)
    {
        return p_iMode == 0 ? kiQualValue : p_iMode == 1 ? kiQualReference : kiQualPointer;
    }

private:
    bool ReadBody(CRegClassRecord& po_rxRecord);
    bool ReadLists(CRegClassRecord& po_rxRecord, int32_t p_iConsts, int32_t p_iMembers, int32_t p_iOverrides,
                   int32_t p_iMethods);
    bool ReadOverrides(CRegClassRecord& po_rxRecord, int32_t p_iCount);
    bool ReadNewMethods(CRegClassRecord& po_rxRecord, int32_t p_iCount);
    bool ReadValue(uint32_t& po_riValue);
    // Fails for a pointer-table entry the module does not have.
    bool TypeOf(uint32_t p_iCode, int32_t& po_riTypeId);
    // A count of entries that take at least one byte each.
    bool ReadCount(int32_t& po_riCount, const char* p_pkWhat);
    bool ReadName(YStr& po_rsName);
    bool ReadSignature(CTypePart& p_rxType);
    bool ReadConst(CClassConst& po_rxConst);
    bool ReadMember(CClassMember& po_rxMember);
    bool ReadMethod(CMethodEntry& po_rxEntry);
    bool ReadParam(CTypeRef& po_rxParam);
    bool Fail(const char* p_pkWhat);

    const CRegModuleTables& m_krTables;
    int32_t m_iBatchBase;
    const CTypeMgr* m_pkTypeMgr;
    YArc* m_pxArc = nullptr;
    CRegMemStream* m_pxStream = nullptr;
    YStr m_sError;
};
