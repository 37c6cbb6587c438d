#pragma once
// What a class keeps besides its methods: its named integer constants, the
// pool of literal values its code loads, and the numbering of its member
// fields. A class descriptor keeps its constants in its public field
// `m_vxConsts`.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslType.h"

#include <cstdint>

class CClassInstance;
class CClassMember;
class CZSLProcess;
class YArc;
struct Vec2;
struct Vec3;
struct Vec4;
struct Mat4;
struct YRct;
struct YPnt;
class YColor;
struct ZslMat2;
struct ZslMat3;

// A named constant of a class. Native classes register theirs as bitsets
// with the flag 1.
class CClassConst
{
public:
    CClassConst() = default;
    CClassConst(const YStr& p_krName, int32_t p_iTypeId) : m_sName(p_krName), m_iTypeId(p_iTypeId) {}

    YStr m_sName;
    int32_t m_iTypeId = kiTypeNone;
    int32_t m_iValue = 0;
    uint8_t m_iFlag = 0;
};

class CClassConstList
{
public:
    // Appends a copy carrying p_iFlag; returns its index.
    int32_t Add(const CClassConst& p_krConst, uint8_t p_iFlag);
    // The first constant of that name (case-sensitive); -1.
    int32_t FindByName(const YStr& p_krName) const;

    int32_t NumEntries() const { return m_vxConsts.NumEntries(); }
    CClassConst& operator[](int32_t p_iIndex) { return m_vxConsts[p_iIndex]; }
    const CClassConst& operator[](int32_t p_iIndex) const { return m_vxConsts[p_iIndex]; }
    void Clear() { m_vxConsts.Clear(); }

    // int32 count, then per constant: name, int32 type id, int32 value,
    // flag byte. A damaged count drops the archive.
    bool DoArc(YArc& p_rxArc);

private:
    DynArray<CClassConst> m_vxConsts;
};

// The literal values of vec2..mat4, string, rect, point and color
// constants of one script class; LDCONST k loads entry k. Equal values
// share one entry: vectors compare as floats, matrices bit by bit (so a
// matrix holding -0.0 is not the one holding 0.0). Its entries are value
// instances, so it is built in zslInstValuePool.cpp, with them.
class CConstPool
{
public:
    explicit CConstPool(CZSLProcess* p_pxProcess) : m_pxProcess(p_pxProcess) {}
    CConstPool(const CConstPool&) = delete;
    CConstPool& operator=(const CConstPool&) = delete;
    ~CConstPool() { Clear(); }

    // The index of an equal entry; else, with p_bAppend, a new entry
    // holding a copy, else -1.
    int32_t AddString(const YStr& p_krValue, bool p_bAppend);
    int32_t AddVec2(const Vec2& p_krValue, bool p_bAppend);
    int32_t AddVec3(const Vec3& p_krValue, bool p_bAppend);
    int32_t AddVec4(const Vec4& p_krValue, bool p_bAppend);
    int32_t AddMat2(const ZslMat2& p_krValue, bool p_bAppend);
    int32_t AddMat3(const ZslMat3& p_krValue, bool p_bAppend);
    int32_t AddMat4(const Mat4& p_krValue, bool p_bAppend);
    int32_t AddRect(const YRct& p_krValue, bool p_bAppend);
    int32_t AddPoint(const YPnt& p_krValue, bool p_bAppend);
    int32_t AddColor(const YColor& p_krValue, bool p_bAppend);

    int32_t NumEntries() const { return m_vpxEntries.NumEntries(); }
    // Null outside the pool.
    CClassInstance* GetEntry(int32_t p_iIndex) const;
    void Clear();

    // int32 count, then per entry int32 type id and the value in its fixed
    // form. A count beyond the data or a type without a pool form drops
    // the archive.
    bool DoArc(YArc& p_rxArc);

private:
    template <class INST, class EQUAL>
    int32_t AddValue(const typename INST::ValueType& p_krValue, bool p_bAppend, EQUAL p_fEqual);
    bool DoArcEntry(YArc& p_rxArc, int32_t p_iIndex);

    CZSLProcess* m_pxProcess;
    DynArray<CClassInstance*> m_vpxEntries;
};

// Bit 31 of a member slot map entry: a static member's holder index.
constexpr uint32_t kiMemberSlotStatic = 0x80000000u;

// One entry per member in list order: instance members count 0, 1, 2, ...
// and static members count separately with bit 31 set.
void BuildMemberSlotMap(const DynArray<CClassMember>& p_krMembers, DynArray<int32_t>& po_rviMap);
