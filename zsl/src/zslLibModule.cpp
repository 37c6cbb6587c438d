/*
 * Keeps a list of library modules, each a registration function filed under one flag bit, and runs
 * the selected ones on a process. GetDefault fills the shared list with the built-in modules on
 * first use. Add and Remove change a list, and RegisterModules walks the fixed flag order and, for
 * each selected flag, the modules in the list. Changes to a list therefore affect only processes
 * registered afterwards.
 */
#include "zslLibModule.h"

#include "zslBindTestLib.h"
#include "zslConsoleLib.h"
#include "zslFilesystemLib.h"
#include "zslMathLib.h"
#include "zslShellLib.h"
#include "zslSystemLib.h"
#include "zslWindowsLib.h"

#include "yem/yLog.h"
#include "zsl/zslProcess.h"

// This order is independent of both the bit values and the order of the Add calls: Filesystem is
// added last in GetDefault but registers before Console. Moving an entry changes the native type
// ids.
const uint32_t CLibModuleList::kaiFlagOrder[kiNumFlags] = {
    ZslLibFlags::kiBaseLibrary, ZslLibFlags::kiMath,    ZslLibFlags::kiSystem,    ZslLibFlags::kiWindows,
    ZslLibFlags::kiFilesystem,  ZslLibFlags::kiConsole, ZslLibFlags::kiShellBase, ZslLibFlags::kiBindingTests};

CLibModuleList& CLibModuleList::GetDefault()
{
    // The lambda runs once, on the first call. Callers get a reference, so what they add or remove
    // stays in effect for all later users of the default list.
    static CLibModuleList s_xDefault = [] {
        CLibModuleList xList;
        xList.Add(ZslLibFlags::kiBaseLibrary, "BaseLibrary", &RegisterBaseLibraryClasses);
        xList.Add(ZslLibFlags::kiMath, "Math", &RegisterMathModule);
        xList.Add(ZslLibFlags::kiSystem, "System", &RegisterSystemModule);
        xList.Add(ZslLibFlags::kiWindows, "Windows", &RegisterWindowsModule);
        xList.Add(ZslLibFlags::kiConsole, "Console", &RegisterConsoleModule);
        xList.Add(ZslLibFlags::kiShellBase, "ShellBase", &RegisterShellBaseClass);
        xList.Add(ZslLibFlags::kiBindingTests, "BindingTests", &RegisterBindingTestClasses);
        xList.Add(ZslLibFlags::kiFilesystem, "Filesystem", &RegisterFilesystemModule);
        return xList;
    }();
    return s_xDefault;
}

int32_t CLibModuleList::Find(uint32_t p_iFlag, LibModuleRegisterFn p_pfnRegister) const
{
    for (int32_t i = 0; i < m_vxModules.NumEntries(); ++i) {
        // Both parts must match, since one flag can carry several functions and one function can
        // be listed under several flags.
        if (m_vxModules[i].m_iFlag == p_iFlag && m_vxModules[i].m_pfnRegister == p_pfnRegister) {
            return i;
        }
    }
    return -1;
}

bool CLibModuleList::Add(uint32_t p_iFlag, const char* p_pkName, LibModuleRegisterFn p_pfnRegister)
{
    // Clearing the lowest set bit leaves zero only for a single bit: 0x40 & 0x3F is 0, but 0x41 &
    // 0x40 is 0x40, so 0x41 is refused. The upper bound relies on kiFilesystem being the highest
    // flag; a higher one needs this test and kaiFlagOrder extended.
    const bool bKnownBit = p_iFlag != 0 && (p_iFlag & (p_iFlag - 1)) == 0 && p_iFlag <= ZslLibFlags::kiFilesystem;
    if (!bKnownBit || p_pfnRegister == nullptr || Find(p_iFlag, p_pfnRegister) >= 0) {
        return false;
    }
    CModule xModule;
    xModule.m_iFlag = p_iFlag;
    xModule.m_sName = p_pkName != nullptr ? p_pkName : "";
    xModule.m_pfnRegister = p_pfnRegister;
    m_vxModules.AddEntry(xModule);
    return true;
}

bool CLibModuleList::Remove(uint32_t p_iFlag, LibModuleRegisterFn p_pfnRegister)
{
    const int32_t iIndex = Find(p_iFlag, p_pfnRegister);
    if (iIndex < 0) {
        return false;
    }
    m_vxModules.DeleteEntry(iIndex);
    return true;
}

bool CLibModuleList::RegisterModules(CZSLProcess& p_rxProcess, uint32_t p_iFlags) const
{
    bool bAll = true;
    // For kiClient, 0xD9, this runs BaseLibrary, Math, System, Filesystem and ShellBase in that
    // order. Selected bits that are not in the table are ignored.
    for (uint32_t iFlag : kaiFlagOrder) {
        if ((p_iFlags & iFlag) == 0) {
            continue;
        }
        for (const CModule& rkModule : m_vxModules) {
            if (rkModule.m_iFlag == iFlag && !rkModule.m_pfnRegister(p_rxProcess)) {
                p_rxProcess.Log("Zsl", kiLogError, "Library module %s could not be registered",
                                rkModule.m_sName.c_str());
                bAll = false;
            }
        }
    }
    return bAll;
}
