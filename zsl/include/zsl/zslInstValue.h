#pragma once
// Instances of the built-in value types: vectors, matrices, string, rect,
// point and colour. Each keeps its value behind the data pointer, either
// storage of its own (held inline: natives return values by the million),
// a native value it borrows, or (reference mode) the value of another
// holder.
#include "yem/yColor.h"
#include "yem/yMat.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zsl/zslInstance.h"

#include <cstdint>
#include <optional>

// Row by row: element (row, column) at row * 2 + column.
struct ZslMat2
{
    float m[4] = {};
};

// Row by row: element (row, column) at row * 3 + column.
struct ZslMat3
{
    float m[9] = {};
};

// T is the stored value; SELF gives DefaultValue and FormatValue.
template <class T, int32_t TYPE, class SELF>
class CInstValueT : public CClassInstance
{
public:
    using ValueType = T;
    static constexpr int32_t kiTypeId = TYPE;

    // Owning, holding the default value.
    explicit CInstValueT(CZSLProcess* p_pxProcess) : CClassInstance(p_pxProcess, TYPE, kiInstOwnsStorage)
    {
        SetData(&m_xOwn.emplace(SELF::DefaultValue()));
    }
    // Owning, holding a copy.
    CInstValueT(CZSLProcess* p_pxProcess, const T& p_krValue) : CClassInstance(p_pxProcess, TYPE, kiInstOwnsStorage)
    {
        SetData(&m_xOwn.emplace(p_krValue));
    }
    // Borrowing a value that a native object owns.
    CInstValueT(CZSLProcess* p_pxProcess, T* p_pxBorrowed, int32_t p_iTypeId = TYPE)
        : CClassInstance(p_pxProcess, p_iTypeId, kiInstBorrowed)
    {
        SetData(p_pxBorrowed);
    }
    // No value until it is rebound or handed a pointer.
    CInstValueT(CZSLProcess* p_pxProcess, CReferenceMode)
        : CClassInstance(p_pxProcess, TYPE, kiInstReference | kiInstBorrowed)
    {
    }
    // Null for an unbound or dead reference.
    T* GetValue() const { return static_cast<T*>(GetLiveData()); }

    int32_t GetValueKind() const final { return TYPE; }
    bool HasValue() const override { return true; }
    YStr GetValueText() const override
    {
        const T* pkValue = GetValue();
        return pkValue != nullptr ? SELF::FormatValue(*pkValue) : SELF::NoValueText();
    }
    // Slots 0 and 1 (constructor and destructor) have nothing to do for a
    // value; the type's own methods start at 2.
    bool CallMethod(int32_t p_iIndex, CVMContext* p_pxContext) override
    {
        if (p_iIndex == 0 || p_iIndex == 1) {
            return true;
        }
        return p_pxContext != nullptr && SELF::CallBuiltin(static_cast<SELF&>(*this), p_iIndex, *p_pxContext);
    }
    CClassInstance* Clone() const override { return new SELF(static_cast<const SELF&>(*this)); }
    CClassInstance* GetBasePart() const override { return nullptr; }
    CClassInstance* GetMemberHolder(int32_t, CZSLProcess*) override { return nullptr; }
    bool IsNativeInstance() const override { return true; }
    bool CarriesNativeObject() const override { return true; }

    // The type's method dispatcher; false for an index it does not serve.
    static bool CallBuiltin(SELF&, int32_t, CVMContext&) { return false; }
    static T DefaultValue() { return T(); }
    static YStr NoValueText() { return YStr(); }

protected:
    // A clone shares its source's value and has none of its own.
    CInstValueT(const CInstValueT& p_krSource) : CClassInstance(p_krSource) {}

private:
    // The owning instance's value; it outlives a rebinding of the holder,
    // since references made before still point at it.
    std::optional<T> m_xOwn;
};

class CInstVec2 : public CInstValueT<Vec2, kiTypeVec2, CInstVec2>
{
public:
    using CInstValueT::CInstValueT;
    static bool CallBuiltin(CInstVec2& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
    static YStr FormatValue(const Vec2& p_krValue);
    // "%f %f"; false, with the missing components 0, when numbers are missing.
    static bool FromString(const char* p_pkText, Vec2& po_rxValue);
};

class CInstVec3 : public CInstValueT<Vec3, kiTypeVec3, CInstVec3>
{
public:
    using CInstValueT::CInstValueT;
    static bool CallBuiltin(CInstVec3& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
    static YStr FormatValue(const Vec3& p_krValue);
    static bool FromString(const char* p_pkText, Vec3& po_rxValue);
    // "[x y z]", "[x,y,z]", "x y z" or "x,y,z": the vector text of scripts.
    static bool FromVectorText(const YStr& p_krText, Vec3& po_rxValue);
};

class CInstVec4 : public CInstValueT<Vec4, kiTypeVec4, CInstVec4>
{
public:
    using CInstValueT::CInstValueT;
    static bool CallBuiltin(CInstVec4& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
    static YStr FormatValue(const Vec4& p_krValue);
    static bool FromString(const char* p_pkText, Vec4& po_rxValue);
};

class CInstMat2 : public CInstValueT<ZslMat2, kiTypeMat2, CInstMat2>
{
public:
    using CInstValueT::CInstValueT;
    static bool CallBuiltin(CInstMat2& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
    static YStr FormatValue(const ZslMat2& p_krValue);
};

class CInstMat3 : public CInstValueT<ZslMat3, kiTypeMat3, CInstMat3>
{
public:
    using CInstValueT::CInstValueT;
    static bool CallBuiltin(CInstMat3& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
    static YStr FormatValue(const ZslMat3& p_krValue);
    static bool FromString(const char* p_pkText, ZslMat3& po_rxValue);
};

class CInstMat4 : public CInstValueT<Mat4, kiTypeMat4, CInstMat4>
{
public:
    using CInstValueT::CInstValueT;
    static bool CallBuiltin(CInstMat4& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
    static YStr FormatValue(const Mat4& p_krValue);
    static bool FromString(const char* p_pkText, Mat4& po_rxValue);
};

class CInstString : public CInstValueT<YStr, kiTypeString, CInstString>
{
public:
    using CInstValueT::CInstValueT;
    // The characters between double quotes.
    static YStr FormatValue(const YStr& p_krValue);
    static YStr NoValueText() { return YStr("\"\""); }
    static bool CallBuiltin(CInstString& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
};

class CInstRect : public CInstValueT<YRct, kiTypeRect, CInstRect>
{
public:
    using CInstValueT::CInstValueT;
    static bool CallBuiltin(CInstRect& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
    static YStr FormatValue(const YRct& p_krValue);
    // "%d %d %d %d": left, top, right, bottom.
    static bool FromString(const char* p_pkText, YRct& po_rxValue);
};

class CInstPoint : public CInstValueT<YPnt, kiTypePoint, CInstPoint>
{
public:
    using CInstValueT::CInstValueT;
    static bool CallBuiltin(CInstPoint& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
    static YStr FormatValue(const YPnt& p_krValue);
    static bool FromString(const char* p_pkText, YPnt& po_rxValue);
};

class CInstColor : public CInstValueT<YColor, kiTypeColor, CInstColor>
{
public:
    using CInstValueT::CInstValueT;
    static bool CallBuiltin(CInstColor& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
    // Opaque black.
    static YColor DefaultValue() { return YColor(0xFF000000u); }
    // "[red green blue alpha]".
    static YStr FormatValue(const YColor& p_krValue);
    // "%d %d %d %d": red, green, blue, alpha, each clamped to 0..255; a
    // missing channel keeps the default's.
    static bool FromString(const char* p_pkText, YColor& po_rxValue);
};
