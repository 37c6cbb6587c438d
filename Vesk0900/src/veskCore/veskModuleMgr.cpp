/*
 * Drives modules through start-up, frames, passes, device reset and shutdown. Global modules take
 * part in every pass, and each pass adds its own list. A frame runs BeginUpdate, BeginFrame, a
 * BeginRender and EndRender pair per pass, then EndUpdate. The Begin calls allocate a context with
 * a merged module list and the matching End calls delete it. The current pass index selects the
 * list and is set back to 0 by BeginFrame.
 */
#include "veskCore/veskModule.h"

#include "veskCore/veskWave.h"

namespace Vesk {

namespace {

// Bounds of the wave generator's random frequencies, drawn at every start.
constexpr float kfWaveFrequencyLow = -3.0f;
constexpr float kfWaveFrequencyHigh = 3.0f;

}  // namespace

// Frees the parameters only. Modules belong to others, and their OnDone runs only through
// Shutdown.
CModuleMgr::~CModuleMgr()
{
    DeleteParams();
}

// Has to come before AddModuleToPass, which refuses a pass outside the count.
void CModuleMgr::SetPassCount(int32_t p_iCount)
{
    m_vxPasses.SetArraySize(p_iCount);
}

bool CModuleMgr::AddModule(CModule* p_pxModule, bool p_bRefuseDuplicates)
{
    // Renderers draw in a pass; only the device, managers and world data
    // take part in every pass.
    if (p_pxModule == nullptr || p_pxModule->GetKind() == MK_Renderer) {
        return false;
    }
    if (m_xGlobal.Add(p_pxModule, p_bRefuseDuplicates) < 0) {
        return false;
    }
    // Set only after the list took the module, so a refused one keeps the manager it had.
    p_pxModule->m_pxMgr = this;
    return true;
}

// Accepts modules of any kind, unlike AddModule, and one module may sit in several passes.
bool CModuleMgr::AddModuleToPass(int32_t p_iPass, CModule* p_pxModule, bool p_bRefuseDuplicates)
{
    if (p_iPass < 0 || p_iPass >= m_vxPasses.NumEntries() || p_pxModule == nullptr) {
        return false;
    }
    if (m_vxPasses[p_iPass].Add(p_pxModule, p_bRefuseDuplicates) < 0) {
        return false;
    }
    p_pxModule->m_pxMgr = this;
    return true;
}

bool CModuleMgr::RemoveModuleFromPass(int32_t p_iPass, const CModule* p_pkModule)
{
    return p_iPass >= 0 && p_iPass < m_vxPasses.NumEntries() && m_vxPasses[p_iPass].Remove(p_pkModule);
}

// Takes ownership: the parameter must come from new and be added once, as DeleteParams deletes
// every entry.
void CModuleMgr::AddParam(CModuleParam* p_pxParam)
{
    if (p_pxParam != nullptr) {
        m_vpxParams.AddEntry(p_pxParam);
    }
}

const CModuleList* CModuleMgr::GetPassList(int32_t p_iPass) const
{
    if (p_iPass < 0 || p_iPass >= m_vxPasses.NumEntries()) {
        return nullptr;
    }
    return &m_vxPasses[p_iPass];
}

// The global list is searched first whatever the row. Row -1 then tries all passes in ascending
// order, while row 1 tries pass 1 alone.
CModule* CModuleMgr::FindModule(const char* p_pkName, int32_t p_iRow) const
{
    int32_t iIndex = m_xGlobal.FindByName(p_pkName);
    if (iIndex >= 0) {
        return m_xGlobal[iIndex];
    }
    for (int32_t g = 0; g < m_vxPasses.NumEntries(); ++g) {
        if (p_iRow != -1 && p_iRow != g) {
            continue;
        }
        iIndex = m_vxPasses[g].FindByName(p_pkName);
        if (iIndex >= 0) {
            return m_vxPasses[g][iIndex];
        }
    }
    return nullptr;
}

// Here the pass goes before the global list, so a pass module hides a global one with the same ID.
// Row -1 looks at the global list only, unlike in FindModule.
CModule* CModuleMgr::FindModuleByID(const CEvtClass& p_krID, int32_t p_iRow) const
{
    const CModuleList* pkPass = p_iRow != -1 ? GetPassList(p_iRow) : nullptr;
    if (pkPass != nullptr) {
        const int32_t iIndex = pkPass->FindByID(p_krID);
        if (iIndex >= 0) {
            return (*pkPass)[iIndex];
        }
    }
    const int32_t iIndex = m_xGlobal.FindByID(p_krID);
    return iIndex >= 0 ? m_xGlobal[iIndex] : nullptr;
}

CModuleParam* CModuleMgr::ParamFor(const CModule& p_krModule, int32_t p_iRow)
{
    const CEvtClass& krID = p_krModule.GetID();
    for (CModuleParam* pxParam : m_vpxParams) {
        if (pxParam->m_iRow == p_iRow && pxParam->GetID() == krID) {
            return pxParam;
        }
    }
    // One shared fallback is rewritten for each module without a parameter of its own, so a module
    // must not keep this pointer after the call.
    m_xDefaultParam.m_pxOwner = this;
    m_xDefaultParam.m_iRow = p_iRow;
    return &m_xDefaultParam;
}

void CModuleMgr::StartList(const CModuleList& p_krList, int32_t p_iRow, bool p_bInit)
{
    if (p_bInit) {
        // By index: a module may register further modules while it starts.
        for (int32_t i = 0; i < p_krList.NumEntries(); ++i) {
            p_krList[i]->OnInit(ParamFor(*p_krList[i], p_iRow));
        }
        return;
    }
    // The start index is read once, so modules appended during OnPostInit are not reached by this
    // loop.
    for (int32_t i = p_krList.NumEntries() - 1; i >= 0; --i) {
        p_krList[i]->OnPostInit(ParamFor(*p_krList[i], p_iRow));
    }
}

void CModuleMgr::StartModules()
{
    m_bResetPending = false;
    StartList(m_xGlobal, -1, true);
    for (int32_t g = 0; g < m_vxPasses.NumEntries(); ++g) {
        StartList(m_vxPasses[g], g, true);
    }
    // Post-initialisation runs exactly in the reverse of the start order.
    for (int32_t g = m_vxPasses.NumEntries() - 1; g >= 0; --g) {
        StartList(m_vxPasses[g], g, false);
    }
    StartList(m_xGlobal, -1, false);
    InitRandomWaveTable(kfWaveFrequencyLow, kfWaveFrequencyHigh);
}

// True means that the frame may go on. While the device refuses, the request stays pending and the
// test is repeated on the next call.
bool CModuleMgr::CheckDeviceReset()
{
    if (!m_bResetPending) {
        return true;
    }
    if (m_xGlobal.NumEntries() == 0) {
        return false;
    }
    // The device comes first in the global list; the frame is skipped for as
    // long as it cannot be reset yet.
    if (!m_xGlobal[0]->TestCooperativeLevel()) {
        return false;
    }
    ResetDevice();
    m_bResetPending = false;
    return true;
}

// Reversal works inside each list; the global list still comes first. Global A, B and pass C, D
// give B, A, D, C. A module in two passes is called twice, as nothing is merged here.
void CModuleMgr::ForEach(ListOp p_pfOp, bool p_bReverse)
{
    auto xRun = [p_pfOp, p_bReverse](const CModuleList& p_krList) {
        const int32_t iCount = p_krList.NumEntries();
        for (int32_t i = 0; i < iCount; ++i) {
            p_pfOp(*p_krList[p_bReverse ? iCount - 1 - i : i]);
        }
    };
    xRun(m_xGlobal);
    for (const CModuleList& krPass : m_vxPasses) {
        xRun(krPass);
    }
}

// Each stage finishes for all modules before the next begins, so every release hook has run before
// the first OnResetDevice, and no recreate hook runs until the last one is through.
void CModuleMgr::ResetDevice()
{
    ForEach([](CModule& p_rxModule) { p_rxModule.OnResetBegin(); }, false);
    ForEach([](CModule& p_rxModule) { p_rxModule.OnResetReleaseRessources(); }, false);
    ForEach([](CModule& p_rxModule) { p_rxModule.OnResetReleased(); }, true);
    ForEach([](CModule& p_rxModule) { p_rxModule.OnResetDevice(); }, false);
    ForEach([](CModule& p_rxModule) { p_rxModule.OnResetRecreateRessources(); }, false);
    ForEach([](CModule& p_rxModule) { p_rxModule.OnResetRecreated(); }, true);
    ForEach([](CModule& p_rxModule) { p_rxModule.OnResetEnd(); }, false);
}

void CModuleMgr::DeleteParams()
{
    for (CModuleParam* pxParam : m_vpxParams) {
        delete pxParam;
    }
    // Emptying the list keeps the destructor from deleting the same parameters again after
    // Shutdown.
    m_vpxParams.Clear();
}

// Parameters go first, so OnDone must not use one remembered from OnInit. Modules end in reverse
// order, passes before globals, so that pass modules can still rely on global ones.
void CModuleMgr::Shutdown()
{
    DeleteParams();
    for (int32_t g = m_vxPasses.NumEntries() - 1; g >= 0; --g) {
        const CModuleList& krPass = m_vxPasses[g];
        for (int32_t i = krPass.NumEntries() - 1; i >= 0; --i) {
            krPass[i]->OnDone();
        }
    }
    for (int32_t i = m_xGlobal.NumEntries() - 1; i >= 0; --i) {
        m_xGlobal[i]->OnDone();
    }
}

CUpdateContext* CModuleMgr::BeginUpdate()
{
    CUpdateContext* pxCtx = new CUpdateContext;
    pxCtx->m_pxMgr = this;
    pxCtx->m_iFrame = m_iFrameCounter;
    pxCtx->m_xModules = m_xGlobal;
    for (const CModuleList& krPass : m_vxPasses) {
        // A module shared by several passes gets its frame calls once.
        pxCtx->m_xModules.AddUnique(krPass);
    }
    return pxCtx;
}

// The wave table advances even when there is no context.
void CModuleMgr::BeginFrame(CUpdateContext* p_pxCtx)
{
    UpdateWaveTable();
    if (p_pxCtx != nullptr) {
        for (CModule* pxModule : p_pxCtx->m_xModules) {
            pxModule->OnBeginFrame(*p_pxCtx);
        }
    }
    m_iCurrentPass = 0;
}

CRenderContext* CModuleMgr::BeginRender()
{
    CRenderContext* pxRCtx = new CRenderContext;
    pxRCtx->m_pxMgr = this;
    // The pass index restarts with each frame, while the pass number keeps counting across frames.
    pxRCtx->m_iPass = m_iCurrentPass;
    pxRCtx->m_iPassNumber = m_iPassCounter;
    pxRCtx->m_xModules = m_xGlobal;
    // Passes beyond the groups still render the global modules.
    const CModuleList* pkPass = GetPassList(m_iCurrentPass);
    if (pkPass != nullptr) {
        pxRCtx->m_xModules.AddUnique(*pkPass);
    }
    return pxRCtx;
}

// Each phase runs over the whole list before the next one starts, and the last goes backwards. A
// null render context leaves the counters alone.
void CModuleMgr::EndRender(CUpdateContext* p_pxCtx, CRenderContext* p_pxRCtx)
{
    if (p_pxRCtx == nullptr) {
        return;
    }
    if (p_pxRCtx->m_bEnabled && p_pxCtx != nullptr) {
        CUpdateContext& rxCtx = *p_pxCtx;
        CRenderContext& rxRCtx = *p_pxRCtx;
        const CModuleList& krList = rxRCtx.m_xModules;
        for (CModule* pxModule : krList) {
            pxModule->OnPreRender(rxCtx, rxRCtx);
        }
        for (CModule* pxModule : krList) {
            pxModule->PresentPass(rxCtx, rxRCtx);
        }
        for (CModule* pxModule : krList) {
            pxModule->OnPostRender(rxCtx, rxRCtx);
        }
        for (int32_t i = krList.NumEntries() - 1; i >= 0; --i) {
            krList[i]->OnFinishRender(rxCtx, rxRCtx);
        }
    }
    // A disabled pass is counted too; otherwise the next BeginRender would pick the same list
    // again.
    ++m_iCurrentPass;
    ++m_iPassCounter;
    delete p_pxRCtx;
}

// The context is gone after this call. The frame counter moves on only for a non-null context.
void CModuleMgr::EndUpdate(CUpdateContext* p_pxCtx)
{
    if (p_pxCtx == nullptr) {
        return;
    }
    const CModuleList& krList = p_pxCtx->m_xModules;
    for (CModule* pxModule : krList) {
        pxModule->OnEndUpdate(*p_pxCtx);
    }
    for (CModule* pxModule : krList) {
        pxModule->OnEndFrame(*p_pxCtx);
    }
    for (int32_t i = krList.NumEntries() - 1; i >= 0; --i) {
        krList[i]->OnEndFrameReverse(*p_pxCtx);
    }
    ++m_iFrameCounter;
    delete p_pxCtx;
}

}  // namespace Vesk
