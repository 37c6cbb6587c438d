// PrepareRender: one object's state becomes a draw call of the object
// renderer, once per render pass.
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjRenderIf.h"
#include "veskCore/veskGeometry.h"
#include "clnObjects/clnObjSupport.h"
#include "veskCore/veskRenderSwitches.h"
#include "yem/yFourCC.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using Vesk::operator+;
using Vesk::operator-;
using Vesk::operator*;

namespace {

// These values belong to different words, so equal numbers do not clash: this one is asked through
// HasState, the next three are bits of m_dwFlags, and the last two go into the second mask of the
// render state.
constexpr uint32_t kdwObjPrepDynamicState = 0x40000;
constexpr uint32_t kdwObjPrepFloating = 0x800000;
constexpr uint32_t kdwObjPrepShadeOff = 0x2000000;
constexpr uint32_t kdwObjPrepShadeOn = 0x4000000;
constexpr uint32_t kdwObjPrepNoSelVolumes = 0x40000;
constexpr uint32_t kdwObjPrepPrecise = 0x80000;
// The flag bits of the two info icons.
constexpr uint32_t kdwObjPrepIcons = 0x80000 | 0x100000;

// The switch of the type, or null for a type without one ("FRUI" and the
// rest are always drawn).
const bool* ObjPrepTypeSwitch(const Vesk::CRenderSwitches& p_krSwitches, uint32_t p_dwType)
{
    // Bound as a reference to exactly ten switches, so a change of the array's size fails to
    // compile here. The indices below must follow the order of m_abRenderKinds.
    const bool(&rabKinds)[10] = p_krSwitches.m_abRenderKinds;
    switch (p_dwType) {
    case FourCCCode("ANML"):
        return &rabKinds[0];
    case FourCCCode("BLDG"):
        return &rabKinds[1];
    case FourCCCode("CHTR"):
        return &rabKinds[2];
    case FourCCCode("SHIP"):
        return &rabKinds[3];
    case FourCCCode("TREE"):
        return &rabKinds[4];
    case FourCCCode("VHCL"):
        return &rabKinds[5];
    case FourCCCode("FOOD"):
        return &rabKinds[6];
    case FourCCCode("STON"):
        return &rabKinds[7];
    case FourCCCode("VGTN"):
        return &rabKinds[8];
    case FourCCCode("WOOD"):
        return &rabKinds[9];
    default:
        return nullptr;
    }
}

bool ObjPrepIsEditor()
{
    const CObjMgr* pkMgr = CObjMgr::Get();
    const cln::IModeView* pkMode = pkMgr != nullptr ? pkMgr->GetMode() : nullptr;
    return pkMode != nullptr && pkMode->GetModeKind() == cln::IModeView::kiKindLevelEditor;
}

// The identity bit for bit (no -0, no NaN): two word compares instead of
// eight float ones.
bool ObjPrepIsIdentity(const Quat& p_krxRot)
{
    uint32_t adwBits[4];
    // The copy reads the float bits without breaking the aliasing rules and expects x, y, z, w in
    // that order; 0x3F800000 is 1.0f. A -0 fails this test, which merely costs the longer way
    // through PrepareRotation.
    std::memcpy(adwBits, &p_krxRot, sizeof(adwBits));
    return (adwBits[0] | adwBits[1] | adwBits[2]) == 0 && adwBits[3] == 0x3F800000u;
}

// Null stands alike for no source, a negative id and a description that is not loaded yet, so
// callers have one case to handle.
const cln::IObjDesc* ObjPrepLoadedDesc(const cln::IObjDescSource* pkDescs, int32_t p_iGfxID)
{
    const cln::IObjDesc* pkDesc = pkDescs != nullptr && p_iGfxID >= 0 ? pkDescs->GetDesc(p_iGfxID) : nullptr;
    return pkDesc != nullptr && pkDesc->IsLoaded() ? pkDesc : nullptr;
}

}  // namespace

// Lets an object through at most once per prepare stamp, so one reached both from the list and as
// a child is not drawn twice. po_rbDynamic is set only once the stamp check has passed.
bool CObj::PrepareGate(const cln::IObjRenderer& p_krRenderer, const cln::TObjPrepareArgs& p_krArgs, bool& po_rbDynamic)
{
    const uint32_t dwStamp = cln::ObjPrepareStamp();
    if (m_dwFrameStamp == dwStamp) {
        return false;
    }
    // Stored before the switches are asked, so an object they turn away is not examined again
    // under the same stamp.
    m_dwFrameStamp = dwStamp;
    po_rbDynamic = HasState(kdwObjPrepDynamicState) || p_krArgs.m_bDynamic;
    const Vesk::CRenderSwitches& krSwitches = Vesk::RenderSwitches();
    if (!(po_rbDynamic ? krSwitches.m_bRenderDynamicMesh : krSwitches.m_bRenderStaticMesh)) {
        return false;
    }
    const bool* pkTypeSwitch = ObjPrepTypeSwitch(krSwitches, m_dwType);
    if (pkTypeSwitch != nullptr && !*pkTypeSwitch) {
        return false;
    }
    if (m_dwType == FourCCCode("LGHT")) {
        return ObjPrepIsEditor() && p_krRenderer.m_bShowLightMarkers;
    }
    if (m_dwType == FourCCCode("SNDP")) {
        return ObjPrepIsEditor() && p_krRenderer.m_bShowSoundMarkers;
    }
    return true;
}

// Combines the object's own rotation with the additional one. A look-at point of exactly (0, 0, 0)
// means there is none; any other point overwrites m_qAddRot on each call. If m_qAddRot differs
// from m_qAddRotDest, the two are blended over m_fAddRotDur.
Quat CObj::PrepareRotation(const Vec3& p_krvPos, double p_fTime)
{
    const Quat& q = m_qRot;
    if (!(m_vLookAtPos.x == 0.0f && m_vLookAtPos.y == 0.0f && m_vLookAtPos.z == 0.0f)) {
        const Vec3 vF(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                      2.0f * (q.y * q.z - q.w * q.x));
        const Vec3 vS(vF.y, -vF.x, 0.0f);
        Vec3 vD = m_vLookAtPos - p_krvPos;
        const float fLen = std::sqrt(vD.x * vD.x + vD.y * vD.y + vD.z * vD.z);
        // A look-at point on the object's own position gives a zero direction instead of a
        // division by zero.
        vD = fLen > 0.0f ? vD * (1.0f / fLen) : Vec3(0.0f, 0.0f, 0.0f);
        float fA = cln::HorizontalAngle(vD, vF);
        if (cln::HorizontalAngle(vD, vS) > fA) {
            fA = -fA;
        }
        m_qAddRot.FromEuler(0.0f, 0.0f, fA);
    }
    const Quat& t = m_qAddRotDest;
    const Quat& a = m_qAddRot;
    if (a.x == t.x && a.y == t.y && a.z == t.z && a.w == t.w) {
        // Most objects have no additional rotation.
        return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f && a.w == 1.0f ? q : q * a;
    }
    // A blend without a usable duration ends at once.
    const double fDur = m_fAddRotDur;
    // The share of the blend that has passed: with start 10, duration 2 and time 10.5 it is 0.25.
    double fU = fDur > 0.0 && std::isfinite(fDur) ? (p_fTime - m_fAddRotBlendStart) / fDur : 1.0;
    // NaN is caught first because clamp would pass it through. The lower bound makes a blend asked
    // at or before its start already show one hundredth of the turn.
    fU = std::isnan(fU) ? 1.0 : std::clamp(fU, 0.01, 1.0);
    // Blended in a copy, because m_qAddRot has to stay the starting rotation until the end;
    // writing each step back would make the next call start from a moved point.
    Quat xBlend = a;
    xBlend.Slerp(t, static_cast<float>(fU));
    // From here on both rotations are equal, so the next call takes the short way above unless a
    // look-at point sets a new turn.
    if (fU >= 1.0) {
        m_qAddRot = t;
    }
    return q * xBlend;
}

// The order is gate, pose, culling, render state, draw, and then pick tests, icons, attached
// graphics and children. An object that fails the gate or is culled returns false and its children
// are not visited from here. True does not prove that something was drawn: outside the editor an
// object without a loaded description returns true with no draw call.
bool CObj::PrepareRender(cln::IObjRenderer& p_rxRenderer, const cln::TObjPrepareArgs& p_krArgs)
{
    if (p_krArgs.m_pkFrame == nullptr) {
        // A call from outside the frame render: the values asked now serve
        // this object and its children.
        const cln::TObjFrameValues xAsked = cln::ObjFrameValues(cln::ObjRenderEnv());
        cln::TObjPrepareArgs xArgs = p_krArgs;
        xArgs.m_pkFrame = &xAsked;
        // The qualified name runs this very method again even if a derived class overrides it. The
        // recursion ends there because the frame pointer is now set, and xAsked lives until the
        // call is back.
        return CObj::PrepareRender(p_rxRenderer, xArgs);
    }
    bool bDynamic = false;
    if (!PrepareGate(p_rxRenderer, p_krArgs, bDynamic)) {
        return false;
    }
    const cln::TObjFrameValues& krFrame = *p_krArgs.m_pkFrame;
    cln::IObjRenderEnv& rxEnv = krFrame.m_pxEnv != nullptr ? *krFrame.m_pxEnv : cln::ObjRenderEnv();
    const bool bEditor = krFrame.m_bEditor;
    // The mark left by the hover test or the drag box is read and cleared before the returns for
    // culling and missing graphics, so an object out of view does not carry it on. One that the
    // gate turned away keeps it.
    const bool bPickTest = HasState(kdwStatePickTest);
    SetState(kdwStatePickTest, false);
    Vec3 vPos = GetPos();
    if (p_rxRenderer.m_bShowPaths) {
        rxEnv.DrawPathDebug(*this, p_krArgs.m_fTime);
    }
    float fSea = 0.0f;
    // Only an object at or below the still sea level rides the waves: with the sea at 10, one at z
    // 9 takes the wave height and one at z 12 keeps its own. vPos is a local copy, so the stored
    // position does not change.
    if ((m_dwFlags & kdwObjPrepFloating) != 0 && rxEnv.GetSeaLevel(fSea) && fSea >= vPos.z) {
        vPos.z = rxEnv.GetWaveSeaLevel(vPos.x, vPos.y, p_krArgs.m_fTime);
    }
    // Most objects have neither a look-at point nor an additional rotation.
    const bool bPlainTurn = m_vLookAtPos.x == 0.0f && m_vLookAtPos.y == 0.0f && m_vLookAtPos.z == 0.0f &&
                            ObjPrepIsIdentity(m_qAddRot) && ObjPrepIsIdentity(m_qAddRotDest);
    // The shortcut must agree with PrepareRotation, which would also return m_qRot unchanged for
    // these values.
    const Quat xRot = bPlainTurn ? m_qRot : PrepareRotation(vPos, p_krArgs.m_fTime);
    float fScale = 1.0f;
    if (m_dwType == FourCCCode("BLDG")) {
        fScale = krFrame.m_fBuildingScale;
    } else if (m_dwType == FourCCCode("HERO") || m_dwType == FourCCCode("CHTR")) {
        fScale = krFrame.m_fCharacterScale;
    }
    if (m_fScale != 1.0f) {
        // The object's own scale multiplies that of its type: a building scale of 1.2 and an own
        // scale of 0.5 give 0.6.
        fScale *= m_fScale;
    }
    cln::ObjPoseMatrix(xRot, fScale, vPos, m_xRenderTransform);
    p_rxRenderer.State().m_dwMask0 = 0;
    p_rxRenderer.State().m_dwMask1 = 0;
    // Released graphics are set again from the stored set and entry before m_iGfxID is used to
    // look up the description.
    if ((m_dwFlags & kdwFlagGfxReleased) != 0) {
        SetGraphicSetEntry(m_iGfxSet, m_iGfxEntry);
    }
    const cln::IObjDesc* pkDesc = ObjPrepLoadedDesc(krFrame.m_pkDescs, m_iGfxID);
    const float fDist = rxEnv.GetOBoxDistance(GetRenderOBox());
    // A negative distance counts as out of view, like one beyond the view depth. The object is
    // still animated so that its animation keeps up with the time while it is not drawn.
    if ((fDist < 0.0f || fDist > krFrame.m_fViewDepth) && !IsNoCulling()) {
        Animate(p_krArgs.m_fTime, p_krArgs.m_iRenderMode);
        return false;
    }
    if (!bEditor && m_iGfxID == 0) {
        return false;
    }
    cln::TObjDrawCall xCall;
    xCall.m_pxObj = this;
    xCall.m_xTransform = m_xRenderTransform;
    // A category of 255 in the arguments means the object's own. Three bits are kept, so 9 would
    // become 1.
    xCall.m_byCategoryBits =
        static_cast<uint8_t>((p_krArgs.m_byCategory == 255 ? m_byCategory : p_krArgs.m_byCategory) & 7);
    xCall.m_iPassValue = p_krArgs.m_iPassValue;
    xCall.m_iChildPassValue = p_krArgs.m_iChildPassValue;
    xCall.m_bDynamic = bDynamic;
    xCall.m_iRenderFlags = p_krArgs.m_iRenderFlags | ((m_dwFlags & 0x10) != 0 ? 0x10000 : 0);
    if (pkDesc == nullptr) {
        // The editor shows a stand-in for what is not loaded.
        const cln::IObjDesc* pkStandIn = bEditor ? ObjPrepLoadedDesc(krFrame.m_pkDescs, 0) : nullptr;
        if (!bEditor) {
            return true;
        }
        if (pkStandIn == nullptr) {
            return false;
        }
        xCall.m_pkDesc = pkStandIn;
        xCall.m_iGfxID = 0;
        xCall.m_xState = p_rxRenderer.State();
        p_rxRenderer.RenderComponent(xCall);
        return true;
    }
    // A negative frame from the animation is drawn as frame 0.
    xCall.m_iFrame = std::max(0, AnimateInstance(p_krArgs.m_fTime));
    PrepareOverlays();
    p_rxRenderer.SetRenderMode(p_krArgs.m_iRenderMode);
    // Fills the call's own state as well as the renderer's, so it has to run before PrepareDraw
    // uses the call.
    PrepareRenderState(p_rxRenderer, *pkDesc, krFrame, xCall.m_xState);
    xCall.m_pkDesc = pkDesc;
    xCall.m_iGfxID = m_iGfxID;
    PrepareDraw(p_rxRenderer, xCall, *pkDesc, rxEnv, krFrame.m_bReflectionClip);
    if (bPickTest) {
        PreparePickTests(p_rxRenderer, *pkDesc, bEditor);
    }
    // Most objects have no icons, attached graphics or children.
    if ((m_dwFlags & kdwObjPrepIcons) != 0 || m_aiIcons[0] >= 0 || m_aiIcons[1] >= 0) {
        PrepareIcons(vPos);
    }
    if (m_pxAttached != nullptr) {
        PrepareAttached(p_rxRenderer, xCall, p_krArgs);
    }
    if (m_pxLinkTable != nullptr) {
        // The arguments carry the frame values with them, so the children need not ask for them
        // again.
        PrepareChildren(p_rxRenderer, p_krArgs);
    }
    return true;
}

// While a build blend runs, its masks replace the state masks; an object without a graphics
// instance starts from zero. Walls never get the extra bits. Other objects get the
// no-selection-volumes bit unless the volumes are shown, and the precise bit during a blend.
void CObj::PrepareRenderState(cln::IObjRenderer& p_rxRenderer, const cln::IObjDesc& p_krDesc,
                              const cln::TObjFrameValues& p_krFrame, cln::TObjRenderState& po_rxCallState)
{
    const bool bWall = p_krDesc.GetKindCode() == FourCCCode("Wall");
    const bool bShowVolumes = p_krFrame.m_bShowSelectionVolumes;
    const cln::CObjGfxInstance* pkInst = m_pxGfxInstance.get();
    uint32_t dwMask0 = 0;
    uint32_t dwMask1 = 0;
    if (pkInst != nullptr && pkInst->m_bBuildBlend) {
        dwMask0 = pkInst->m_adwBlendMasks[0];
        dwMask1 = pkInst->m_adwBlendMasks[1];
        if (!bWall) {
            dwMask1 |= kdwObjPrepPrecise | (bShowVolumes ? 0 : kdwObjPrepNoSelVolumes);
        }
    } else {
        dwMask0 = pkInst != nullptr ? pkInst->m_adwStateMasks[0] : 0;
        dwMask1 = pkInst != nullptr ? pkInst->m_adwStateMasks[1] : 0;
        if (!bWall && !bShowVolumes) {
            dwMask1 |= kdwObjPrepNoSelVolumes;
        }
    }
    const bool bOwned = m_iOwner >= 0 && m_iOwner < kiPlayers;
    // In the game a valid owner is mapped through the colour slots; the editor shows the owner
    // number itself. An owner outside 0 to kiPlayers - 1, such as -1, is passed on as it is and
    // never indexes the slots.
    const int32_t iColor = p_krFrame.m_bEditor || !bOwned ? m_iOwner : p_krFrame.m_aiColorSlots[m_iOwner];
    // The two flags work in opposite directions: with neither set, switch A is on and switch B is
    // off.
    const bool bSwitchA = (m_dwFlags & kdwObjPrepShadeOff) == 0;
    const bool bSwitchB = (m_dwFlags & kdwObjPrepShadeOn) != 0;
    // Both records written from the values, field by field: a record copied
    // right after its fields were stored one by one stalls the processor.
    for (cln::TObjRenderState* pxState : {&p_rxRenderer.State(), &po_rxCallState}) {
        pxState->m_dwMask0 = dwMask0;
        pxState->m_dwMask1 = dwMask1;
        pxState->m_iColorEntry = iColor;
        pxState->m_bSwitchA = bSwitchA;
        pxState->m_bSwitchB = bSwitchB;
    }
}
