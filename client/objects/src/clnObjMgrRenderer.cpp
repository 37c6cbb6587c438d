/*
 * Draws and hit-tests the manager's objects through the engine's object renderer. Draws and mesh
 * picks first copy a render state into the engine's fields with ApplyState, then hand the graphic
 * over together with the object's engine instance, if it has one. Hit tests share the pick records
 * kept by m_rxMgr, from which SetHitResult strikes the objects that were missed. GetLinkPose reads
 * frames already stored in the instance and computes none itself.
 */
#include "clnObjects/clnObjMgrRenderer.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLinks.h"
#include "clnObjects/clnObjMgr.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjMaterials.h"

#include <algorithm>
#include <cstring>

namespace cln {

namespace {

// The LOD level's own bits stay the render mode's.
constexpr uint32_t kiLevelBits = 0x1Fu;

// The object's visibility bits and the reflection's pool as the engine
// instance reads them.
Vesk::CGfxInstance* DrawInstance(CObj& p_rxObj, Vesk::CScratchBufferPool* p_pxPool)
{
    p_rxObj.CreateGfxInstance();
    CObjGfxInstance* pxInst = p_rxObj.UseGfxInstance();
    // The instance can still be missing after the create call; the object is then drawn without
    // one.
    if (pxInst == nullptr) {
        return nullptr;
    }
    Vesk::CGfxInstance& rxGfx = pxInst->m_xGfx;
    // Written on each draw, so the instance follows the pool in use now and not one from an
    // earlier draw.
    rxGfx.m_pxScratch = p_pxPool;
    rxGfx.m_bHasPartBits = p_rxObj.HasPartMask();
    // Without a mask the old bits stay in m_vbParts, and the false flag is what marks them as not
    // in force.
    if (rxGfx.m_bHasPartBits) {
        rxGfx.m_vbParts = p_rxObj.GetPartMask();
    }
    return &rxGfx;
}

}  // namespace

void CObjMgrRenderer::ApplyState(const TObjRenderState& p_krState)
{
    // The low five bits stay as they are and the rest comes from the state: a mask of 0x03 and a
    // state of 0xFFE4 give 0xFFE3.
    m_iLodMask = (m_iLodMask & kiLevelBits) | (p_krState.m_dwMask0 & ~kiLevelBits);
    m_iExclusionMask = p_krState.m_dwMask1;
    m_iPartyColor = p_krState.m_iColorEntry;
    m_bParticlesAllowed = p_krState.m_bSwitchA;
    m_bSpeedLinesAllowed = p_krState.m_bSwitchB;
    // Two separate members share this name, so the flag set on the object interface has to be
    // copied for the engine's renderer to see it.
    Vesk::CGFXObjRenderer::m_bShadowPass = IObjRenderer::m_bShadowPass;
    // Collisions as configured; the stream key's bit 0x80000 switches them
    // off for the object's cloth alone.
    EnableClothCollision(true);
}

// Draws one call with the state it carries, not with m_xState. An unknown graphic id or a missing
// graphic manager draws nothing and leaves the current state alone.
void CObjMgrRenderer::RenderComponent(const TObjDrawCall& p_krCall)
{
    const Vesk::CGeneralObject* pkObject = m_pxObjMgr != nullptr ? m_pxObjMgr->GetObject(p_krCall.m_iGfxID) : nullptr;
    if (pkObject == nullptr) {
        return;
    }
    ApplyState(p_krCall.m_xState);
    // Attached graphics have no engine instance of their own yet.
    Vesk::CGfxInstance* pxInst = p_krCall.m_pxObj != nullptr && p_krCall.m_iAttached < 0
                                     ? DrawInstance(*p_krCall.m_pxObj, m_pxScratchPool)
                                     : nullptr;
    // The low three bits become separate switches: a value of 5 gives true, false, true.
    const uint8_t byBits = p_krCall.m_byCategoryBits;
    RenderComponent(*pkObject, nullptr, p_krCall.m_iFrame, p_krCall.m_xTransform.m, -1.0f, pxInst, 1.0f,
                    (byBits & 1) != 0, (byBits & 2) != 0, (byBits & 4) != 0, p_krCall.m_pxObj,
                    p_krCall.m_iPassValue != 0, p_krCall.m_bDynamic, static_cast<uint32_t>(p_krCall.m_iRenderFlags),
                    static_cast<uint32_t>(p_krCall.m_iChildPassValue));
}

// Draws a bare graphic that belongs to no object, so it uses the renderer's own m_xState and
// passes neither object nor instance.
void CObjMgrRenderer::RenderObject(int32_t p_iGfxID, const Mat4& p_krMatrix)
{
    ApplyState(m_xState);
    RenderObject(p_iGfxID, p_krMatrix.m, -1.0f, nullptr, 1.0f, false, false, false, nullptr, false, false, 0, 0);
}

// Copies a link's stored frame. On false po_rxPose is left unwritten, so the caller must not read
// it unless it was set before.
bool CObjMgrRenderer::GetLinkPose(const CObj& p_krObj, int32_t p_iLinkIndex, Mat4& po_rxPose)
{
    const CObjGfxInstance* pkInst = p_krObj.GetGfxInstance();
    if (pkInst == nullptr || p_iLinkIndex < 0 || p_iLinkIndex >= Vesk::CGfxInstance::kiLinkMap) {
        return false;
    }
    const Vesk::CGfxInstance& krGfx = pkInst->m_xGfx;
    // The map turns a link index into a position in m_vxLinks. An entry may be marked as no link,
    // or point past the records now held, so both are checked before the access.
    const uint8_t byRecord = krGfx.m_aiLinkMap[p_iLinkIndex];
    if (byRecord == Vesk::CGfxInstance::kiNoLink || byRecord >= krGfx.m_vxLinks.size()) {
        return false;
    }
    const Vesk::SGfxLinkRecord& krLink = krGfx.m_vxLinks[byRecord];
    // A record that has not been evaluated holds no usable frame yet.
    if (krLink.m_iEvaluated == 0) {
        return false;
    }
    // A raw copy of the whole matrix: m_afFrame has to be at least as large as Mat4's m and share
    // its element order.
    std::memcpy(po_rxPose.m, krLink.m_afFrame, sizeof po_rxPose.m);
    return true;
}

// Returns the material's id, or -1 when the device, its material source or its cache is absent or
// the index does not fit. Cut to 16 bits, 0x10002 would read as slot 2.
int32_t CObjMgrRenderer::TouchMaterial(const Vesk::SMaterialList& p_krList, int32_t p_iIndex)
{
    Vesk::IObjRenderDevice* pxDevice = GetDevice();
    Vesk::IObjMaterialSource* pxSource = pxDevice != nullptr ? pxDevice->ObjectMaterials() : nullptr;
    Vesk::CObjMaterialCache* pxCache = pxDevice != nullptr ? pxDevice->ObjectMaterialCache() : nullptr;
    // The resolver reads a 16-bit slot: a larger index would alias a small one.
    if (pxSource == nullptr || pxCache == nullptr || p_iIndex < 0 || p_iIndex > 0xFFFF) {
        return -1;
    }
    return Vesk::CGeneralMaterials::GetMaterialID(p_krList, *pxSource, *pxCache, static_cast<uint32_t>(p_iIndex),
                                                  false);
}

bool CObjMgrRenderer::IsInHitTestList(const CObj& p_krObj)
{
    const std::vector<TObjPickRecord>& krvRecords = m_rxMgr.UsePickRecords();
    return std::any_of(krvRecords.begin(), krvRecords.end(),
                       [&p_krObj](const TObjPickRecord& p_krRecord) { return p_krRecord.m_pxObj == &p_krObj; });
}

// Tests the object's mesh with the masks in m_xState, so these must be set before the call. An
// object whose graphic is unknown counts as missed.
bool CObjMgrRenderer::HitTestMesh(const CObj& p_krObj, bool p_bPrecise)
{
    const Vesk::CGeneralObject* pkObject = m_pxObjMgr != nullptr ? m_pxObjMgr->GetObject(p_krObj.GetGfxID()) : nullptr;
    if (pkObject == nullptr) {
        return false;
    }
    // The masks the pick tests set select the components as for a draw.
    ApplyState(m_xState);
    // Takes the instance as it is and, unlike DrawInstance, creates none; null is passed on when
    // the object has not got one.
    const CObjGfxInstance* pkInst = p_krObj.GetGfxInstance();
    // Objects are drawn without an animation state, so no time picks a key.
    return PickComponent(*pkObject, nullptr, 0, p_krObj.GetRenderTransform().m, nullptr,
                         pkInst != nullptr ? &pkInst->m_xGfx : nullptr, p_bPrecise);
}

// A hit changes nothing; a miss removes all records of the object. This shifts the manager's
// vector, so it must not be called while looping over those records.
void CObjMgrRenderer::SetHitResult(const CObj& p_krObj, bool p_bHit)
{
    if (p_bHit) {
        return;
    }
    std::vector<TObjPickRecord>& rvxRecords = m_rxMgr.UsePickRecords();
    // The remaining records keep their order: with A, B, A and a miss on A, just B is left.
    rvxRecords.erase(
        std::remove_if(rvxRecords.begin(), rvxRecords.end(),
                       [&p_krObj](const TObjPickRecord& p_krRecord) { return p_krRecord.m_pxObj == &p_krObj; }),
        rvxRecords.end());
}

}  // namespace cln
