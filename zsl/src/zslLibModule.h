#pragma once
// The system library modules a script process can be given, selected by a
// flag word. Each module adds itself to a module list under its flag; a
// system registers the selected ones into a new process, always in the
// fixed flag order below, because the native type ids of a module's classes
// depend on what was registered before it.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class CZSLProcess;

namespace ZslLibFlags {
constexpr uint32_t kiSystem = 0x01;  // System, Network, Profiler, CIntrospection
constexpr uint32_t kiConsole = 0x02;
constexpr uint32_t kiWindows = 0x04;  // Windows, MailSlot
constexpr uint32_t kiMath = 0x08;     // Math, Random
constexpr uint32_t kiBaseLibrary = 0x10;
constexpr uint32_t kiBindingTests = 0x20;
constexpr uint32_t kiShellBase = 0x40;
constexpr uint32_t kiFilesystem = 0x80;  // with CPerforce
// What the client selects.
constexpr uint32_t kiClient = 0xD9;
}  // namespace ZslLibFlags

// Registers a module's classes into the process; false when it could not.
using LibModuleRegisterFn = bool (*)(CZSLProcess& p_rxProcess);

// The base library's classes (flag kiBaseLibrary).
bool RegisterBaseLibraryClasses(CZSLProcess& p_rxProcess);

class CLibModuleList
{
public:
    // The registration order of the flags.
    static constexpr int32_t kiNumFlags = 8;
    static const uint32_t kaiFlagOrder[kiNumFlags];

    // The list the systems use unless given another one; it starts with the
    // modules built into the runtime.
    static CLibModuleList& GetDefault();

    // False for a flag that is not exactly one of the known bits, a null
    // function, or a function already listed under the flag. Modules of one
    // flag register in the order they were added.
    bool Add(uint32_t p_iFlag, const char* p_pkName, LibModuleRegisterFn p_pfnRegister);
    bool Remove(uint32_t p_iFlag, LibModuleRegisterFn p_pfnRegister);
    int32_t NumModules() const { return m_vxModules.NumEntries(); }

    // Registers the modules of the flags in flag order; a failing module is
    // logged on the process's log and the others still register. Returns
    // whether all succeeded.
    bool RegisterModules(CZSLProcess& p_rxProcess, uint32_t p_iFlags) const;

private:
    struct CModule
    {
        uint32_t m_iFlag = 0;
        YStr m_sName;
        LibModuleRegisterFn m_pfnRegister = nullptr;
    };
    int32_t Find(uint32_t p_iFlag, LibModuleRegisterFn p_pfnRegister) const;

    DynArray<CModule> m_vxModules;
};
