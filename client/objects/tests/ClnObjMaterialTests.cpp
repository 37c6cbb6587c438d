// Weapon effect class and hit material of a client object, and the
// material effect lookups by target or by terrain height.
#include "ClnObjTestSupport.h"
#include "veskLogic/veskTechTree.h"
#include "yem/yFourCC.h"
#include "zem/zemVisPath.h"

#include <gtest/gtest.h>

#include <string>

using namespace objtest;

namespace {

// A flat terrain whose height and sea level the test sets. It remembers the x of the last query,
// which shows the position the lookup used. That member is mutable because the query is const.
class MatHeights : public ZEM::IVisPathHeights
{
public:
    float GetGroundHeight(float p_fX, float) const override
    {
        m_fAskedX = p_fX;
        return m_fHeight;
    }
    float GetSeaLevel() const override { return m_fSeaLevel; }

    float m_fHeight = 20.0f;
    float m_fSeaLevel = 16.0f;
    mutable float m_fAskedX = 0.0f;
};

// A small tech tree: a bow of range 20, a sword of range 1, a club without
// effect class, and the archer's own node.
class MatServices : public ObjServices
{
public:
    // Each entry is there for one branch: the club has a node but no effect class, and the rock's
    // node exists without an effect class of its own.
    MatServices()
    {
        Set("Items/Bow/range", "20");
        Set("Items/Bow/fx_class", "Proj_Arrow");
        Set("Items/Sword/range", "1");
        Set("Items/Sword/fx_class", "Melee_Blade");
        Set("Items/Club/range", "1");
        Set("Units/Archer/fx_class", "Flesh");
        Set("Units/Rock/size", "3");
    }
    void Set(const char* p_pkPath, const char* p_pkValue)
    {
        m_xTree.GetNodeForWrite(YStr(p_pkPath))->SetValue(YStr(p_pkValue));
    }
    // The same tree is copied out for whichever player asks.
    bool GetPlayerTechTree(int32_t, Vesk::CTechTree& po_rxTree) override
    {
        po_rxTree = m_xTree;
        return true;
    }
    const ZEM::IVisPathHeights* GetTerrainHeights() override { return m_bTerrain ? &m_xHeights : nullptr; }
    // The answer is put together from the arguments, so one string comparison shows the channel,
    // the weapon class and the material that were passed in.
    YStr GetMaterialEffect(const YStr& p_krWeapon, const YStr& p_krMaterial, bool p_bSound) override
    {
        return YStr(
            (std::string(p_bSound ? "sfx:" : "gfx:") + p_krWeapon.c_str() + ":" + p_krMaterial.c_str()).c_str());
    }

    Vesk::CTechTree m_xTree;
    MatHeights m_xHeights;
    bool m_bTerrain = true;
};

struct MatBench
{
    // UseAttribs is called even for an empty list, so such an object has an attribute set with
    // nothing in it. That differs from an object without a set, which is tested separately.
    TestObj* Add(const char* p_pkType, float p_fX,
                 std::initializer_list<std::pair<const char*, const char*>> p_xAttribs)
    {
        auto* pxObj = new TestObj(CFourCC(p_pkType).GetValue());
        m_xMgr.AddObj(pxObj);
        pxObj->SetPos(p_fX, 0.0f, 0.0f);
        pxObj->SetOwner(1);
        ZEM::CAttribs& rxAttribs = pxObj->UseAttribs();
        for (const auto& [pkKey, pkValue] : p_xAttribs) {
            rxAttribs.SetValue(YStr(pkKey), pkValue);
        }
        return pxObj;
    }

    // The manager is built with a reference to these services, so they are declared first and
    // outlive it.
    MatServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

}  // namespace

TEST(ObjMaterial, TheWeaponClassIsTheItemWhoseReachCoversTheTarget)
{
    struct Case
    {
        const char* m_pkName;
        // Slot 0 is the sword and slot 2 the bow. With no target the archer answers with the bow.
        const char* m_pkSlot0;
        const char* m_pkSlot2;
        float m_fTargetX;  // below 0: no target
        const char* m_pkClass;
    };
    // The reach is not the bare range number: the sword with range 1 covers a target at 3 but not
    // at 10, and the bow with range 20 covers 10 but not 200. A known item without a class falls
    // back to Proj_Wood_Small, whereas an item missing from the tree gives an empty class.
    const Case kaxCases[] = {
        {"archer, target at 10", "Items/Sword", "Items/Bow", 10.0f, "Proj_Arrow"},
        {"archer, target at 200", "Items/Sword", "Items/Bow", 200.0f, ""},
        {"archer, no target", "Items/Sword", "Items/Bow", -1.0f, "Proj_Arrow"},
        {"swordsman, target at 3", "Items/Sword", "", 3.0f, "Melee_Blade"},
        {"swordsman, target at 10", "Items/Sword", "", 10.0f, ""},
        {"swordsman, no target", "Items/Sword", "", -1.0f, "Melee_Blade"},
        {"club without effect class", "Items/Club", "", -1.0f, "Proj_Wood_Small"},
        {"item not in the tree", "Items/Axe", "", -1.0f, ""},
        {"no equipment", "", "", -1.0f, ""},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        MatBench xBench;
        // The unit stands at x 0, so the target's x is also the distance between them.
        TestObj* pxUnit =
            xBench.Add("CHTR", 0.0f, {{"Equip_Slot_0", krCase.m_pkSlot0}, {"Equip_Slot_2", krCase.m_pkSlot2}});
        // A default handle refers to no object and stands for having no target.
        CClntHndl xTarget;
        if (krCase.m_fTargetX >= 0.0f) {
            xTarget = xBench.Add("CHTR", krCase.m_fTargetX, {})->GetHandle();
        }
        EXPECT_STREQ(pxUnit->GetWeaponFXClass(xTarget).c_str(), krCase.m_pkClass);
    }
    // Without attribute set there is nothing to look up.
    MatBench xBench;
    // No UseAttribs call here, so both lookups have to cope with a missing attribute set and
    // return an empty string.
    auto* pxBare = new TestObj(CFourCC("CHTR").GetValue());
    xBench.m_xMgr.AddObj(pxBare);
    EXPECT_TRUE(pxBare->GetWeaponFXClass(CClntHndl()).IsEmpty());
    EXPECT_TRUE(pxBare->GetObjectMaterial().IsEmpty());
}

TEST(ObjMaterial, TheMaterialComesFromTheObjectsPathInTheTechTree)
{
    MatBench xBench;
    EXPECT_STREQ(xBench.Add("CHTR", 0.0f, {{"ObjPath", "Units/Archer"}})->GetObjectMaterial().c_str(), "Flesh");
    // The rock's node has no effect class, so the material falls back to Ground.
    EXPECT_STREQ(xBench.Add("STON", 0.0f, {{"ObjPath", "Units/Rock"}})->GetObjectMaterial().c_str(), "Ground");
}

TEST(ObjMaterial, EffectsAreLookedUpByTargetOrByTheTerrainHeightThere)
{
    MatBench xBench;
    TestObj* pxArcher = xBench.Add("CHTR", 0.0f, {{"Equip_Slot_2", "Items/Bow"}});
    TestObj* pxTarget = xBench.Add("CHTR", 10.0f, {{"ObjPath", "Units/Archer"}});
    // With a live target the material comes from its ObjPath, and the position is not needed. The
    // target at 10 is also within the bow's reach, which gives the weapon half of the key.
    EXPECT_STREQ(pxArcher->GetMaterialEffectSFX(pxTarget->GetHandle(), Vec3(-1, -1, -1)).c_str(),
                 "sfx:Proj_Arrow:Flesh");
    EXPECT_STREQ(pxArcher->GetMaterialEffectGFX(pxTarget->GetHandle(), Vec3(-1, -1, -1)).c_str(),
                 "gfx:Proj_Arrow:Flesh");

    // Ground at 12 lies below the sea level of 16, so the place counts as water.
    xBench.m_xServices.m_xHeights.m_fHeight = 12.0f;
    EXPECT_STREQ(pxArcher->GetMaterialEffectGFX(CClntHndl(), Vec3(40, 40, 0)).c_str(), "gfx:Proj_Arrow:Water");
    EXPECT_EQ(xBench.m_xServices.m_xHeights.m_fAskedX, 40.0f);
    // A negative x asks at the object's own position.
    pxArcher->SetPos(7.0f, 0.0f, 0.0f);
    // Height equal to sea level is still ground; only a lower height is water.
    xBench.m_xServices.m_xHeights.m_fHeight = 16.0f;
    EXPECT_STREQ(pxArcher->GetMaterialEffectSFX(CClntHndl(), Vec3(-1, -1, -1)).c_str(), "sfx:Proj_Arrow:Ground");
    EXPECT_EQ(xBench.m_xServices.m_xHeights.m_fAskedX, 7.0f);
    // The terrain's own sea level decides, not a fixed one.
    xBench.m_xServices.m_xHeights.m_fSeaLevel = 18.0f;
    EXPECT_STREQ(pxArcher->GetMaterialEffectSFX(CClntHndl(), Vec3(-1, -1, -1)).c_str(), "sfx:Proj_Arrow:Water");
    xBench.m_xServices.m_xHeights.m_fSeaLevel = 10.0f;
    // The height of 12 was water against a sea level of 16 and is ground against one of 10.
    xBench.m_xServices.m_xHeights.m_fHeight = 12.0f;
    EXPECT_STREQ(pxArcher->GetMaterialEffectSFX(CClntHndl(), Vec3(-1, -1, -1)).c_str(), "sfx:Proj_Arrow:Ground");
    // A target handle that no longer resolves counts as no target.
    const CClntHndl xGone = pxTarget->GetHandle();
    // DeleteObj alone is followed by ProcessDeletions to carry the removal out. The handle was
    // copied first because pxTarget must not be used after that.
    xBench.m_xMgr.DeleteObj(xGone);
    xBench.m_xMgr.ProcessDeletions();
    // Without terrain there is no height to compare, and the material is Ground.
    xBench.m_xServices.m_bTerrain = false;
    EXPECT_STREQ(pxArcher->GetMaterialEffectSFX(xGone, Vec3(1, 1, 0)).c_str(), "sfx:Proj_Arrow:Ground");
    // A unit without equipment looks up an empty weapon class.
    TestObj* pxFarmer = xBench.Add("CHTR", 0.0f, {});
    // The two colons in a row are the empty weapon class; the lookup is still made with it.
    EXPECT_STREQ(pxFarmer->GetMaterialEffectSFX(CClntHndl(), Vec3(1, 1, 0)).c_str(), "sfx::Ground");
}
