#include "zslVMContext.h"

#include "yLog.h"
#include "zslClassDesc.h"
#include "zslInstance.h"
#include "zslProgramMethods.h"
#include "zslProcess.h"
#include "zslTypeMgr.h"
#include "zslVMError.h"

CVMContext::~CVMContext()
{
    delete m_pxTemps;
}

bool CVMContext::PushFrame(CClassDesc* p_pxCC, CClassInstance* p_pxCI, CProcCode* p_pxCS, int32_t p_iIP,
                           int32_t p_iFP, int32_t p_iVI)
{
    ++m_iCallDepth;
    if (m_pxProcess != nullptr) {
        if (m_iCallDepth > m_pxProcess->m_iMaxCallDepthReached) {
            m_pxProcess->m_iMaxCallDepthReached = m_iCallDepth;
        }
        const int32_t iLimit = m_pxProcess->m_iCallDepthLimit;
        if (iLimit != -1 && iLimit < m_iCallDepth) {
            ReportVMError(&m_pxProcess->GetMonitor(), this, kiVMErrCallDepth, true);
            return false;
        }
    }
    if (m_pxCS == nullptr) {
        const uint32_t iFlags = kiFrameTopLevel | (m_iVI == -1 ? kiFrameStopOnClose : 0);
        m_pxCC = p_pxCC;
        m_pxCI = p_pxCI;
        m_pxCS = p_pxCS;
        m_iIP = p_iIP;
        m_iFP = p_iFP;
        m_iVI = p_iVI;
        // The list goes, its instances are not deleted.
        delete m_pxTemps;
        m_pxTemps = nullptr;
        m_iInstructionCount = 0;
        m_xCallStack.PushDW(iFlags);
        return true;
    }
    uint32_t iFlags = 0;
    SaveRegisters(p_pxCC, p_pxCI, p_pxCS, iFlags);
    if (static_cast<uint32_t>(m_iIP) <= 0xFFFF && static_cast<uint32_t>(m_iFP) <= 0xFFFF) {
        m_xCallStack.PushDW((static_cast<VMCell>(static_cast<uint32_t>(m_iIP)) << 16) |
                            static_cast<uint32_t>(m_iFP));
        iFlags |= kiFramePackedIPFP;
    } else {
        m_xCallStack.PushDW(CellFromInt(m_iIP));
        m_xCallStack.PushDW(CellFromInt(m_iFP));
    }
    if (m_iInstructionCount != 0) {
        m_xCallStack.PushDW(m_iInstructionCount);
        m_iInstructionCount = 0;
    } else {
        iFlags |= kiFrameNoCount;
    }
    m_iIP = p_iIP;
    m_iFP = p_iFP;
    m_xCallStack.PushDW(iFlags | (static_cast<uint32_t>(m_iVI) << 16));
    m_iVI = p_iVI;
    return true;
}

void CVMContext::SaveRegisters(CClassDesc* p_pxCC, CClassInstance* p_pxCI, CProcCode* p_pxCS,
                               uint32_t& po_riFlags)
{
    if (p_pxCC == m_pxCC) {
        po_riFlags |= kiFrameSameCC;
    } else {
        m_xCallStack.PushDW(CellFromPointer(m_pxCC));
        m_pxCC = p_pxCC;
    }
    if (m_pxCI == nullptr) {
        m_pxCI = p_pxCI;
        po_riFlags |= kiFrameNullCI;
    } else if (p_pxCI == m_pxCI) {
        po_riFlags |= kiFrameSameCI;
    } else {
        m_xCallStack.PushDW(CellFromPointer(m_pxCI));
        m_pxCI = p_pxCI;
    }
    if (m_pxTemps != nullptr && m_pxTemps->NumEntries() > 0) {
        m_xCallStack.PushDW(CellFromPointer(m_pxTemps));
        m_pxTemps = nullptr;
    } else {
        po_riFlags |= kiFrameNoTemps;
    }
    if (p_pxCS == m_pxCS) {
        po_riFlags |= kiFrameSameCS;
    } else {
        m_xCallStack.PushDW(CellFromPointer(m_pxCS));
        m_pxCS = p_pxCS;
    }
}

void CVMContext::PopFrame(bool p_bKeep)
{
    if (m_xCallStack.GetTop() == 0) {
        return;
    }
    --m_iCallDepth;
    const uint32_t iFlags = static_cast<uint32_t>(m_xCallStack.PopDW());
    if (m_iInstructionCount != 0 && m_pxProcess != nullptr &&
        static_cast<int64_t>(m_iInstructionCount) > m_pxProcess->m_iMaxInstructionsReached) {
        m_pxProcess->m_iMaxInstructionsReached = static_cast<int32_t>(m_iInstructionCount);
    }
    if ((iFlags & kiFrameTopLevel) != 0) {
        if ((iFlags & kiFrameStopOnClose) != 0) {
            m_bStop = true;
            return;
        }
        m_pxCC = nullptr;
        m_pxCI = nullptr;
        m_pxCS = nullptr;
        m_iIP = m_iFP = m_iVI = 0;
        m_iInstructionCount = 0;
        return;
    }
    RestoreRegisters(iFlags, p_bKeep);
}

void CVMContext::RestoreRegisters(uint32_t p_iFlags, bool p_bKeep)
{
    m_iInstructionCount = (p_iFlags & kiFrameNoCount) != 0 ? 0 : static_cast<uint32_t>(m_xCallStack.PopDW());
    m_iVI = static_cast<int32_t>(p_iFlags >> 16);
    if ((p_iFlags & kiFramePackedIPFP) != 0) {
        const uint32_t iWord = static_cast<uint32_t>(m_xCallStack.PopDW());
        m_iIP = static_cast<int32_t>(iWord >> 16);
        m_iFP = static_cast<int32_t>(iWord & 0xFFFF);
    } else {
        m_iFP = IntFromCell(m_xCallStack.PopDW());
        m_iIP = IntFromCell(m_xCallStack.PopDW());
    }
    if ((p_iFlags & kiFrameSameCS) == 0) {
        m_pxCS = PointerFromCell<CProcCode>(m_xCallStack.PopDW());
    }
    if ((p_iFlags & kiFrameNoTemps) == 0) {
        if (!p_bKeep) {
            delete m_pxTemps;
        }
        m_pxTemps = PointerFromCell<CTempList>(m_xCallStack.PopDW());
    }
    if ((p_iFlags & kiFrameNullCI) != 0) {
        m_pxCI = nullptr;
    } else if ((p_iFlags & kiFrameSameCI) == 0) {
        m_pxCI = PointerFromCell<CClassInstance>(m_xCallStack.PopDW());
    }
    if ((p_iFlags & kiFrameSameCC) == 0) {
        m_pxCC = PointerFromCell<CClassDesc>(m_xCallStack.PopDW());
    }
}

bool CVMContext::Run()
{
    if (m_pxCC == nullptr) {
        return true;
    }
    YLog* pxLog = m_pxProcess != nullptr ? m_pxProcess->GetLog() : nullptr;
    if (pxLog != nullptr) {
        pxLog->Write(YLogContext{pxLog->AddModule("Zsl.VM"), kiLogError, nullptr, -1},
                     "script code cannot run: this runtime has no interpreter");
    }
    return false;
}

void CVMContext::EndCall()
{
    Run();
    PopFrame(false);
    m_bStop = false;
}

namespace {

// A level whose constructor entry is marked skip-level passes construction
// on to the level below it.
bool SkipsLevel(const CClassInstance* p_pkHolder, int32_t p_iCtor)
{
    if (p_pkHolder->CarriesNativeObject() || p_pkHolder->m_pxProcess == nullptr) {
        return false;
    }
    const CClassDesc* pkClass = p_pkHolder->m_pxProcess->GetTypeMgr().GetClassDesc(p_pkHolder->m_iTypeId);
    const CMethodEntry* pkEntry = pkClass != nullptr ? pkClass->m_xMethods.GetOwnEntry(p_iCtor) : nullptr;
    return pkEntry != nullptr && (pkEntry->m_iFlags & kiMethodSkipLevelCtor) != 0;
}

}  // namespace

CClassInstance* CVMContext::NewInstance(CClassDesc* p_pxClass, int32_t p_iCtor)
{
    CClassInstance* pxInstance = p_pxClass != nullptr ? p_pxClass->NewInstance() : nullptr;
    if (pxInstance == nullptr) {
        return nullptr;
    }
    PushMarkerFrame();
    CClassInstance* pxLast = pxInstance->GetLastBasePart();
    void* pData = pxLast->GetData() != nullptr ? pxLast->GetData() : pxLast;
    CClassInstance* pxLevel = pxInstance;
    int32_t iIndex = p_iCtor;
    // Frames are pushed from the most derived level down, so the root's
    // constructor runs first.
    for (int32_t iDepth = 0; pxLevel != nullptr && iDepth <= CClassDesc::kiMaxBaseDepth; ++iDepth) {
        while (pxLevel != nullptr && SkipsLevel(pxLevel, iIndex)) {
            pxLevel->SetData(pData);
            pxLevel = pxLevel->GetBasePart();
            if (pxLevel != nullptr) {
                pxLevel->m_pxRootHolder = pxInstance;
            }
        }
        if (pxLevel == nullptr) {
            break;
        }
        if (!pxLevel->CallMethod(iIndex, this) && m_pxProcess != nullptr) {
            ReportVMError(&m_pxProcess->GetMonitor(), this, kiVMErrPureVirtual, true);
        }
        if (pxLevel->CarriesNativeObject()) {
            break;
        }
        pxLevel->SetData(pData);
        pxLevel = pxLevel->GetBasePart();
        if (pxLevel != nullptr) {
            pxLevel->m_pxRootHolder = pxInstance;
        }
        iIndex = 0;
    }
    return pxInstance;
}

CClassInstance* CVMContext::NewInstanceAndEnd(CClassDesc* p_pxClass, int32_t p_iCtor)
{
    CClassInstance* pxInstance = NewInstance(p_pxClass, p_iCtor);
    if (pxInstance != nullptr) {
        EndCall();
    }
    return pxInstance;
}

bool CVMContext::DeleteInstance(CClassInstance* p_pxInstance)
{
    if (p_pxInstance == nullptr) {
        return true;
    }
    if ((p_pxInstance->m_iFlags & kiInstReference) != 0) {
        p_pxInstance->Delete(this);
        return true;
    }
    DynArray<CClassInstance*> vpxChain;
    for (CClassInstance* pxLevel = p_pxInstance;
         pxLevel != nullptr && !pxLevel->CarriesNativeObject() && vpxChain.NumEntries() <= CClassDesc::kiMaxBaseDepth;
         pxLevel = pxLevel->GetBasePart()) {
        vpxChain.AddEntry(pxLevel);
    }
    if (vpxChain.NumEntries() > 0) {
        PushMarkerFrame();
        for (int32_t i = vpxChain.NumEntries() - 1; i >= 0; --i) {
            if (!vpxChain[i]->CallMethod(1, this)) {
                if (m_pxProcess != nullptr) {
                    ReportVMError(&m_pxProcess->GetMonitor(), this, kiVMErrPureVirtual, true);
                }
                return false;
            }
        }
        EndCall();
    }
    p_pxInstance->Delete(this);
    return true;
}
