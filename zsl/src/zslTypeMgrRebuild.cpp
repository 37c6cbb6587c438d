// The type manager's part in incremental builds: previous descriptors set
// aside while classes recompile, and the source-file records that decide
// what to recompile.
#include "yem/yFileMap.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProgramChanges.h"
#include "zsl/zslScriptFile.h"
#include "zsl/zslTypeMgr.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

// ---- pending classes ----

const CTypeMgr::CPendingPair* CTypeMgr::FindPending(int32_t p_iTypeId) const
{
    // The mask picks the bucket from the low bits of the id, so kiPendingBuckets has to be a power
    // of two. The returned pointer is good only until the bucket changes.
    for (const CPendingPair& rkPair : m_axPending[p_iTypeId & (kiPendingBuckets - 1)]) {
        if (rkPair.m_iTypeId == p_iTypeId) {
            return &rkPair;
        }
    }
    return nullptr;
}

// Moves the descriptor into a pending entry and leaves the live one with its name and id but no
// descriptor, ready for SetClassDesc to fill. An id already pending is refused, so the first
// descriptor set aside stays the one a rollback restores.
bool CTypeMgr::AddPendingType(int32_t p_iTypeId)
{
    CTypeEntry** ppxSlot = SlotOf(p_iTypeId);
    if (ppxSlot == nullptr || *ppxSlot == nullptr || FindPending(p_iTypeId) != nullptr) {
        return false;
    }
    CTypeEntry* pxLive = *ppxSlot;
    const int32_t iIndex = m_vpxPending.AddEntry(new CTypeEntry(pxLive->m_sName, pxLive->m_pxDesc));
    // The pending entry owns the descriptor now; left here as well, it would be deleted twice.
    pxLive->m_pxDesc = nullptr;
    CProgramChanges::Note();
    CPendingBucket& rxBucket = m_axPending[p_iTypeId & (kiPendingBuckets - 1)];
    int32_t iPos = 0;
    while (iPos < rxBucket.NumEntries() && rxBucket[iPos].m_iTypeId < p_iTypeId) {
        ++iPos;
    }
    rxBucket.InsertEntry(iPos);
    rxBucket[iPos] = CPendingPair{p_iTypeId, iIndex};
    return true;
}

bool CTypeMgr::HasPendingEntry(int32_t p_iTypeId) const
{
    return IsTypeIDValid(p_iTypeId) && FindPending(p_iTypeId) != nullptr;
}

const CTypeEntry* CTypeMgr::GetPendingEntry(int32_t p_iTypeId) const
{
    // Negative ids are turned away before they reach the bucket mask.
    const CPendingPair* pkPair = p_iTypeId >= 0 ? FindPending(p_iTypeId) : nullptr;
    return pkPair != nullptr ? m_vpxPending[pkPair->m_iIndex] : nullptr;
}

// Succeeds only if each pending class has both an old and a new descriptor with equal member
// lists; nothing else is compared. It stops at the first mismatch, and the offending pointer is
// null if that class has no new descriptor. On success the output is not written.
bool CTypeMgr::ValidatePendingClasses(CClassDesc** po_ppxOffending) const
{
    for (const CPendingBucket& rkBucket : m_axPending) {
        for (const CPendingPair& rkPair : rkBucket) {
            const CClassDesc* pkOld = m_vpxPending[rkPair.m_iIndex]->m_pxDesc;
            CClassDesc* pxLive = const_cast<CTypeMgr*>(this)->GetClassDesc(rkPair.m_iTypeId);
            if (pxLive == nullptr || pkOld == nullptr || !(pxLive->m_vxMembers == pkOld->m_vxMembers)) {
                if (po_ppxOffending != nullptr) {
                    *po_ppxOffending = pxLive;
                }
                return false;
            }
        }
    }
    return true;
}

// Accepts the rebuild: the live entries keep their new descriptors and the old ones are destroyed.
// Procedures are removed first, while their descriptor still exists.
void CTypeMgr::CommitPendingClasses()
{
    CProgramChanges::Note();
    for (CTypeEntry* pxEntry : m_vpxPending) {
        if (pxEntry->m_pxDesc != nullptr) {
            pxEntry->m_pxDesc->RemoveProcedures();
        }
        delete pxEntry;
    }
    m_vpxPending.Clear();
    for (CPendingBucket& rxBucket : m_axPending) {
        rxBucket.Clear();
    }
}

void CTypeMgr::RollbackPendingClasses()
{
    CProgramChanges::Note();
    // Walks the live script slots rather than the pending list, because a pending entry does not
    // hold its type id. Slots that were not set aside, or whose type has been removed, stay as
    // they are.
    for (int32_t i = 0; i < m_vpxScript.NumEntries(); ++i) {
        const CPendingPair* pkPair = FindPending(kiFirstScriptType + i);
        CTypeEntry* pxLive = m_vpxScript[i];
        if (pkPair == nullptr || pxLive == nullptr) {
            continue;
        }
        CTypeEntry*& rpxPending = m_vpxPending[pkPair->m_iIndex];
        CClassDesc* pxNew = pxLive->m_pxDesc;
        pxLive->m_pxDesc = rpxPending->m_pxDesc;
        // Ownership went back to the live entry, so the ClearPending at the end must find nothing
        // to delete in this one.
        rpxPending->m_pxDesc = nullptr;
        // A class that was set aside but not compiled again has no new descriptor to discard.
        if (pxNew != nullptr) {
            pxNew->RemoveProcedures();
            delete pxNew;
        }
    }
    // Only script classes are set aside; anything else left is dropped.
    ClearPending();
}

// Deletes the pending entries with whatever descriptors they still hold. The buckets store indexes
// into m_vpxPending, so both must be emptied together.
void CTypeMgr::ClearPending()
{
    for (CTypeEntry* pxEntry : m_vpxPending) {
        delete pxEntry;
    }
    m_vpxPending.Clear();
    for (CPendingBucket& rxBucket : m_axPending) {
        rxBucket.Clear();
    }
}

// ---- source-file records ----

int32_t CTypeMgr::GetClassRecordIndex(const YStr& p_krFileName)
{
    // Names are compared with case here, and an unknown name gets a new record at the end.
    int32_t iIndex = 0;
    while (iIndex < m_vxSources.NumEntries() && m_vxSources[iIndex].m_sFile.Compare(p_krFileName.c_str()) != 0) {
        ++iIndex;
    }
    if (iIndex == m_vxSources.NumEntries()) {
        iIndex = m_vxSources.NewEntry();
        m_vxSources[iIndex].m_sFile = p_krFileName;
    }
    // Existing records are reset too, so the file counts as changed until UpdateSourceTimes stores
    // its real time.
    m_vxSources[iIndex].m_iTime = 0;
    return iIndex;
}

// Gives the last write time in 100 ns steps since 1601. A write one second after the start of 1970
// yields 116444736010000000. On failure the output keeps its old value.
bool CTypeMgr::ReadSourceFileTime(const YStr& p_krFileName, uint64_t& po_riTime)
{
    using namespace std::chrono;
    // 100 ns steps from 1601-01-01 to 1970-01-01.
    constexpr uint64_t kiUnixEpochAsFileTime = 116444736000000000ull;
    const YStr sMapped = YMapFileName(FindScriptFile(p_krFileName).c_str());
    std::error_code xError;
    const std::filesystem::path xPath(sMapped.c_str());
    // False for a missing file and a directory as well as for an error while looking.
    if (!std::filesystem::is_regular_file(xPath, xError)) {
        return false;
    }
    const auto xWrite = std::filesystem::last_write_time(xPath, xError);
    if (xError) {
        return false;
    }
    // The epoch of file_clock depends on the implementation, so the time is converted to the
    // system clock, which counts from 1970.
    const auto xSince1970 = file_clock::to_sys(xWrite).time_since_epoch();
    const int64_t iTicks = duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(xSince1970).count();
    // A time before 1970 has negative ticks. The unsigned sum wraps and still comes out right: -1
    // gives one step less than the constant.
    po_riTime = kiUnixEpochAsFileTime + static_cast<uint64_t>(iTicks);
    return true;
}

// A file without a record, or one that cannot be read, counts as changed. Times are compared for
// equality, so a file replaced by an older one is noticed too.
bool CTypeMgr::IsSourceFileUnchanged(const YStr& p_krFileName) const
{
    for (const CSourceRecord& rkRecord : m_vxSources) {
        if (rkRecord.m_sFile.Compare(p_krFileName.c_str()) == 0) {
            uint64_t iTime = 0;
            return ReadSourceFileTime(p_krFileName, iTime) && iTime == rkRecord.m_iTime;
        }
    }
    return false;
}

// FindSortedFileName relies on this order, so both must ignore case.
void SortFileNames(DynArray<YStr>& p_rvsFiles)
{
    std::sort(p_rvsFiles.begin(), p_rvsFiles.end(),
              [](const YStr& p_krA, const YStr& p_krB) { return p_krA.CompareNoCase(p_krB.c_str()) < 0; });
}

int32_t FindSortedFileName(const DynArray<YStr>& p_krFiles, const YStr& p_krName)
{
    int32_t iLow = 0;
    int32_t iHigh = p_krFiles.NumEntries();
    while (iLow < iHigh) {
        const int32_t iMid = iLow + (iHigh - iLow) / 2;
        const int32_t iCmp = p_krFiles[iMid].CompareNoCase(p_krName.c_str());
        if (iCmp == 0) {
            return iMid;
        }
        if (iCmp < 0) {
            iLow = iMid + 1;
        } else {
            iHigh = iMid;
        }
    }
    // Encodes the insert position as a negative number, so that position 0 differs from a hit at
    // 0. Looking for "b" in "a", "c" ends with iLow at 1 and returns -2.
    return -(iLow + 1);
}

void CTypeMgr::AddChangedSourceFiles(DynArray<YStr>& p_rvsFiles) const
{
    // The caller's list may come in any order, but the binary search below needs it sorted.
    SortFileNames(p_rvsFiles);
    for (const CSourceRecord& rkRecord : m_vxSources) {
        const int32_t iFound = FindSortedFileName(p_rvsFiles, rkRecord.m_sFile);
        if (iFound < 0 && !IsSourceFileUnchanged(rkRecord.m_sFile)) {
            // Undoes the encoding, -2 becoming position 1. Inserting exactly there keeps the list
            // sorted for the next record and prevents duplicates.
            const int32_t iPos = -iFound - 1;
            p_rvsFiles.InsertEntry(iPos);
            p_rvsFiles[iPos] = rkRecord.m_sFile;
        }
    }
}

int32_t CTypeMgr::UpdateSourceTimes(const DynArray<YStr>& p_krFiles)
{
    for (CSourceRecord& rxRecord : m_vxSources) {
        for (const YStr& rkFile : p_krFiles) {
            if (rxRecord.m_sFile.CompareNoCase(rkFile.c_str()) == 0) {
                uint64_t iTime = 0;
                // An unreadable file is stored as 0, the same value a new record has.
                rxRecord.m_iTime = ReadSourceFileTime(rxRecord.m_sFile, iTime) ? iTime : 0;
                break;
            }
        }
    }
    // This is the number of records held, not of those updated.
    return m_vxSources.NumEntries();
}
