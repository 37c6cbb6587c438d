// The natives of "CWallMapCln" and "CObjMgr.CRangeMarker": the client wall
// map's tool and debug views, and the range markers scripts make or get
// from the object manager.
#include "bndClient.zslbind.h"
#include "clnObjects/clnObj.h"

namespace {

// Connects scripts to the client wall map and to range markers. Wall planning fills a wall record
// that the caller owns; the same record type then serves to look up, preview or show the placement
// of a wall. Preview colours arrive as untyped pointers and become ARGB numbers here, with null
// turning into 0. Markers are allocated here with fixed starting values and handed out, and may
// then be tied to a client object.
uint32_t BndColorOf(const void* p_pkBytes)
{
    // A null pointer gives the same 0 as a colour whose four channels are all zero, so the wall
    // map cannot tell the two apart.
    return p_pkBytes != nullptr ? static_cast<const YColor*>(p_pkBytes)->GetARGB() : 0u;
}

}  // namespace

// The wall record is taken by reference and can carry an earlier plan; the tile count tells the
// wall map how much of it still holds. A caller that passes a count above 0 must therefore hand in
// the record of its previous call.
bool ZslNative_CWallMapCln_CalcWall(cln::CWallMapCln* p_pxSelf, int32_t p_iOwner, const YStr& p_ksrClass,
                                    const Vec3& p_kvrStart, const Vec3& p_kvrEnd, ZEM::CWallDesc& po_xrWall,
                                    int32_t p_iNumValidTiles)
{
    return p_pxSelf->CalcWall(p_iOwner, p_ksrClass, p_kvrStart, p_kvrEnd, po_xrWall, p_iNumValidTiles);
}

// Without a count nothing of the record's earlier plan is kept.
bool ZslNative_CWallMapCln_CalcWall_2(cln::CWallMapCln* p_pxSelf, int32_t p_iOwner, const YStr& p_ksrClass,
                                      const Vec3& p_kvrStart, const Vec3& p_kvrEnd, ZEM::CWallDesc& po_xrWall)
{
    return p_pxSelf->CalcWall(p_iOwner, p_ksrClass, p_kvrStart, p_kvrEnd, po_xrWall, 0);
}

void ZslNative_CWallMapCln_EnableGridRendering(cln::CWallMapCln* p_pxSelf, bool p_bEnabled)
{
    p_pxSelf->EnableGridRendering(p_bEnabled);
}

void ZslNative_CWallMapCln_EnableMapRendering(cln::CWallMapCln* p_pxSelf, bool p_bEnabled)
{
    p_pxSelf->EnableMapRendering(p_bEnabled);
}

void ZslNative_CWallMapCln_EnablePassageRendering(cln::CWallMapCln* p_pxSelf, bool p_bEnabled)
{
    p_pxSelf->EnablePassageRendering(p_bEnabled);
}

bool ZslNative_CWallMapCln_GetGridRenderingEnabled(cln::CWallMapCln* p_pxSelf)
{
    return p_pxSelf->GetGridRenderingEnabled();
}

bool ZslNative_CWallMapCln_GetMapRenderingEnabled(cln::CWallMapCln* p_pxSelf)
{
    return p_pxSelf->GetMapRenderingEnabled();
}

bool ZslNative_CWallMapCln_GetPassageRendering(cln::CWallMapCln* p_pxSelf)
{
    return p_pxSelf->GetPassageRendering();
}

ZEM::CObjBase* ZslNative_CWallMapCln_GetWall(cln::CWallMapCln* p_pxSelf, const ZEM::CWallDesc& p_krxWall)
{
    return p_pxSelf->GetWall(p_krxWall);
}

// The instance is ignored because the lookup is static: the answer depends on the class name
// alone, not on the wall map it is asked of.
uint32_t ZslNative_CWallMapCln_GetWallClass(cln::CWallMapCln*, const YStr& p_ksrClass)
{
    return static_cast<uint32_t>(cln::CWallMapCln::GetWallClass(p_ksrClass));
}

CGhost* ZslNative_CWallMapCln_PreviewWall(cln::CWallMapCln* p_pxSelf, const ZEM::CWallDesc& p_krxWall,
                                          const YStr& p_ksrGfx, const void* p_xColorA, int32_t p_iNumA,
                                          const void* p_xColorB)
{
    // Either colour may be null and then goes in as 0; the count between them belongs to the first
    // colour's parameters and is passed unchecked.
    return p_pxSelf->PreviewWall(p_krxWall, p_ksrGfx, BndColorOf(p_xColorA), p_iNumA, BndColorOf(p_xColorB));
}

CGhost* ZslNative_CWallMapCln_PreviewWall_2(cln::CWallMapCln* p_pxSelf, const ZEM::CWallDesc& p_krxWall,
                                            const YStr& p_ksrGfx, const void* p_xColor)
{
    // The count and second colour are left to the wall map's shorter call; no values for them are
    // chosen here.
    return p_pxSelf->PreviewWall(p_krxWall, p_ksrGfx, BndColorOf(p_xColor));
}

void ZslNative_CWallMapCln_ShowPlacement(cln::CWallMapCln* p_pxSelf, const ZEM::CWallDesc& p_krxWall,
                                         const Vec3& p_kvrPos)
{
    p_pxSelf->ShowPlacement(p_krxWall, p_kvrPos);
}

// A script's marker starts hidden at the origin, zero sized, both colours
// opaque black.
cln::CRangeMarker* ZslNative_CObjMgr_CRangeMarker_constructor(CClassInstance*)
{
    // The new marker is returned as a raw pointer and no copy of it is kept here.
    auto* pxMarker = new cln::CRangeMarker();
    pxMarker->m_vPos = Vec3(0.0f, 0.0f, 0.0f);
    // Starting hidden lets a script set position, range, widths and colours before it turns the
    // marker on.
    pxMarker->m_bVisible = false;
    pxMarker->m_fRange = 0.0f;
    pxMarker->m_fWidth1 = 0.0f;
    pxMarker->m_fWidth2 = 0.0f;
    // Both colours use the wall map's own constant, so a change to it also changes how new markers
    // start.
    pxMarker->m_xColor1 = YColor(cln::CWallMapCln::kdwOpaqueBlack);
    pxMarker->m_xColor2 = YColor(cln::CWallMapCln::kdwOpaqueBlack);
    return pxMarker;
}

ZEM::CObjBase* ZslNative_CObjMgr_CRangeMarker_GetObject(cln::CRangeMarker* p_pxSelf)
{
    return p_pxSelf->GetObject();
}

// Every CObj wrapper shows a client object.
void ZslNative_CObjMgr_CRangeMarker_SetObject(cln::CRangeMarker* p_pxSelf, ZEM::CObjBase* p_pxObj)
{
    // The downcast has no runtime check, so the object must really be a CObj. Null stays null
    // through the cast and reaches the marker as such.
    p_pxSelf->SetObject(static_cast<CObj*>(p_pxObj));
}
