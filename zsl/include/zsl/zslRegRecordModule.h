#pragma once
// What a generated binding module hands the runtime: its tables, its
// records and, per class, where the record lies, how to make the class's
// descriptor and the variable-name prefix of the class, if any.
#include "zsl/zslRegRecord.h"

#include <cstddef>
#include <cstdint>

class CClassDesc;
class CTypeMgr;
class CZSLProcess;

struct CRegModuleClass
{
    uint32_t m_iRecordOffset;
    uint32_t m_iRecordSize;
    // Makes the descriptor; it takes a global wrapper id for the class.
    CClassDesc* (*m_pfNewDesc)(CZSLProcess* p_pxProcess);
    const char* m_pkPrefix;  // null: none
};

// Where a class's own method slots and members begin: what its base's
// table length and member count must be.
struct CRegLayout
{
    int32_t m_iFirstSlot;
    int32_t m_iFirstMember;
};

struct CRegModule
{
    const char* m_pkName;
    CRegModuleTables m_xTables;
    const uint8_t* m_pkRecords;
    size_t m_iRecordBytes;
    const CRegModuleClass* m_pkClasses;
    int32_t m_iClassCount;
    // One per class, or null: registration refuses a class whose registered
    // base has another shape (its slots and members would shift).
    const CRegLayout* m_pkLayouts = nullptr;
};

// Fills a descriptor from a decoded record: name, ids, inherited member
// count, constants, members and the method table (the base's shape first,
// then the overrides, then the new methods). False, with a reason, for an
// override of a slot the table does not have; the descriptor is then left
// without methods.
bool ApplyRegRecord(const CRegClassRecord& p_krRecord, int32_t p_iBatchBase, CClassDesc& p_rxDesc, YStr& po_rsError);

// Decodes the record into the descriptor and enters the class in the type
// manager under a + its offset, mapping its global wrapper id. The type
// manager takes the descriptor in every case (a class it cannot enter is
// deleted). False, with a log line, for a bad record or an id outside the
// wrapper range.
bool RegisterRecordedClass(CTypeMgr& p_rxTypeMgr, const CRegModuleTables& p_krTables, int32_t p_iBatchBase,
                           CClassDesc* p_pxDesc, const uint8_t* p_pkRecord, size_t p_iSize);

// Whether the class's registered base has the slot and member counts the
// layout expects; false with a log line naming class and counts.
bool CheckRegLayout(const CTypeMgr& p_rxTypeMgr, const CRegModuleTables& p_krTables, int32_t p_iBatchBase,
                    const uint8_t* p_pkRecord, size_t p_iSize, const CRegLayout& p_krLayout);

// Registers every class of the module in record order, from the next free
// wrapper id on; the descriptors are made for the type manager's process. False when a class could not be registered;
// the others are registered all the same.
bool RegisterRegModule(CTypeMgr& p_rxTypeMgr, const CRegModule& p_krModule);
