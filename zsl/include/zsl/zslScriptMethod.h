#pragma once
// A reference to a script method by class name, method name and parameter
// types. It resolves to a method slot and resolves again whenever the class
// was recompiled (its descriptor has another generation) or the system
// made a new process, so a host may keep it across rebuilds.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslMethodSig.h"

#include <cstdint>

class CClassDesc;
class CZSLProcess;
class CZSLSystem;

class CScriptMethod
{
public:
    CScriptMethod(CZSLSystem& p_rxSystem, const char* p_pkClass, const char* p_pkMethod,
                  const DynArray<CTypeRef>& p_krParams = DynArray<CTypeRef>());

    bool IsValid() const { return m_bResolved; }
    // Looks the method up anew; false when class or method is unknown.
    bool Resolve();
    // Resolved and still current, else Resolve.
    bool Ensure();

    // "Name@type@type" with the parameter type names.
    YStr GetSignatureText() const;
    const YStr& GetClassName() const { return m_sClassName; }
    int32_t GetClassTypeId() const { return m_iClassTypeId; }
    int32_t GetSlot() const { return m_iSlot; }
    // The descriptor of the last resolution; valid only right after
    // Ensure succeeded.
    CClassDesc* GetClassDesc() const { return m_pxClassDesc; }

private:
    CZSLProcess* GetProcess() const;

    CZSLSystem& m_rxSystem;
    // The system's process serial at the last resolution: ids of an older
    // process mean nothing in the current one.
    uint32_t m_iProcessSerial = 0;
    YStr m_sClassName;
    int32_t m_iClassTypeId = -1;
    CClassDesc* m_pxClassDesc = nullptr;
    CMethodSignature m_xSignature;
    int32_t m_iSlot = -1;
    int32_t m_iGeneration = -1;
    bool m_bResolved = false;
};
