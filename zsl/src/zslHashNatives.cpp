// Natives of the script hash tables and their iterators: thin calls into
// the one table template. A missing out variable takes no write.
#include "zslBaseLib.zslbind.h"
#include "zslHashTable.h"

namespace {

// Shared lookup behind the Get natives. TABLE is deduced from the table pointer alone, and the
// type of the out pointer then follows from the table's entry, so a pointer of the wrong value
// type does not compile.
template <class TABLE>
bool HashTabGet(const TABLE* p_pkTable, const typename TABLE::Key& p_krKey, decltype(TABLE::Entry::m_xValue)* po_pxVal)
{
    const typename TABLE::Entry* pkEntry = p_pkTable->FindEntry(p_krKey);
    if (pkEntry == nullptr) {
        // On a miss the out variable is left as it was, so callers must test the result before
        // using the value.
        return false;
    }
    // With a null pointer Get still reports whether the key is present, which makes it a plain
    // existence test.
    if (po_pxVal != nullptr) {
        *po_pxVal = pkEntry->m_xValue;
    }
    return true;
}

// One walk step for all the tables. K is deduced from the key pointer, and the position lives
// wholly in the caller's iterator, which advances even when both out pointers are null.
template <class TABLE, class K>
bool HashTabIterate(const TABLE* p_pkTable, CZslHashIter& p_rxIter, K* po_pxKey,
                    decltype(TABLE::Entry::m_xValue)* po_pxVal)
{
    // Entries come bucket by bucket and sorted only within a bucket. Int keys 1, 256, 257 and -1
    // fall into buckets 1, 0, 1 and 255, so the walk returns 256, 1, 257, -1.
    const typename TABLE::Entry* pkEntry = p_pkTable->Next(p_rxIter);
    if (pkEntry == nullptr) {
        // At the end the out variables keep the last entry's key and value, and further steps fail
        // as well until the iterator is reset.
        return false;
    }
    if (po_pxKey != nullptr) {
        *po_pxKey = pkEntry->m_xKey;
    }
    if (po_pxVal != nullptr) {
        *po_pxVal = pkEntry->m_xValue;
    }
    return true;
}

}  // namespace

// CHashIntString
CZslHashIntString* ZslNative_CHashIntString_constructor(CClassInstance*)
{
    return new CZslHashIntString();
}
void ZslNative_CHashIntString_DoYArc(CZslHashIntString* p_pxSelf, YArc& arc)
{
    // One call serves both directions, chosen by the archive. A read that breaks off leaves the
    // old contents in place, because the table is replaced only after a complete read.
    p_pxSelf->DoYArc(arc);
}
bool ZslNative_CHashIntString_Get(CZslHashIntString* p_pxSelf, int32_t p_iKey, YStr* po_pxVal)
{
    return HashTabGet(p_pxSelf, p_iKey, po_pxVal);
}
void ZslNative_CHashIntString_Init(CZslHashIntString* p_pxSelf)
{
    // Empties the table but can't touch iterators held by the script; they need their own Reset
    // before a new walk.
    p_pxSelf->Clear();
}
bool ZslNative_CHashIntString_IterateNodes(CZslHashIntString* p_pxSelf, CZslHashIter& po_rxIter, int32_t* po_riKey,
                                           YStr* po_pxVal)
{
    return HashTabIterate(p_pxSelf, po_rxIter, po_riKey, po_pxVal);
}
bool ZslNative_CHashIntString_Remove(CZslHashIntString* p_pxSelf, int32_t p_iKey)
{
    // False means the key was absent. Removal closes the gap in the bucket: with keys 1 and 257,
    // removing 1 right after a walk returned it moves 257 to position 0 while the iterator stands
    // at 1, so that walk passes it over.
    return p_pxSelf->Remove(p_iKey);
}
bool ZslNative_CHashIntString_Set(CZslHashIntString* p_pxSelf, int32_t p_iKey, const YStr& p_sVal)
{
    // True means an existing value was replaced, false that the key is new; false is no failure.
    // Setting key 5 twice gives false, then true.
    return p_pxSelf->Set(p_iKey, p_sVal);
}
CZslHashIter* ZslNative_CHashIntString_CIterator_constructor(CClassInstance*)
{
    // The iterator starts before the first entry and holds no reference to a table, so it must be
    // used with the same table throughout a walk.
    return new CZslHashIter();
}
int32_t ZslNative_CHashIntString_CIterator_GetIndex(CZslHashIter* p_pxSelf)
{
    // Counts from -1: it is 0 after the first returned entry, and after a finished walk over three
    // entries it stays at 2.
    return p_pxSelf->m_iIndex;
}
void ZslNative_CHashIntString_CIterator_Reset(CZslHashIter* p_pxSelf)
{
    // Sets bucket, position and index back together; the next step starts again from bucket 0.
    p_pxSelf->Reset();
}

// CHashIntFloat
CZslHashIntFloat* ZslNative_CHashIntFloat_constructor(CClassInstance*)
{
    return new CZslHashIntFloat();
}
void ZslNative_CHashIntFloat_DoYArc(CZslHashIntFloat* p_pxSelf, YArc& arc)
{
    // Reading replaces the whole table instead of merging into it: keys missing from the archive
    // are gone afterwards.
    p_pxSelf->DoYArc(arc);
}
bool ZslNative_CHashIntFloat_Get(CZslHashIntFloat* p_pxSelf, int32_t p_iKey, float* po_pxVal)
{
    // A stored 0.0 and a missing key differ only in the returned bool.
    return HashTabGet(p_pxSelf, p_iKey, po_pxVal);
}
void ZslNative_CHashIntFloat_Init(CZslHashIntFloat* p_pxSelf)
{
    p_pxSelf->Clear();
}
bool ZslNative_CHashIntFloat_IterateNodes(CZslHashIntFloat* p_pxSelf, CZslHashIter& po_rxIter, int32_t* po_riKey,
                                          float* po_pxVal)
{
    return HashTabIterate(p_pxSelf, po_rxIter, po_riKey, po_pxVal);
}
bool ZslNative_CHashIntFloat_Remove(CZslHashIntFloat* p_pxSelf, int32_t p_iKey)
{
    return p_pxSelf->Remove(p_iKey);
}
bool ZslNative_CHashIntFloat_Set(CZslHashIntFloat* p_pxSelf, int32_t p_iKey, float p_fVal)
{
    // The key alone decides whether an entry is replaced; storing the same float again still
    // returns true.
    return p_pxSelf->Set(p_iKey, p_fVal);
}
CZslHashIter* ZslNative_CHashIntFloat_CIterator_constructor(CClassInstance*)
{
    return new CZslHashIter();
}
int32_t ZslNative_CHashIntFloat_CIterator_GetIndex(CZslHashIter* p_pxSelf)
{
    // The index counts returned entries across all buckets; it is neither the key nor a position
    // usable for lookup.
    return p_pxSelf->m_iIndex;
}
void ZslNative_CHashIntFloat_CIterator_Reset(CZslHashIter* p_pxSelf)
{
    p_pxSelf->Reset();
}

// CHashIntInt
CZslHashIntInt* ZslNative_CHashIntInt_constructor(CClassInstance*)
{
    return new CZslHashIntInt();
}
void ZslNative_CHashIntInt_DoYArc(CZslHashIntInt* p_pxSelf, YArc& arc)
{
    p_pxSelf->DoYArc(arc);
}
bool ZslNative_CHashIntInt_Get(CZslHashIntInt* p_pxSelf, int32_t p_iKey, int32_t* po_pxVal)
{
    // Negative keys are ordinary keys: masking with 0xff puts -1 in bucket 255, so no range check
    // is needed.
    return HashTabGet(p_pxSelf, p_iKey, po_pxVal);
}
void ZslNative_CHashIntInt_Init(CZslHashIntInt* p_pxSelf)
{
    p_pxSelf->Clear();
}
bool ZslNative_CHashIntInt_IterateNodes(CZslHashIntInt* p_pxSelf, CZslHashIter& po_rxIter, int32_t* po_riKey,
                                        int32_t* po_pxVal)
{
    // Key and value pointers have the same type in this table, so the compiler will not notice if
    // they are swapped; the key comes first.
    return HashTabIterate(p_pxSelf, po_rxIter, po_riKey, po_pxVal);
}
bool ZslNative_CHashIntInt_Remove(CZslHashIntInt* p_pxSelf, int32_t p_iKey)
{
    return p_pxSelf->Remove(p_iKey);
}
bool ZslNative_CHashIntInt_Set(CZslHashIntInt* p_pxSelf, int32_t p_iKey, int32_t p_iVal)
{
    // Key first, then value; both are int32_t, so this order too is unchecked by the compiler.
    return p_pxSelf->Set(p_iKey, p_iVal);
}
CZslHashIter* ZslNative_CHashIntInt_CIterator_constructor(CClassInstance*)
{
    return new CZslHashIter();
}
int32_t ZslNative_CHashIntInt_CIterator_GetIndex(CZslHashIter* p_pxSelf)
{
    return p_pxSelf->m_iIndex;
}
void ZslNative_CHashIntInt_CIterator_Reset(CZslHashIter* p_pxSelf)
{
    p_pxSelf->Reset();
}

// CHashStringInt
CZslHashStringInt* ZslNative_CHashStringInt_constructor(CClassInstance*)
{
    return new CZslHashStringInt();
}
void ZslNative_CHashStringInt_DoYArc(CZslHashStringInt* p_pxSelf, YArc& arc)
{
    p_pxSelf->DoYArc(arc);
}
// Unlike Get, the key is both input and output: on a hit it is overwritten with the stored key, on
// a miss it stays unchanged. A null key pointer counts as not found.
bool ZslNative_CHashStringInt_Find(CZslHashStringInt* p_pxSelf, YStr* po_rsKey, int32_t* po_pxVal)
{
    if (po_rsKey == nullptr) {
        return false;
    }
    // The lookup reads the caller's key, so it has to finish before that key is overwritten below.
    const CZslHashStringInt::Entry* pkEntry = p_pxSelf->FindEntry(*po_rsKey);
    if (pkEntry == nullptr) {
        return false;
    }
    // The caller's key then shares the table's copy.
    *po_rsKey = pkEntry->m_xKey;
    if (po_pxVal != nullptr) {
        *po_pxVal = pkEntry->m_xValue;
    }
    return true;
}
bool ZslNative_CHashStringInt_Get(CZslHashStringInt* p_pxSelf, const YStr& p_krsKey, int32_t* po_pxVal)
{
    // The key is only read here; scripts that want the table's own copy of the string use Find.
    return HashTabGet(p_pxSelf, p_krsKey, po_pxVal);
}
void ZslNative_CHashStringInt_Init(CZslHashStringInt* p_pxSelf)
{
    p_pxSelf->Clear();
}
bool ZslNative_CHashStringInt_IterateNodes(CZslHashStringInt* p_pxSelf, CZslHashIter& po_rxIter, YStr* po_rsKey,
                                           int32_t* po_pxVal)
{
    // The bucket comes from the string's hash, so the walk as a whole is not alphabetical; scripts
    // needing sorted keys must sort them themselves.
    return HashTabIterate(p_pxSelf, po_rxIter, po_rsKey, po_pxVal);
}
bool ZslNative_CHashStringInt_Remove(CZslHashStringInt* p_pxSelf, const YStr& p_krsKey)
{
    return p_pxSelf->Remove(p_krsKey);
}
bool ZslNative_CHashStringInt_Set(CZslHashStringInt* p_pxSelf, const YStr& p_krsKey, int32_t p_iVal)
{
    // A new key is placed at its sorted position in the bucket, which shifts later entries; a walk
    // in progress in that bucket may then return an entry twice.
    return p_pxSelf->Set(p_krsKey, p_iVal);
}
CZslHashIter* ZslNative_CHashStringInt_CIterator_constructor(CClassInstance*)
{
    return new CZslHashIter();
}
int32_t ZslNative_CHashStringInt_CIterator_GetIndex(CZslHashIter* p_pxSelf)
{
    return p_pxSelf->m_iIndex;
}
void ZslNative_CHashStringInt_CIterator_Reset(CZslHashIter* p_pxSelf)
{
    p_pxSelf->Reset();
}

// CHashStringFloat
CZslHashStringFloat* ZslNative_CHashStringFloat_constructor(CClassInstance*)
{
    return new CZslHashStringFloat();
}
void ZslNative_CHashStringFloat_DoYArc(CZslHashStringFloat* p_pxSelf, YArc& arc)
{
    p_pxSelf->DoYArc(arc);
}
// Same contract as the Find of the int table: the key is replaced only on a hit, and the value is
// optional.
bool ZslNative_CHashStringFloat_Find(CZslHashStringFloat* p_pxSelf, YStr* po_rsKey, float* po_pxVal)
{
    if (po_rsKey == nullptr) {
        return false;
    }
    const CZslHashStringFloat::Entry* pkEntry = p_pxSelf->FindEntry(*po_rsKey);
    if (pkEntry == nullptr) {
        return false;
    }
    // The caller's key then shares the table's copy.
    *po_rsKey = pkEntry->m_xKey;
    // The key has been written by now, so a caller without a value variable still gets the stored
    // key.
    if (po_pxVal != nullptr) {
        *po_pxVal = pkEntry->m_xValue;
    }
    return true;
}
bool ZslNative_CHashStringFloat_Get(CZslHashStringFloat* p_pxSelf, const YStr& p_krsKey, float* po_pxVal)
{
    return HashTabGet(p_pxSelf, p_krsKey, po_pxVal);
}
void ZslNative_CHashStringFloat_Init(CZslHashStringFloat* p_pxSelf)
{
    p_pxSelf->Clear();
}
bool ZslNative_CHashStringFloat_IterateNodes(CZslHashStringFloat* p_pxSelf, CZslHashIter& po_rxIter, YStr* po_rsKey,
                                             float* po_pxVal)
{
    return HashTabIterate(p_pxSelf, po_rxIter, po_rsKey, po_pxVal);
}
bool ZslNative_CHashStringFloat_Remove(CZslHashStringFloat* p_pxSelf, const YStr& p_krsKey)
{
    return p_pxSelf->Remove(p_krsKey);
}
bool ZslNative_CHashStringFloat_Set(CZslHashStringFloat* p_pxSelf, const YStr& p_krsKey, float p_fVal)
{
    // Replacing a value leaves the stored key alone, so strings handed out earlier by Find still
    // match it.
    return p_pxSelf->Set(p_krsKey, p_fVal);
}
CZslHashIter* ZslNative_CHashStringFloat_CIterator_constructor(CClassInstance*)
{
    return new CZslHashIter();
}
int32_t ZslNative_CHashStringFloat_CIterator_GetIndex(CZslHashIter* p_pxSelf)
{
    return p_pxSelf->m_iIndex;
}
void ZslNative_CHashStringFloat_CIterator_Reset(CZslHashIter* p_pxSelf)
{
    p_pxSelf->Reset();
}

// CHashStringString
CZslHashStringString* ZslNative_CHashStringString_constructor(CClassInstance*)
{
    return new CZslHashStringString();
}
void ZslNative_CHashStringString_DoYArc(CZslHashStringString* p_pxSelf, YArc& arc)
{
    p_pxSelf->DoYArc(arc);
}
// Key and value are both YStr pointers here, so their order matters: the key is read and
// rewritten, the value only written.
bool ZslNative_CHashStringString_Find(CZslHashStringString* p_pxSelf, YStr* po_rsKey, YStr* po_pxVal)
{
    if (po_rsKey == nullptr) {
        return false;
    }
    const CZslHashStringString::Entry* pkEntry = p_pxSelf->FindEntry(*po_rsKey);
    if (pkEntry == nullptr) {
        return false;
    }
    // The caller's key then shares the table's copy.
    *po_rsKey = pkEntry->m_xKey;
    // Written after the key, so if a caller passes one variable for both, it ends up holding the
    // value.
    if (po_pxVal != nullptr) {
        *po_pxVal = pkEntry->m_xValue;
    }
    return true;
}
bool ZslNative_CHashStringString_Get(CZslHashStringString* p_pxSelf, const YStr& p_krsKey, YStr* po_pxVal)
{
    return HashTabGet(p_pxSelf, p_krsKey, po_pxVal);
}
void ZslNative_CHashStringString_Init(CZslHashStringString* p_pxSelf)
{
    p_pxSelf->Clear();
}
bool ZslNative_CHashStringString_IterateNodes(CZslHashStringString* p_pxSelf, CZslHashIter& po_rxIter, YStr* po_rsKey,
                                              YStr* po_pxVal)
{
    // As in Find, the key is written before the value; passing one variable for both leaves the
    // value in it.
    return HashTabIterate(p_pxSelf, po_rxIter, po_rsKey, po_pxVal);
}
bool ZslNative_CHashStringString_Remove(CZslHashStringString* p_pxSelf, const YStr& p_krsKey)
{
    return p_pxSelf->Remove(p_krsKey);
}
bool ZslNative_CHashStringString_Set(CZslHashStringString* p_pxSelf, const YStr& p_krsKey, const YStr& p_sVal)
{
    // Key first, then value; both are strings, so swapped arguments would compile and store the
    // pair the wrong way round.
    return p_pxSelf->Set(p_krsKey, p_sVal);
}
CZslHashIter* ZslNative_CHashStringString_CIterator_constructor(CClassInstance*)
{
    return new CZslHashIter();
}
int32_t ZslNative_CHashStringString_CIterator_GetIndex(CZslHashIter* p_pxSelf)
{
    return p_pxSelf->m_iIndex;
}
void ZslNative_CHashStringString_CIterator_Reset(CZslHashIter* p_pxSelf)
{
    // Needed before reusing an iterator after Init or a finished walk, since an exhausted one
    // stays at the end of the last bucket.
    p_pxSelf->Reset();
}
