// Natives of the script class CShellBase. An instance that no shell runs
// (a script may create one itself) does nothing and says so.
#include "zslShellLib.h"
#include "zslShellLib.zslbind.h"
#include "zslWindowsLib.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslInstance.h"
#include "zsl/zslShell.h"

namespace {

// Null means no shell is attached; the warning is already logged then, so callers just skip their
// work.
CShellLink* ShellLibAttached(const CZslShellAttach* p_pkSelf, const char* p_pkMethod)
{
    if (p_pkSelf->m_pxShell == nullptr) {
        YLogHook::Log("Zsl.Shell", kiLogWarn, "CShellBase.%s: instance not attached to a shell", p_pkMethod);
    }
    return p_pkSelf->m_pxShell;
}

// The shared end of the Print overloads: each turns its value into text and leaves the attachment
// check and the hand-over to this function.
void ShellLibPrint(const CZslShellAttach* p_pkSelf, const YStr& p_krText)
{
    if (CShellLink* pxShell = ShellLibAttached(p_pkSelf, "Print")) {
        pxShell->OnPrint(p_krText);
    }
}

double ShellLibWiden(float p_fValue)
{
    return static_cast<double>(p_fValue);
}

}  // namespace

bool RegisterShellBaseClass(CZSLProcess& p_rxProcess)
{
    return ZslRegister_zslShellLib(&p_rxProcess);
}

// Connects a script instance with its shell. Until this has run, natives that need the shell only
// log a warning.
bool ShellBaseAttach(CClassInstance* p_pxLevel, CShellLink* p_pxShell)
{
    // The cast gives null for a null instance as well as for one of another type, so both end in
    // the error below.
    auto* pxLevel = dynamic_cast<CWrapperInst<CZslShellAttach>*>(p_pxLevel);
    auto* pxSelf = pxLevel != nullptr ? static_cast<CZslShellAttach*>(pxLevel->GetNativePtr()) : nullptr;
    if (pxSelf == nullptr) {
        YLogHook::LogText("Zsl.Shell", kiLogError, "shell class instance without a CShellBase part");
        return false;
    }
    // Only the pointer is stored, without ownership, so the shell must outlive its use by the
    // instance. Attaching null detaches it again.
    pxSelf->m_pxShell = p_pxShell;
    return true;
}

// The new record starts with a null shell, which is the state of an instance a script creates by
// itself.
CZslShellAttach* ZslNative_CShellBase_constructor(CClassInstance*)
{
    return new CZslShellAttach();
}
// Needs no attached shell: the text goes to the host's debug output and not through OnPrint.
void ZslNative_CShellBase_DbgPrint(CZslShellAttach*, const YStr& p_ksrText)
{
    WindowsHostDebugText(p_ksrText.c_str());
}
void ZslNative_CShellBase_Print(CZslShellAttach* p_pxSelf, bool p_bVal)
{
    ShellLibPrint(p_pxSelf, YStr(p_bVal ? "true" : "false"));
}
void ZslNative_CShellBase_Print_2(CZslShellAttach* p_pxSelf, const YStr& p_ksrText)
{
    ShellLibPrint(p_pxSelf, p_ksrText);
}
void ZslNative_CShellBase_Print_3(CZslShellAttach* p_pxSelf, float p_fVal)
{
    // Prints six decimals, so 1.5 appears as "1.500000".
    ShellLibPrint(p_pxSelf, YStr::Create("%f", ShellLibWiden(p_fVal)));
}
void ZslNative_CShellBase_Print_4(CZslShellAttach* p_pxSelf, int32_t p_iVal)
{
    ShellLibPrint(p_pxSelf, YStr::Create("%i", p_iVal));
}
void ZslNative_CShellBase_Print_5(CZslShellAttach* p_pxSelf, const Vec3& p_vVal)
{
    // The vector and matrix overloads leave the layout to the FormatValue of the matching instance
    // type.
    ShellLibPrint(p_pxSelf, CInstVec3::FormatValue(p_vVal));
}
void ZslNative_CShellBase_Print_6(CZslShellAttach* p_pxSelf, uint32_t p_dwVal)
{
    // Padded to eight upper-case hex digits: 255 appears as "0x000000FF".
    ShellLibPrint(p_pxSelf, YStr::Create("0x%.8X", p_dwVal));
}
void ZslNative_CShellBase_Print_7(CZslShellAttach* p_pxSelf, const Vec2& p_vVal)
{
    ShellLibPrint(p_pxSelf, CInstVec2::FormatValue(p_vVal));
}
void ZslNative_CShellBase_Print_8(CZslShellAttach* p_pxSelf, const ZslMat2& p_mVal)
{
    ShellLibPrint(p_pxSelf, CInstMat2::FormatValue(p_mVal));
}
void ZslNative_CShellBase_Print_9(CZslShellAttach* p_pxSelf, const Vec4& p_vVal)
{
    ShellLibPrint(p_pxSelf, CInstVec4::FormatValue(p_vVal));
}
void ZslNative_CShellBase_Print_10(CZslShellAttach* p_pxSelf, const Mat4& p_mVal)
{
    ShellLibPrint(p_pxSelf, CInstMat4::FormatValue(p_mVal));
}
void ZslNative_CShellBase_Print_11(CZslShellAttach* p_pxSelf, const ZslMat3& p_mVal)
{
    ShellLibPrint(p_pxSelf, CInstMat3::FormatValue(p_mVal));
}
// Only passes the request on to the shell; the scripts are not reloaded in this function itself.
void ZslNative_CShellBase_ReloadScripts(CZslShellAttach* p_pxSelf)
{
    if (CShellLink* pxShell = ShellLibAttached(p_pxSelf, "ReloadScripts")) {
        pxShell->RequestReload();
    }
}
void ZslNative_CShellBase_Reset(CZslShellAttach* p_pxSelf)
{
    if (CShellLink* pxShell = ShellLibAttached(p_pxSelf, "Reset")) {
        pxShell->Reset();
    }
}
// Gives the script no result, so a script cannot tell from the call whether the name was accepted.
void ZslNative_CShellBase_SetBaseShellClass(CZslShellAttach* p_pxSelf, const YStr& p_ksrBaseShellClass)
{
    if (CShellLink* pxShell = ShellLibAttached(p_pxSelf, "SetBaseShellClass")) {
        pxShell->SetBaseShellClass(p_ksrBaseShellClass);
    }
}
