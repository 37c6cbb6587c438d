#pragma once
// The class pass of a build: turns parsed class nodes into script class
// descriptors of the process's type table. It names and registers every
// class, resolves and checks the base classes, orders the classes so that
// bases come first, and declares each class's method slots, members and
// constants. The first fault sets the error record and ends the pass; the
// build driver then rolls the type table back.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslType.h"
#include "zslc/zslcTree.h"

#include <cstdint>

class CClassDesc;
class CCompileError;
class CMethodSignature;
class CScriptClassDesc;
class CTypeMgr;
class CZSLProcess;

class CClassTable
{
public:
    // The compile stages this pass reports with.
    static constexpr int32_t kiStageClasses = 1;
    static constexpr int32_t kiStageTypes = 2;

    CClassTable(CZSLProcess& p_rxProcess, CCompileError& p_rxError);
    CClassTable(const CClassTable&) = delete;
    CClassTable& operator=(const CClassTable&) = delete;

    // Register (each node's name becomes its dotted full name), resolve
    // bases, check nesting and order: the list is
    // rearranged so that every base comes before the classes deriving from
    // it (nested lists too) and becomes the build's ordered classes.
    bool ResolveClasses(CClassList& p_rxClasses);
    // Every ordered class, each followed by its nested classes; classes that
    // took over an existing descriptor are skipped.
    bool DeclareClasses();
    // Every member of a class type needs a class whose constructor and
    // destructor are exported.
    bool CheckMemberConstructors();

    // The single steps, for a driver that runs them itself.
    bool RegisterClass(CClassDecl& p_rxClass);
    bool ResolveBaseClass(CClassDecl& p_rxClass);
    bool CheckNestedInheritance(CClassDecl& p_rxClass);
    bool OrderClasses(CClassList& p_rxClasses);
    bool DeclareClass(CClassDecl& p_rxClass);
    // The slot the method received, or -1 after an error. p_pkReturn null:
    // a constructor or destructor (void, placed in p_iFixedSlot).
    int32_t AddMethod(CScriptClassDesc& p_rxClass, const YStr& p_krName, bool p_bExported, bool p_bStatic,
                      int32_t p_iLine, const CTypePart* p_pkReturn, const DynArray<CParamDecl>& p_krParams,
                      int32_t p_iFixedSlot, const CClassDesc* p_pkBase);

    // Sorted ids of the classes this build registered.
    const DynArray<int32_t>& GetRegisteredIds() const { return m_viRegistered; }
    // The top-level classes in build order; null before ResolveClasses.
    CClassList* GetOrderedClasses() const { return m_pxOrdered; }

private:
    // Steps of DeclareClass.
    bool DeclareBase(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CClassDesc*& po_rpkBase);
    bool DeclareConstructors(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CClassDesc* p_pkBase);
    bool DeclareDestructor(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CClassDesc* p_pkBase);
    bool DeclareMembersAndConstants(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CClassDesc* p_pkBase);
    bool DeclareMember(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CVarDecl& p_krMember);
    bool DeclareProcedures(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CClassDesc* p_pkBase);
    void AddGeneratedAssign(CScriptClassDesc& p_rxDesc);
    bool SetConstantValues(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc);
    bool SetConstantValue(CScriptClassDesc& p_rxDesc, int32_t p_iConst, const CConstDecl& p_krDecl);
    bool CheckMemberRedefinition(CClassDecl& p_rxClass, const CClassDesc& p_krBase);
    bool InheritMethods(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CClassDesc& p_krBase);
    bool CheckMemberTypes(CClassDecl& p_rxClass);
    bool HasUsableStructors(int32_t p_iTypeId) const;

    // Register helpers.
    bool TakeOverOrCreate(CClassDecl& p_rxClass, const YStr& p_krName);
    bool CheckOwnMethodClash(const CScriptClassDesc& p_krDesc, const CMethodSignature& p_krSignature, int32_t p_iLine);
    int32_t PlaceMethod(CScriptClassDesc& p_rxDesc, const CMethodSignature& p_krSignature, int32_t p_iFixedSlot,
                        const CClassDesc* p_pkBase);

    // Resolves the name (and element and signature parts) in the scope;
    // false when a name names no type.
    bool ResolveTypePart(CTypePart& p_rxType, const YStr& p_krScope) const;
    int32_t FindBaseType(const CClassDecl& p_krClass) const;

    // Sets the error with the class's source file as the file.
    bool Fail(const CClassDecl& p_krClass, int32_t p_iStage, int32_t p_iCode, const YStr& p_krText1,
              const YStr& p_krText2, int32_t p_iLine);

    CZSLProcess& m_rxProcess;
    CTypeMgr& m_rxTypeMgr;
    CCompileError& m_rxError;
    DynArray<int32_t> m_viRegistered;
    CClassList* m_pxOrdered = nullptr;
};

// The procedure parameters as declarations (name and type as written).
void ParamDecls(const CNodeListOf<CProcParam>& p_krParams, DynArray<CParamDecl>& po_rvxDecls);
