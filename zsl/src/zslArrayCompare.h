#pragma once
// How an array compares its elements with each other or with a value: by
// the built-in rules of the plain and built-in value types, by the element
// type's own operator method, or by identity (the data pointers).
#include "zsl/zslVMStack.h"

#include <cstdint>

class CClassInstance;
class CInstArray;
class CVMContext;

class CCompareOp
{
public:
    // The element type word that compares identities.
    static constexpr uint32_t kiIdentity = 0xFFFFFFFFu;

    // A side of a comparison: an element or value instance, the 32-bit
    // value of a plain element, or where a value element's value lives
    // (read before any script can run).
    struct COperand
    {
        CClassInstance* m_pxInst = nullptr;
        uint32_t m_iPlain = 0;
        const void* m_pkValue = nullptr;
    };

    // p_iMethod: the element type's operator method (-1 none).
    CCompareOp(const CInstArray& p_krArray, CVMContext& p_rxContext, int32_t p_iMethod);

    COperand OfElement(CClassInstance* p_pxElement) const;
    // Element p_iIndex of p_rxArray, the array this compares for: a plain
    // value is read where it lives, without a holder made for it.
    COperand OfEntry(CInstArray& p_rxArray, int32_t p_iIndex) const;
    // An argument cell of the element type.
    COperand OfArgument(VMCell p_iCell) const;

    // False in po_rbOk when the comparison could not run (VM error 3 has
    // been reported, or the script's operator failed); the caller then
    // ends without a result.
    bool Equal(const COperand& p_krA, const COperand& p_krB, bool& po_rbOk) const;
    bool Greater(const COperand& p_krA, const COperand& p_krB, bool& po_rbOk) const;

private:
    enum EKind : uint8_t
    {
        kPlain,
        kBuiltin,
        kIdentity,
        kMethod
    };

    bool CallOperator(const COperand& p_krA, const COperand& p_krB, bool& po_rbOk) const;
    // VM error 3: the element type has no such operator.
    void ReportNoOperator() const;
    bool BuiltinEqual(const COperand& p_krA, const COperand& p_krB) const;
    bool BuiltinGreater(const COperand& p_krA, const COperand& p_krB) const;

    uint32_t m_iWord;
    CVMContext& m_rxContext;
    int32_t m_iMethod;
    EKind m_eKind;
};
