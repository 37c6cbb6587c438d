#pragma once
// Position-independent pointing inside the object arena and its banks: a
// 32-bit offset from the field's own address, 0x80000000 for none. Stored
// forms stay 32-bit on every target, so a bank means the same bytes at any
// address. Every type here is byte-packed: arena records sit at any offset,
// and the compiler then reads their fields bytewise-safe.
#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vesk {

inline constexpr const char* kpkObjDescChannel = "VeskGfx.GeneralObject";
inline constexpr int32_t kiRelNone = INT32_MIN;

#pragma pack(push, 1)

struct SRelRef
{
    int32_t m_iRel = kiRelNone;

    bool IsNone() const { return m_iRel == kiRelNone; }
    void SetNone() { m_iRel = kiRelNone; }
    // False (and none stored, one log line) when the target lies beyond
    // 32 bits of this field; a null target stores none.
    bool Set(const void* p_pkTarget);
    uint8_t* Get() const
    {
        if (IsNone()) {
            return nullptr;
        }
        // Through an integer: the target lies outside this 4-byte field, and
        // the compiler's object-size checks must not take it for a part of it.
        return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(this) + static_cast<intptr_t>(m_iRel));
    }
    template <class T>
    T* As() const
    {
        return reinterpret_cast<T*>(Get());
    }
};

struct SRelArray
{
    SRelRef m_xFirst;
    int32_t m_iCount = 0;

    bool IsEmpty() const { return m_xFirst.IsNone() || m_iCount <= 0; }
    void SetEmpty()
    {
        m_xFirst.SetNone();
        m_iCount = 0;
    }
    uint8_t* Item(int32_t p_iIndex, int32_t p_iElemBytes) const
    {
        return m_xFirst.Get() + static_cast<ptrdiff_t>(p_iIndex) * p_iElemBytes;
    }
    template <class T>
    T* At(int32_t p_iIndex) const
    {
        return reinterpret_cast<T*>(Item(p_iIndex, static_cast<int32_t>(sizeof(T))));
    }
};

struct SPVec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3 Get() const { return Vec3(x, y, z); }
    void Put(const Vec3& p_krv)
    {
        x = p_krv.x;
        y = p_krv.y;
        z = p_krv.z;
    }
};

struct SPQuat
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Quat Get() const { return Quat(x, y, z, w); }
};

struct SPMat4
{
    float m[16] = {};

    Mat4 Get() const
    {
        Mat4 xOut;
        std::memcpy(xOut.m, this, sizeof xOut.m);
        return xOut;
    }
};

#pragma pack(pop)

static_assert(sizeof(SRelRef) == 4 && alignof(SRelRef) == 1, "self-relative reference: 4 packed bytes");
static_assert(sizeof(SRelArray) == 8 && alignof(SRelArray) == 1, "self-relative array: offset, count");
static_assert(sizeof(SPVec3) == 12 && sizeof(SPQuat) == 16 && sizeof(SPMat4) == 64, "packed vectors");

// Element access without bounds checks, as the renderers use it.
struct SelfRelPtr
{
    // Element p_iIndex of an array of 12-byte elements.
    static uint8_t* GetItem12(const SRelArray& p_krArray, int32_t p_iIndex) { return p_krArray.Item(p_iIndex, 12); }
    // The 4-byte slot p_iIndex (the component array's references).
    static SRelRef* GetItem4(const SRelArray& p_krArray, int32_t p_iIndex)
    {
        return reinterpret_cast<SRelRef*>(p_krArray.Item(p_iIndex, 4));
    }
};

}  // namespace Vesk
