// Projectiles: the arc over what stands along the shot, the target's
// spheres, the impact and the end of a flight, and the launch table.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnProjectileMgrCln.h"
#include "clnObjects/clnProjectileObj.h"
#include "testing/tlLogCapture.h"
#include "zem/zemClassNode.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemObjClassMgrBase.h"
#include "zem/zemProjectile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using cln::CProjectileMgrCln;
using cln::CProjectileObj;
using cln::TProjectileArcShot;
using objtest::TypeCode;

constexpr float kfProjTestPi = 3.14159265358979f;

// A graphic with a 2 x 2 x 4 box on the ground and the volumes a test sets.
class ProjDesc : public cln::IObjDesc
{
public:
    bool IsLoaded() const override { return true; }
    Vec3 GetBoxOrigin() const override { return Vec3(-1, -1, 0); }
    Vec3 GetBoxSize() const override { return Vec3(2, 2, 4); }
    int32_t NumLinkPoints() const override { return 0; }
    uint32_t GetLinkPointId(int32_t) const override { return 0; }
    void GetLinkPoint(int32_t, Vec3&, Quat&) const override {}
    int32_t NumAnims() const override { return 3; }
    // Gives 10, 20 and 30 frames to animations 0, 1 and 2, so the frame count shows which
    // animation was taken.
    int32_t GetAnimFrames(int32_t p_iIndex) const override { return 10 * (p_iIndex + 1); }
    int32_t NumParts() const override { return 1; }
    int32_t NumAttackZones() const override { return 0; }
    cln::TObjAttackZone GetAttackZone(int32_t) const override { return {}; }
    bool HasComponentFlag(uint32_t) const override { return false; }
    int32_t NumCollisionVolumes() const override { return static_cast<int32_t>(m_vxVolumes.size()); }
    cln::TObjCollisionVolume GetCollisionVolume(int32_t p_iIndex) const override
    {
        return m_vxVolumes[static_cast<size_t>(p_iIndex)];
    }

    std::vector<cln::TObjCollisionVolume> m_vxVolumes;
};

// Entry (0, 0) "Arrow" is the shot's graphic, (0, 1) "Keep" the target's.
class ProjSource : public cln::IObjDescSource
{
public:
    ProjSource()
    {
        m_axEntries[0].m_sAlias = YStr("Arrow");
        m_axEntries[1].m_sAlias = YStr("Keep");
    }
    // Lookup by name finds nothing; the two entries can be reached by number alone.
    const ZEM::CGfxSetEntry* FindEntry(const YStr&) const override { return nullptr; }
    const ZEM::CGfxSetEntry* GetEntry(int32_t p_iSet, int32_t p_iEntry) const override
    {
        return p_iSet == 0 && (p_iEntry == 0 || p_iEntry == 1) ? &m_axEntries[p_iEntry] : nullptr;
    }
    // Compares addresses, not aliases, so a copy of the arrow's entry would count as the keep.
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry& p_krEntry) const override
    {
        return &p_krEntry == &m_axEntries[0] ? 1 : 2;
    }
    const cln::IObjDesc* GetDesc(int32_t p_iGfxID) const override
    {
        return p_iGfxID == 1 ? &m_xArrow : (p_iGfxID == 2 ? &m_xKeep : nullptr);
    }

    ZEM::CGfxSetEntry m_axEntries[2];
    ProjDesc m_xArrow;
    ProjDesc m_xKeep;
};

// Level ground at a height the test sets. The arcs expected further down reckon from this ground
// and not from the sea level of 16: over ground at 10 a path at 10 needs a rise of 2.
struct ProjGround : ZEM::IVisPathHeights
{
    float GetGroundHeight(float, float) const override { return m_fHeight; }
    float GetSeaLevel() const override { return 16.0f; }
    float m_fHeight = 0.0f;
};

// The position is copied when the event comes, because the shot may be moved or deleted before the
// test looks. The pointers serve for comparison.
struct ProjImpact
{
    CObj* m_pxShot;
    CObj* m_pxTarget;
    Vec3 m_vAt;
};

struct ProjEvents : objtest::ObjEvents
{
    void Evt_OnProjectileImpact(CObj* p_pxShot, CObj* p_pxTarget) override
    {
        m_vxImpacts.push_back({p_pxShot, p_pxTarget, p_pxShot->GetPos()});
    }
    std::vector<ProjImpact> m_vxImpacts;
};

class ProjServices : public objtest::ObjServices
{
public:
    const cln::IObjDescSource* GetObjDescs() override { return &m_xSource; }
    ZEM::CObjClassMgrBase* GetClassMgr() override { return &m_xClasses; }
    const ZEM::IVisPathHeights* GetTerrainHeights() override { return m_bGround ? &m_xGround : nullptr; }
    // The answer is true for "Proj_Arrow" alone, so a flight sound shows that the event name was
    // formed from the alias of the shot's entry.
    bool PickEventSound(const YStr& p_krEvent, ZEM::CGfxSoundDef& po_rxSound) override
    {
        Note(std::string("pick ") + p_krEvent.c_str());
        po_rxSound.m_sFile = YStr("whizz.wav");
        return p_krEvent == "Proj_Arrow";
    }
    // The fixed handle 7 turns up again in the notes "move 7" and "stop 7".
    int32_t Play3DSample(const ZEM::CGfxSoundDef& p_krSound, const Vec3&) override
    {
        Note(std::string("play ") + p_krSound.m_sFile.c_str());
        return 7;
    }
    void MoveSample(int32_t p_iHandle, const Vec3&) override { Note("move " + std::to_string(p_iHandle)); }
    void StopSample(int32_t p_iHandle) override { Note("stop " + std::to_string(p_iHandle)); }
    // With m_bSoundAlive cleared, a sound that has been started looks as if it had ended by
    // itself.
    bool IsSampleAlive(int32_t) override { return m_bSoundAlive; }
    // Rounds x to a whole number to keep the note readable: an impact at 48.27 is noted as "x 48".
    void PlayMaterialImpact(const YStr& p_krClass, const Vec3& p_krvPos, CObj* p_pxTarget) override
    {
        Note(std::string("impact '") + p_krClass.c_str() + "' " + (p_pxTarget != nullptr ? "target" : "ground") +
             " x " + std::to_string(static_cast<int32_t>(std::lround(p_krvPos.x))));
    }
    int32_t AddClass(const char* p_pkName)
    {
        m_vpxNodes.push_back(std::make_unique<ZEM::CClassNode>(ZEM::CClassNode::kiClass, YStr(p_pkName)));
        ZEM::CObjClassData* pxData = m_vpxNodes.back()->MakeClassData();
        pxData->m_sClassName = p_pkName;
        pxData->m_iClassID = m_xClasses.RegisterClass(m_vpxNodes.back().get());
        return pxData->m_iClassID;
    }

    ProjSource m_xSource;
    // Owns the nodes whose raw pointers the class table holds; declared before the table, it is
    // destroyed after it.
    std::vector<std::unique_ptr<ZEM::CClassNode>> m_vpxNodes;
    ZEM::CObjClassMgrBase m_xClasses;
    ProjGround m_xGround;
    // Off by default, and then there is no terrain at all: GetTerrainHeights returns null.
    bool m_bGround = false;
    bool m_bSoundAlive = true;
};

// Lets a test set the local box by hand; it is given relative to the object's position.
class BoxObj : public objtest::TestObj
{
public:
    using TestObj::TestObj;
    void SetBox(const Vec3& p_krvOrigin, const Vec3& p_krvSize)
    {
        m_vLocalBoxOrigin = p_krvOrigin;
        m_vLocalBoxSize = p_krvSize;
    }
};

struct ProjBench
{
    ProjBench()
    {
        m_xServices.m_xMode.SetEvtInterface(&m_xEvents);
        // Launches and the clock both start at 0, so a time given to FlyTo is also the age of the
        // flight.
        m_xServices.m_fTime = 0.0;
        // Kind 0 of the table: entry (0, 0), "Arrow", with animation 1, which has 20 frames.
        ZEM::CProjectileKind xArrow;
        xArrow.m_iGfxBlock = 0;
        xArrow.m_iGfxIndex = 0;
        xArrow.m_iAnim = 1;
        m_vxTypes.AddEntry(xArrow);
    }
    // An object of a class at a position; with p_bGfx bound to the "Keep".
    BoxObj* Add(const char* p_pkClass, int32_t p_iSrvHandle, const Vec3& p_krvPos, bool p_bGfx)
    {
        // The server handle is the number by which a launch names its shooter and target, so a
        // test picks it itself.
        auto* pxObj = new BoxObj(TypeCode("BLDG"), p_iSrvHandle);
        pxObj->SetClassID(m_xServices.AddClass(p_pkClass));
        pxObj->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
        m_xMgr.AddObj(pxObj);
        if (p_bGfx) {
            pxObj->SetGraphicSetEntry(0, 1);
        }
        return pxObj;
    }
    // Ten seconds of flight, so a shot over 100 units covers 10 units per second. The handles
    // default to 0 and the kind is left as a new launch has it.
    ZEM::CProjectile Launch(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwShooter = 0,
                            uint32_t p_dwTarget = 0)
    {
        ZEM::CProjectile xLaunch;
        xLaunch.m_dwShooter = p_dwShooter;
        xLaunch.m_dwTarget = p_dwTarget;
        xLaunch.m_vStart = p_krvFrom;
        xLaunch.m_vTarget = p_krvTo;
        xLaunch.m_fStart = 0.0;
        xLaunch.m_fEnd = 10.0;
        return xLaunch;
    }
    // Receives and spawns one launch; the new projectile.
    CProjectileObj* Fire(const ZEM::CProjectile& p_krLaunch)
    {
        DynArray<ZEM::CProjectile> vxLaunches;
        vxLaunches.AddEntry(p_krLaunch);
        // Receive only queues the launch; the projectile comes into being in SpawnPending.
        Projectiles().Receive(m_vxTypes, vxLaunches);
        // The kinds go out with the first launch. Later calls pass an empty table.
        m_vxTypes.Clear();
        Projectiles().SpawnPending();
        // Takes the first live projectile, so the result is the new one only while no other is in
        // flight. Null means that nothing was spawned, which the tests assert against.
        return Projectiles().GetLive().NumEntries() > 0 ? Projectiles().GetLive()[0] : nullptr;
    }
    // The clock jumps there in one step, so the path since the last update is tested as one long
    // stretch.
    void FlyTo(double p_fTime)
    {
        m_xServices.m_fTime = p_fTime;
        Projectiles().UpdateFlights();
    }
    CProjectileMgrCln& Projectiles() { return m_xMgr.GetProjectileMgr(); }
    // Asks for the arc without launching anything. The duration is written as the end time, with
    // the start time left at its default; kind -1 is a shot with no special arc.
    float Arc(const Vec3& p_krvFrom, const Vec3& p_krvTo, int32_t p_iKind = -1, double p_fDuration = 1.0)
    {
        TProjectileArcShot xShot;
        xShot.m_vStart = p_krvFrom;
        xShot.m_vEnd = p_krvTo;
        xShot.m_fEndTime = p_fDuration;
        xShot.m_iKind = p_iKind;
        return Projectiles().ComputeArcHeight(xShot);
    }

    ProjEvents m_xEvents;
    ProjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    DynArray<ZEM::CProjectileKind> m_vxTypes;
};

// Height of a sine arc that, 0.15 time units after the start, has risen as far as a straight line
// at the given angle. For length 100, angle 0.6 and duration 1 the fraction flown is 0.15, the
// rise 15 * tan(0.6) = 10.26, and the height 10.26 / sin(0.15 pi) = 22.6. The duration must not be
// 0, so the rows without one name their result themselves.
float SteepArc(float p_fLength, float p_fAngle, double p_fDuration)
{
    const float fF = static_cast<float>(0.15 / p_fDuration);
    return fF * p_fLength * std::tan(p_fAngle) / std::sin(kfProjTestPi * fF);
}

}  // namespace

TEST(Projectile, DirectionIndexWithItsDeadZone)
{
    struct Case
    {
        float m_fDX, m_fDY;
        int32_t m_iWant;
    };
    // Indices run anticlockwise from (-1, -1) as 0 through (1, -1) as 2 and (1, 1) as 4 to (-1, 0)
    // as 7. An offset of up to 0.2 counts as none: (0.2, -0.2) gives 0 like no direction at all,
    // while (0.21, 0.1) is plain +x, 3.
    const Case kaxCases[] = {
        {0.0f, 0.0f, 0},  {-1.0f, -1.0f, 0}, {0.0f, -1.0f, 1}, {1.0f, -1.0f, 2},  {1.0f, 0.0f, 3},
        {1.0f, 1.0f, 4},  {0.0f, 1.0f, 5},   {-1.0f, 1.0f, 6}, {-1.0f, 0.0f, 7},  {0.2f, -0.2f, 0},
        {0.21f, 0.1f, 3}, {-0.1f, 0.21f, 5}, {0.1f, -0.3f, 1}, {-0.3f, 0.19f, 7},
    };
    for (const Case& krCase : kaxCases) {
        EXPECT_EQ(cln::ProjectileDirection(krCase.m_fDX, krCase.m_fDY), krCase.m_iWant)
            << krCase.m_fDX << " " << krCase.m_fDY;
    }
}

// Plain shots rise just enough to clear the ground, up to 12. Kinds 1 and 2 get a fixed launch
// angle of 0.6 or 0.3 instead, up to 30.
TEST(Projectile, ArcHeightOverOpenGroundAndForSteepShots)
{
    ProjBench xBench;
    xBench.m_xServices.m_bGround = true;
    xBench.m_xServices.m_xGround.m_fHeight = 10.0f;
    struct Case
    {
        const char* m_pkName;
        Vec3 m_vFrom, m_vTo;
        int32_t m_iKind;
        double m_fDuration;
        float m_fWant;
    };
    const Case kaxCases[] = {
        // Samples at 2 and 16 of 20: the first needs the most.
        {"flat 20", Vec3(0, 0, 10), Vec3(20, 0, 10), -1, 1.0, 2.0f / std::sin(kfProjTestPi / 10.0f)},
        {"flat 100 capped", Vec3(0, 0, 10), Vec3(100, 0, 10), -1, 1.0, 12.0f},
        {"length 4 samples nothing", Vec3(0, 0, -50), Vec3(4, 0, -50), -1, 1.0, 0.0f},
        {"zero length", Vec3(5, 5, 5), Vec3(5, 5, 5), -1, 1.0, 0.0f},
        {"high above the ground", Vec3(0, 0, 40), Vec3(60, 0, 40), -1, 1.0, 0.0f},
        {"steep", Vec3(0, 0, 40), Vec3(100, 0, 40), 1, 1.0, SteepArc(100.0f, 0.6f, 1.0)},
        {"steep capped", Vec3(0, 0, 40), Vec3(100, 0, 40), 1, 0.3, 30.0f},
        {"flat tower", Vec3(0, 0, 40), Vec3(100, 0, 40), 2, 1.0, SteepArc(100.0f, 0.3f, 1.0)},
        {"steep short shot", Vec3(0, 0, -50), Vec3(4, 0, -50), 1, 1.0, SteepArc(4.0f, 0.6f, 1.0)},
        {"steep without duration", Vec3(0, 0, 40), Vec3(100, 0, 40), 1, 0.0, 0.0f},
        {"steep backwards in time", Vec3(0, 0, 40), Vec3(100, 0, 40), 1, -1.0, 0.0f},
        {"steep zero length", Vec3(5, 5, 50), Vec3(5, 5, 50), 1, 1.0, 0.0f},
    };
    for (const Case& krCase : kaxCases) {
        // In the first row the path needs 2 more units at a tenth of its length, so the arc is 2 /
        // sin(pi / 10) = 6.47. In "steep capped" the fraction is 0.15 / 0.3 = 0.5, which would
        // give 50 * tan(0.6) = 34.2 and is cut to 30.
        const float fHeight = xBench.Arc(krCase.m_vFrom, krCase.m_vTo, krCase.m_iKind, krCase.m_fDuration);
        EXPECT_NEAR(fHeight, krCase.m_fWant, 1e-3f) << krCase.m_pkName;
    }
}

TEST(Projectile, WallsAndTowersShrinkByDirectionOtherObjectsBlockUnlessAtAnEnd)
{
    struct Case
    {
        const char* m_pkClass;
        Vec3 m_vTo;      // from the origin, 20 long; the middle sample at 10
        Vec3 m_vCentre;  // of the box, 8 high
        Vec3 m_vHalf;
        float m_fWant;  // (8 + 0) / 2 at the middle: 4
    };
    const Case kaxCases[] = {
        // Along x (3): x half-extent times 0.6, y times 1.6.
        {"castle_wall", Vec3(20, 0, 0), Vec3(10.5f, 0, 0), Vec3(0.6f, 1, 0), 0.0f},
        {"castle_wall", Vec3(20, 0, 0), Vec3(10, 1.2f, 0), Vec3(1, 0.8f, 0), 4.0f},
        {"castle_tower", Vec3(-20, 0, 0), Vec3(-10, -1.2f, 0), Vec3(1, 0.8f, 0), 4.0f},
        // Along y (5, 1): y times 0.6, x unchanged.
        {"castle_wall", Vec3(0, 20, 0), Vec3(0, 10.5f, 0), Vec3(1, 0.6f, 0), 0.0f},
        {"castle_wall", Vec3(0, 20, 0), Vec3(0.9f, 10, 0), Vec3(1, 1, 0), 4.0f},
        {"castle_tower", Vec3(0, -20, 0), Vec3(0.9f, -10, 0), Vec3(1, 1, 0), 4.0f},
        // Diagonal (4): both times 0.6.
        {"castle_wall", Vec3(14.142f, 14.142f, 0), Vec3(7.9f, 7.07f, 0), Vec3(1, 1, 0), 0.0f},
        {"castle_wall", Vec3(14.142f, 14.142f, 0), Vec3(7.07f, 7.07f, 0), Vec3(1, 1, 0), 4.0f},
        // Others block only when neither end lies in their box.
        {"farm_house", Vec3(20, 0, 0), Vec3(10.5f, 0, 0), Vec3(0.6f, 1, 0), 4.0f},
        {"farm_house", Vec3(20, 0, 0), Vec3(10, 0, 0), Vec3(10.5f, 1, 0), 0.0f},
    };
    for (const Case& krCase : kaxCases) {
        // A new bench for each row, so that no box of an earlier row stands in the way.
        ProjBench xBench;
        // Bound to no graphic, since the box is set by hand in the next statement.
        BoxObj* pxObj = xBench.Add(krCase.m_pkClass, 3, krCase.m_vCentre, false);
        // Reaches from z = -1 to z = 8, so its foot lies below the path at 0 and its top gives the
        // 8 used in the expected height.
        pxObj->SetBox(Vec3(-krCase.m_vHalf.x, -krCase.m_vHalf.y, -1),
                      Vec3(2 * krCase.m_vHalf.x, 2 * krCase.m_vHalf.y, 9));
        const float fWant = krCase.m_fWant;
        EXPECT_NEAR(xBench.Arc(Vec3(0, 0, 0), krCase.m_vTo), fWant, 1e-3f)
            << krCase.m_pkClass << " to " << krCase.m_vTo.x << "," << krCase.m_vTo.y << " box at " << krCase.m_vCentre.x
            << "," << krCase.m_vCentre.y;
    }
}

// Bound to the "Keep", whose box starts at (-1, -1, 0). At (10, 20, 30) the origin must therefore
// be (9, 19, 30), with the size unchanged.
TEST(Projectile, TheAxisAlignedBoxIsTheLocalBoxAtThePosition)
{
    ProjBench xBench;
    BoxObj* pxObj = xBench.Add("farm_house", 3, Vec3(10, 20, 30), true);
    const Vesk::CAABox kxBox = pxObj->GetAABox();
    EXPECT_FLOAT_EQ(kxBox.m_vOrigin.x, 9.0f);
    EXPECT_FLOAT_EQ(kxBox.m_vOrigin.y, 19.0f);
    EXPECT_FLOAT_EQ(kxBox.m_vOrigin.z, 30.0f);
    EXPECT_FLOAT_EQ(kxBox.m_vSize.z, 4.0f);
}

TEST(Projectile, LowSpheresGiveTheBoxSphereHigherOnesTurnWithTheTarget)
{
    // A quarter turn about z, written with the sine and cosine of half the angle. It carries a
    // sphere at (3, 0, 3) to (0, 3, 3), into the line of a shot at y = 3.
    const Quat kxQuarter(0.0f, 0.0f, std::sin(kfProjTestPi / 4.0f), std::cos(kfProjTestPi / 4.0f));
    struct Case
    {
        const char* m_pkName;
        cln::TObjCollisionVolume m_xVolume;
        Quat m_xRot;
        float m_fLineY;  // the shot flies along y = m_fLineY, z = 3
        float m_fHitX;   // -1: no hit
    };
    const Case kaxCases[] = {
        // Only a ground sphere: the box sphere (centre z 2, radius 2) is used.
        {"ground sphere misses wide", {0, Vec3(0, 0, 1), 10.0f}, Quat(), 5.0f, -1.0f},
        {"box sphere hit", {0, Vec3(0, 0, 1), 10.0f}, Quat(), 0.0f, 50.0f - std::sqrt(3.0f)},
        {"a box kind is not a sphere", {1, Vec3(0, 0, 3), 10.0f}, Quat(), 5.0f, -1.0f},
        {"high sphere unturned", {0, Vec3(3, 0, 3), 1.0f}, Quat(), 3.0f, -1.0f},
        {"high sphere turned", {0, Vec3(3, 0, 3), 1.0f}, kxQuarter, 3.0f, 49.0f},
    };
    for (const Case& krCase : kaxCases) {
        ProjBench xBench;
        // The volumes are set before the target is made and bound to this description.
        xBench.m_xServices.m_xSource.m_xKeep.m_vxVolumes = {krCase.m_xVolume};
        BoxObj* pxTarget = xBench.Add("keep", 9, Vec3(50, 0, 0), true);
        pxTarget->SetRot(krCase.m_xRot.x, krCase.m_xRot.y, krCase.m_xRot.z, krCase.m_xRot.w);
        // The box sphere is met where the shot, 1 above its centre, enters a radius of 2: sqrt(4 -
        // 1) = 1.73 before 50, at 48.27. The turned sphere of radius 1 lies on the line itself and
        // is met at 49.
        CProjectileObj* pxShot =
            xBench.Fire(xBench.Launch(Vec3(0, krCase.m_fLineY, 3), Vec3(50, krCase.m_fLineY, 3), 9, 9));
        ASSERT_NE(pxShot, nullptr);
        // The source is the target here: a shot at its own keep.
        ASSERT_EQ(pxShot->GetTarget(), pxTarget->GetHandle()) << krCase.m_pkName;
        // At 9.9 of 10 seconds the shot stands at 49.5, past both points of impact but short of
        // its end. A miss is thus told from a hit by the position and by the missing event.
        xBench.FlyTo(9.9);
        const bool bHit = krCase.m_fHitX >= 0.0f;
        EXPECT_EQ(pxShot->IsHit(), bHit) << krCase.m_pkName;
        EXPECT_NEAR(pxShot->GetPos().x, bHit ? krCase.m_fHitX : 49.5f, 1e-3f) << krCase.m_pkName;
        EXPECT_EQ(xBench.m_xEvents.m_vxImpacts.size(), bHit ? 1u : 0u) << krCase.m_pkName;
    }
}

// The shot flies 10 units per second, and the target at 500 is far beyond its end at 100, so no
// hit disturbs the count. What is observed is the point up to which the path was last tested.
TEST(Projectile, SegmentsAreTestedOnlyAfterMovingMoreThanATenth)
{
    ProjBench xBench;
    BoxObj* pxTarget = xBench.Add("keep", 9, Vec3(500, 0, 0), true);
    (void)pxTarget;
    CProjectileObj* pxShot = xBench.Fire(xBench.Launch(Vec3(0, 0, 3), Vec3(100, 0, 3), 9, 9));
    ASSERT_NE(pxShot, nullptr);
    xBench.FlyTo(0.009);  // 0.09 units
    EXPECT_FLOAT_EQ(pxShot->GetLastTested().x, 0.0f);
    xBench.FlyTo(0.011);  // 0.11 units from the last test
    EXPECT_NEAR(pxShot->GetLastTested().x, 0.11f, 1e-4f);
    // At 0.2 the shot is just 0.09 past the last tested point, 0.11, so that point must stay.
    xBench.FlyTo(0.02);
    EXPECT_NEAR(pxShot->GetLastTested().x, 0.11f, 1e-4f);
}

// Follows one flight through its stages: spawned with sound and looping animation, moved, stopped
// by the target's sphere, taken off the live list, and finally deleted.
TEST(Projectile, AHitStopsTheShotDropsTheFirstOfTwoAnimationsAndEndsAFrameLater)
{
    ProjBench xBench;
    BoxObj* pxTarget = xBench.Add("keep", 9, Vec3(50, 0, 0), true);
    CProjectileObj* pxShot = xBench.Fire(xBench.Launch(Vec3(0, 0, 3), Vec3(50, 0, 3), 9, 9));
    ASSERT_NE(pxShot, nullptr);
    EXPECT_TRUE(pxShot->HasState(CObj::kdwStateAlwaysDynamic));
    EXPECT_EQ(pxShot->GetName(), "Projectile");
    EXPECT_TRUE(pxShot->GetShowSpeedLines());
    EXPECT_FALSE(pxShot->IsHitable() || pxShot->IsSelectable());
    EXPECT_TRUE(xBench.m_xServices.Noted("pick Proj_Arrow"));
    EXPECT_TRUE(xBench.m_xServices.Noted("play whizz.wav"));
    // Fetched once and used after the hit too, to see what the impact did to the list of
    // animations.
    Vesk::CAnimCtrl& rxCtrl = pxShot->UseGfxInstance()->m_xCtrl;
    ASSERT_EQ(rxCtrl.GetBaseAnims().NumEntries(), 1);
    // Animation 1 comes from the projectile's kind, its 20 frames from the description, and its
    // end time from the launch.
    EXPECT_EQ(rxCtrl.GetBaseAnims()[0].m_iAnimIndex, 1);
    EXPECT_EQ(rxCtrl.GetBaseAnims()[0].m_iFrameCount, 20);
    EXPECT_EQ(rxCtrl.GetBaseAnims()[0].m_eAnimMode, Vesk::kiAnimLoop);
    EXPECT_EQ(rxCtrl.GetBaseAnims()[0].m_fEndTime, 10.0);
    // Adds a second animation, as the hit drops the first one and the test wants to see one
    // remain.
    rxCtrl.AddBaseAnim(2, 0, 30, Vesk::kiAnimClamp, -1.0, 25.0f);

    xBench.FlyTo(2.0);
    EXPECT_FALSE(pxShot->IsHit());
    EXPECT_TRUE(xBench.m_xServices.Noted("move 7"));
    xBench.FlyTo(9.9);
    ASSERT_TRUE(pxShot->IsHit());
    EXPECT_NEAR(pxShot->GetPos().x, 50.0f - std::sqrt(3.0f), 1e-3f);
    ASSERT_EQ(rxCtrl.GetBaseAnims().NumEntries(), 1);
    EXPECT_EQ(rxCtrl.GetBaseAnims()[0].m_iAnimIndex, 2);
    // The remaining animation starts at the moment of the hit and not at the launch.
    EXPECT_EQ(rxCtrl.GetStartTime(), 9.9);
    EXPECT_TRUE(xBench.m_xServices.Noted("stop 7"));
    EXPECT_TRUE(xBench.m_xServices.Noted("impact '' target x 48"));
    ASSERT_EQ(xBench.m_xEvents.m_vxImpacts.size(), 1u);
    EXPECT_EQ(xBench.m_xEvents.m_vxImpacts[0].m_pxShot, static_cast<CObj*>(pxShot));
    EXPECT_EQ(xBench.m_xEvents.m_vxImpacts[0].m_pxTarget, static_cast<CObj*>(pxTarget));

    // Taken while the shot is sure to exist; the handle shows later whether the object is still
    // there.
    const CClntHndl xShot = pxShot->GetHandle();
    // The first update after the hit moves the shot from the live list to the finished ones, but
    // the object lives on. SpawnPending then deletes it, and the handle leads nowhere.
    xBench.FlyTo(10.5);
    EXPECT_EQ(xBench.Projectiles().GetLive().NumEntries(), 0);
    EXPECT_EQ(xBench.Projectiles().NumFinished(), 1);
    EXPECT_EQ(xShot.GetObj(), static_cast<CObj*>(pxShot));
    xBench.Projectiles().SpawnPending();
    EXPECT_EQ(xBench.Projectiles().NumFinished(), 0);
    EXPECT_EQ(xShot.GetObj(), nullptr);
    // Leaving the lists must not report the impact a second time.
    EXPECT_EQ(xBench.m_xEvents.m_vxImpacts.size(), 1u);
}

TEST(Projectile, TheEndTimeEndsTheFlightAtTheEndWithoutTarget)
{
    ProjBench xBench;
    xBench.m_xServices.m_bSoundAlive = false;
    // An unknown source: no target, no special kind.
    CProjectileObj* pxShot = xBench.Fire(xBench.Launch(Vec3(0, 0, 3), Vec3(40, 0, 3), 77, 9));
    ASSERT_NE(pxShot, nullptr);
    // Target 9 would not help here: as handle 77 finds no shooter, the shot gets neither source
    // nor target and stays of kind -1.
    EXPECT_EQ(pxShot->GetSource().AsInt(), CClntHndl::kiNone);
    EXPECT_EQ(pxShot->GetTarget().AsInt(), CClntHndl::kiNone);
    EXPECT_EQ(pxShot->GetShotKind(), -1);
    xBench.FlyTo(5.0);
    // A lost flight sound is forgotten, never moved nor stopped.
    EXPECT_EQ(pxShot->GetFlightSound(), -1);
    EXPECT_FALSE(xBench.m_xServices.Noted("move 7"));
    EXPECT_TRUE(xBench.m_xEvents.m_vxImpacts.empty());
    // Well past the end time of 10. The shot must not overshoot: the impact lies at the end of the
    // path, x = 40, and names no target.
    xBench.FlyTo(12.5);
    ASSERT_EQ(xBench.m_xEvents.m_vxImpacts.size(), 1u);
    EXPECT_EQ(xBench.m_xEvents.m_vxImpacts[0].m_pxTarget, nullptr);
    EXPECT_NEAR(xBench.m_xEvents.m_vxImpacts[0].m_vAt.x, 40.0f, 1e-3f);
    EXPECT_NEAR(xBench.m_xEvents.m_vxImpacts[0].m_vAt.z, 3.0f, 1e-3f);
    EXPECT_TRUE(xBench.m_xServices.Noted("impact '' ground x 40"));
    EXPECT_FALSE(xBench.m_xServices.Noted("stop 7"));
    const CClntHndl xShot = pxShot->GetHandle();
    // A spawn right after the impact must not delete the shot yet; it takes one more update to
    // finish it, and the spawn after that removes it.
    xBench.Projectiles().SpawnPending();
    EXPECT_EQ(xShot.GetObj(), static_cast<CObj*>(pxShot));
    xBench.FlyTo(13.0);
    xBench.Projectiles().SpawnPending();
    EXPECT_EQ(xShot.GetObj(), nullptr);
    EXPECT_EQ(xBench.m_xEvents.m_vxImpacts.size(), 1u);
}

// Start and end share x and y, so the path has no horizontal direction to derive a heading from.
// Half the time must still give half the height, 10 of 20.
TEST(Projectile, AStraightUpShotStillMoves)
{
    ProjBench xBench;
    CProjectileObj* pxShot = xBench.Fire(xBench.Launch(Vec3(5, 5, 0), Vec3(5, 5, 20)));
    ASSERT_NE(pxShot, nullptr);
    xBench.FlyTo(5.0);
    EXPECT_NEAR(pxShot->GetPos().z, 10.0f, 1e-3f);
}

TEST(Projectile, AShotPitchesAlongItsArc)
{
    ProjBench xBench;
    // Ground at 10 raises a 100-unit shot at that height by 12.
    xBench.m_xServices.m_bGround = true;
    xBench.m_xServices.m_xGround.m_fHeight = 10.0f;
    CProjectileObj* pxShot = xBench.Fire(xBench.Launch(Vec3(0, 0, 10), Vec3(100, 0, 10)));
    ASSERT_NE(pxShot, nullptr);
    // The forward axis (local y) rises on the way up, is level at the top
    // and falls on the way down, always heading along +x.
    const struct
    {
        double m_fTime;
        int32_t m_iPitchSign;
    } kaxRows[] = {{1.0, 1}, {5.0, 0}, {9.0, -1}};
    for (const auto& krRow : kaxRows) {
        SCOPED_TRACE(krRow.m_fTime);
        // Times 1, 5 and 9 of 10 are a tenth, the middle and nine tenths of the flight. With a
        // height of 12 over 100 units the slope at a tenth is 12 * pi / 100 * cos(pi / 10) = 0.36,
        // well above the 0.1 asked for.
        xBench.FlyTo(krRow.m_fTime);
        Vec3 vForward(0.0f, 1.0f, 0.0f);
        pxShot->GetRot().VecRotateU(vForward);
        EXPECT_GT(vForward.x, 0.5f);
        EXPECT_NEAR(vForward.y, 0.0f, 1e-3f);
        if (krRow.m_iPitchSign == 0) {
            EXPECT_NEAR(vForward.z, 0.0f, 0.05f);
        } else {
            // Multiplying by the sign lets one comparison serve both the rising and the falling
            // row.
            EXPECT_GT(vForward.z * static_cast<float>(krRow.m_iPitchSign), 0.1f);
        }
    }
}

// The shooter decides the rest: its attribute can supply the target, and its class selects the
// shot kind.
TEST(Projectile, TheSourceGivesTargetEnemyAndShotKind)
{
    struct Case
    {
        const char* m_pkClass;
        uint32_t m_dwTarget;
        bool m_bHasTarget;
        int32_t m_iKind;
    };
    const Case kaxCases[] = {
        {"archer", 0xFFFFFFFEu, true, -1},  // -2: "CurEnemy"
        {"archer", 9, true, -1},
        {"archer", 10, false, -1},
        {"ninigi_rocket_ramp", 9, true, 1},
        {"tower_of_flat_shots", 9, true, 2},
    };
    for (const Case& krCase : kaxCases) {
        ProjBench xBench;
        // Names the class that gets kind 2, so it has to be set before the shot is fired.
        xBench.Projectiles().SetFlatShotClass(YStr("tower_of_flat_shots"));
        BoxObj* pxSource = xBench.Add(krCase.m_pkClass, 4, Vec3(0, 0, 0), false);
        // Holds the server handle of the keep added below. The first row reaches the keep through
        // it; the row with target 10, which names no object, must end without a target and not
        // fall back on this.
        pxSource->UseAttribs().SetValue(YStr("CurEnemy"), int32_t{9});
        BoxObj* pxTarget = xBench.Add("keep", 9, Vec3(50, 0, 0), true);
        CProjectileObj* pxShot = xBench.Fire(xBench.Launch(Vec3(0, 0, 3), Vec3(50, 0, 3), 4, krCase.m_dwTarget));
        ASSERT_NE(pxShot, nullptr);
        EXPECT_EQ(pxShot->GetSource().AsInt(), pxSource->GetHandle().AsInt());
        EXPECT_EQ(pxShot->GetTarget().AsInt(), krCase.m_bHasTarget ? pxTarget->GetHandle().AsInt() : CClntHndl::kiNone)
            << krCase.m_pkClass << " " << krCase.m_dwTarget;
        EXPECT_EQ(pxShot->GetShotKind(), krCase.m_iKind) << krCase.m_pkClass;
    }
}

TEST(Projectile, BadTypeIndicesAndBadNumbersAreSkipped)
{
    ProjBench xBench;
    // Must exist before Receive, or the messages checked at the end would not be captured.
    tltest::CLogCapture xLog;
    ZEM::CProjectileKind xKind;
    // With the bench's own kind this makes three, indices 0 to 2. Of the launches below, -1 and 5
    // miss the table, while 2 is the last valid index.
    xBench.m_vxTypes.AddEntry(xKind);
    xBench.m_vxTypes.AddEntry(xKind);
    DynArray<ZEM::CProjectile> vxLaunches;
    for (int32_t iKind : {-1, 5, 2}) {
        vxLaunches.AddEntry(xBench.Launch(Vec3(0, 0, 0), Vec3(10, 0, 0)));
        vxLaunches[vxLaunches.NumEntries() - 1].m_iKind = iKind;
    }
    // Two launches that cannot be flown, one with a target that is not a number and one with an
    // endless flight. Each must give one warning.
    ZEM::CProjectile xBad = xBench.Launch(Vec3(0, 0, 0), Vec3(NAN, 0, 0));
    vxLaunches.AddEntry(xBad);
    xBad = xBench.Launch(Vec3(0, 0, 0), Vec3(1, 0, 0));
    xBad.m_fEnd = INFINITY;
    vxLaunches.AddEntry(xBad);
    xBench.Projectiles().Receive(xBench.m_vxTypes, vxLaunches);
    xBench.Projectiles().SpawnPending();
    // One of five launches survives. The other four are dropped for good and do not wait for
    // another try.
    EXPECT_EQ(xBench.Projectiles().GetLive().NumEntries(), 1);
    EXPECT_EQ(xBench.Projectiles().NumPending(), 0);
    const std::vector<std::string> kvsPlain = tltest::CLogCapture::Texts(YLogHook::kpkDebugger);
    EXPECT_EQ(kvsPlain, (std::vector<std::string>{"!!!! ERROR -1\n", "!!!! ERROR 5\n"}));
    int32_t iWarned = 0;
    // Looks for a part of the message, so the rest of its wording may change without breaking the
    // test.
    for (const std::string& krText : tltest::CLogCapture::Texts(cln::kpkObjMgrChannel)) {
        iWarned += krText.find("not finite") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(iWarned, 2);
}

TEST(Projectile, ClearEndsFlightsWithoutEventsAndKeepsPendingLaunches)
{
    ProjBench xBench;
    xBench.Add("keep", 9, Vec3(50, 0, 0), true);
    CProjectileObj* pxShot = xBench.Fire(xBench.Launch(Vec3(0, 0, 3), Vec3(100, 0, 3), 9, 9));
    ASSERT_NE(pxShot, nullptr);
    const CClntHndl xShot = pxShot->GetHandle();
    DynArray<ZEM::CProjectile> vxLaunches;
    vxLaunches.AddEntry(xBench.Launch(Vec3(0, 0, 3), Vec3(100, 0, 3)));
    // Queued but not spawned, to tell what is kept from what is cleared. The empty table adds no
    // kinds.
    xBench.Projectiles().Receive(DynArray<ZEM::CProjectileKind>(), vxLaunches);
    // Deleting all objects ends the flight quietly: object, live list and kinds are gone and the
    // sound is stopped, but no impact is noted or reported. The queued launch stays.
    xBench.m_xMgr.DeleteAllObjs();
    EXPECT_EQ(xShot.GetObj(), nullptr);
    EXPECT_EQ(xBench.Projectiles().GetLive().NumEntries(), 0);
    EXPECT_EQ(xBench.Projectiles().NumTypes(), 0);
    EXPECT_EQ(xBench.Projectiles().NumPending(), 1);
    EXPECT_TRUE(xBench.m_xServices.Noted("stop 7"));
    EXPECT_FALSE(xBench.m_xServices.Noted("impact '' target x 48"));
    EXPECT_TRUE(xBench.m_xEvents.m_vxImpacts.empty());
}

TEST(Projectile, AGameCommandFromTheSharedBuilderSpawnsAtTheNextUpdate)
{
    ProjBench xBench;
    DynArray<ZEM::CProjectile> vxLaunches;
    vxLaunches.AddEntry(xBench.Launch(Vec3(0, 0, 3), Vec3(30, 0, 3)));
    CEvtPointer xMsg;
    // Goes the long way through a built message, where the other tests hand their launches to
    // Receive directly.
    ASSERT_TRUE(ZEM::BuildProjectileCmd(xMsg, xBench.m_vxTypes, vxLaunches));
    ASSERT_TRUE(xBench.Projectiles().ReceiveProjectiles(*xMsg));
    EXPECT_EQ(xBench.Projectiles().NumTypes(), 1);
    // Receiving alone must not create an object; that happens in the manager's update below.
    EXPECT_EQ(xBench.Projectiles().GetLive().NumEntries(), 0);
    xBench.m_xMgr.Update();
    ASSERT_EQ(xBench.Projectiles().GetLive().NumEntries(), 1);
    // The clock still stands at 0, so the new shot has to be at its starting point.
    EXPECT_NEAR(xBench.Projectiles().GetLive()[0]->GetPos().x, 0.0f, 1e-3f);
    EXPECT_NEAR(xBench.Projectiles().GetLive()[0]->UseFlightPath().GetEndTime(), 10.0, 1e-2);
}
