/*
 * Gives the forest code its access to the app: graphic entries, textures, time, data folder and
 * renderer. ApplyClasses() carries a table of tree and deco classes into the renderer's own slots,
 * turning each graphic number into a model ID on the way.
 */
#include "clnApp/win/clnForestAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/landscape/win/veskForestRenderer.h"
#include "veskGfx/win/veskEngineModuleSet.h"

#include <windows.h>

namespace cln {

namespace {

void ForestApplySize(const Vec3& p_krvSize, Vesk::SForestKind& po_rxKind)
{
    // Only a size of zero on all three axes means "not given" and keeps the slot's present size.
    // (2, 0, 5) is applied in full, with a depth of 0.
    if (p_krvSize.x == 0.0f && p_krvSize.y == 0.0f && p_krvSize.z == 0.0f) {
        return;
    }
    po_rxKind.m_fWidth = p_krvSize.x;
    po_rxKind.m_fDepth = p_krvSize.y;
    // z is the height here and y the depth.
    po_rxKind.m_fHeight = p_krvSize.z;
}

}  // namespace

int32_t CForestAppHost::FindGfxEntry(const YStr& p_krsAlias) const
{
    int32_t iSet = -1;
    int32_t iEntry = -1;
    if (p_krsAlias.IsEmpty() || !m_rxApp.GetObjMgr().GetGfxMgr().FindGraphicSetEntry(p_krsAlias, iSet, iEntry)) {
        return -1;
    }
    // Packs both numbers into one, the set in the upper 16 bits: set 2, entry 5 gives 0x20005, or
    // 131077. The mask keeps a large entry number from spilling into the set. -1 is kept for "not
    // found".
    return (iSet << 16) | (iEntry & 0xFFFF);
}

int32_t CForestAppHost::LoadTexture(const YStr& p_krsName)
{
    return m_rxApp.GetEngineModules().GetTextureMgr().LoadTexture(p_krsName.c_str(), 0, false, 0, 0);
}

int64_t CForestAppHost::GetTimeMs() const
{
    // Milliseconds since Windows started, not the time of day, so only differences between two
    // calls mean anything.
    return static_cast<int64_t>(GetTickCount64());
}

YStr CForestAppHost::GetDataRoot() const
{
    return m_rxApp.GetDataRoot();
}

Vesk::CModule* CForestAppHost::GetRenderer()
{
    return &m_rxApp.GetEngineModules().GetForestRenderer();
}

void CForestAppHost::ApplyClasses(const SForestClassTable& p_krTable)
{
    const CGfxMgr& krGfx = m_rxApp.GetObjMgr().GetGfxMgr();
    Vesk::CForestDraw& rxDraw = m_rxApp.GetEngineModules().GetForestRenderer().Trees();
    // Class i of the table always fills slot i of the renderer, so the renderer's arrays must hold
    // at least kiTrees and kiDecos entries.
    for (int32_t i = 0; i < SForestClassTable::kiTrees; ++i) {
        const SForestClassTable::STree& krTree = p_krTable.m_axTrees[i];
        rxDraw.m_axTrees[i].m_iModel = krGfx.GetDescID(krTree.m_iStandard);
        // Trees carry a second model, the stump, for their other state; the decos below have just
        // one.
        rxDraw.m_axTrees[i].m_iModelState1 = krGfx.GetDescID(krTree.m_iStump);
        ForestApplySize(krTree.m_vSize, rxDraw.m_axTrees[i]);
    }
    for (int32_t i = 0; i < SForestClassTable::kiDecos; ++i) {
        rxDraw.m_axBushes[i].m_iModel = krGfx.GetDescID(p_krTable.m_axDecos[i].m_iStandard);
        ForestApplySize(p_krTable.m_axDecos[i].m_vSize, rxDraw.m_axBushes[i]);
    }
}

}  // namespace cln
