// RenderComponent: set-up of one object's draw and the walk over its
// components, with the kinds drawn elsewhere handed on.
#include "veskGfx/objects/veskObjRenderPass.h"

#include "veskCore/veskConfig.h"
#include "veskCore/veskObjRendererIf.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"

#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yTweakHub.h"

#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

// "Rendering/PartyColor" Level1..Level4, read once per process.
const float* PassPartyColourLevels()
{
    static float s_afLevels[4] = {};
    static bool s_bRead = false;
    if (!s_bRead) {
        const char* apkKeys[4] = {"Level1", "Level2", "Level3", "Level4"};
        // Distance limits for PartyColourLevel, which stops at the first one above the view
        // distance. They have to rise from Level1 to Level4, or a later level could never be
        // chosen.
        const double afDefaults[4] = {15.0, 30.0, 45.0, 60.0};
        for (int32_t i = 0; i < 4; ++i) {
            s_afLevels[i] =
                static_cast<float>(CVeskConfig::GetFloat("Rendering/PartyColor", apkKeys[i], afDefaults[i]));
        }
        s_bRead = true;
    }
    return s_afLevels;
}

// The tweak is given the address of the static flag, so a change made through it is seen at the
// next call. It is created on the first call, which Attached makes only for a bill cloud in a
// shadow pass.
bool& PassSkipBillcloudShadow()
{
    static bool s_bSkip = false;
    static YTweakBool s_xTweak("ShadowTweaks", "bSkipBillcloudShadow", &s_bSkip);
    return s_bSkip;
}

}  // namespace

// Keeps references to the renderer and the object, so both must outlive the pass. RenderComponent
// builds one on the stack for each call and fills in the public fields before Run.
CObjRenderPass::CObjRenderPass(CGFXObjRenderer& p_rxRenderer, const CGeneralObject& p_krObject)
    : m_rxRenderer(p_rxRenderer), m_krObject(p_krObject)
{
}

// Set-up comes first because the walk reads the keys, pose slots and evaluated marks it prepares.
// Components are drawn in index order, so a skeleton's pose is ready only for components after it.
void CObjRenderPass::Run()
{
    SetUp();
    for (int32_t i = 0; i < m_krObject.NumComponents(); ++i) {
        DrawComponent(i);
    }
    DrawMarkers();
    if (m_rxRenderer.m_pxDevice != nullptr) {
        m_rxRenderer.m_pxDevice->SetDefaultMaterial();
    }
}

// Turns the raw arguments into the values the walk uses. The view distance has to be settled
// before the party colour level, the object shading and the sort key, which all read it.
void CObjRenderPass::SetUp()
{
    const char* pkName = SObjStr::Text(m_krObject.m_xName);
    SetCurrentObjectName(pkName != nullptr ? pkName : "");
    IObjRenderDevice* pxDevice = m_rxRenderer.m_pxDevice;
    const bool bShader = pxDevice != nullptr && pxDevice->IsDynamicMeshShader();
    // Both flags can only be turned off here: dynamic drawing needs the dynamic mesh shader, and
    // caching needs a client object.
    m_bDynamic = m_bDynamic && bShader;
    m_bCacheable = m_bCacheable && m_pkClientObject != nullptr;
    SetUpInstance();
    // -1 stands for a distance the caller did not give. It is then measured from the eye to the
    // world matrix's translation; if the device has no eye to give, it stays -1 for the steps
    // below.
    if (m_fViewDistance == -1.0f) {
        float afEye[3] = {};
        if (pxDevice != nullptr && pxDevice->GetCameraEye(afEye)) {
            const float fX = m_afWorld[12] - afEye[0], fY = m_afWorld[13] - afEye[1], fZ = m_afWorld[14] - afEye[2];
            m_fViewDistance = std::sqrt(fX * fX + fY * fY + fZ * fZ);
        }
    }
    PartyColourLevel();
    if (!m_rxRenderer.m_bViewLighting) {
        m_rxRenderer.UpdateViewLighting();
    }
    m_rxRenderer.SetupObjectShading(m_krObject.m_iHasBills, m_fViewDistance, m_fShading);
    // The marks are cleared for each call. The poses outlive it, and without this a pose left from
    // another object could pass for this one's.
    m_vbEvaluated.assign(static_cast<size_t>(m_krObject.NumComponents()), false);
    std::vector<SObjPose>& rvxPoses = ObjPoses();
    // The pose list is shared by the process and only grows, so slots beyond this object's count
    // may hold poses of other objects.
    if (rvxPoses.size() < m_krObject.m_iSkeletonSlots) {
        rvxPoses.resize(m_krObject.m_iSkeletonSlots);
    }
    for (SObjPose& rxPose : rvxPoses) {
        // The saved index is cleared in all slots, not just this object's.
        rxPose.m_iSaved = -1;
    }
    ComputeKey();
    if (pxDevice != nullptr) {
        pxDevice->CountObject(m_rxRenderer.m_iLodLevel);
    }
}

// Prepares the instance's per-object state. An object drawn without an instance has none, and the
// pass goes on without it.
void CObjRenderPass::SetUpInstance()
{
    if (m_pxInstance == nullptr) {
        return;
    }
    CGfxInstance& rxInst = *m_pxInstance;
    // An instance last used with another object still holds that object's resources, and they are
    // released before it is tied to the new one. A first use, with a null pointer, has nothing to
    // release.
    if (rxInst.m_pkObject != &m_krObject && rxInst.m_pkObject != nullptr) {
        const CModuleMgr* pkMgr = m_rxRenderer.GetMgr();
        rxInst.Release(pkMgr != nullptr ? pkMgr->GetGlobalList() : CModuleList());
    }
    rxInst.m_pkObject = &m_krObject;
    // On a reset request the box is emptied and the inverse of the current world matrix is stored
    // with it. The shadow pass leaves the bounds alone, so the request waits for a normal pass.
    if ((rxInst.m_xBounds.m_iFlags & SGfxBounds::kiReset) != 0 && !m_rxRenderer.m_bShadowPass) {
        for (int32_t i = 0; i < 3; ++i) {
            rxInst.m_xBounds.m_afMin[i] = 0.0f;
            rxInst.m_xBounds.m_afMax[i] = 0.0f;
        }
        Mat4 xWorld;
        std::memcpy(xWorld.m, m_afWorld, sizeof xWorld.m);
        Mat4 xInverse;
        xWorld.Invert(xInverse);
        std::memcpy(rxInst.m_xBounds.m_afMatrix, xInverse.m, sizeof xInverse.m);
    }
    // Links start each call as not evaluated, so a result of an earlier draw is not taken for a
    // current one.
    for (SGfxLinkRecord& rxLink : rxInst.m_vxLinks) {
        rxLink.m_iEvaluated = 0;
    }
}

void CObjRenderPass::PartyColourLevel()
{
    // A level already set is kept; only -1 asks for a new one. The level is stored in the
    // renderer, where ObjectMaterialID packs it into material IDs.
    if (m_rxRenderer.m_iPartyColorLevel != -1) {
        return;
    }
    const float* pkLevels = PassPartyColourLevels();
    int32_t iLevel = 0;
    // Counts the limits the distance has reached. With the default limits a distance of 20 gives
    // level 1, exactly 15 also gives 1, and 60 or more gives 4. An unknown distance of -1 gives 0.
    while (iLevel < 4 && !(m_fViewDistance < pkLevels[iLevel])) {
        ++iLevel;
    }
    m_rxRenderer.m_iPartyColorLevel = iLevel;
}

void CObjRenderPass::ComputeKey()
{
    bool& rbB = m_abFlags[1];
    bool& rbC = m_abFlags[2];
    // Beyond the clip distance the second and third flags are cleared, unless the first flag is
    // set or both of them are. The references write to the pass's own flags, so the change lasts
    // for the rest of the call.
    if (m_fViewDistance > m_rxRenderer.m_fClipDistance && !m_abFlags[0] && !(rbB && rbC)) {
        rbB = false;
        rbC = false;
    }
    // The three flags go into bits 20 to 22 of the low key. First and third set gives 1 | 4 = 5,
    // that is 0x500000. They are ORed in, so bits the caller already set there remain.
    const uint32_t iBits = uint32_t(m_abFlags[0]) | uint32_t(rbB) << 1 | uint32_t(rbC) << 2;
    m_iKeyLo |= iBits << 20;
    IObjRenderDevice* pxDevice = m_rxRenderer.m_pxDevice;
    // Only prepares the bit; DrawComponent adds it to the high key for the components of the
    // object that carry the matching flag.
    if (m_krObject.m_iKind == CFourCC("RIVR").GetValue() && pxDevice != nullptr && pxDevice->GetShaderVersion() >= 20) {
        m_iRiverBit = 1u << 20;
    }
}

bool ObjComponentShown(uint32_t p_iLodMask, uint32_t p_iExclusion, const CGfxInstance* p_pkInstance, int32_t p_iIndex,
                       uint32_t p_iFlags, float po_afOffset[3])
{
    // Zeroed before the first return, so the caller finds a defined offset whatever the result.
    po_afOffset[0] = po_afOffset[1] = po_afOffset[2] = 0.0f;
    // All bits of the LOD mask must be present, but a single exclusion bit is enough to hide. With
    // a mask of 3, a component whose flags hold only bit 0 is not shown.
    if ((p_iFlags & p_iLodMask) != p_iLodMask || (p_iFlags & p_iExclusion) != 0) {
        return false;
    }
    if (p_pkInstance == nullptr) {
        return true;
    }
    if (!p_pkInstance->IsPartVisible(p_iIndex)) {
        return false;
    }
    p_pkInstance->GetOffset(p_iIndex, po_afOffset);
    // The hidden marker is the lowest float value, stored as the z offset and compared exactly. It
    // must be filtered out here, or it would be added to a mesh's translation.
    return po_afOffset[2] != CObjRenderPass::kfHidden;
}

// Tracks are indexed like components. Where there is no binding, track, frame or data, the result
// is a null pointer with key 0, which the draw methods take as not animated.
SObjAnimKey ObjAnimKeyOf(const SObjAnimState* p_pkAnim, int32_t p_iAnimTime, int32_t p_iIndex)
{
    SObjAnimKey xKey;
    if (p_pkAnim == nullptr || p_pkAnim->m_pkBinding == nullptr) {
        return xKey;
    }
    const SRelArray& krTracks = p_pkAnim->m_pkBinding->m_xTracks;
    if (krTracks.IsEmpty() || p_iIndex >= krTracks.m_iCount) {
        return xKey;
    }
    const auto* pkTrack = reinterpret_cast<const STrackRef*>(krTracks.Item(p_iIndex, int32_t(sizeof(STrackRef))));
    const int32_t iKeys = pkTrack->m_iFrames;
    // Also guards the modulo below against a division by zero.
    if (iKeys <= 0 || pkTrack->m_xAnim.IsNone()) {
        return xKey;
    }
    xKey.m_pkData = pkTrack->m_xAnim.Get();
    // The time wraps around the track's length. With 30 frames, time 65 gives key 5; time -1
    // leaves a remainder of -1 and becomes key 29. The key is thus never negative, and later
    // checks test only its upper end.
    const int32_t iKey = p_iAnimTime % iKeys;
    xKey.m_iKey = iKey < 0 ? iKey + iKeys : iKey;
    return xKey;
}

bool CObjRenderPass::Visible(int32_t p_iIndex, uint32_t p_iFlags, float po_afOffset[3]) const
{
    return ObjComponentShown(m_rxRenderer.m_iLodMask, m_rxRenderer.m_iExclusionMask, m_pxInstance, p_iIndex, p_iFlags,
                             po_afOffset);
}

SObjAnimKey CObjRenderPass::AnimOf(int32_t p_iIndex) const
{
    return ObjAnimKeyOf(m_pkAnim, m_iAnimTime, p_iIndex);
}

// Filters one component, finds its animation key and hands it to the method for its type. Hidden
// components return before a statistics section is opened.
void CObjRenderPass::DrawComponent(int32_t p_iIndex)
{
    const uint8_t* pkRec = m_krObject.Component(p_iIndex);
    if (pkRec == nullptr) {
        return;
    }
    SCompHead xHead;
    // The head is copied out so that the type and flags can be read without assuming the record is
    // aligned.
    std::memcpy(&xHead, pkRec, sizeof xHead);
    float afOffset[3];
    if (!Visible(p_iIndex, xHead.m_iFlags, afOffset)) {
        return;
    }
    const SObjAnimKey xAnim = AnimOf(p_iIndex);
    // Saved because the river bit applies to this component alone; the last line of the method
    // puts the key back for the next one.
    const uint32_t iKeyHi = m_iKeyHi;
    if (m_iRiverBit != 0 && (xHead.m_iFlags & 0x200000u) != 0) {
        m_iKeyHi |= m_iRiverBit;
    }
    const CRenderSwitches& krSwitches = RenderSwitches();
    IObjRenderDevice* pxDevice = m_rxRenderer.m_pxDevice;
    const char* pkSection = ObjSectionOf(xHead.m_iType, xAnim.m_pkData != nullptr);
    // The same condition guards EndSection below. The cases of the switch must leave by break,
    // since a return would skip both the end of the section and the restored key.
    if (pxDevice != nullptr && pkSection != nullptr) {
        pxDevice->BeginSection(pkSection);
    }
    switch (xHead.m_iType) {
    case ObjType::kMesh:
        DrawMesh(p_iIndex, *reinterpret_cast<const SMeshRec*>(pkRec), afOffset, xAnim);
        break;
    case ObjType::kSkeleton:
        DrawSkeleton(p_iIndex, pkRec, xAnim);
        break;
    case ObjType::kMeshBoneAttached:
        // One switch governs bone-attached and skinned meshes alike.
        if (krSwitches.m_iRenderMeshSkinned > 0) {
            DrawBoneAttached(*reinterpret_cast<const SMeshBoneRec*>(pkRec), afOffset);
        }
        break;
    case ObjType::kMeshSkinned:
        if (krSwitches.m_iRenderMeshSkinned > 0) {
            DrawSkinned(*reinterpret_cast<const SMeshSkinnedRec*>(pkRec), afOffset);
        }
        break;
    default:
        Attached(xHead.m_iType, p_iIndex, pkRec, afOffset, xAnim);
        break;
    }
    if (pxDevice != nullptr && pkSection != nullptr) {
        pxDevice->EndSection();
    }
    m_iKeyHi = iKeyHi;
}

// Works in two steps: the first switch decides whether the type may draw in this pass, the second
// calls its method. A new type needs a case in both; without one in the first it returns early,
// without one in the second it draws nothing.
void CObjRenderPass::Attached(uint32_t p_iType, int32_t p_iIndex, const uint8_t* p_pkRec, const float p_afOffset[3],
                              const SObjAnimKey& p_krAnim)
{
    const CRenderSwitches& krSwitches = RenderSwitches();
    const bool bShadow = m_rxRenderer.m_bShadowPass;
    bool bGate = false;
    switch (p_iType) {
    case ObjType::kBillCloud:
    case ObjType::kBillCloudSkinned:
        // Bill clouds are held back only in a shadow pass with the tweak on. The pass is tested
        // first, so a normal pass does not touch the tweak.
        bGate = !(bShadow && PassSkipBillcloudShadow());
        break;
    case ObjType::kParticleSource:
    case ObjType::kParticleSourceSkinned:
        // Particles need both the render switch and the renderer's own permission, and do not
        // appear in shadows; speed lines below follow the same pattern.
        bGate = krSwitches.m_bRenderParticles && m_rxRenderer.m_bParticlesAllowed && !bShadow;
        break;
    case ObjType::kCloth:
        bGate = krSwitches.m_bRenderCloth;
        break;
    case ObjType::kClothSkinned:
    case ObjType::kClothBoneAttached:
        bGate = krSwitches.m_bRenderClothSkinned;
        break;
    case ObjType::kPhysColl:
    case ObjType::kPhysCollSkinned:
        // Collision shapes need an instance and are left out of the shadow pass. Shading volumes
        // need an instance too, but go through in either pass.
        bGate = !bShadow && m_pxInstance != nullptr;
        break;
    case ObjType::kLink:
    case ObjType::kLinkSkinned:
        bGate = true;
        break;
    case ObjType::kShadingVolumeSkinned:
        bGate = m_pxInstance != nullptr;
        break;
    case ObjType::kSpeedLine:
    case ObjType::kSpeedLineSkinned:
        bGate = krSwitches.m_bRenderSpeedLines && !bShadow && m_rxRenderer.m_bSpeedLinesAllowed;
        break;
    default:
        return;
    }
    if (!bGate) {
        return;
    }
    switch (p_iType) {
    case ObjType::kCloth:
    case ObjType::kClothSkinned:
    case ObjType::kClothBoneAttached:
        DrawCloth(p_iType, p_iIndex, p_pkRec, p_afOffset);
        break;
    case ObjType::kParticleSource:
    case ObjType::kParticleSourceSkinned:
        DrawParticleSource(p_iType, p_iIndex, p_pkRec, p_afOffset, p_krAnim);
        break;
    case ObjType::kPhysColl:
    case ObjType::kPhysCollSkinned:
        DrawCollision(p_iType, p_pkRec, p_afOffset, p_krAnim);
        break;
    case ObjType::kLink:
    case ObjType::kLinkSkinned:
        DrawLink(p_iType, p_iIndex, p_pkRec, p_afOffset);
        break;
    case ObjType::kShadingVolumeSkinned:
        DrawShadingFrame(p_iIndex, p_pkRec, p_afOffset);
        break;
    case ObjType::kBillCloud:
    case ObjType::kBillCloudSkinned:
        DrawBillCloud(p_iType, p_pkRec, p_afOffset, p_krAnim);
        break;
    case ObjType::kSpeedLine:
    case ObjType::kSpeedLineSkinned:
        DrawSpeedLine(p_iType, p_pkRec, p_afOffset, p_krAnim);
        break;
    default:
        break;
    }
}

// Copies the arguments into a fresh pass, so changes made to flags and keys during the walk do not
// reach the caller or the next call. The world matrix is copied as 16 floats.
bool CGFXObjRenderer::RenderComponent(const CGeneralObject& p_krObject, const SObjAnimState* p_pkAnim,
                                      int32_t p_iAnimTime, const float p_afWorld[16], float p_fViewDistance,
                                      CGfxInstance* p_pxInstance, float p_fShading, bool p_bA, bool p_bB, bool p_bC,
                                      const void* p_pkClientObject, bool p_bCacheable, bool p_bDynamic,
                                      uint32_t p_iKeyLo, uint32_t p_iKeyHi)
{
    CObjRenderPass xPass(*this, p_krObject);
    xPass.m_pkAnim = p_pkAnim;
    xPass.m_iAnimTime = p_iAnimTime;
    std::memcpy(xPass.m_afWorld, p_afWorld, sizeof xPass.m_afWorld);
    xPass.m_fViewDistance = p_fViewDistance;
    xPass.m_pxInstance = p_pxInstance;
    xPass.m_fShading = p_fShading;
    xPass.m_pkClientObject = p_pkClientObject;
    xPass.m_bCacheable = p_bCacheable;
    xPass.m_bDynamic = p_bDynamic;
    xPass.m_abFlags[0] = p_bA;
    xPass.m_abFlags[1] = p_bB;
    xPass.m_abFlags[2] = p_bC;
    xPass.m_iKeyLo = p_iKeyLo;
    xPass.m_iKeyHi = p_iKeyHi;
    xPass.Run();
    return true;
}

bool CGFXObjRenderer::RenderObject(int32_t p_iHandle, const float p_afWorld[16], float p_fViewDistance,
                                   CGfxInstance* p_pxInstance, float p_fShading, bool p_bA, bool p_bB, bool p_bC,
                                   const void* p_pkClientObject, bool p_bCacheable, bool p_bDynamic, uint32_t p_iKeyLo,
                                   uint32_t p_iKeyHi)
{
    // Looks the handle up and draws the object without animation. A missing manager or object also
    // returns true, so the result does not tell whether something was drawn.
    const CGeneralObject* pkObject = m_pxObjMgr != nullptr ? m_pxObjMgr->GetObject(p_iHandle) : nullptr;
    if (pkObject == nullptr) {
        return true;
    }
    // With no animation state, meshes use their record's own frame and DrawSkeleton returns before
    // it evaluates a pose.
    return RenderComponent(*pkObject, nullptr, 0, p_afWorld, p_fViewDistance, p_pxInstance, p_fShading, p_bA, p_bB,
                           p_bC, p_pkClientObject, p_bCacheable, p_bDynamic, p_iKeyLo, p_iKeyHi);
}

}  // namespace Vesk
