#pragma once
// Script type ids, the declared type of a datum (type part and type
// reference) and the named declaration. Element and signature parts are
// shared between copies through their own reference counts.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YArc;

// Type ids: simple types 0..5 live in an operand; 6..17 are built-in
// instance types; 256..8191 native classes; 8192 and up script classes.
constexpr int32_t kiTypeVoid = 0;
constexpr int32_t kiTypeInt = 1;
constexpr int32_t kiTypeBool = 2;
constexpr int32_t kiTypeReal = 3;
constexpr int32_t kiTypeChar = 4;
constexpr int32_t kiTypeBitset = 5;
constexpr int32_t kiTypeVec2 = 6;
constexpr int32_t kiTypeVec3 = 7;
constexpr int32_t kiTypeVec4 = 8;
constexpr int32_t kiTypeMat2 = 9;
constexpr int32_t kiTypeMat3 = 10;
constexpr int32_t kiTypeMat4 = 11;
constexpr int32_t kiTypeString = 12;
constexpr int32_t kiTypeRect = 13;
constexpr int32_t kiTypePoint = 14;
constexpr int32_t kiTypeColor = 15;
constexpr int32_t kiTypeArray = 16;
constexpr int32_t kiTypeProcRef = 17;
constexpr int32_t kiTypeNone = -1;
constexpr int32_t kiTypeNull = -2;
constexpr int32_t kiTypeUnknownWrapper = INT32_MAX;
constexpr int32_t kiFirstWrapperType = 256;
constexpr int32_t kiLastWrapperType = 8191;
constexpr int32_t kiFirstScriptType = 8192;

inline bool IsSimpleTypeID(int32_t p_iTypeId)
{
    return p_iTypeId < kiTypeVec2;
}

// Qualifiers of a declared type.
constexpr int32_t kiQualValue = 0;
constexpr int32_t kiQualPointer = 1;
constexpr int32_t kiQualReference = 2;

// "Value", "Pointer", "Reference", else "None".
const char* GetQualifierName(int32_t p_iQualifier);

class CTypeRefExt;
class CTypeSigPart;

// Name, id, qualifier and the optional shared element and signature parts.
class CTypePart
{
public:
    CTypePart() = default;
    CTypePart(int32_t p_iTypeId, int32_t p_iQualifier) : m_iTypeId(p_iTypeId), m_iQualifier(p_iQualifier) {}
    CTypePart(const CTypePart& p_krOther);
    CTypePart& operator=(const CTypePart& p_krOther);
    ~CTypePart();

    bool IsPointer() const { return m_iQualifier == kiQualPointer; }
    // Equal names where both are given, equal ids where both are resolved,
    // the same pointer-ness and equal parts. A reference and a value of one
    // type are the same type.
    bool IsSameType(const CTypePart& p_krOther) const;
    bool Differs(const CTypePart& p_krOther) const { return !IsSameType(p_krOther); }

    const CTypeRefExt* GetElementPart() const { return m_pxElement; }
    const CTypeSigPart* GetSignaturePart() const { return m_pxSignature; }
    // Replaces the part with a new one of its own.
    void SetElementPart(int32_t p_iCount, const CTypePart& p_krElement);
    // The return type first, then the parameter types.
    void SetSignaturePart(const DynArray<CTypePart>& p_krEntries);
    void ClearParts();

    // The short archive form. Nested parts deeper than kiMaxArcDepth, a
    // negative count or a short read drop the archive; returns whether it
    // is still open.
    static constexpr int32_t kiMaxArcDepth = 16;
    bool DoArcShort(YArc& p_rxArc) { return DoArcShort(p_rxArc, 0); }

    YStr m_sName;
    int32_t m_iTypeId = kiTypeNone;
    int32_t m_iQualifier = kiQualValue;

private:
    bool DoArcShort(YArc& p_rxArc, int32_t p_iDepth);
    bool DoArcElementPart(YArc& p_rxArc, int32_t p_iDepth);
    bool DoArcSignaturePart(YArc& p_rxArc, int32_t p_iDepth);

    CTypeRefExt* m_pxElement = nullptr;
    CTypeSigPart* m_pxSignature = nullptr;
};

// A part shared between type parts; deleted by the release that brings its
// count to zero.
class CSharedTypePart
{
public:
    CSharedTypePart() = default;
    CSharedTypePart(const CSharedTypePart&) = delete;
    CSharedTypePart& operator=(const CSharedTypePart&) = delete;
    virtual ~CSharedTypePart() = default;

    void AddRef() { ++m_iRefCount; }
    void Release();
    int32_t GetRefCount() const { return m_iRefCount; }

private:
    int32_t m_iRefCount = 1;
};

// Element part of an array type.
class CTypeRefExt : public CSharedTypePart
{
public:
    int32_t m_iCount = 0;
    CTypePart m_xElement;
};

// Signature part of a callable type: return type, then parameter types.
class CTypeSigPart : public CSharedTypePart
{
public:
    DynArray<CTypePart> m_vxEntries;
};

// A declared type: the type part, an extra value and a flag byte for the
// compiler, and the declared name of a parameter.
class CTypeRef : public CTypePart
{
public:
    CTypeRef() = default;
    CTypeRef(int32_t p_iTypeId, int32_t p_iQualifier) : CTypePart(p_iTypeId, p_iQualifier) {}
    CTypeRef(const CTypePart& p_krPart, int32_t p_iExtra) : CTypePart(p_krPart), m_iExtra(p_iExtra) {}

    void SetVoid();
    bool operator==(const CTypeRef& p_krOther) const { return this == &p_krOther || IsSameType(p_krOther); }
    bool operator!=(const CTypeRef& p_krOther) const { return !(*this == p_krOther); }

    // The long archive form: the short form, then the declared name. Extra
    // value and flag are not stored.
    bool DoArc(YArc& p_rxArc);

    int32_t m_iExtra = -1;
    uint8_t m_iFlag = 0;
    YStr m_sIdent;
};

// A named declaration (parameter or member) before it enters a class.
class CParamDecl
{
public:
    CParamDecl() = default;
    CParamDecl(const YStr& p_krName, const CTypeRef& p_krType) : m_sName(p_krName), m_xType(p_krType) {}

    YStr m_sName;
    CTypePart m_xType;
};
