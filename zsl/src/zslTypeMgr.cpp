#include "zslTypeMgr.h"

#include "zslClassDesc.h"
#include "zslCompileError.h"
#include "zslProcess.h"

CTypeEntry::~CTypeEntry()
{
    delete m_pxDesc;
}

bool CTypeEntry::IsBuiltin() const
{
    // A descriptor on the reserved id 18 still counts as built-in.
    return m_pxDesc == nullptr || m_pxDesc->m_iTypeId < 19;
}

CTypeMgr::~CTypeMgr()
{
    Clear();
}

void CTypeMgr::RegisterBuiltinTypes()
{
    static const char* const kapkNames[] = {"void",   "int",   "bool", "real",  "char",  "bitset",
                                            "vec2",   "vec3",  "vec4", "mat2",  "mat3",  "mat4",
                                            "string", "rect",  "point", "color", "array", "procref"};
    for (int32_t i = 0; i <= kiTypeProcRef; ++i) {
        RegisterBuiltinType(YStr(kapkNames[i]), i);
    }
}

int32_t CTypeMgr::RegisterBuiltinType(const YStr& p_rkName, int32_t p_iTypeId)
{
    if (p_iTypeId < 0 || p_iTypeId >= kiFirstWrapperType) {
        return kiTypeNone;
    }
    return AddEntry(p_rkName, p_iTypeId, nullptr);
}

int32_t CTypeMgr::RegisterWrapperType(const YStr& p_rkName, int32_t p_iTypeId)
{
    if (p_iTypeId < kiFirstWrapperType || p_iTypeId > kiLastWrapperType) {
        if (m_pxProcess != nullptr) {
            m_pxProcess->ReportError(CCompileError::kiStageWrapper, CCompileError::kiCodeInternal,
                                     "TypeID exceeds TO_Wrapper boundaries !", "", -1);
        }
        return kiTypeNone;
    }
    return AddEntry(p_rkName, p_iTypeId, nullptr);
}

int32_t CTypeMgr::AddScriptType(const YStr& p_rkName, CClassDesc* p_pxDesc)
{
    const int32_t iTypeId = kiFirstScriptType + m_vpxScript.NumEntries();
    m_vpxScript.AddEntry(nullptr);
    return AddEntry(p_rkName, iTypeId, p_pxDesc);
}

int32_t CTypeMgr::AddEntry(const YStr& p_rkName, int32_t p_iTypeId, CClassDesc* p_pxDesc)
{
    int32_t iIndex = 0;
    CEntryTable* pxTable = TableOf(p_iTypeId, iIndex);
    if (iIndex >= pxTable->NumEntries()) {
        const int32_t iOld = pxTable->NumEntries();
        pxTable->SetArraySize(iIndex + 1);
        for (int32_t i = iOld; i <= iIndex; ++i) {
            (*pxTable)[i] = nullptr;
        }
    }
    CTypeEntry*& rpxSlot = (*pxTable)[iIndex];
    if (rpxSlot != nullptr) {
        RemoveName(rpxSlot->m_sName);
        delete rpxSlot;
    }
    rpxSlot = new CTypeEntry(p_rkName, p_pxDesc);
    InsertName(p_rkName, p_iTypeId);
    return p_iTypeId;
}

bool CTypeMgr::RemoveType(int32_t p_iTypeId)
{
    int32_t iIndex = 0;
    CEntryTable* pxTable = TableOf(p_iTypeId, iIndex);
    if (pxTable == nullptr || iIndex >= pxTable->NumEntries() || (*pxTable)[iIndex] == nullptr) {
        return false;
    }
    CTypeEntry*& rpxSlot = (*pxTable)[iIndex];
    RemoveName(rpxSlot->m_sName);
    delete rpxSlot;
    rpxSlot = nullptr;
    return true;
}

void CTypeMgr::Clear()
{
    for (CEntryTable* pxTable : {&m_vpxBuiltin, &m_vpxWrapper, &m_vpxScript}) {
        for (CTypeEntry* pxEntry : *pxTable) {
            delete pxEntry;
        }
        pxTable->Clear();
    }
    for (CNameBucket& rxBucket : m_axNames) {
        rxBucket.Clear();
    }
}

CTypeMgr::CEntryTable* CTypeMgr::TableOf(int32_t p_iTypeId, int32_t& po_riIndex)
{
    return const_cast<CEntryTable*>(static_cast<const CTypeMgr*>(this)->TableOf(p_iTypeId, po_riIndex));
}

const CTypeMgr::CEntryTable* CTypeMgr::TableOf(int32_t p_iTypeId, int32_t& po_riIndex) const
{
    if (p_iTypeId < 0) {
        return nullptr;
    }
    if (p_iTypeId < kiFirstWrapperType) {
        po_riIndex = p_iTypeId;
        return &m_vpxBuiltin;
    }
    if (p_iTypeId < kiFirstScriptType) {
        po_riIndex = p_iTypeId - kiFirstWrapperType;
        return &m_vpxWrapper;
    }
    po_riIndex = p_iTypeId - kiFirstScriptType;
    return &m_vpxScript;
}

const CTypeEntry* CTypeMgr::GetType(int32_t p_iTypeId) const
{
    int32_t iIndex = 0;
    const CEntryTable* pkTable = TableOf(p_iTypeId, iIndex);
    if (pkTable == nullptr || iIndex >= pkTable->NumEntries()) {
        return nullptr;
    }
    return (*pkTable)[iIndex];
}

const CClassDesc* CTypeMgr::GetClassDesc(int32_t p_iTypeId) const
{
    const CTypeEntry* pkEntry = GetType(p_iTypeId);
    return pkEntry != nullptr ? pkEntry->m_pxDesc : nullptr;
}

int32_t CTypeMgr::CompareName(const CNameEntry& p_krEntry, const YStr& p_krName)
{
    return p_krEntry.m_sName.Compare(p_krName.c_str());
}

int32_t CTypeMgr::FindTypeByName(const YStr& p_rkName) const
{
    const CNameBucket& rkBucket = BucketOf(p_rkName);
    const int32_t iIndex = rkBucket.BinarySearch(p_rkName, &CompareName);
    return iIndex >= 0 ? rkBucket[iIndex].m_iTypeId : kiTypeNone;
}

void CTypeMgr::InsertName(const YStr& p_rkName, int32_t p_iTypeId)
{
    CNameBucket& rxBucket = BucketOf(p_rkName);
    const int32_t iIndex = rxBucket.SortedPosition(p_rkName, &CompareName);
    if (iIndex == rxBucket.NumEntries() || CompareName(rxBucket[iIndex], p_rkName) != 0) {
        rxBucket.InsertEntry(iIndex);
        rxBucket[iIndex].m_sName = p_rkName;
    }
    rxBucket[iIndex].m_iTypeId = p_iTypeId;
}

void CTypeMgr::RemoveName(const YStr& p_rkName)
{
    CNameBucket& rxBucket = BucketOf(p_rkName);
    const int32_t iIndex = rxBucket.BinarySearch(p_rkName, &CompareName);
    if (iIndex >= 0) {
        rxBucket.DeleteEntry(iIndex);
    }
}

YStr CTypeMgr::GetTypeName(int32_t p_iTypeId) const
{
    if (p_iTypeId == kiTypeNull) {
        return YStr("null");
    }
    if (p_iTypeId == kiTypeUnknownWrapper) {
        return YStr("<unknown wrapper type>");
    }
    const CTypeEntry* pkEntry = GetType(p_iTypeId);
    return pkEntry != nullptr ? pkEntry->m_sName : YStr("<unknown type>");
}

YStr CTypeMgr::GetSignatureTypeText(const CTypePart& p_krType, bool p_bWithSignatures) const
{
    YStr sText = p_krType.IsPointer() ? YStr("^") : YStr();
    sText += GetTypeName(p_krType.m_iTypeId);
    const CTypeSigPart* pkSignature = p_krType.GetSignaturePart();
    if (!p_bWithSignatures || pkSignature == nullptr) {
        return sText;
    }
    sText += YStr('<');
    for (int32_t i = 0; i < pkSignature->m_vxEntries.NumEntries(); ++i) {
        if (i > 0) {
            sText += YStr('@');
        }
        sText += GetSignatureTypeText(pkSignature->m_vxEntries[i], true);
    }
    sText += YStr('>');
    return sText;
}
