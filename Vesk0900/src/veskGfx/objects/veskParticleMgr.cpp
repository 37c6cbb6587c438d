/*
 * Owns the particle sources of the scene in a table of slots, and creates, moves, steps and
 * deletes them. A caller takes a handle from AllocHandle, fills its slot through AllocSource or
 * AllocComponentSource, reports movement with SetSourceTransform and gives the slot back with
 * FreeSource. OnBeginFrame drives UpdateSources, which refreshes the shared SParticleFrame with
 * camera, live count and emission scale before it steps the sources that read it. RemoveAllSources
 * empties the table and advances an epoch held in every handle, so handles given out earlier stop
 * matching.
 */
#include "veskGfx/veskParticleMgr.h"

#include "veskCore/veskClock.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskGeometry.h"
#include "veskGfx/objects/veskParticleParam.h"
#include "veskGfx/veskGFXObjMgr.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yTweakHub.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Vesk {

// The one instance shared by the manager, GetParticleEmitCount and the sources. Being a local
// static, it is built on first use, whichever of them asks first.
SParticleFrame& ParticleFrame()
{
    static SParticleFrame s_xFrame;
    return s_xFrame;
}

// Gives the number of slots that may emit, falling linearly with camera distance. With offset 120,
// range 100, 40 slots and scale 1, a source 170 away has fD 50 and gets 20 + 2 = 22, while one
// beyond 220 gets 0.
int32_t GetParticleEmitCount(const Vec3& p_krvWorld, int32_t p_iMaxCount)
{
    const SParticleFrame& krFrame = ParticleFrame();
    const float fD = Length(p_krvWorld - krFrame.m_vCamera) - krFrame.m_fSourceOffset;
    // Written as a negated comparison so that a NaN distance also yields 0.
    if (!(fD <= krFrame.m_fSourceDist)) {
        return 0;
    }
    const float fN = (1.0f - fD / krFrame.m_fSourceDist) * static_cast<float>(p_iMaxCount) * krFrame.m_fEmitScale;
    // Clamped before the conversion: near the camera fN grows without bound.
    const float fClamped = fN < 0.0f ? 0.0f : (fN > static_cast<float>(p_iMaxCount) ? float(p_iMaxCount) : fN);
    // The extra two let a source in range go on emitting a little when m_fEmitScale has dropped to
    // 0. They can pass the maximum, hence the second clamp: with one slot, 3 becomes 1.
    const int32_t iN = static_cast<int32_t>(fClamped) + 2;
    return iN < 0 ? 0 : (iN > p_iMaxCount ? p_iMaxCount : iN);
}

// A water level of -FLT_MAX lies below everything and stands for no water. The clock is held as a
// function pointer and counts microseconds.
CParticleMgr::CParticleMgr() : m_fWaterLevel(-FLT_MAX), m_pfClock(&GetGameTimeUs) {}

// The table owns its sources. Reserved or freed slots hold null, which delete accepts.
CParticleMgr::~CParticleMgr()
{
    for (CParticleSource* pxSource : m_vpxSources) {
        delete pxSource;
    }
}

void CParticleMgr::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    CModuleRef<CGFXObjMgr> xObjMgr;
    if (xObjMgr.BindRequired(iRow, this, ClassName())) {
        m_pxObjMgr = xObjMgr.Get();
    }
    if (m_pxView != nullptr) {
        m_pxView->BindView(iRow, this);
    }
    SetState(kiStarted);
    ReadSettings();
    // Bound to the limit in the shared frame, which is static as well, so the address stays good.
    // As a static local it is created on the first OnInit alone, after ReadSettings has loaded the
    // limit.
    static YTweakInt s_xMaxCount("Particles", "MaxCount", &ParticleFrame().m_iLimit, 0, 1000000, 100);
}

// The two object-velocity factors are written only if the module has a config node and otherwise
// keep what the frame holds. The three rendering values are written each time.
void CParticleMgr::ReadSettings()
{
    SParticleFrame& rxFrame = ParticleFrame();
    if (CPropDB::CNode* pxNode = CModuleMgr::GetModuleConfigNode("ParticleManager")) {
        rxFrame.m_fObjVelFactor = static_cast<float>(pxNode->GetValueR("WorldSpace_ObjVel", 0.01));
        rxFrame.m_fObjVelDrag = static_cast<float>(pxNode->GetValueR("WorldSpace_ObjVel_Drag", 5.9));
    }
    rxFrame.m_iLimit = CVeskConfig::GetInt("Rendering", "ParticleLimit", 5000);
    rxFrame.m_fSourceDist = static_cast<float>(CVeskConfig::GetFloat("Rendering", "ParticleSrcDist", 100.0));
    rxFrame.m_fSourceOffset = static_cast<float>(CVeskConfig::GetFloat("Rendering", "ParticleSrcOffset", 120.0));
}

// Reserves a slot and returns its handle, or -1 when the table is full. The slot stays null until
// AllocSource fills it. Freed slots are reused first, the latest one freed before the others.
int32_t CParticleMgr::AllocHandle()
{
    int32_t iIndex = -1;
    if (!m_viFree.empty()) {
        iIndex = m_viFree.back();
        m_viFree.pop_back();
        m_vbFree[static_cast<size_t>(iIndex)] = false;
    } else if (NumSlots() < kiMaxSlots) {
        iIndex = NumSlots();
        m_vpxSources.push_back(nullptr);
        m_vbFree.push_back(false);
    } else {
        YLogHook::Log(kpkChannel, kiLogError, "CParticleMgr: all %d particle source slots are taken", kiMaxSlots);
        return -1;
    }
    // The low 16 bits are the slot and the high 16 bits the epoch: slot 5 in epoch 3 gives
    // 0x00030005. Freeing a slot does not change the epoch, so its next owner in the same epoch
    // receives the same value.
    return static_cast<int32_t>(static_cast<uint32_t>(iIndex) | (static_cast<uint32_t>(m_iEpoch) & 0xFFFFu) << 16);
}

// Checks that the epoch matches and the index lies in the table. It does not tell whether the slot
// holds a source, so users of the slot must still expect null. The failure value -1 is ruled out
// explicitly, since its upper half could equal an epoch of 0xFFFF.
bool CParticleMgr::IsValidHandle(int32_t p_iHandle) const
{
    const uint32_t iHandle = static_cast<uint32_t>(p_iHandle);
    return p_iHandle != -1 && (iHandle >> 16) == (static_cast<uint32_t>(m_iEpoch) & 0xFFFFu) &&
           static_cast<int32_t>(iHandle & 0xFFFFu) < NumSlots();
}

bool CParticleMgr::AllocComponentSource(int32_t p_iHandle, const uint8_t* p_pkComponent, int32_t p_iVariant,
                                        const Mat4& p_krxWorld)
{
    if (p_pkComponent == nullptr) {
        return false;
    }
    // Both particle-source forms keep the emitter at the same offset.
    SEmitter xEmitter;
    std::memcpy(&xEmitter, p_pkComponent + offsetof(SParticleRec, m_xEmitter), sizeof xEmitter);
    // The kind is the low byte of the field alone, so 0x103 selects kind 3.
    return AllocSource(p_iHandle, static_cast<int32_t>(xEmitter.m_iKind & 0xFFu), p_pkComponent, xEmitter.m_vPos.Get(),
                       xEmitter.m_vVector.Get(), xEmitter.m_xRot.Get(), static_cast<int32_t>(xEmitter.m_iCount),
                       p_iVariant, p_krxWorld);
}

// The caller owns the result. It is not ready for use until AllocSource has given it its manager,
// component, world matrix and start values.
CParticleSource* CParticleMgr::CreateKind(int32_t p_iKind) const
{
    switch (p_iKind) {
    case 0:
        return new CParticleSourceDrift();
    case 1:
        return new CParticleSourceSpray();
    case 3:
        return new CParticleSourceParam();
    case 2:
        YLogHook::Log(kpkChannel, kiLogError, "CParticleMgr - ParticleSource Water was deleted (TaVo, 14.4.2003)");
        return nullptr;
    case 20:
        YLogHook::Log(kpkChannel, kiLogError, "CParticleMgr - ParticleSource Sparkle was deleted (TaVo, 14.4.2003)");
        return nullptr;
    case 21:
        YLogHook::Log(kpkChannel, kiLogError,
                      "CParticleMgr - ParticleSource WaterGlitter was deleted (TaVo, 14.4.2003)");
        return nullptr;
    default:
        return nullptr;
    }
}

// Checks the input before anything is created. A null component passes here because AllocSource
// turns it away itself, and an unknown record type passes because AttachComponent decides on it.
// For the two known types the variant must index the list: with three variants, 0 to 2 are
// accepted.
bool CParticleMgr::CheckComponent(const uint8_t* p_pkComponent, int32_t p_iCount, int32_t p_iVariant) const
{
    if (p_iCount < 0 || p_iCount > kiMaxParticles) {
        YLogHook::Log(kpkChannel, kiLogError, "CParticleMgr::AllocSource: %d particles refused", p_iCount);
        return false;
    }
    if (p_pkComponent == nullptr) {
        return true;
    }
    uint32_t iType = 0;
    // Copied out because a byte pointer promises no alignment for a 32-bit read.
    std::memcpy(&iType, p_pkComponent, sizeof iType);
    const SPartTail* pkTail = nullptr;
    if (iType == ObjType::kParticleSource) {
        pkTail = &reinterpret_cast<const SParticleRec*>(p_pkComponent)->m_xTail;
    } else if (iType == ObjType::kParticleSourceSkinned) {
        pkTail = &reinterpret_cast<const SParticleSkinnedRec*>(p_pkComponent)->m_xTail;
    }
    if (pkTail != nullptr &&
        (p_iVariant < 0 || pkTail->m_xVariants.IsEmpty() || p_iVariant >= pkTail->m_xVariants.m_iCount)) {
        YLogHook::Log(kpkChannel, kiLogError, "CParticleMgr::AllocSource: the component has no variant %d", p_iVariant);
        return false;
    }
    return true;
}

// Replaces whatever the slot holds. The old source is deleted before the new input is checked, so
// a failure past the handle test leaves the slot empty, with the handle still valid for another
// attempt.
bool CParticleMgr::AllocSource(int32_t p_iHandle, int32_t p_iKind, const uint8_t* p_pkComponent, const Vec3& p_krvPos,
                               const Vec3& p_krvShape, const Quat& p_krxOrientation, int32_t p_iCount,
                               int32_t p_iVariant, const Mat4& p_krxWorld)
{
    if (!IsValidHandle(p_iHandle)) {
        return false;
    }
    CParticleSource*& rpxSlot = m_vpxSources[static_cast<size_t>(p_iHandle & 0xFFFF)];
    delete rpxSlot;
    rpxSlot = nullptr;
    CParticleSource* pxSource = CheckComponent(p_pkComponent, p_iCount, p_iVariant) ? CreateKind(p_iKind) : nullptr;
    if (pxSource == nullptr) {
        YLogHook::Log(kpkChannel, kiLogError, "CParticleMgr::AllocSource(int): unsupported particlesource type!");
        return false;
    }
    pxSource->m_pxMgr = this;
    if (p_pkComponent == nullptr || !pxSource->AttachComponent(p_pkComponent)) {
        // Deleted: a source without its component would be updated uninitialised.
        YLogHook::LogText(kpkChannel, kiLogError, "Illegal ParticleSource Component Type!!!\n");
        delete pxSource;
        return false;
    }
    rpxSlot = pxSource;
    // The world matrix goes in before Init because emission in world space reads it.
    pxSource->SetWorld(p_krxWorld);
    pxSource->Init(p_iVariant, p_krvPos, p_krvShape, p_krxOrientation, p_iCount);
    return true;
}

void CParticleMgr::FreeSource(int32_t p_iHandle)
{
    if (!IsValidHandle(p_iHandle)) {
        return;
    }
    const int32_t iIndex = p_iHandle & 0xFFFF;
    // Without this test a second free would put the index on the free list twice, and two later
    // callers would share one slot.
    if (m_vbFree[static_cast<size_t>(iIndex)]) {
        return;
    }
    delete m_vpxSources[static_cast<size_t>(iIndex)];
    m_vpxSources[static_cast<size_t>(iIndex)] = nullptr;
    m_vbFree[static_cast<size_t>(iIndex)] = true;
    m_viFree.push_back(iIndex);
}

// Null for a stale handle as well as for a slot without a source. The manager keeps ownership, and
// the pointer dies when the slot is freed or filled again.
CParticleSource* CParticleMgr::GetSource(int32_t p_iHandle) const
{
    return IsValidHandle(p_iHandle) ? m_vpxSources[static_cast<size_t>(p_iHandle & 0xFFFF)] : nullptr;
}

namespace {

// Vectors are rows, with the translation in elements 12 to 14.
Vec3 PartMgrPoint(const Mat4& p_krxM, const Vec3& p_krv)
{
    const float* m = p_krxM.m;
    return Vec3(p_krv.x * m[0] + p_krv.y * m[4] + p_krv.z * m[8] + m[12],
                p_krv.x * m[1] + p_krv.y * m[5] + p_krv.z * m[9] + m[13],
                p_krv.x * m[2] + p_krv.y * m[6] + p_krv.z * m[10] + m[14]);
}

// Leaves the translation out, so a difference between two points turns and scales but does not
// shift.
Vec3 PartMgrDirection(const Mat4& p_krxM, const Vec3& p_krv)
{
    const float* m = p_krxM.m;
    return Vec3(p_krv.x * m[0] + p_krv.y * m[4] + p_krv.z * m[8], p_krv.x * m[1] + p_krv.y * m[5] + p_krv.z * m[9],
                p_krv.x * m[2] + p_krv.y * m[6] + p_krv.z * m[10]);
}

}  // namespace

// Records how the emitter moved since the previous call. The displacement is measured in world
// space and then brought into the object's new space, where the parametric source spends it on
// spacing.
void CParticleMgr::SetSourceTransform(int32_t p_iHandle, const Vec3& p_krvLocalPos, const Mat4& p_krxWorld)
{
    CParticleSource* pxSource = GetSource(p_iHandle);
    if (pxSource == nullptr) {
        return;
    }
    p_krxWorld.Invert(pxSource->m_xInvWorld);
    if ((pxSource->m_iFlagWord & ParticleFlag::kBelowBase) != 0 &&
        (pxSource->m_vEmitter.z < 0.0f || p_krvLocalPos.z < 0.0f)) {
        // For a source with kBelowBase, a move that starts or ends below z 0 counts as no
        // movement.
        pxSource->m_vDisplacement = Vec3();
    } else {
        const Vec3 vMove =
            PartMgrPoint(p_krxWorld, p_krvLocalPos) - PartMgrPoint(pxSource->m_xWorld, pxSource->m_vEmitter);
        pxSource->m_vDisplacement = PartMgrDirection(pxSource->m_xInvWorld, vMove);
    }
    if ((pxSource->m_iFlagWord & ParticleFlag::kWorldSpace) != 0) {
        // The object's own translation is used here, not the emitter's, so a change of the local
        // position adds no velocity.
        const Vec3 vMove(p_krxWorld.m[12] - pxSource->m_xWorld.m[12], p_krxWorld.m[13] - pxSource->m_xWorld.m[13],
                         p_krxWorld.m[14] - pxSource->m_xWorld.m[14]);
        const int64_t iNow = m_pfClock();
        const float fDt = static_cast<float>(iNow - pxSource->m_iTimeStamp) * 1e-6f;
        pxSource->m_iTimeStamp = iNow;
        // After more than half a second without a call the old velocity says nothing about the
        // present, so it starts again from zero.
        if (fDt > 0.5f) {
            pxSource->m_vObjVelocity = Vec3();
        } else if (fDt > 0.001f) {
            const Vec3 vVel = vMove / fDt;
            const float fG = fDt * 12.5f;
            // Smooths the velocity by elapsed time. At 0.016 seconds fG is 0.2, so a fifth of the
            // new value enters; from 0.08 seconds on the new value replaces the old.
            pxSource->m_vObjVelocity = fG < 1.0f ? (1.0f - fG) * pxSource->m_vObjVelocity + fG * vVel : vVel;
        } else {
            pxSource->m_vObjVelocity = vMove;
        }
    }
    // Stored last, since the displacement and the velocity above compare against the previous
    // position and matrix.
    pxSource->m_vEmitter = p_krvLocalPos;
    pxSource->m_xWorld = p_krxWorld;
}

void CParticleMgr::RemoveAllSources()
{
    for (CParticleSource* pxSource : m_vpxSources) {
        delete pxSource;
    }
    // Swapping with empty vectors gives the memory back, which clear would not promise. Slot
    // numbers then start at 0 again, and the new epoch tells the new handles from the old ones.
    std::vector<CParticleSource*>().swap(m_vpxSources);
    std::vector<bool>().swap(m_vbFree);
    std::vector<int32_t>().swap(m_viFree);
    ++m_iEpoch;
}

// False means the table has no slots; a table of empty slots still returns true. Without a view,
// the camera and screen matrix of an earlier frame stay in use.
bool CParticleMgr::UpdateSources()
{
    if (m_vpxSources.empty()) {
        return false;
    }
    SParticleFrame& rxFrame = ParticleFrame();
    Vec3 vEye;
    Mat4 xScreen;
    if (m_pxView != nullptr && m_pxView->GetParticleView(vEye, xScreen)) {
        rxFrame.m_vCamera = vEye;
        rxFrame.m_xScreen = xScreen;
    }
    const int64_t iNow = m_pfClock();
    // The first call finds a negative m_iLastUs and takes a step of zero, so it just starts the
    // clock.
    const int64_t iLast = m_iLastUs < 0 ? iNow : m_iLastUs;
    m_iLastUs = iNow;
    const float fStep = static_cast<float>(static_cast<double>(iNow - iLast) * 1e-6) * m_fTimeScale;
    // The negated test also stops on NaN and on a clock that went backwards.
    if (!(fStep >= 0.001f)) {
        return true;
    }
    // The sources count their living particles into m_iLive again during this pass, so the
    // previous total is set aside for the throttle.
    rxFrame.m_iPrevLive = rxFrame.m_iLive;
    rxFrame.m_iLive = 0;
    rxFrame.m_fEmitScale = 1.0f;
    const int32_t iPrev = rxFrame.m_iPrevLive;
    const int32_t iLimit = rxFrame.m_iLimit;
    // Doubled in 64 bits so that a large count cannot overflow. This is a coarse gate, as the
    // formula below has no effect until 75 percent of the limit.
    if (static_cast<int64_t>(iPrev) * 2 >= iLimit && iPrev != 0 && iLimit != 0) {
        // Emission drops from full at 75 percent of the limit to none at 100. With a limit of 5000
        // and 4375 alive, fM is (0.875 - 0.75) * 4 = 0.5, so the scale is 0.5.
        float fM = (static_cast<float>(iPrev) / static_cast<float>(iLimit) - 0.75f) * 4.0f;
        fM = fM < 0.0f ? 0.0f : (fM > 1.0f ? 1.0f : fM);
        rxFrame.m_fEmitScale = 1.0f - fM;
    }
    // A long stall is simulated as one second at most.
    const float fDt = fStep < 1.0f ? fStep : 1.0f;
    for (CParticleSource* pxSource : m_vpxSources) {
        if (pxSource != nullptr) {
            pxSource->m_iAlive = pxSource->Update(fDt);
        }
    }
    return true;
}

void CParticleMgr::OnPreRender(CUpdateContext& /*p_rxCtx*/, CRenderContext& p_rxRCtx)
{
    // The sea level counts only while the sea renderer is among the modules; otherwise the value
    // for no water is restored.
    m_fWaterLevel = p_rxRCtx.m_xModules.FindByName("ScapeSeaRenderer") >= 0 ? p_rxRCtx.m_fSeaLevel : -FLT_MAX;
}

void CParticleMgr::OnBeginFrame(CUpdateContext& /*p_rxCtx*/)
{
    static bool s_bDumpStats = false;
    static YTweakBool s_xDumpStats("Particles", "DumpStats", &s_bDumpStats);
    SParticleFrame& rxFrame = ParticleFrame();
    if (s_bDumpStats) {
        const auto Percent = [](int32_t p_iValue, int32_t p_iLimit) {
            // A limit of 0 reports 100 percent instead of dividing by zero.
            return p_iLimit != 0 ? 100.0 * p_iValue / p_iLimit : 100.0;
        };
        char acLine[256];
        std::snprintf(acLine, sizeof acLine, "CParticleMgr emitter %.1f%% (%d of %d), particles %.1f%% (%d of %d)\n",
                      Percent(rxFrame.m_iSourcesDrawn, rxFrame.m_iSourceLimit), rxFrame.m_iSourcesDrawn,
                      rxFrame.m_iSourceLimit, Percent(rxFrame.m_iParticlesDrawn, rxFrame.m_iLimit),
                      rxFrame.m_iParticlesDrawn, rxFrame.m_iLimit);
        YLogHook::LogText(YLogHook::kpkDebugger, kiLogInfo, acLine);
    }
    // Cleared after the statistics line, which therefore shows what was counted since the previous
    // call.
    rxFrame.m_iSourcesDrawn = 0;
    rxFrame.m_iParticlesDrawn = 0;
    UpdateSources();
}

}  // namespace Vesk
