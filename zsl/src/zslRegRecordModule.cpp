/*
 * Turns the recorded classes of a native module into class descriptors in the type manager.
 * RegisterRegModule walks the module's class table: it checks that a record lies inside the
 * module's bytes, optionally compares the expected layout with the registered base, creates a
 * descriptor and passes both to RegisterRecordedClass. That function decodes the record, claims
 * the type id, and lets ApplyRegRecord fill in constants, members and method slots. Each class
 * builds on its base's slot and member counts, so a base must be registered before the classes
 * derived from it. A refused class is logged and skipped, and the others still register.
 */
#include "zsl/zslRegRecordModule.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslTypeMgr.h"

#include <cstdarg>

namespace {

void LogRegError(const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    YLogHook::LogV("Zsl", kiLogError, p_pkFormat, xArgs);
    va_end(xArgs);
}

// Overwrites the whole slot entry with a copy of the source. Callers size the table first, so the
// slot lies below its count.
void CopyEntry(const CMethodEntry& p_krSource, CMethodTable& p_rxTable, int32_t p_iSlot)
{
    CMethodEntry* pxEntry = p_rxTable.NewEntry(p_iSlot);
    *pxEntry = p_krSource;
}

}  // namespace

// Fills the descriptor from a decoded record. Slots are numbered through the base: with 10 base
// slots and 3 new methods, overrides may use slots 0 to 9 and the new methods get 10 to 12.
bool ApplyRegRecord(const CRegClassRecord& p_krRecord, int32_t p_iBatchBase, CClassDesc& p_rxDesc, YStr& po_rsError)
{
    p_rxDesc.m_sName = p_krRecord.m_sName;
    p_rxDesc.m_iInheritedMembers = p_krRecord.m_iInheritedMembers;
    p_rxDesc.m_iBaseTypeId = p_krRecord.m_iBaseTypeId;
    // Records hold offsets, not ids: batch base 100 and offset 2 give type id 102.
    p_rxDesc.m_iTypeId = p_iBatchBase + p_krRecord.m_iTypeOffset;
    for (const CClassConst& rkConst : p_krRecord.m_vxConsts) {
        p_rxDesc.m_vxConsts.Add(rkConst, 1);
    }
    for (const CClassMember& rkMember : p_krRecord.m_vxMembers) {
        p_rxDesc.m_vxMembers.AddEntry(rkMember);
    }
    CMethodTable& rxTable = p_rxDesc.m_xMethods;
    rxTable.SetSlotCount(0);
    const CClassDesc* pkBase = p_rxDesc.m_iBaseTypeId != kiTypeNone ? p_rxDesc.GetBaseClass(1) : nullptr;
    if (pkBase != nullptr) {
        rxTable.InheritLayout(pkBase->m_xMethods);
    }
    for (const CRegOverride& rkOverride : p_krRecord.m_vxOverrides) {
        // Without a base the table has no slots yet, so an override of slot 0 is already refused.
        if (rkOverride.m_iSlot >= rxTable.GetSlotCount()) {
            po_rsError = YStr::Create("class %s overrides slot %d of a base with %d slots", p_rxDesc.m_sName.c_str(),
                                      rkOverride.m_iSlot, rxTable.GetSlotCount());
            // A refused class keeps its name, constants and members but no half-built method
            // table.
            rxTable.SetSlotCount(0);
            return false;
        }
        CopyEntry(rkOverride.m_xEntry, rxTable, rkOverride.m_iSlot);
    }
    const int32_t iFirst = rxTable.GetSlotCount();
    rxTable.SetSlotCount(iFirst + p_krRecord.m_vxMethods.NumEntries());
    for (int32_t i = 0; i < p_krRecord.m_vxMethods.NumEntries(); ++i) {
        CopyEntry(p_krRecord.m_vxMethods[i], rxTable, iFirst + i);
    }
    return true;
}

// Owns the descriptor until SetClassDesc accepts it. Failures up to that point delete it; later
// ones leave it with the type manager.
bool RegisterRecordedClass(CTypeMgr& p_rxTypeMgr, const CRegModuleTables& p_krTables, int32_t p_iBatchBase,
                           CClassDesc* p_pxDesc, const uint8_t* p_pkRecord, size_t p_iSize)
{
    CRegRecordReader xReader(p_krTables, p_iBatchBase, &p_rxTypeMgr);
    CRegClassRecord xRecord;
    if (!xReader.Read(p_pkRecord, p_iSize, xRecord)) {
        // Passed through "%s" so that a percent sign in the message is not read as a conversion.
        LogRegError("%s", xReader.GetError().c_str());
        delete p_pxDesc;
        return false;
    }
    const int32_t iTypeId = p_rxTypeMgr.RegisterWrapperType(xRecord.m_sName, p_iBatchBase + xRecord.m_iTypeOffset);
    if (iTypeId < 0 || !p_rxTypeMgr.SetClassDesc(iTypeId, p_pxDesc)) {
        LogRegError("class %s: type id %d outside the wrapper range", xRecord.m_sName.c_str(),
                    p_iBatchBase + xRecord.m_iTypeOffset);
        delete p_pxDesc;
        return false;
    }
    p_rxTypeMgr.MapGlobalTypeID(p_pxDesc->GetGlobalWrapperID(), iTypeId);
    YStr sError;
    if (!ApplyRegRecord(xRecord, p_iBatchBase, *p_pxDesc, sError)) {
        LogRegError("%s", sError.c_str());
        return false;
    }
    return true;
}

// Compares the base as registered now with the slot and member counts the binding was built for.
// If the base has 12 slots but the binding expects 11, its own indices would all be off by one, so
// the class is refused.
bool CheckRegLayout(const CTypeMgr& p_rxTypeMgr, const CRegModuleTables& p_krTables, int32_t p_iBatchBase,
                    const uint8_t* p_pkRecord, size_t p_iSize, const CRegLayout& p_krLayout)
{
    CRegRecordReader xReader(p_krTables, p_iBatchBase, &p_rxTypeMgr);
    CRegClassRecord xRecord;
    if (!xReader.Read(p_pkRecord, p_iSize, xRecord)) {
        // RegisterRecordedClass reports the damaged record.
        return true;
    }
    const CClassDesc* pkBase =
        xRecord.m_iBaseTypeId != kiTypeNone ? p_rxTypeMgr.GetClassDesc(xRecord.m_iBaseTypeId) : nullptr;
    const int32_t iSlots = pkBase != nullptr ? pkBase->m_xMethods.GetSlotCount() : 0;
    const int32_t iMembers = pkBase != nullptr ? pkBase->GetMemberCount() : 0;
    if (xRecord.m_iBaseTypeId != kiTypeNone && pkBase == nullptr) {
        LogRegError("class %s refused: its base (type %d) is not registered", xRecord.m_sName.c_str(),
                    xRecord.m_iBaseTypeId);
        return false;
    }
    if (iSlots != p_krLayout.m_iFirstSlot || iMembers != p_krLayout.m_iFirstMember) {
        LogRegError("class %s refused: its base has %d slots and %d members, the binding expects %d and %d",
                    xRecord.m_sName.c_str(), iSlots, iMembers, p_krLayout.m_iFirstSlot, p_krLayout.m_iFirstMember);
        return false;
    }
    return true;
}

bool RegisterRegModule(CTypeMgr& p_rxTypeMgr, const CRegModule& p_krModule)
{
    const CRegModuleTables& rkTables = p_krModule.m_xTables;
    // Taken once before the loop, so that all offsets of the module count from the same id while
    // registrations add slots.
    const int32_t iBatchBase = kiFirstWrapperType + p_rxTypeMgr.NumWrapperSlots();
    bool bAll = true;
    for (int32_t i = 0; i < p_krModule.m_iClassCount; ++i) {
        const CRegModuleClass& rkClass = p_krModule.m_pkClasses[i];
        // Widened before the addition, so the sum is formed in size_t.
        const size_t iEnd = static_cast<size_t>(rkClass.m_iRecordOffset) + rkClass.m_iRecordSize;
        if (iEnd > p_krModule.m_iRecordBytes) {
            LogRegError("module %s: record %d lies outside the module's records", p_krModule.m_pkName, i);
            bAll = false;
            continue;
        }
        // Layouts are optional and run parallel to the class table. The check precedes
        // m_pfNewDesc, so a refusal leaves no descriptor to free.
        if (p_krModule.m_pkLayouts != nullptr &&
            !CheckRegLayout(p_rxTypeMgr, rkTables, iBatchBase, p_krModule.m_pkRecords + rkClass.m_iRecordOffset,
                            rkClass.m_iRecordSize, p_krModule.m_pkLayouts[i])) {
            bAll = false;
            continue;
        }
        CClassDesc* pxDesc = rkClass.m_pfNewDesc(p_rxTypeMgr.GetProcess());
        if (!RegisterRecordedClass(p_rxTypeMgr, rkTables, iBatchBase, pxDesc,
                                   p_krModule.m_pkRecords + rkClass.m_iRecordOffset, rkClass.m_iRecordSize)) {
            bAll = false;
            continue;
        }
        if (rkClass.m_pkPrefix != nullptr) {
            // Needs the type id that ApplyRegRecord has just stored in the descriptor.
            p_rxTypeMgr.SetTypePrefix(pxDesc->m_iTypeId, YStr(rkClass.m_pkPrefix));
        }
    }
    return bAll;
}
