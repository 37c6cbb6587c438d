// What an applied change record sets off: the attribute reactions by type,
// the subscriptions and unit list, the build blend, and the server events.
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnObjUpdate.h"
#include "yem/yFourCC.h"
#include "zem/zemAttribs.h"
#include "zem/zemLog.h"

namespace {

// Server event codes fall into ranges: below 0 is invalid, 0 to 7 are hit reactions, 8 is the
// building hit, and 9 and up are generic. Generic codes are passed on counted from 9, so code 11
// arrives as 2.
constexpr int32_t kiObjReactBuildingHit = 8;
constexpr int32_t kiObjReactFirstGeneric = 9;

uint32_t ObjReactType(const char* p_pkCode)
{
    return CFourCC(p_pkCode).GetValue();
}

// The comparison is exact and by component, so a quaternion and its negative count as different
// although they turn alike.
bool ObjReactRotDiffers(const Quat& p_krxA, const Quat& p_krxB)
{
    return p_krxA.x != p_krxB.x || p_krxA.y != p_krxB.y || p_krxA.z != p_krxB.z || p_krxA.w != p_krxB.w;
}

// Null when there is no manager, no mode or no interface in the mode, so callers test the result.
IEvtInterface* ObjReactEvents()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    cln::IModeView* pxMode = pxMgr != nullptr ? pxMgr->GetMode() : nullptr;
    return pxMode != nullptr ? pxMode->GetEvtInterface() : nullptr;
}

}  // namespace

// At most one branch runs, chosen by the object's type. The SHIP branch, and the INFO branch once
// its group matches, read m_pxAttribs directly, so it must be set for those types.
void CObj::ReactToAttribs(const cln::TObjUpdateNotes& p_krNotes)
{
    cln::IObjServices& rxServices = cln::ObjUpdateServices();
    if (m_dwType == ObjReactType("ATMO")) {
        rxServices.AtmoRefresh(*this);
    } else if (m_dwType == ObjReactType("SHIP")) {
        const int32_t iMinCrew = m_pxAttribs->GetValueInt("min_crew_count");
        const int32_t iPassengers = m_pxAttribs->GetValueInt("cur_passengers");
        const int32_t iCaptain = m_pxAttribs->GetValueInt("captain");
        // Both branches test the present state first, so the layer is touched only when the state
        // flips. With a minimum of 3, the state ends at 3 passengers and captain 0, and returns at
        // 2 passengers or captain -1.
        if (HasState(kdwStateNoCrew) && iPassengers >= iMinCrew && iCaptain >= 0) {
            SetState(kdwStateNoCrew, false);
            SetStateLayer(false, false);
        } else if (!HasState(kdwStateNoCrew) && (iPassengers < iMinCrew || iCaptain == -1)) {
            SetState(kdwStateNoCrew, true);
            SetStateLayer(true, (p_krNotes.m_dwMask & ZEM::UF_Anim) != 0);
        }
    } else if (m_dwType == ObjReactType("INFO") &&
               (p_krNotes.m_dwAttribGroups & rxServices.GetSubscriptionGroupMask("debug")) != 0) {
        const YStr sInfo = m_pxAttribs->GetValue("info");
        if (sInfo.IsEmpty()) {
            RemoveDebugText();
        } else {
            SetDebugText(sInfo, Vec3(0.0f, 0.0f, 4.0f));
        }
    }
}

// p_dwOldFlags must be the flags from before the record was applied, while the object itself
// already holds the new values.
void CObj::ReactToUpdate(uint32_t p_dwMask, uint32_t p_dwOldFlags, const cln::TObjUpdateNotes& p_krNotes)
{
    cln::IObjServices& rxServices = cln::ObjUpdateServices();
    const bool bOwner = (p_dwMask & ZEM::UF_Owner) != 0;
    // The tech tree loses its valid mark before the change is reported and the lists are updated,
    // so neither meets one still marked for the former owner.
    if (bOwner) {
        m_dwState &= ~kdwStateTechTreeValid;
    }
    // A record that repeats the rotation already reached does not restart the blend.
    if ((p_dwMask & ZEM::UF_AddRot) != 0 && ObjReactRotDiffers(m_qAddRot, m_qAddRotDest)) {
        m_fAddRotBlendStart = rxServices.GetGameTime();
    }
    if (!IsDeadCharacter()) {
        const uint32_t dwChanges = p_krNotes.m_dwChanges |
                                   ((p_dwMask & ZEM::UF_OBJBASE_ITEMS) != 0 ? cln::TObjUpdateNotes::kdwObjBase : 0) |
                                   (bOwner ? cln::TObjUpdateNotes::kdwOwner : 0);
        // The filter pointer leads into the caller's notes, and null says that no filter changes
        // were gathered.
        rxServices.AddObjChange(m_xHandle, dwChanges, p_krNotes.m_dwAttribGroups,
                                p_krNotes.m_bFilterChanges ? &p_krNotes.m_xFilterChanges : nullptr);
        if (bOwner) {
            m_dwState |= kdwStateFOWVisible;
        }
    }
    if (bOwner) {
        // A dead character that changes owner still leaves the unit lists.
        UpdatePlayerUnitList();
        UpdateCategory();
    }
    if (m_dwType == ObjReactType("DOFL") && (p_dwMask & ZEM::UF_Attribs) != 0) {
        UpdateFlap();
    }
    if ((p_dwMask & (ZEM::UF_Flags | ZEM::UF_Attribs)) != 0 &&
        (m_dwType == ObjReactType("BLDG") || m_dwType == ObjReactType("TRRT"))) {
        // GetConstructLevel takes no flags, so the old ones are put in place for one call to get
        // the former level. The new flags must be back before the second call and before
        // UpdateBuildBlend.
        const uint32_t dwNowFlags = m_dwFlags;
        m_dwFlags = p_dwOldFlags;
        const int32_t iOldLevel = GetConstructLevel();
        m_dwFlags = dwNowFlags;
        const int32_t iLevel = GetConstructLevel();
        // A finished building whose level stays the same is left alone, while one still under
        // construction is updated by each record with flags or attributes.
        if (iOldLevel != iLevel || iLevel < kiFinishedConstructLevel) {
            UpdateBuildBlend(p_dwOldFlags);
        }
    }
    CheckEffects();
}

void CObj::HandleServerEvents(const TSCEventList& p_krEvents)
{
    IEvtInterface* pxEvents = ObjReactEvents();
    for (const TSCEvent& krEvent : p_krEvents) {
        const int32_t iCode = krEvent.m_iEventID;
        // For codes up to 8 the mode's interface is asked first, and false from it drops the
        // event. Without an interface these codes get the default handling below, and generic ones
        // do nothing.
        if (iCode <= kiObjReactBuildingHit && pxEvents != nullptr && !pxEvents->Evt_OnDefaultSCEvent(this, iCode)) {
            continue;
        }
        if (iCode < 0) {
            ZEM::LogPrint(cln::kpkObjChannel, kiLogError, "Invalid SC Event: %i\n", iCode);
        } else if (iCode < kiObjReactBuildingHit) {
            HitReaction(iCode, krEvent.m_fStartTime);
        } else if (iCode == kiObjReactBuildingHit) {
            PlayBuildingHit(krEvent.m_fStartTime);
        } else if (pxEvents != nullptr) {
            pxEvents->Evt_OnGenericSCEvent(this, iCode - kiObjReactFirstGeneric);
        }
    }
}

void CObj::PlayBuildingHit(double p_fTime)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr) {
        return;
    }
    ZEM::CEffectInfo xInfo;
    xInfo.m_sEffectClass = "CBuildingHit_01_01";
    pxMgr->ScheduleEffect(*this, xInfo, p_fTime);
}
