// The two names a hit is looked up by in the material effect table: the
// effect class of the attacker's weapon and the material of what is hit.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnObjUpdate.h"
#include "zem/zemAttribs.h"
#include "zem/zemVisPath.h"

namespace {

constexpr int32_t kiObjMatSlots = 3;
constexpr float kfObjMatNoReach = -1000.0f;

const char* const kapkObjMatSlotKeys[kiObjMatSlots] = {"Equip_Slot_0", "Equip_Slot_1", "Equip_Slot_2"};

}  // namespace

// Gathers the equipped items that have a tech tree node, lets the target's range zone choose among
// them and reads the chosen node's effect class. The result is empty without attributes, for a set
// handle that resolves to no object, for a target outside the zones, or when the chosen slot and
// its fallback hold nothing usable.
YStr CObj::GetWeaponFXClass(CClntHndl p_xTarget) const
{
    if (m_pxAttribs == nullptr) {
        return YStr();
    }
    const Vesk::CTechTree xTree = GetTechTree();
    YStr asNodes[kiObjMatSlots];
    float afReach[kiObjMatSlots];
    for (int32_t i = 0; i < kiObjMatSlots; ++i) {
        const YStr sItem = m_pxAttribs->GetValue(kapkObjMatSlotKeys[i]);
        const bool bNode = !sItem.IsEmpty() && xTree.FindNode(sItem) != nullptr;
        asNodes[i] = bNode ? sItem : YStr();
        // The reach is the item's range widened by both of this object's radii and 2 units.
        afReach[i] = bNode ? xTree.GetValueR(sItem + "/range", 0.0f) + GetCollisionRadius() + GetRadius() + 2.0f
                           : kfObjMatNoReach;
    }
    // Without a target the choice stays 1, which prefers slot 2.
    int32_t iChoice = 1;
    if (p_xTarget.AsInt() != CClntHndl::kiNone) {
        const CObj* pkTarget = p_xTarget.GetObj();
        iChoice =
            pkTarget != nullptr ? IsInCombatRangeAttackZone(*pkTarget, afReach[2], afReach[1], afReach[0], 0.0f) : 0;
    }
    if (iChoice == 0) {
        return YStr();
    }
    // Slot 0 is the fallback for each choice: choice 1 with an empty slot 2 goes to slot 0 and
    // does not try slot 1.
    int32_t iSlot = 0;
    if (iChoice == 1 && !asNodes[2].IsEmpty()) {
        iSlot = 2;
    } else if (iChoice == 2 && !asNodes[1].IsEmpty()) {
        iSlot = 1;
    }
    if (asNodes[iSlot].IsEmpty()) {
        return YStr();
    }
    return xTree.GetValueS(asNodes[iSlot] + "/fx_class", YStr("Proj_Wood_Small"));
}

YStr CObj::GetObjectMaterial() const
{
    if (m_pxAttribs == nullptr) {
        return YStr();
    }
    return GetTechTree().GetValueS(m_pxAttribs->GetValue("ObjPath") + "/fx_class", YStr("Ground"));
}

namespace {

YStr ObjMatEffect(const CObj& p_krObj, CClntHndl p_xTarget, const Vec3& p_krvPos, bool p_bSound)
{
    cln::IObjServices& rxServices = cln::ObjUpdateServices();
    if (const CObj* pkTarget = p_xTarget.GetObj()) {
        return rxServices.GetMaterialEffect(p_krObj.GetWeaponFXClass(p_xTarget), pkTarget->GetObjectMaterial(),
                                            p_bSound);
    }
    // A negative x means that no position was given; the object's own is used then.
    const Vec3 vAt = p_krvPos.x < 0.0f ? p_krObj.GetPos() : p_krvPos;
    // Without terrain (no mode) the hit counts as ground.
    const ZEM::IVisPathHeights* pkHeights = rxServices.GetTerrainHeights();
    const bool bWater = pkHeights != nullptr && pkHeights->GetGroundHeight(vAt.x, vAt.y) < pkHeights->GetSeaLevel();
    // A default handle goes in and not p_xTarget, because a set handle that resolves to nothing
    // would yield an empty weapon class.
    return rxServices.GetMaterialEffect(p_krObj.GetWeaponFXClass(CClntHndl()), YStr(bWater ? "Water" : "Ground"),
                                        p_bSound);
}

}  // namespace

YStr CObj::GetMaterialEffectSFX(CClntHndl p_xTarget, const Vec3& p_krvPos) const
{
    return ObjMatEffect(*this, p_xTarget, p_krvPos, true);
}

YStr CObj::GetMaterialEffectGFX(CClntHndl p_xTarget, const Vec3& p_krvPos) const
{
    return ObjMatEffect(*this, p_xTarget, p_krvPos, false);
}
