#pragma once
// The translation scopes of the script exporter: the local variables known
// while one method body is written, from the method's parameters inward.
#include "yem/yStr.h"

#include <cstdint>
#include <memory>
#include <vector>

class CClassDesc;

// Flags of a scope variable, also the access mode of a translated
// expression. The low 16 bits of a mode say how a member is joined: 0 or 1
// ".", 2 "::", 3 nothing (the implicit owner).
constexpr int32_t kiExpVarPointer = 0x1;
constexpr int32_t kiExpModeStatic = 0x2;
constexpr int32_t kiExpModeImplicit = 0x3;
constexpr int32_t kiExpVarMethod = 0x40000000;  // a method or procref; the type is its return type
constexpr int32_t kiExpVarArray = INT32_MIN;    // an array; the type is its element type

class CExportScope
{
public:
    // The root scope of a method of the class.
    explicit CExportScope(const CClassDesc* p_pkClass);
    CExportScope(const CExportScope&) = delete;
    CExportScope& operator=(const CExportScope&) = delete;

    // Opens the scope inside this one, deleting the one opened before with
    // everything below it.
    CExportScope& OpenChild();
    // A new entry goes before an entry of equal name.
    void AddVariable(const YStr& p_krName, int32_t p_iTypeId, int32_t p_iFlags);
    // The innermost variable of the name, walking outward.
    bool Find(const YStr& p_krName, int32_t& po_riTypeId, int32_t& po_riFlags) const;

    int32_t GetDepth() const { return m_iDepth; }
    // The class descriptor of the root.
    const CClassDesc* GetClassDesc() const;

private:
    struct SVariable
    {
        YStr m_sName;
        int32_t m_iTypeId;
        int32_t m_iFlags;
    };

    explicit CExportScope(CExportScope* p_pxParent);

    CExportScope* m_pxParent = nullptr;
    std::unique_ptr<CExportScope> m_pxChild;
    const CClassDesc* m_pkClass = nullptr;
    int32_t m_iDepth = 1;
    std::vector<SVariable> m_vxVariables;
};
