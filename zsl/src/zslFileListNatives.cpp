// Attribute records and their lists. An index outside a list raises VM
// error 6 for op_Index and does nothing (a log line) for the deletions; a
// find start outside gives -1. Records handed out by op_Index die with
// the next change of their list.
#include "zslFilesystemLib.h"
#include "zslFilesystemLib.zslbind.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMError.h"
#include "zsl/zslInstNativPtr.h"

#include <algorithm>
#include <cstring>

namespace {

// Orders by name alone, byte by byte and with case, so "B" comes before "a". The script comparison
// operators and Sort share it.
int FileListCompare(const CZslFileAttr& p_krA, const CZslFileAttr& p_krB)
{
    return std::strcmp(p_krA.NameText(), p_krB.NameText());
}

// A start outside the list finds nothing.
int32_t FileListFind(const CZslFileList& p_krList, const YStr& p_ksrName, int32_t p_iStartIndex, bool p_bNoCase)
{
    const char* pkName = p_ksrName.c_str() != nullptr ? p_ksrName.c_str() : "";
    // A negative start fails the loop condition at once instead of being raised to 0, and a start
    // past the end runs no step either.
    for (int32_t i = std::max<int32_t>(p_iStartIndex, 0); p_iStartIndex >= 0 && i < p_krList.NumEntries(); ++i) {
        const CZslFileAttr& krEntry = p_krList.At(i);
        if (p_bNoCase ? krEntry.m_sName.CompareNoCase(pkName) == 0 : std::strcmp(krEntry.NameText(), pkName) == 0) {
            return i;
        }
    }
    return -1;
}

// Guard of the two deletions: true means the index may be used, false that the refusal has been
// logged. p_pkWhat is the script method's name for that line.
bool FileListIndexLogged(const CZslFileList& p_krList, int32_t p_iIndex, const char* p_pkWhat)
{
    if (p_krList.IsIndex(p_iIndex)) {
        return true;
    }
    YLogHook::Log("Zsl.SystemLib", kiLogWarn, "Filesystem.CFileList.%s(%d): no such entry (%d entries)", p_pkWhat,
                  static_cast<int>(p_iIndex), static_cast<int>(p_krList.NumEntries()));
    return false;
}

int32_t FileListRemoveIf(CZslFileList& p_rxList, bool p_bDirs)
{
    std::vector<CZslFileAttr>& rvxRecords = p_rxList.Records();
    // One predicate serves both deletions: with p_bDirs true it drops directories, with false it
    // drops files. The records that stay keep their order, and the return value is how many are
    // left.
    rvxRecords.erase(std::remove_if(rvxRecords.begin(), rvxRecords.end(),
                                    [p_bDirs](const CZslFileAttr& p_krA) { return (p_krA.m_iDir != 0) == p_bDirs; }),
                     rvxRecords.end());
    return p_rxList.NumEntries();
}

// Where the record is one of a list's, the holder dies with the record.
CClassInstance* FileAttrTied(CClassInstance* p_pxHolder, const CZslFileAttr& p_krRecord)
{
    p_pxHolder->TieDataLife(p_krRecord.Life());
    return p_pxHolder;
}

}  // namespace

CZslFileAttr& CZslFileAttr::operator=(const CZslFileAttr& p_krOther)
{
    // Copies the fields but leaves the life token alone: the token belongs to this record's place
    // in memory, which script holders point into, not to the values stored there.
    if (this != &p_krOther) {
        CopyFields(p_krOther);
    }
    return *this;
}

// m_pxLife is left out on purpose of the rule above; a new data field has to be added here, or
// assignments will lose it.
void CZslFileAttr::CopyFields(const CZslFileAttr& p_krOther)
{
    m_sName = p_krOther.m_sName;
    m_iDir = p_krOther.m_iDir;
    m_iReadOnly = p_krOther.m_iReadOnly;
    m_iSize = p_krOther.m_iSize;
    m_xTimeCreate = p_krOther.m_xTimeCreate;
    m_xTimeAccess = p_krOther.m_xTimeAccess;
    m_xTimeWrite = p_krOther.m_xTimeWrite;
}

// The token is made on first request, so records no script has touched carry none. Later calls
// return the same one, and all holders tied to this record end together.
CClassInstance::CLifePtr CZslFileAttr::Life() const
{
    if (m_pxLife == nullptr) {
        m_pxLife = std::make_shared<CClassInstance::CLife>();
    }
    return m_pxLife;
}

void CZslFileAttr::EndLife() const
{
    if (m_pxLife != nullptr) {
        // The holders share this token, so they see the flag even after the record lets go of it.
        // Dropping it here makes the next Life() start a fresh token, and the same slot can be
        // handed out again.
        m_pxLife->m_bAlive = false;
        m_pxLife.reset();
    }
}

CZslFileList& CZslFileList::operator=(const CZslFileList& p_krOther)
{
    if (this != &p_krOther) {
        // Replaces the records through Records(), the access the other list changes use too, and
        // not through m_vxRecords directly.
        Records() = p_krOther.m_vxRecords;
    }
    return *this;
}

// Does not check the index; op_Index does that first. The pointer leads into the vector's own
// storage, so it holds only until the records move or go, and the flag tells Changing that such
// pointers may be in use.
CZslFileAttr* CZslFileList::Handout(int32_t p_iIndex)
{
    m_bHandedOut = true;
    return &m_vxRecords[static_cast<size_t>(p_iIndex)];
}

// Must run before the records are altered, while each token still sits in the record it was made
// for. It ends every record's life, as the list does not note which were handed out; the flag
// spares the walk when none were.
void CZslFileList::Changing()
{
    if (m_bHandedOut) {
        for (const CZslFileAttr& rkRecord : m_vxRecords) {
            rkRecord.EndLife();
        }
        m_bHandedOut = false;
    }
}

// Filesystem.CFileAttributes
CClassInstance* ZslMemberHolder_Filesystem_CFileAttributes(CZSLProcess* p_pxProcess, CZslFileAttr* p_pxSelf,
                                                           int32_t p_iIndex)
{
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    // The order must match script members 4, 5 and 6, which index it as 0, 1 and 2: member 5 is
    // the creation time.
    CTime* apxTimes[] = {&p_pxSelf->m_xTimeAccess, &p_pxSelf->m_xTimeCreate, &p_pxSelf->m_xTimeWrite};
    CClassInstance* pxHolder = nullptr;
    switch (p_iIndex) {
    // Each holder points at the field inside the record instead of a copy, so a script's write
    // through it changes the record. That is why the holder's life has to be tied to the record
    // below.
    case 0:
        pxHolder = CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iDir, kiTypeBool);
        break;
    case 1:
        pxHolder = CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iReadOnly, kiTypeBool);
        break;
    case 2:
        pxHolder = CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iSize, kiTypeInt);
        break;
    case 3:
        pxHolder = new CInstString(p_pxProcess, &p_pxSelf->m_sName);
        break;
    case 4:
    case 5:
    case 6:
        pxHolder = ZslNewBorrowingWrapper(p_pxProcess, p_pxProcess->GetTypeMgr().GetTypeFromGlobalTypeID(ZslGwid_CTime),
                                          apxTimes[p_iIndex - 4]);
        break;
    default:
        return nullptr;
    }
    // Every kind of holder is tied at this one place; a null holder is passed on untouched.
    return pxHolder != nullptr ? FileAttrTied(pxHolder, *p_pxSelf) : nullptr;
}
CZslFileAttr* ZslNative_Filesystem_CFileAttributes_constructor(CClassInstance*)
{
    return new CZslFileAttr();
}
CZslFileAttr* ZslNative_Filesystem_CFileAttributes_op_Assign(CZslFileAttr* p_pxSelf, const CZslFileAttr& p_kxrA)
{
    *p_pxSelf = p_kxrA;
    return p_pxSelf;
}
CZslFileAttr* ZslNative_Filesystem_CFileAttributes_constructor_2(CClassInstance*, const CZslFileAttr& p_kxrA)
{
    return new CZslFileAttr(p_kxrA);
}
bool ZslNative_Filesystem_CFileAttributes_op_Less(CZslFileAttr* p_pxSelf, const CZslFileAttr& p_kxrA)
{
    return FileListCompare(*p_pxSelf, p_kxrA) < 0;
}
bool ZslNative_Filesystem_CFileAttributes_op_LessEqual(CZslFileAttr* p_pxSelf, const CZslFileAttr& p_kxrA)
{
    // Equality here means the same name: two records that differ only in size or times are both <=
    // and >= each other.
    return FileListCompare(*p_pxSelf, p_kxrA) <= 0;
}
bool ZslNative_Filesystem_CFileAttributes_op_Greater(CZslFileAttr* p_pxSelf, const CZslFileAttr& p_kxrA)
{
    return FileListCompare(*p_pxSelf, p_kxrA) > 0;
}
bool ZslNative_Filesystem_CFileAttributes_op_GreaterEqual(CZslFileAttr* p_pxSelf, const CZslFileAttr& p_kxrA)
{
    return FileListCompare(*p_pxSelf, p_kxrA) >= 0;
}

// Filesystem.CFileList
CZslFileList* ZslNative_Filesystem_CFileList_constructor(CClassInstance*)
{
    return new CZslFileList();
}
CZslFileList* ZslNative_Filesystem_CFileList_op_Assign(CZslFileList* p_pxSelf, const CZslFileList& p_kxrA)
{
    *p_pxSelf = p_kxrA;
    return p_pxSelf;
}
int32_t ZslNative_Filesystem_CFileList_Add(CZslFileList* p_pxSelf, const CZslFileList& p_ksrList)
{
    // Adding a list to itself changes nothing. Without this test the loop would never reach its
    // end, because NumEntries would grow with each push_back.
    if (&p_ksrList != p_pxSelf) {
        std::vector<CZslFileAttr>& rvxRecords = p_pxSelf->Records();
        for (int32_t i = 0; i < p_ksrList.NumEntries(); ++i) {
            rvxRecords.push_back(p_ksrList.At(i));
        }
    }
    return p_pxSelf->NumEntries();
}
int32_t ZslNative_Filesystem_CFileList_AddEntry(CZslFileList* p_pxSelf, const CZslFileAttr& p_kxrA)
{
    // Copied first because p_kxrA may be a record of this very list, which the change below could
    // move or end.
    const CZslFileAttr xCopy(p_kxrA);
    p_pxSelf->Records().push_back(xCopy);
    // Returns the index of the new entry, while Add returns the number of entries.
    return p_pxSelf->NumEntries() - 1;
}
CZslFileList* ZslNative_Filesystem_CFileList_constructor_2(CClassInstance*, const CZslFileList& p_kxrA)
{
    return new CZslFileList(p_kxrA);
}
void ZslNative_Filesystem_CFileList_Clear(CZslFileList* p_pxSelf)
{
    p_pxSelf->Records().clear();
}
int32_t ZslNative_Filesystem_CFileList_DeleteDirEntries(CZslFileList* p_pxSelf)
{
    return FileListRemoveIf(*p_pxSelf, true);
}
void ZslNative_Filesystem_CFileList_DeleteEntry(CZslFileList* p_pxSelf, int32_t p_iIndex)
{
    if (FileListIndexLogged(*p_pxSelf, p_iIndex, "DeleteEntry")) {
        std::vector<CZslFileAttr>& rvxRecords = p_pxSelf->Records();
        // Closes the gap, so later entries move down by one and the order is kept.
        rvxRecords.erase(rvxRecords.begin() + p_iIndex);
    }
}
void ZslNative_Filesystem_CFileList_DeleteEntryUS(CZslFileList* p_pxSelf, int32_t p_iIndex)
{
    if (FileListIndexLogged(*p_pxSelf, p_iIndex, "DeleteEntryUS")) {
        std::vector<CZslFileAttr>& rvxRecords = p_pxSelf->Records();
        // Fills the gap with the last entry instead of shifting: deleting index 1 of A, B, C, D
        // leaves A, D, C. A sorted list loses its order. For the last index this is a
        // self-assignment, which the operator skips.
        rvxRecords[static_cast<size_t>(p_iIndex)] = rvxRecords.back();
        rvxRecords.pop_back();
    }
}
int32_t ZslNative_Filesystem_CFileList_DeleteFileEntries(CZslFileList* p_pxSelf)
{
    return FileListRemoveIf(*p_pxSelf, false);
}
int32_t ZslNative_Filesystem_CFileList_FindEntry(CZslFileList* p_pxSelf, const YStr& p_ksrName, int32_t p_iStartIndex)
{
    return FileListFind(*p_pxSelf, p_ksrName, p_iStartIndex, false);
}
int32_t ZslNative_Filesystem_CFileList_FindEntry_2(CZslFileList* p_pxSelf, const YStr& p_ksrName)
{
    return ZslNative_Filesystem_CFileList_FindEntry(p_pxSelf, p_ksrName, 0);
}
int32_t ZslNative_Filesystem_CFileList_FindEntryNoCase(CZslFileList* p_pxSelf, const YStr& p_ksrName,
                                                       int32_t p_iStartIndex)
{
    return FileListFind(*p_pxSelf, p_ksrName, p_iStartIndex, true);
}
int32_t ZslNative_Filesystem_CFileList_Join(CZslFileList* p_pxSelf, const CZslFileList& p_ksrList)
{
    if (&p_ksrList == p_pxSelf) {
        return p_pxSelf->NumEntries();
    }
    for (int32_t i = 0; i < p_ksrList.NumEntries(); ++i) {
        // Searches the growing list, so names repeated in the source are added once: a, b joined
        // with b, c, c gives a, b, c and returns 3. Names are compared with case, and the first
        // record of a name wins.
        if (FileListFind(*p_pxSelf, p_ksrList.At(i).m_sName, 0, false) < 0) {
            p_pxSelf->Records().push_back(p_ksrList.At(i));
        }
    }
    return p_pxSelf->NumEntries();
}
int32_t ZslNative_Filesystem_CFileList_NumEntries(CZslFileList* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
void ZslNative_Filesystem_CFileList_Sort(CZslFileList* p_pxSelf)
{
    std::vector<CZslFileAttr>& rvxRecords = p_pxSelf->Records();
    // Entries with equal names may end up in any order among themselves, as std::sort is not
    // stable.
    std::sort(rvxRecords.begin(), rvxRecords.end(),
              [](const CZslFileAttr& p_krA, const CZslFileAttr& p_krB) { return FileListCompare(p_krA, p_krB) < 0; });
}
CZslFileAttr* ZslNative_Filesystem_CFileList_op_Index(CZslFileList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    // Checked before Handout, which would index the vector unchecked. The null result comes
    // together with the raised error, so it does not stand for an empty entry.
    if (!p_pxSelf->IsIndex(p_iIndex)) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        return nullptr;
    }
    return p_pxSelf->Handout(p_iIndex);
}
