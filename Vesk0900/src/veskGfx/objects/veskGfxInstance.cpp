/*
 * Manages what one drawn instance of an object holds beyond the shared record: caches for cloth,
 * particles, collision, shading frames and speed lines. Release must be called with the module
 * list, because some cached resources belong to a module and have to be handed back there. The
 * queries for part visibility and offsets accept any component number.
 */
#include "veskGfx/veskGfxInstance.h"

#include "veskCore/veskModule.h"
#include "veskGfx/objects/veskObjCloth.h"
#include "veskGfx/objects/veskSpeedLine.h"
#include "veskGfx/objrender/veskClothSim.h"
#include "veskGfx/veskParticleMgr.h"

#include <cstring>

namespace Vesk {

void CGfxParticleCache::ReleaseResources(const CModuleList& p_krModules)
{
    // Without the manager in the list the handles are just forgotten. They are cleared in both
    // cases, so a second call frees nothing twice.
    const int32_t iIndex = p_krModules.FindByID(CParticleMgr::ModuleID());
    auto* pxMgr = iIndex >= 0 ? dynamic_cast<CParticleMgr*>(p_krModules[iIndex]) : nullptr;
    if (pxMgr != nullptr) {
        for (const int32_t iHandle : m_viHandles) {
            pxMgr->FreeSource(iHandle);
        }
    }
    m_viHandles.clear();
}

// A negative count gives empty lists; cast directly to size_t it would ask for a huge size.
CGfxClothCache::CGfxClothCache(int32_t p_iCount)
    : m_vxSims(size_t(p_iCount > 0 ? p_iCount : 0)), m_vxStates(size_t(p_iCount > 0 ? p_iCount : 0))
{
}

CGfxClothCache::~CGfxClothCache() = default;

CGfxSpeedLineCache::CGfxSpeedLineCache(int32_t p_iCount) : m_vxLines(size_t(p_iCount > 0 ? p_iCount : 0)) {}

CGfxSpeedLineCache::~CGfxSpeedLineCache() = default;

CGfxInstance::CGfxInstance()
{
    // memset fills byte by byte, so kiNoLink must mean "no link" when repeated in each byte of an
    // element.
    std::memset(m_aiLinkMap, kiNoLink, sizeof m_aiLinkMap);
}

namespace {

template <class T>
void InstanceReleaseCache(TGfxCachePtr<T>& p_rxCache, const CModuleList& p_krModules)
{
    if (p_rxCache != nullptr) {
        // Resources go back before the cache is destroyed, since its destructor gets no module
        // list. Null caches are skipped, which lets Release be repeated.
        p_rxCache->ReleaseResources(p_krModules);
        p_rxCache.reset();
    }
}

}  // namespace

void CGfxInstance::Release(const CModuleList& p_krModules)
{
    InstanceReleaseCache(m_pxCloth, p_krModules);
    InstanceReleaseCache(m_pxParticles, p_krModules);
    InstanceReleaseCache(m_pxCollision, p_krModules);
    InstanceReleaseCache(m_pxShadingFrames, p_krModules);
    InstanceReleaseCache(m_pxSpeedLines, p_krModules);
    m_pkObject = nullptr;
}

// Without part bits any number counts as visible; with them, a number outside the list is hidden.
// With three bits, component 3 is hidden.
bool CGfxInstance::IsPartVisible(int32_t p_iComponent) const
{
    if (!m_bHasPartBits) {
        return true;
    }
    return p_iComponent >= 0 && size_t(p_iComponent) < m_vbParts.size() && m_vbParts[size_t(p_iComponent)];
}

void CGfxInstance::GetOffset(int32_t p_iComponent, float po_afOffset[3]) const
{
    // Zeroed first, so the caller gets a usable offset on the early return too.
    po_afOffset[0] = po_afOffset[1] = po_afOffset[2] = 0.0f;
    if (m_pxOffsets == nullptr || p_iComponent < 0 || size_t(p_iComponent) >= m_pxOffsets->m_vxPoints.size()) {
        return;
    }
    std::memcpy(po_afOffset, m_pxOffsets->m_vxPoints[size_t(p_iComponent)].m_afXYZ, 3 * sizeof(float));
}

}  // namespace Vesk
