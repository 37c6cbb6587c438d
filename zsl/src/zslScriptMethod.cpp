/*
 * Binds a class name and a method signature to a slot in the class's method table and keeps the
 * binding valid while processes and classes are replaced. The constructor tries to resolve at
 * once. Ensure compares process serial, registered descriptor and generation, and falls back to
 * Resolve when one differs. Everything goes through the system's current process, so an object
 * made before a process exists can resolve later.
 */
#include "zsl/zslScriptMethod.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"

CScriptMethod::CScriptMethod(CZSLSystem& p_rxSystem, const char* p_pkClass, const char* p_pkMethod,
                             const DynArray<CTypeRef>& p_krParams)
    : m_rxSystem(p_rxSystem),
      m_sClassName(p_pkClass != nullptr ? p_pkClass : ""),
      m_xSignature(YStr(p_pkMethod != nullptr ? p_pkMethod : ""), p_krParams)
{
    Resolve();
}

CZSLProcess* CScriptMethod::GetProcess() const
{
    return m_rxSystem.GetProcess();
}

bool CScriptMethod::Resolve()
{
    // Cleared first, so each early return leaves the object unresolved.
    m_bResolved = false;
    m_pxClassDesc = nullptr;
    m_iSlot = -1;
    m_iGeneration = -1;
    CZSLProcess* pxProcess = GetProcess();
    if (pxProcess == nullptr) {
        return false;
    }
    // A type id means something only within its process; a new serial drops it and forces a lookup
    // by name.
    if (m_iProcessSerial != m_rxSystem.GetProcessSerial()) {
        m_iClassTypeId = -1;
        m_iProcessSerial = m_rxSystem.GetProcessSerial();
    }
    CTypeMgr& rxTypes = pxProcess->GetTypeMgr();
    if (!rxTypes.IsTypeIDValid(m_iClassTypeId)) {
        m_iClassTypeId = rxTypes.FindTypeByName(m_sClassName);
    }
    CClassDesc* pxClass = rxTypes.GetClassDesc(m_iClassTypeId);
    if (pxClass == nullptr) {
        return false;
    }
    m_pxClassDesc = pxClass;
    m_iGeneration = pxClass->m_iGeneration;
    m_iSlot = pxClass->m_xMethods.FindBySignature(m_xSignature, false);
    // When only the signature is missing, the class and generation stay set but m_bResolved is
    // false, so the next Ensure searches again.
    m_bResolved = m_iSlot >= 0;
    return m_bResolved;
}

bool CScriptMethod::Ensure()
{
    CZSLProcess* pxProcess = GetProcess();
    if (m_bResolved && pxProcess != nullptr && m_iProcessSerial == m_rxSystem.GetProcessSerial()) {
        const CClassDesc* pkClass = pxProcess->GetTypeMgr().GetClassDesc(m_iClassTypeId);
        // Compared by the registered descriptor, never through the stored
        // pointer, which a rebuild may have deleted.
        if (pkClass != nullptr && pkClass == m_pxClassDesc && pkClass->m_iGeneration == m_iGeneration) {
            return true;
        }
    }
    return Resolve();
}

YStr CScriptMethod::GetSignatureText() const
{
    CZSLProcess* pxProcess = GetProcess();
    if (pxProcess == nullptr) {
        // Without a type manager the parameter types cannot be named, so only the method name is
        // returned.
        return m_xSignature.m_sName;
    }
    return m_xSignature.GetSignatureText(pxProcess->GetTypeMgr(), false);
}
