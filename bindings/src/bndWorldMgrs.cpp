// The natives of the world managers scripts reach through CClientWrap: the
// forest with its two info records, the diplomacy, the scenery objects and
// the graphic sets, and an object's inventory.
#include "bndClient.zslbind.h"

#include "clnApp/clnClientWrap.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslScriptPath.h"

#include <cstring>

namespace {

// Gives scripts the world managers held by the application's host and forwards calls to them. The
// manager getters return null while no host is set, and the natives that take a manager use the
// pointer unchecked. Queries with several results fill locals first and copy them out only on
// success, skipping outputs passed as null. Saving the forest configuration is the one call that
// depends on the current mode, which decides how the file name is treated. The graphic-set natives
// receive the shared base type and cast it back to the client's class.
cln::IClientWrapHost* WrapHost()
{
    return cln::CClientWrap::GetHost();
}

// Only the level editor keeps the forest's configuration below the data
// folder; a running game's scripts write where all their files go.
bool ScriptsWriteThroughTheirRoots()
{
    // With no current mode the answer is true, the same as for a running game. Only a mode that
    // reports itself as the level editor gives false.
    const CClient* pkMode = cln::CClientWrap::GetCurrentClient();
    return pkMode == nullptr || pkMode->GetModeKind() != cln::IModeView::kiKindLevelEditor;
}

}  // namespace

cln::CDiplomacyClnMgr* ZslNative_CClientWrap_GetDiplomacyMgr()
{
    cln::IClientWrapHost* pxHost = WrapHost();
    // Null tells the script that there is no host yet or any more; the host is asked anew on each
    // call.
    return pxHost != nullptr ? pxHost->GetScriptDiplomacyMgr() : nullptr;
}

cln::CForestClnMgr* ZslNative_CClientWrap_GetForestMgr()
{
    cln::IClientWrapHost* pxHost = WrapHost();
    return pxHost != nullptr ? pxHost->GetScriptForestMgr() : nullptr;
}

// The wrapper shows the graphic sets' shared part, so the shared batch's
// slot reaches the right object.
ZEM::CGfxMgrBase* ZslNative_CClientWrap_GetGfxMgr()
{
    cln::IClientWrapHost* pxHost = WrapHost();
    // The pointer is held as the client's class first, so that the return converts it to the base
    // class properly, with null staying null. ClientGfx undoes this conversion.
    cln::CGfxMgr* pxGfx = pxHost != nullptr ? pxHost->GetScriptGfxMgr() : nullptr;
    return pxGfx;
}

// ---- CForestClnMgr ----
cln::CForestClnMgr::CForestObjInfo* ZslNative_CForestClnMgr_GetObjInfo(cln::CForestClnMgr* p_pxSelf, int32_t p_iIndex)
{
    return p_pxSelf->GetObjInfo(p_iIndex);
}

// An unknown type leaves the caller's variables as they were.
bool ZslNative_CForestClnMgr_GetTreeObjects(cln::CForestClnMgr* p_pxSelf, int32_t p_iIndex, YStr* po_ksrTreeObjName,
                                            YStr* po_ksrTrunkObjName, void* po_kvrSize)
{
    // The manager fills locals rather than the caller's variables, so whatever a failing call has
    // written is dropped with them.
    YStr sTree;
    YStr sTrunk;
    Vec3 vSize(0.0f, 0.0f, 0.0f);
    if (!p_pxSelf->GetTreeObjects(p_iIndex, sTree, sTrunk, vSize)) {
        return false;
    }
    // Each output is optional: a caller may pass only the size pointer and still get true and the
    // size.
    if (po_ksrTreeObjName != nullptr) {
        *po_ksrTreeObjName = sTree;
    }
    if (po_ksrTrunkObjName != nullptr) {
        *po_ksrTrunkObjName = sTrunk;
    }
    if (po_kvrSize != nullptr) {
        // The size target is untyped, so the vector is copied as raw bytes. The caller must
        // provide room for a whole Vec3.
        std::memcpy(po_kvrSize, &vSize, sizeof(vSize));
    }
    return true;
}

bool ZslNative_CForestClnMgr_HitTree(cln::CForestClnMgr* p_pxSelf, const Vec3& p_kvrPos)
{
    return p_pxSelf->HitTree(p_kvrPos);
}

bool ZslNative_CForestClnMgr_IsForestBlock(cln::CForestClnMgr* p_pxSelf, int32_t p_iX, int32_t p_iY)
{
    return p_pxSelf->IsForestBlock(p_iX, p_iY);
}

bool ZslNative_CForestClnMgr_LoadForestConfig(cln::CForestClnMgr* p_pxSelf, const YStr& p_ksrFilename)
{
    return p_pxSelf->LoadForestConfig(p_ksrFilename);
}

bool ZslNative_CForestClnMgr_SaveForestConfig(cln::CForestClnMgr* p_pxSelf, const YStr& p_ksrFilename)
{
    // In the level editor the manager gets the name just as the script gave it and works out the
    // location itself. In each other case the name must first be resolved through the script
    // paths.
    if (!ScriptsWriteThroughTheirRoots()) {
        return p_pxSelf->SaveForestConfig(p_ksrFilename);
    }
    YStr sPath;
    // A name the resolver rejects ends the save here: it is logged, false is returned and the
    // manager is never asked to write.
    if (!CZslScriptPaths::ResolveFile(p_ksrFilename.c_str(), true, sPath)) {
        ZEM::LogPrint(cln::CForestClnMgr::kpkChannel, kiLogWarn, "SaveForestConfig: '%s' refused",
                      p_ksrFilename.c_str());
        return false;
    }
    // The resolved path goes to SaveForestConfigTo, not to SaveForestConfig, which is given plain
    // script names. Swapping the two would hand a resolved path to the call that expects a name.
    return p_pxSelf->SaveForestConfigTo(sPath);
}

bool ZslNative_CForestClnMgr_SetTreeObjects(cln::CForestClnMgr* p_pxSelf, int32_t p_iIndex,
                                            const YStr& p_ksrTreeObjName, const YStr& p_ksrTrunkObjName,
                                            const Vec3& p_kvrSize)
{
    return p_pxSelf->SetTreeObjects(p_iIndex, p_ksrTreeObjName, p_ksrTrunkObjName, p_kvrSize);
}

void ZslNative_CForestClnMgr_TemporaryEnableRendering(cln::CForestClnMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->TemporaryEnableRendering(p_bEnable);
}

void ZslNative_CForestClnMgr_UpdateObjInfos(cln::CForestClnMgr* p_pxSelf)
{
    p_pxSelf->UpdateObjInfos();
}

// Makes a separate record that is not entered into the forest here, whereas GetObjInfo returns the
// pointer the manager gives for an index.
cln::CForestClnMgr::CForestObjInfo* ZslNative_CForestClnMgr_CForestObjInfo_constructor(CClassInstance*)
{
    return new cln::CForestClnMgr::CForestObjInfo();
}

cln::CForestClnMgr::CForestDecoInfo* ZslNative_CForestClnMgr_CForestDecoInfo_constructor(CClassInstance*)
{
    return new cln::CForestClnMgr::CForestDecoInfo();
}

// ---- CClientInventory ----
bool ZslNative_CClientInventory_Check(CClientInventory* p_pxSelf, const CFourCC& p_xFourCC)
{
    return p_pxSelf->Check(p_xFourCC);
}

int32_t ZslNative_CClientInventory_Count(CClientInventory* p_pxSelf)
{
    return p_pxSelf->Count();
}

int32_t ZslNative_CClientInventory_FindItem(CClientInventory* p_pxSelf, const CClntHndl& p_hItem)
{
    return p_pxSelf->FindItem(p_hItem);
}

// The null handle outside the list.
CClntHndl ZslNative_CClientInventory_GetItem(CClientInventory* p_pxSelf, int32_t p_iIndex)
{
    return p_pxSelf->GetItem(p_iIndex);
}

int32_t ZslNative_CClientInventory_GetSize(CClientInventory* p_pxSelf)
{
    return p_pxSelf->GetSize();
}

// The object keeps its inventory; scripts read it.
CClientInventory* ZslNative_CObj_GetInventory(ZEM::CObjBase* p_pxSelf)
{
    // The slot receives the shared base type, so the client object is fetched first; if there is
    // none, the script gets null instead of an inventory.
    CObj* pxObj = bnd::ClientObj(p_pxSelf);
    // The cast is there because the object returns its inventory as const while the slot's return
    // type is not. The pointer belongs to the object, so the caller must not delete it.
    return pxObj != nullptr ? const_cast<CClientInventory*>(pxObj->GetInventory()) : nullptr;
}

// ---- CDiplomacyClnMgr ----
int32_t ZslNative_CDiplomacyClnMgr_GetMyOpinion(cln::CDiplomacyClnMgr* p_pxSelf, int32_t p_iOwnerId)
{
    return p_pxSelf->GetMyOpinion(p_iOwnerId);
}

int32_t ZslNative_CDiplomacyClnMgr_GetTheirOpinion(cln::CDiplomacyClnMgr* p_pxSelf, int32_t p_iOwnerId)
{
    return p_pxSelf->GetTheirOpinion(p_iOwnerId);
}

// Of the two opinions only one's own can be set through these natives; the other side's can only
// be read.
void ZslNative_CDiplomacyClnMgr_SetMyOpinion(cln::CDiplomacyClnMgr* p_pxSelf, int32_t p_iOwnerId, int32_t p_iOpinion)
{
    p_pxSelf->SetMyOpinion(p_iOwnerId, p_iOpinion);
}

// ---- CIdiObjMgrClient ----
// The destructor slot empties the grid, also on the application's manager.
void ZslNative_CIdiObjMgrClient_destructor(cln::CIdiObjMgrClient* p_pxSelf)
{
    // The object itself is not deleted, so other holders of the pointer still have a live manager,
    // though an emptied one.
    p_pxSelf->Clear();
}

void ZslNative_CIdiObjMgrClient_SetRenderFlag(cln::CIdiObjMgrClient* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetRenderFlag(p_bValue);
}

// ---- CGfxMgr: its wrappers always show the client's graphic sets ----
namespace {

// Undoes the conversion made by the graphic-set getter. The cast is unchecked and the result is
// dereferenced at once, so the pointer must be non-null and must really be the client's class.
cln::CGfxMgr& ClientGfx(ZEM::CGfxMgrBase* p_pxSelf)
{
    return *static_cast<cln::CGfxMgr*>(p_pxSelf);
}

}  // namespace

void ZslNative_CGfxMgr_DisableTextureDetailTable(ZEM::CGfxMgrBase* p_pxSelf)
{
    ClientGfx(p_pxSelf).DisableTextureDetailTable();
}

void ZslNative_CGfxMgr_EnableTextureDetailTable(ZEM::CGfxMgrBase* p_pxSelf)
{
    ClientGfx(p_pxSelf).EnableTextureDetailTable();
}

int32_t ZslNative_CGfxMgr_GetCurrentAdapterIndex(ZEM::CGfxMgrBase* p_pxSelf)
{
    return ClientGfx(p_pxSelf).GetCurrentAdapterIndex();
}

int32_t ZslNative_CGfxMgr_GetGfxAdapterCount(ZEM::CGfxMgrBase* p_pxSelf)
{
    return ClientGfx(p_pxSelf).GetGfxAdapterCount();
}

bool ZslNative_CGfxMgr_GetGfxAdapterInfo(ZEM::CGfxMgrBase* p_pxSelf, int32_t p_iAdapter, bool* po_brPrimary,
                                         YStr* po_srDesc)
{
    // Locals take the answer so that null outputs are possible and a failed query changes nothing
    // at the caller.
    bool bPrimary = false;
    YStr sDesc;
    // An adapter the manager does not report on ends here with false, before any output is
    // written.
    if (!ClientGfx(p_pxSelf).GetGfxAdapterInfo(p_iAdapter, bPrimary, sDesc)) {
        return false;
    }
    if (po_brPrimary != nullptr) {
        *po_brPrimary = bPrimary;
    }
    if (po_srDesc != nullptr) {
        *po_srDesc = sDesc;
    }
    return true;
}

// The mode index counts within the given adapter, so the same index can mean another resolution on
// another adapter.
bool ZslNative_CGfxMgr_GetGfxAdapterMode(ZEM::CGfxMgrBase* p_pxSelf, int32_t p_iAdapter, int32_t p_iModeIndex,
                                         int32_t* po_irWidth, int32_t* po_irHeight)
{
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    // Width and height are handed out only if the manager accepts both indices; on false the
    // caller's variables keep their old values and must not be taken as a mode.
    if (!ClientGfx(p_pxSelf).GetGfxAdapterMode(p_iAdapter, p_iModeIndex, iWidth, iHeight)) {
        return false;
    }
    // The two sizes are written independently: with a null height pointer, a 1024 by 768 mode
    // still delivers 1024 and returns true.
    if (po_irWidth != nullptr) {
        *po_irWidth = iWidth;
    }
    if (po_irHeight != nullptr) {
        *po_irHeight = iHeight;
    }
    return true;
}

float ZslNative_CGfxMgr_GetTextureDetailLevel(ZEM::CGfxMgrBase* p_pxSelf)
{
    return ClientGfx(p_pxSelf).GetTextureDetailLevel();
}

void ZslNative_CGfxMgr_ResetTextures(ZEM::CGfxMgrBase* p_pxSelf)
{
    ClientGfx(p_pxSelf).ResetTextures();
}
