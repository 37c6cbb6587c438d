// The script shell's generated class: writing its source file, compiling it
// into the running program and running its Main with the prompt variables
// as parameters.
#include "zsl/zslShell.h"

#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zslShellLib.h"

#include <cstdio>

// Walks from the last entry down, because deleting entry i moves the later ones and an upward walk
// would skip one.
void CShellBase::DropStaleVariables()
{
    for (int32_t i = m_vxVars.NumEntries() - 1; i >= 0; --i) {
        const YStr& rkType = m_vxVars[i].m_xDecl.m_xType.m_sName;
        if (FindType(rkType) < 0) {
            // rkType refers into the entry, so the message has to be built before DeleteEntry.
            // With the type gone, ReleaseVariable has nothing to free the value by and just zeroes
            // the cell.
            OnError(YStr("invalid type: '") + rkType + "'");
            ReleaseVariable(m_vxVars[i]);
            m_vxVars.DeleteEntry(i);
        }
    }
}

// Builds Main's parameter list in the order of m_vxVars, the order CallMain relies on when it
// pushes the values. An int a, a value b of class K and a pointer c to K give "int a, ref K b, ^K
// c". Without a process no type can be looked up, and "ref " is left out.
void CShellBase::AppendParameters(YStr& po_rsText)
{
    const CTypeMgr* pkTypes = m_pxSystem != nullptr && m_pxSystem->GetProcess() != nullptr
                                  ? &m_pxSystem->GetProcess()->GetTypeMgr()
                                  : nullptr;
    for (int32_t i = 0; i < m_vxVars.NumEntries(); ++i) {
        const CParamDecl& rkDecl = m_vxVars[i].m_xDecl;
        if (i > 0) {
            po_rsText += ", ";
        }
        if (rkDecl.m_xType.IsPointer()) {
            po_rsText += "^";
        } else if (pkTypes != nullptr && pkTypes->GetClassDesc(FindType(rkDecl.m_xType.m_sName)) != nullptr) {
            po_rsText += "ref ";
        }
        po_rsText += rkDecl.m_xType.m_sName + " " + rkDecl.m_sName;
    }
}

// Replaces the whole file, as mode "w" truncates it. With p_bPrint the input is taken as one
// expression: "a + b;" becomes "Print((a + b).ToString());".
void CShellBase::WriteShellFile(const YStr& p_krText, bool p_bPrint)
{
    FILE* pxFile = m_sFilePath.IsEmpty() ? nullptr : yfopen(m_sFilePath.c_str(), "w");
    if (pxFile == nullptr) {
        YLogHook::LogText("Zsl.Shell", kiLogError, "Shell.zsl can't be opened");
        return;
    }
    YStr sText = "class " + m_sName + " inherit " + m_sBaseClass + "\n\tproc void Main(";
    AppendParameters(sText);
    sText += ")\n";
    YStr sBody(p_krText);
    sBody.Replace("\n", "\n\t\t");
    if (p_bPrint) {
        // A closing semicolon would end up inside the parentheses of the Print call. The empty
        // test comes first because GetAt would otherwise be asked for index -1.
        if (!sBody.IsEmpty() && sBody.GetAt(sBody.GetLength() - 1) == ';') {
            sBody = sBody.Left(sBody.GetLength() - 1);
        }
        sBody = "Print((" + sBody + ").ToString());";
    }
    sText += "\t\t" + sBody + "\n\tendproc;\n";
    // The stored procedures follow Main inside the same class, so Main can call them.
    for (const CProcEntry& rkProc : m_vxProcs) {
        sText += "\n\t" + rkProc.m_sDefinition + ";\n";
    }
    sText += "endclass;";
    std::fwrite(sText.c_str(), 1, static_cast<size_t>(sText.GetLength()), pxFile);
    yfclose(pxFile);
}

bool CShellBase::CompileShellFile()
{
    CShellCompileServices* pxServices = GetServices();
    // GetServices gives null without a script system, so testing its result first also guards the
    // dereference of m_pxSystem.
    return pxServices != nullptr && pxServices->CompileShellFile(*m_pxSystem, m_sFilePath.c_str());
}

// Expects p_bCompiled to be CompileShellFile's result: true then implies that m_pxSystem is set,
// which the code after the first test relies on.
void CShellBase::RunShell(bool p_bCompiled)
{
    if (!p_bCompiled) {
        OnError(m_pxSystem != nullptr ? m_pxSystem->GetLastError() : YStr("no script system"));
        return;
    }
    int32_t iTypeId = kiTypeNone;
    if (!m_pxSystem->FindClass(m_sName.c_str(), iTypeId)) {
        OnError(YStr("Class ") + m_sName + " not found");
        return;
    }
    CallMain(iTypeId);
    // CallMain clears m_bReload just before Main, so a reload asked for while Main runs is served
    // here, after the instance of the old class has been deleted.
    if (m_bReload && !m_pxSystem->Compile(DynArray<YStr>(), true, false)) {
        m_pxSystem->GetProcess()->GetLastError().Report(CCompileError::kiReportLog | CCompileError::kiReportBox);
    }
}

// Runs Main on a fresh instance that lives for this one call. Once the instance exists, each way
// out has to pass DeleteInstance.
void CShellBase::CallMain(int32_t p_iTypeId)
{
    CZSLProcess& rxProcess = *m_pxSystem->GetProcess();
    CClassDesc* pxClass = rxProcess.GetTypeMgr().GetClassDesc(p_iTypeId);
    CVMContext& rxContext = rxProcess.GetDefCtx();
    CClassInstance* pxInstance = rxContext.NewInstance(pxClass, 0);
    if (pxInstance == nullptr) {
        OnError(YStr("Class ") + m_sName + " not found");
        return;
    }
    ShellBaseAttach(pxInstance->GetLastBasePart(), this);
    rxContext.EndCall();
    m_bReload = false;
    // Checked before the variables go onto the stack, so nothing has to be
    // taken back when it is missing.
    const int32_t iMain = pxClass->m_xMethods.FindMethod(YStr("Main"));
    if (iMain < 0) {
        OnError(YStr("Main() not found"));
        rxContext.DeleteInstance(pxInstance);
        return;
    }
    CVMStack& rxStack = rxContext.m_xStack;
    const int32_t iBase = rxStack.GetTop();
    const int32_t iCount = m_vxVars.NumEntries();
    // Pushed from last to first, so variable 0 ends on top. With three variables and iBase 10,
    // variable 2 lies at 10, variable 1 at 11 and variable 0 at 12.
    for (int32_t i = iCount - 1; i >= 0; --i) {
        rxStack.PushDW(m_vxVars[i].m_iValue);
    }
    if (!rxContext.CallMethodByIndex(pxInstance, iMain)) {
        OnError(YStr("CallMethod failed"));
    }
    // Whatever Main left in its parameter slots is the variables' value now.
    for (int32_t i = 0; i < iCount && iBase + iCount - 1 - i < rxStack.GetTop(); ++i) {
        m_vxVars[i].m_iValue = rxStack.GetAt(iBase + iCount - 1 - i);
    }
    // Brings the stack back to its height before the pushes, whether or not the call succeeded.
    if (rxStack.GetTop() > iBase) {
        rxStack.Drop(rxStack.GetTop() - iBase);
    }
    rxContext.DeleteInstance(pxInstance);
}
