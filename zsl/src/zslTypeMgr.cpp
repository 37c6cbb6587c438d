/*
 * Keeps the types of one script process in three tables indexed by type id: built-in ids from 0,
 * wrapper ids from kiFirstWrapperType and script ids from kiFirstScriptType. TableOf turns an id
 * into a table and an index, and the lookups, registrations and removals build on it. AddEntry and
 * RemoveType change a slot together with the hashed name buckets, so that a name leads back to its
 * id. Changes to entries and descriptors call CProgramChanges::Note. Teardown releases static
 * members while the types still exist, and only then empties the tables.
 */
#include "zsl/zslTypeMgr.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslProgramOwner.h"
#include "zsl/zslProgramChanges.h"
#include "zsl/zslScriptClass.h"
#include "zslBuiltinDesc.h"

CTypeEntry::~CTypeEntry()
{
    // Code that moves a descriptor to another entry must null this pointer first, or both entries
    // would delete it.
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
    // Clear leaves the descriptors set aside for a rebuild alone, so they are freed separately.
    ClearPending();
}

// ---- registration ----

void CTypeMgr::RegisterBuiltinTypes()
{
    static const char* const kapkNames[] = {"void",   "int",  "bool",  "real",  "char",  "bitset",
                                            "vec2",   "vec3", "vec4",  "mat2",  "mat3",  "mat4",
                                            "string", "rect", "point", "color", "array", "procref"};
    // The position in kapkNames is the type id, so "void" becomes 0 and "int" 1. The array needs a
    // name for each id up to kiTypeProcRef.
    for (int32_t i = 0; i <= kiTypeProcRef; ++i) {
        RegisterBuiltinType(YStr(kapkNames[i]), i);
    }
    // The entries come first because SetClassDesc refuses an id that has none.
    InstallBuiltinClassDescs(*this);
}

int32_t CTypeMgr::RegisterBuiltinType(const YStr& p_krName, int32_t p_iTypeId)
{
    if (p_iTypeId < 0 || p_iTypeId >= kiFirstWrapperType) {
        return kiTypeNone;
    }
    return AddEntry(p_krName, p_iTypeId, nullptr);
}

int32_t CTypeMgr::RegisterWrapperType(const YStr& p_krName, int32_t p_iTypeId)
{
    if (p_iTypeId < kiFirstWrapperType || p_iTypeId > kiLastWrapperType) {
        // Without a process there is nowhere to report to, but the id is refused all the same.
        if (m_pxProcess != nullptr) {
            OwnerReportError(*m_pxProcess, CCompileError::kiStageWrapper, CCompileError::kiCodeInternal,
                             "TypeID exceeds TO_Wrapper boundaries !", "", -1);
        }
        return kiTypeNone;
    }
    return AddEntry(p_krName, p_iTypeId, nullptr);
}

int32_t CTypeMgr::AddScriptType(const YStr& p_krName, CClassDesc* p_pxDesc)
{
    // The id follows from the number of slots, not of living types. With slots 8192 to 8194 in use
    // the next id is 8195, even if 8193 was removed, because RemoveType empties a slot without
    // shrinking the table.
    const int32_t iTypeId = kiFirstScriptType + m_vpxScript.NumEntries();
    m_vpxScript.AddEntry(nullptr);
    return AddEntry(p_krName, iTypeId, p_pxDesc);
}

bool CTypeMgr::SetClassDesc(int32_t p_iTypeId, CClassDesc* p_pxDesc)
{
    CTypeEntry** ppxSlot = SlotOf(p_iTypeId);
    if (ppxSlot == nullptr || *ppxSlot == nullptr) {
        return false;
    }
    // Installing the descriptor already in place must do nothing, since the delete below would
    // free the very object being kept.
    if ((*ppxSlot)->m_pxDesc != p_pxDesc) {
        CProgramChanges::Note();
        delete (*ppxSlot)->m_pxDesc;
        (*ppxSlot)->m_pxDesc = p_pxDesc;
    }
    return true;
}

// Expects an id of 0 or more, which the callers ensure: TableOf gives no table for a negative one.
// An occupied slot is replaced, and its old descriptor is deleted with the old entry.
int32_t CTypeMgr::AddEntry(const YStr& p_krName, int32_t p_iTypeId, CClassDesc* p_pxDesc)
{
    int32_t iIndex = 0;
    CEntryTable* pxTable = TableOf(p_iTypeId, iIndex);
    // Ids may arrive with gaps. If 258 is the first wrapper id, its index is 2, the table grows to
    // three slots, and 256 and 257 stay null, which the lookups treat as unregistered.
    if (iIndex >= pxTable->NumEntries()) {
        const int32_t iOld = pxTable->NumEntries();
        pxTable->SetArraySize(iIndex + 1);
        for (int32_t i = iOld; i <= iIndex; ++i) {
            (*pxTable)[i] = nullptr;
        }
    }
    CTypeEntry*& rpxSlot = (*pxTable)[iIndex];
    if (rpxSlot != nullptr) {
        // The old name must go before the delete, as it is read from the entry itself.
        RemoveName(rpxSlot->m_sName, p_iTypeId);
        delete rpxSlot;
    }
    rpxSlot = new CTypeEntry(p_krName, p_pxDesc);
    // If another id already has this name, the name now leads to the new id, while the older type
    // stays reachable by its id.
    InsertName(p_krName, p_iTypeId);
    CProgramChanges::Note();
    return p_iTypeId;
}

void CTypeMgr::SetTypePrefix(int32_t p_iTypeId, const YStr& p_krPrefix)
{
    int32_t iPos = 0;
    // Stopping at the first id that is not smaller keeps the list sorted and puts a new prefix
    // before older ones of the same id. With ids 3, 5, 5 a further 5 goes to position 1.
    while (iPos < m_vxPrefixes.NumEntries() && m_vxPrefixes[iPos].m_iTypeId < p_iTypeId) {
        ++iPos;
    }
    m_vxPrefixes.InsertEntry(iPos);
    m_vxPrefixes[iPos].m_sPrefix = p_krPrefix;
    m_vxPrefixes[iPos].m_iTypeId = p_iTypeId;
}

YStr CTypeMgr::GetTypePrefix(int32_t p_iTypeId) const
{
    // The first match is the newest prefix, thanks to the insertion order in SetTypePrefix.
    for (const CPrefixEntry& rkEntry : m_vxPrefixes) {
        if (rkEntry.m_iTypeId == p_iTypeId) {
            return rkEntry.m_sPrefix;
        }
    }
    return YStr();
}

int32_t CTypeMgr::GetTypeFromGlobalTypeID(int32_t p_iGlobalId) const
{
    if (p_iGlobalId < 0 || p_iGlobalId >= m_viGlobalIds.NumEntries()) {
        return kiTypeNone;
    }
    return m_viGlobalIds[p_iGlobalId];
}

// A later call for the same global id overwrites the earlier mapping. The type id is stored as
// given, without a check that it is registered.
bool CTypeMgr::MapGlobalTypeID(int32_t p_iGlobalId, int32_t p_iTypeId)
{
    if (p_iGlobalId < 0 || p_iGlobalId >= kiMaxGlobalId) {
        return false;
    }
    if (p_iGlobalId >= m_viGlobalIds.NumEntries()) {
        const int32_t iOld = m_viGlobalIds.NumEntries();
        // Rounds up to whole steps with room for the id itself: 2047 gives 2048 entries, 2048
        // gives 4096 and 5000 gives 6144.
        const int32_t iNew = (p_iGlobalId / kiGlobalIdStep + 1) * kiGlobalIdStep;
        m_viGlobalIds.SetArraySize(iNew);
        for (int32_t i = iOld; i < iNew; ++i) {
            // Ids that share the new step but were not mapped must read as kiTypeNone in
            // GetTypeFromGlobalTypeID.
            m_viGlobalIds[i] = kiTypeNone;
        }
    }
    m_viGlobalIds[p_iGlobalId] = p_iTypeId;
    return true;
}

// ---- lookups ----

CTypeMgr::CEntryTable* CTypeMgr::TableOf(int32_t p_iTypeId, int32_t& po_riIndex)
{
    return const_cast<CEntryTable*>(static_cast<const CTypeMgr*>(this)->TableOf(p_iTypeId, po_riIndex));
}

// Only picks the table by range: 300 is index 44 of the wrappers, 8200 index 8 of the scripts. The
// index may lie past the table's end, so callers compare it with NumEntries. For a negative id the
// index is left untouched.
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

// Null means the id has no slot; a pointer to a null entry means the slot is empty, and callers
// that change it test both. The pointer goes into the table's storage, so it must not be kept
// across a registration that may grow the table.
CTypeEntry** CTypeMgr::SlotOf(int32_t p_iTypeId)
{
    int32_t iIndex = 0;
    CEntryTable* pxTable = TableOf(p_iTypeId, iIndex);
    if (pxTable == nullptr || iIndex >= pxTable->NumEntries()) {
        return nullptr;
    }
    return &(*pxTable)[iIndex];
}

const CTypeEntry* CTypeMgr::GetType(int32_t p_iTypeId) const
{
    // The cast is harmless because SlotOf only reads the tables.
    CTypeEntry* const* ppxSlot = const_cast<CTypeMgr*>(this)->SlotOf(p_iTypeId);
    return ppxSlot != nullptr ? *ppxSlot : nullptr;
}

const CClassDesc* CTypeMgr::GetClassDesc(int32_t p_iTypeId) const
{
    const CTypeEntry* pkEntry = GetType(p_iTypeId);
    return pkEntry != nullptr ? pkEntry->m_pxDesc : nullptr;
}

CClassDesc* CTypeMgr::GetClassDesc(int32_t p_iTypeId)
{
    const CTypeEntry* pkEntry = GetType(p_iTypeId);
    return pkEntry != nullptr ? pkEntry->m_pxDesc : nullptr;
}

uint32_t CTypeMgr::HashName(const YStr& p_krName)
{
    uint32_t iHash = 0;
    for (const char* pkChar = p_krName.c_str(); *pkChar != 0; ++pkChar) {
        // Bytes from 0x80 up count as negative numbers and the sum wraps at 32 bits. "ab" gives 9
        // * 97 + 98 = 971, which is also its bucket, since BucketOf keeps the low ten bits.
        iHash = 9 * iHash + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*pkChar)));
    }
    return iHash;
}

// Insertion and search share this order. A bucket sorted by any other comparison would hide names
// from the binary search.
int32_t CTypeMgr::CompareName(const CNameEntry& p_krEntry, const YStr& p_krName)
{
    return p_krEntry.m_sName.Compare(p_krName.c_str());
}

int32_t CTypeMgr::FindTypeByName(const YStr& p_krName) const
{
    const CNameBucket& rkBucket = BucketOf(p_krName);
    const int32_t iIndex = rkBucket.BinarySearch(p_krName, &CompareName);
    return iIndex >= 0 ? rkBucket[iIndex].m_iTypeId : kiTypeNone;
}

namespace {

// The scope without its last dotted component; empty when nothing is left
// before the dot.
YStr OuterScope(const YStr& p_krScope)
{
    const int32_t iDot = p_krScope.FindRev('.');
    return iDot > 0 ? p_krScope.Left(iDot) : YStr();
}

}  // namespace

int32_t CTypeMgr::FindTypeInScope(const YStr& p_krScope, const YStr& p_krName) const
{
    YStr sScope = p_krScope;
    // Each round drops the last component of the scope, so the loop ends at the latest with the
    // bare name tried under an empty scope.
    for (;;) {
        const YStr sFull = sScope.IsEmpty() ? p_krName : sScope + "." + p_krName;
        const int32_t iTypeId = FindTypeByName(sFull);
        if (IsTypeIDValid(iTypeId) || sScope.IsEmpty()) {
            return IsTypeIDValid(iTypeId) ? iTypeId : kiTypeNone;
        }
        sScope = OuterScope(sScope);
    }
}

bool CTypeMgr::IsHandledByReference(int32_t p_iTypeId) const
{
    if (p_iTypeId >= kiTypeVoid && p_iTypeId <= kiTypeBitset) {
        return false;
    }
    // Script ids are answered by range alone, so this also holds while a class has no descriptor
    // during a rebuild. Below that range a type without descriptor counts as not handled by
    // reference.
    if (p_iTypeId >= kiFirstScriptType) {
        return true;
    }
    const CClassDesc* pkDesc = GetClassDesc(p_iTypeId);
    return pkDesc != nullptr && pkDesc->IsHandledByReference();
}

void CTypeMgr::InsertName(const YStr& p_krName, int32_t p_iTypeId)
{
    CNameBucket& rxBucket = BucketOf(p_krName);
    const int32_t iIndex = rxBucket.SortedPosition(p_krName, &CompareName);
    // The end test must come first, as SortedPosition may return the position behind the last
    // entry. A name already present keeps its entry and only gets the new id.
    if (iIndex == rxBucket.NumEntries() || CompareName(rxBucket[iIndex], p_krName) != 0) {
        rxBucket.InsertEntry(iIndex);
        rxBucket[iIndex].m_sName = p_krName;
    }
    rxBucket[iIndex].m_iTypeId = p_iTypeId;
}

void CTypeMgr::RemoveName(const YStr& p_krName, int32_t p_iTypeId)
{
    // A name that a later registration took over stays with that type.
    CNameBucket& rxBucket = BucketOf(p_krName);
    const int32_t iIndex = rxBucket.BinarySearch(p_krName, &CompareName);
    // If "A" was registered as 8192 and later as 8195, removing 8192 finds 8195 here and leaves
    // the name alone.
    if (iIndex >= 0 && rxBucket[iIndex].m_iTypeId == p_iTypeId) {
        rxBucket.DeleteEntry(iIndex);
    }
}

// ---- text forms ----

YStr CTypeMgr::GetTypeName(int32_t p_iTypeId) const
{
    // The two special ids are answered before the table is consulted.
    if (p_iTypeId == kiTypeNull) {
        return YStr("null");
    }
    if (p_iTypeId == kiTypeUnknownWrapper) {
        return YStr("<unknown wrapper type>");
    }
    const CTypeEntry* pkEntry = GetType(p_iTypeId);
    return pkEntry != nullptr ? pkEntry->m_sName : YStr("<unknown type>");
}

YStr CTypeMgr::FormatTypeRef(const CTypePart& p_krType) const
{
    // Checked before the name is fetched, so an id without entry gives this text and neither a
    // pointer nor a reference mark.
    if (!IsTypeIDValid(p_krType.m_iTypeId)) {
        return YStr("unknown type");
    }
    const YStr sName = GetTypeName(p_krType.m_iTypeId);
    if (p_krType.m_iQualifier == kiQualPointer) {
        return YStr::Create("^%s", sName.c_str());
    }
    if (p_krType.m_iQualifier == kiQualReference) {
        return YStr::Create("ref %s", sName.c_str());
    }
    return sName;
}

YStr CTypeMgr::FormatDeclaration(const CTypeRef& p_krType) const
{
    YStr sText = FormatTypeRef(p_krType);
    if (!p_krType.m_sIdent.IsEmpty()) {
        sText += YStr(' ');
        sText += p_krType.m_sIdent;
    }
    return sText;
}

// Builds the text recursively, with signatures nested to any depth. A procref whose entries are
// void, int and a pointer to real reads "procref<void@int@^real>". References get no mark here,
// unlike in FormatTypeRef.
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

// ---- removal and teardown ----

bool CTypeMgr::RemoveScriptType(int32_t p_iTypeId)
{
    if (p_iTypeId < kiFirstScriptType || !IsTypeIDValid(p_iTypeId)) {
        return false;
    }
    CClassDesc* pxDesc = GetClassDesc(p_iTypeId);
    if (pxDesc != nullptr) {
        // The procedures must go while the descriptor exists, because RemoveType deletes it.
        pxDesc->RemoveProcedures();
    }
    return RemoveType(p_iTypeId);
}

bool CTypeMgr::RemoveType(int32_t p_iTypeId)
{
    CTypeEntry** ppxSlot = SlotOf(p_iTypeId);
    if (ppxSlot == nullptr || *ppxSlot == nullptr) {
        return false;
    }
    // The name is read from the entry, so it is removed before the delete. The slot itself stays,
    // which keeps the ids of later types unchanged.
    RemoveName((*ppxSlot)->m_sName, p_iTypeId);
    delete *ppxSlot;
    *ppxSlot = nullptr;
    CProgramChanges::Note();
    return true;
}

void CTypeMgr::Clear()
{
    // Comes first because releasing statics can run destructors, which need the types still in
    // place.
    ReleaseStaticMembers();
    RemoveAll(m_vpxBuiltin, 0);
    RemoveAll(m_vpxWrapper, kiFirstWrapperType);
    RemoveAll(m_vpxScript, kiFirstScriptType);
    m_vxPrefixes.Clear();
    for (CNameBucket& rxBucket : m_axNames) {
        rxBucket.Clear();
    }
    m_viGlobalIds.Clear();
}

void CTypeMgr::RemoveAll(CEntryTable& p_rxTable, int32_t p_iFirstId)
{
    for (int32_t i = 0; i < p_rxTable.NumEntries(); ++i) {
        // Empty slots make RemoveType return false, which is of no interest here.
        RemoveType(p_iFirstId + i);
    }
    p_rxTable.Clear();
}

void CTypeMgr::ReleaseStaticMembers()
{
    // Without a process the descriptors are handed a null context.
    CVMContext* pxContext = m_pxProcess != nullptr ? OwnerDefaultContext(*m_pxProcess) : nullptr;
    // Script statics first: their destructors may still use native statics.
    for (CTypeEntry* pxEntry : m_vpxScript) {
        if (pxEntry != nullptr && pxEntry->m_pxDesc != nullptr) {
            pxEntry->m_pxDesc->ReleaseStaticMembers(pxContext);
        }
    }
    for (CTypeEntry* pxEntry : m_vpxWrapper) {
        if (pxEntry != nullptr && pxEntry->m_pxDesc != nullptr) {
            pxEntry->m_pxDesc->ReleaseStaticMembers(pxContext);
        }
    }
}

void CTypeMgr::CreateStaticMembers()
{
    // A class's statics may create further script classes' instances, but
    // never new types: the table does not change under the walk.
    for (int32_t i = 0; i < m_vpxScript.NumEntries(); ++i) {
        CTypeEntry* pxEntry = m_vpxScript[i];
        // Entries without a descriptor, or with one of another kind, give null here and are
        // skipped.
        auto* pxScript = pxEntry != nullptr ? dynamic_cast<CScriptClassDesc*>(pxEntry->m_pxDesc) : nullptr;
        if (pxScript != nullptr) {
            pxScript->CreateStaticMembers();
        }
    }
}
