/*
 * Binds an object to an entry of a graphic set and derives its boxes, radii, class code and part
 * mask from the entry and its description. SetGraphicSetEntry drops the old instance and fills
 * these fields anew; CreateGfxInstance can then make an instance for the new graphic id.
 * ReleaseGfxParts ends the build blend and leaves the object bound, while ReleaseGfx also raises a
 * flag that makes Animate bind the entry again. Services and modules are reached through the
 * object manager, and without one the lookups give null or an empty list.
 */
#include "clnObjBinding.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "veskCore/veskModule.h"
#include "yem/yFourCC.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace cln {

// Half the geometric mean of width and depth, but at least about a third of the longer side and at
// least 1. A box of 4 by 9 gives 3; one of 1 by 16 gives 5.28 instead of 2. Height plays no part.
float ObjBoxRadius(const Vec3& p_krvSize)
{
    const float fWidth = p_krvSize.x;
    const float fDepth = p_krvSize.y;
    return std::max({std::sqrt(fWidth * fDepth) * 0.5f, fWidth * 0.33f, fDepth * 0.33f, 1.0f});
}

// Packs kind and digit of an entry name into one number, or gives -1 when the name does not fit.
// "Hu_Nature_03" becomes 0x10300 and "Hu_Resource_02" becomes 0x1000200; the bit 0x10000 is set
// for digits above 2.
int32_t ObjClassCode(const YStr& p_krEntryName)
{
    const std::string_view ksName(p_krEntryName.c_str());
    const size_t iLast = ksName.rfind('_');
    // Exactly two characters must follow the last underscore. A name without an underscore must
    // leave here too, before the position is used.
    if (iLast == std::string_view::npos || ksName.size() != iLast + 3) {
        return -1;
    }
    const char cDigit = ksName.back();
    // A last character that is not a digit has no numeric value.
    if (cDigit < '0' || cDigit > '9' || ksName.substr(0, ksName.find('_')) != "Hu") {
        return -1;
    }
    const int32_t iDigit = cDigit - '0';
    constexpr std::string_view kaxKinds[] = {"Nature", "Resource", "Technics"};
    for (int32_t iKind = 0; iKind < 3; ++iKind) {
        if (ksName.find(kaxKinds[iKind]) != std::string_view::npos) {
            return (iKind << 24) | (iDigit > 2 ? 0x10000 : 0) | (iDigit << 8);
        }
    }
    return -1;
}

// Tells whether the description has an attack zone that counts. The reach comes from zones of type
// 0 alone, so the result can be true while the reach stays 0.
bool ObjAttackReach(const ZEM::CGfxSetEntry* p_pkEntry, const IObjDesc* p_pkDesc, float& po_rfReach)
{
    po_rfReach = 0.0f;
    if (p_pkEntry == nullptr) {
        ZEM::LogPrint(kpkObjChannel, kiLogWarn, "HasCombatRangeAttackZone failed. No anim gfx info available");
        return false;
    }
    if (p_pkDesc == nullptr) {
        ZEM::LogPrint(kpkObjChannel, kiLogWarn, "HasCombatRangeAttackZone failed. Invalid GOD");
        return false;
    }
    bool bHas = false;
    const int32_t iZones = std::max(p_pkDesc->NumAttackZones(), 0);
    for (int32_t i = 0; i < iZones; ++i) {
        const TObjAttackZone xZone = p_pkDesc->GetAttackZone(i);
        if (xZone.m_iType == 0 && xZone.m_vCentre.z <= 2.0f) {
            const Vec3& krvC = xZone.m_vCentre;
            po_rfReach = std::max(po_rfReach, krvC.x * krvC.x + krvC.y * krvC.y + krvC.z * krvC.z + xZone.m_fRadius);
            bHas = true;
        } else if (xZone.m_iType == 1) {
            const Vec3& krvV = xZone.m_vVector;
            // Compares the squared length, so the vector must be longer than 0.5.
            bHas = bHas || krvV.x * krvV.x + krvV.y * krvV.y + krvV.z * krvV.z > 0.25f;
        }
    }
    if (po_rfReach > 0.0f) {
        po_rfReach = std::sqrt(po_rfReach);
    }
    return bHas;
}

// The reach is held between half the base and the whole base, so the result lies between 0.7 and 1
// times the base. With a base of 2, reaches of 0.5, 1.5 and 5 give 1.4, 1.7 and 2. The base must
// not be negative, or the clamp bounds would be reversed.
float ObjSelectionRadius(float p_fReach, float p_fBase)
{
    return std::clamp(p_fReach, p_fBase * 0.5f, p_fBase) * 0.6f + p_fBase * 0.4f;
}

}  // namespace cln

namespace {

constexpr uint32_t kdwObjBindFlagComponent = 0x80000;

cln::IObjServices* ObjBindServices()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    return pxMgr != nullptr ? &pxMgr->GetServices() : nullptr;
}

// The engine's modules, for the caches that give resources back to them.
const Vesk::CModuleList& ObjBindModules()
{
    // Static, so the returned reference stays valid when there is no manager.
    static const Vesk::CModuleList s_xNone;
    CObjMgr* pxMgr = CObjMgr::Get();
    const Vesk::CModuleMgr* pkModules =
        pxMgr != nullptr ? static_cast<Vesk::CModule&>(pxMgr->GetModule()).GetMgr() : nullptr;
    return pkModules != nullptr ? pkModules->GetGlobalList() : s_xNone;
}

}  // namespace

void CObj::SetGraphicSetEntry(int32_t p_iSet, int32_t p_iEntry)
{
    // The instance was made for the old graphic id and goes first; CreateGfxInstance makes a new
    // one when it is next called.
    m_pxGfxInstance.reset();
    m_iGfxID = -1;
    m_iGfxSet = p_iSet;
    m_iGfxEntry = p_iEntry;
    m_pkGfxEntry = nullptr;
    cln::IObjServices* pxServices = ObjBindServices();
    const cln::IObjDescSource* pkDescs = pxServices != nullptr ? pxServices->GetObjDescs() : nullptr;
    m_pkGfxEntry = pkDescs != nullptr ? pkDescs->GetEntry(p_iSet, p_iEntry) : nullptr;
    if (m_pkGfxEntry != nullptr) {
        m_iGfxID = pkDescs->GetEntryGfxID(*m_pkGfxEntry);
        ResetPartMask();
        // Cleared only when the entry was found, so Animate keeps trying otherwise.
        m_dwFlags &= ~kdwFlagGfxReleased;
    }
    // Must follow the change of m_iGfxID, which GetObjDesc uses to choose the description.
    const cln::IObjDesc* pkDesc = GetObjDesc();
    m_vLocalBoxOrigin = pkDesc != nullptr ? pkDesc->GetBoxOrigin() : Vec3(0.0f, 0.0f, 0.0f);
    m_vLocalBoxSize = pkDesc != nullptr ? pkDesc->GetBoxSize() : Vec3(0.0f, 0.0f, 0.0f);
    // Reset before GetCollisionRadius is called below, so no radius of the old entry is carried
    // over. The selection radius stays at -1 when there is no reach or no base radius.
    m_fCollRadius = -1.0f;
    m_fCollRadiusInner = -1.0f;
    m_fSelectionRadius = -1.0f;
    float fReach = 0.0f;
    (void)cln::ObjAttackReach(m_pkGfxEntry, pkDesc, fReach);
    if (fReach > 0.0f) {
        const float fBase = GetCollisionRadius();
        if (fBase > 0.0f) {
            m_fSelectionRadius = cln::ObjSelectionRadius(fReach, fBase);
        }
    }
    if (m_dwType == CFourCC("VGTN").GetValue() &&
        (pkDesc == nullptr || !pkDesc->HasComponentFlag(kdwObjBindFlagComponent))) {
        m_dwState |= kdwStatePlainVegetation;
    }
    if (m_dwType == CFourCC("CHTR").GetValue() || m_dwType == CFourCC("FGHT").GetValue()) {
        m_iClassCode = m_pkGfxEntry != nullptr ? cln::ObjClassCode(m_pkGfxEntry->m_sAlias) : -1;
    }
    UpdateCategory();
}

// Keeps an instance that is there already, and makes one only for a bound entry with a valid
// graphic id. The result tells whether an instance exists afterwards.
bool CObj::CreateGfxInstance()
{
    if (m_pxGfxInstance == nullptr && m_iGfxID >= 0 && m_pkGfxEntry != nullptr) {
        m_pxGfxInstance = std::make_unique<cln::CObjGfxInstance>();
        m_pxGfxInstance->m_iGfxID = m_iGfxID;
    }
    return m_pxGfxInstance != nullptr;
}

// The instance and its controller stay. With m_bBuildBlend false the next UpdateBuildBlend sets
// the blend up from the start.
void CObj::ReleaseGfxParts()
{
    if (m_pxGfxInstance != nullptr) {
        m_pxGfxInstance->m_bBuildBlend = false;
        m_pxGfxInstance->m_viBuildParts.clear();
        m_pxGfxInstance->m_vxBuildElems.clear();
        m_pxGfxInstance->m_xGfx.Release(ObjBindModules());
    }
}

void CObj::ReleaseGfx()
{
    // Raised even without an instance, so the next Animate call binds the entry again in either
    // case.
    m_dwFlags |= kdwFlagGfxReleased;
    if (m_pxGfxInstance != nullptr) {
        m_pxGfxInstance->m_xGfx.Release(ObjBindModules());
    }
}

const cln::IObjDesc* CObj::GetObjDesc() const
{
    cln::IObjServices* pxServices = ObjBindServices();
    const cln::IObjDescSource* pkDescs = pxServices != nullptr ? pxServices->GetObjDescs() : nullptr;
    if (pkDescs == nullptr) {
        return nullptr;
    }
    // Falls back to graphic 0 while the object's own description is missing or not loaded, so
    // callers may get part counts and boxes that are not the object's own. Null means that neither
    // is loaded.
    for (const int32_t iGfxID : {m_iGfxID, 0}) {
        const cln::IObjDesc* pkDesc = iGfxID >= 0 ? pkDescs->GetDesc(iGfxID) : nullptr;
        if (pkDesc != nullptr && pkDesc->IsLoaded()) {
            return pkDesc;
        }
    }
    return nullptr;
}

void CObj::EnsurePartMask()
{
    // Must be set first, because ResetPartMask does nothing without it.
    m_bHasPartMask = true;
    ResetPartMask();
}

void CObj::ResetPartMask()
{
    const cln::IObjDesc* pkDesc = GetObjDesc();
    if (m_bHasPartMask && pkDesc != nullptr) {
        // Sizes the mask to the description and clears every bit. Without a description the old
        // mask is kept.
        m_vbPartMask.assign(static_cast<size_t>(std::max(pkDesc->NumParts(), 0)), false);
    }
}

void CObj::SetPartBit(int32_t p_iBit)
{
    // Bits outside the mask are ignored, which includes every bit while the mask is empty.
    if (p_iBit >= 0 && static_cast<size_t>(p_iBit) < m_vbPartMask.size()) {
        m_vbPartMask[static_cast<size_t>(p_iBit)] = true;
    }
}

float CObj::GetRadius() const
{
    return cln::ObjBoxRadius(m_vLocalBoxSize);
}

const CObj* CObj::GetGroupedRootParentObj() const
{
    constexpr int32_t kiMaxSteps = 101;
    constexpr int32_t kiReported = 100;
    const CObj* pkAt = this;
    CObjMgr* pxMgr = CObjMgr::Get();
    // Follows at most 100 parents. A loop, a longer chain or a parent that stays unknown uses up
    // the steps, and the method then logs a warning and returns the object it was called on.
    for (int32_t iStep = 0; iStep < kiMaxSteps; ++iStep) {
        if (!pkAt->HasGroupedParent()) {
            return pkAt;
        }
        // A parent the client does not know leaves the search where it is.
        if (const CObj* pkParent = pxMgr != nullptr ? pxMgr->GetObj(pkAt->GetGroupedParent()) : nullptr) {
            pkAt = pkParent;
        }
    }
    ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn,
                  "CObj::GetGroupedRootParentObj break search for parent: potential endless loop in group containing "
                  "obj '%s' (%d cyles)",
                  m_sName.c_str(), kiReported);
    return this;
}
