// The constant pool: its entries are value instances, so it is built with
// them, above the program model that declares it.
#include "yem/yArc.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProgramConsts.h"

#include <cstring>

// The pool's archive form stores these values as their memory bytes.
static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Vec4) == 16);
// The sizes also show that there is no padding: 9 floats of 4 bytes make 36. Padding would put
// undefined bytes into the archive and into the memcmp of SameBits.
static_assert(sizeof(ZslMat2) == 16 && sizeof(ZslMat3) == 36 && sizeof(Mat4) == 64);
static_assert(sizeof(YRct) == 16 && sizeof(YPnt) == 8 && sizeof(YColor) == 4);

namespace {

// Compares memory, so for matrices 0.0 and -0.0 are two constants, while a NaN matches another
// with the same bits.
template <class T>
bool SameBits(const T& p_krA, const T& p_krB)
{
    return std::memcmp(&p_krA, &p_krB, sizeof(T)) == 0;
}

// Components compared as floats: 0.0 and -0.0 are one constant here.
template <int32_t N>
bool SameFloats(const float* p_pkA, const float* p_pkB)
{
    for (int32_t i = 0; i < N; ++i) {
        if (p_pkA[i] != p_pkB[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Finds or adds a constant. The first equal entry of the same type wins, so equal values share one
// index; without p_bAppend a missing value gives -1 and the pool is unchanged. The search is
// linear over all entries.
template <class INST, class EQUAL>
int32_t CConstPool::AddValue(const typename INST::ValueType& p_krValue, bool p_bAppend, EQUAL p_fEqual)
{
    for (int32_t i = 0; i < m_vpxEntries.NumEntries(); ++i) {
        CClassInstance* pxEntry = m_vpxEntries[i];
        // The type id is tested first, because it is what makes the cast to INST valid.
        if (pxEntry->m_iTypeId == INST::kiTypeId && p_fEqual(*static_cast<INST*>(pxEntry)->GetValue(), p_krValue)) {
            return i;
        }
    }
    if (!p_bAppend) {
        return -1;
    }
    return m_vpxEntries.AddEntry(new INST(m_pxProcess, p_krValue));
}

// Strings are compared by their content; their memory would only show how they are stored.
int32_t CConstPool::AddString(const YStr& p_krValue, bool p_bAppend)
{
    return AddValue<CInstString>(p_krValue, p_bAppend,
                                 [](const YStr& p_krA, const YStr& p_krB) { return p_krA == p_krB; });
}

int32_t CConstPool::AddVec2(const Vec2& p_krValue, bool p_bAppend)
{
    return AddValue<CInstVec2>(p_krValue, p_bAppend,
                               [](const Vec2& p_krA, const Vec2& p_krB) { return SameFloats<2>(&p_krA.x, &p_krB.x); });
}

int32_t CConstPool::AddVec3(const Vec3& p_krValue, bool p_bAppend)
{
    return AddValue<CInstVec3>(p_krValue, p_bAppend,
                               [](const Vec3& p_krA, const Vec3& p_krB) { return SameFloats<3>(&p_krA.x, &p_krB.x); });
}

int32_t CConstPool::AddVec4(const Vec4& p_krValue, bool p_bAppend)
{
    return AddValue<CInstVec4>(p_krValue, p_bAppend,
                               [](const Vec4& p_krA, const Vec4& p_krB) { return SameFloats<4>(&p_krA.x, &p_krB.x); });
}

// Matrices and the integer types below are compared bit for bit, unlike the vectors above.
int32_t CConstPool::AddMat2(const ZslMat2& p_krValue, bool p_bAppend)
{
    return AddValue<CInstMat2>(p_krValue, p_bAppend, SameBits<ZslMat2>);
}

int32_t CConstPool::AddMat3(const ZslMat3& p_krValue, bool p_bAppend)
{
    return AddValue<CInstMat3>(p_krValue, p_bAppend, SameBits<ZslMat3>);
}

int32_t CConstPool::AddMat4(const Mat4& p_krValue, bool p_bAppend)
{
    return AddValue<CInstMat4>(p_krValue, p_bAppend, SameBits<Mat4>);
}

int32_t CConstPool::AddRect(const YRct& p_krValue, bool p_bAppend)
{
    return AddValue<CInstRect>(p_krValue, p_bAppend, SameBits<YRct>);
}

int32_t CConstPool::AddPoint(const YPnt& p_krValue, bool p_bAppend)
{
    return AddValue<CInstPoint>(p_krValue, p_bAppend, SameBits<YPnt>);
}

int32_t CConstPool::AddColor(const YColor& p_krValue, bool p_bAppend)
{
    return AddValue<CInstColor>(p_krValue, p_bAppend, SameBits<YColor>);
}

// An index outside the pool, including the -1 of a failed lookup, gives null.
CClassInstance* CConstPool::GetEntry(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_vpxEntries.NumEntries() ? m_vpxEntries[p_iIndex] : nullptr;
}

// The pool owns its entries. They are released through their own Delete, and the list is emptied
// afterwards so that no stale pointer stays in it.
void CConstPool::Clear()
{
    for (CClassInstance* pxEntry : m_vpxEntries) {
        pxEntry->Delete(nullptr);
    }
    m_vpxEntries.Clear();
}

namespace {

// The fixed-size pool forms: the value's bytes as they lie in memory.
template <class INST>
CClassInstance* ArcPlainValue(YArc& p_rxArc, CZSLProcess* p_pxProcess, CClassInstance* p_pxEntry)
{
    using T = typename INST::ValueType;
    static_assert(sizeof(T) % 4 == 0, "pool values are whole 4-byte words");
    // When reading into an empty slot, a default instance is made first to provide the memory that
    // DoData fills. An existing entry is used in place.
    INST* pxInst = p_pxEntry != nullptr ? static_cast<INST*>(p_pxEntry) : new INST(p_pxProcess);
    p_rxArc.DoData(pxInst->GetValue(), sizeof(T));
    return pxInst;
}

}  // namespace

// Handles one entry in either direction: the type id first, then the value. An existing entry
// supplies both, and an index past the end creates a new entry from what the archive delivers.
bool CConstPool::DoArcEntry(YArc& p_rxArc, int32_t p_iIndex)
{
    CClassInstance* pxEntry = p_iIndex < m_vpxEntries.NumEntries() ? m_vpxEntries[p_iIndex] : nullptr;
    const bool bNew = pxEntry == nullptr;
    int32_t iTypeId = pxEntry != nullptr ? pxEntry->m_iTypeId : kiTypeNone;
    DoYArc(p_rxArc, iTypeId);
    // If the archive closed while the id was being handled, the id can't be relied on to choose a
    // form.
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    using FArc = CClassInstance* (*)(YArc&, CZSLProcess*, CClassInstance*);
    // Indexed by iTypeId - kiTypeVec2, so the order must follow the type ids. The null slot stands
    // for the string, whose length varies and which the branch below takes before the table is
    // used.
    static constexpr FArc kapfForms[] = {ArcPlainValue<CInstVec2>,
                                         ArcPlainValue<CInstVec3>,
                                         ArcPlainValue<CInstVec4>,
                                         ArcPlainValue<CInstMat2>,
                                         ArcPlainValue<CInstMat3>,
                                         ArcPlainValue<CInstMat4>,
                                         nullptr,
                                         ArcPlainValue<CInstRect>,
                                         ArcPlainValue<CInstPoint>,
                                         ArcPlainValue<CInstColor>};
    if (iTypeId == kiTypeString) {
        CInstString* pxString = pxEntry != nullptr ? static_cast<CInstString*>(pxEntry) : new CInstString(m_pxProcess);
        DoYArc(p_rxArc, *pxString->GetValue());
        pxEntry = pxString;
    } else if (iTypeId >= kiTypeVec2 && iTypeId <= kiTypeColor) {
        pxEntry = kapfForms[iTypeId - kiTypeVec2](p_rxArc, m_pxProcess, pxEntry);
    } else {
        // The length of an unknown type's value isn't known, so the entries after it couldn't be
        // located either.
        p_rxArc.Drop();
        return false;
    }
    // Kept even when the value arrived short, so the pool frees it.
    if (bNew) {
        m_vpxEntries.AddEntry(pxEntry);
    }
    return p_rxArc.IsOpen();
}

// Stores the count and then the entries in index order, so an index handed out by AddValue means
// the same constant after loading.
bool CConstPool::DoArc(YArc& p_rxArc)
{
    int32_t iCount = m_vpxEntries.NumEntries();
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Reading()) {
        // The count comes from the archive and may be anything; a negative one is refused.
        if (iCount < 0) {
            p_rxArc.Drop();
        }
        // Old entries must go before the loop, because DoArcEntry would otherwise read into them,
        // casting by the new type id.
        Clear();
    }
    // Stops at the first entry that closes the archive, so a count larger than the data doesn't
    // keep adding entries.
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        DoArcEntry(p_rxArc, i);
    }
    return p_rxArc.IsOpen();
}
