#pragma once
// The descriptor of one script-visible class in one process: name, ids,
// base class and member fields. Descriptors are owned by the process's
// type manager.
#include "DynArray.h"
#include "yStr.h"
#include "zslType.h"

#include <cstdint>

class CZSLProcess;

// One member field of a class.
class CClassMember
{
public:
    YStr m_sName;
    CTypePart m_xType;
    uint8_t m_iExported = 0;
    uint8_t m_iStatic = 0;
};

class CClassDesc
{
public:
    explicit CClassDesc(CZSLProcess* p_pxProcess) : m_pxProcess(p_pxProcess) {}
    CClassDesc(const CClassDesc&) = delete;
    CClassDesc& operator=(const CClassDesc&) = delete;
    virtual ~CClassDesc() = default;

    // True when this class is p_pkOther or one of its bases.
    bool IsBaseOf(const CClassDesc* p_pkOther) const;
    // The descriptor p_iSteps up the base chain; null when a step has no
    // valid base.
    const CClassDesc* GetBaseClass(int32_t p_iSteps) const;

    // Members of the bases first, then the class's own.
    int32_t GetMemberCount() const { return m_iInheritedMembers + m_vxMembers.NumEntries(); }
    // "<?>" for an index that no class of the chain has.
    YStr GetMemberName(int32_t p_iIndex) const;

    CZSLProcess* GetProcess() const { return m_pxProcess; }

    YStr m_sName;
    int32_t m_iGeneration = 0;
    int32_t m_iBaseTypeId = kiTypeNone;
    int32_t m_iTypeId = kiTypeNone;
    DynArray<CClassMember> m_vxMembers;
    int32_t m_iInheritedMembers = 0;
    int32_t m_iInheritedSlots = 0;

    // A damaged program may chain its bases into a loop; no real hierarchy
    // is deeper than this.
    static constexpr int32_t kiMaxBaseDepth = 1024;

private:
    const CClassDesc* GetDirectBase() const;

    CZSLProcess* m_pxProcess;
};

// True when p_pkClass is p_pkBase or derives from it.
bool IsDerivedFrom(const CClassDesc* p_pkClass, const CClassDesc* p_pkBase);
