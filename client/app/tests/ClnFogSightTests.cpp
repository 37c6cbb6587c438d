// Fog-of-war sight: refresh timing, the fade steps, the objects' visible and
// fogged bits and the sound listener offset.
#include "clnApp/clnFogSight.h"
#include "clnApp/clnClientMode.h"
#include "clnFrameTickSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A recording fog map and object table: one brightness for every cell.
class CFogTestWorld : public cln::IFogWorld
{
public:
    bool HasFogGrid() const override { return m_bGrid; }
    void ClearInSight() override { ++m_iClears; }
    // Only the radius is kept, so the tests give their objects different radii and recognise each
    // circle by its size.
    void SetCircle(float p_fRadius, const Vec3&, uint8_t) override { m_afCircles.push_back(p_fRadius); }
    void Fade(int32_t p_iRise, int32_t p_iFall) override { m_aiFades.push_back({p_iRise, p_iFall}); }
    // Cell coordinates are ignored, so where an object stands has no effect on its fog in these
    // tests.
    int32_t GetBrightness(int32_t, int32_t) const override { return m_iBrightness; }
    int32_t GetObjectCount() const override { return static_cast<int32_t>(m_axObjects.size()); }
    cln::CFogObjectView GetObject(int32_t p_iIndex) const override { return m_axObjects[p_iIndex]; }
    // The counter goes up even when the bits stay the same, so a count of zero proves that no
    // object was touched.
    void SetObjectFogState(int32_t p_iIndex, bool p_bVisible, bool p_bFogged) override
    {
        m_axObjects[p_iIndex].m_bVisible = p_bVisible;
        m_axObjects[p_iIndex].m_bFogged = p_bFogged;
        ++m_iFogStates;
    }
    // The viewer is ignored and one owner at most counts as an ally; the starting value of -1
    // matches none of the owners used here.
    bool IsAlly(int32_t, int32_t p_iOwner) const override { return p_iOwner == m_iAlly; }

    bool m_bGrid = true;
    int32_t m_iBrightness = 255;
    int32_t m_iAlly = -1;
    int32_t m_iClears = 0;
    int32_t m_iFogStates = 0;
    std::vector<float> m_afCircles;
    std::vector<std::pair<int32_t, int32_t>> m_aiFades;
    std::vector<cln::CFogObjectView> m_axObjects;
};

cln::CFogObjectView FogTestObject(int32_t p_iOwner, const char* p_pkType, float p_fSight)
{
    cln::CFogObjectView xObj;
    xObj.m_iOwner = p_iOwner;
    xObj.m_xType = CFourCC(p_pkType);
    xObj.m_fSightRadius = p_fSight;
    // One bit for each player: 0xFF shows the object to players 0 to 7.
    xObj.m_iVisibilityMask = 0xFF;
    xObj.m_vPos = Vec3(40.0f, 40.0f, 0.0f);
    return xObj;
}

TEST(FogSightTest, RefreshDrawsOwnAndAlliedSightEveryIntervalAndWhenTimeJumpsBack)
{
    CFogTestWorld xWorld;
    xWorld.m_iAlly = 2;
    xWorld.m_axObjects = {FogTestObject(1, "VHCL", 10.0f), FogTestObject(2, "BLDG", 20.0f),
                          FogTestObject(3, "VHCL", 30.0f), FogTestObject(1, "VHCL", 0.0f)};
    // Mask 0x1 has only bit 0 set, while player 1 needs bit 1, so the radius of 50 must not appear
    // although the owner is the viewer.
    xWorld.m_axObjects.push_back(FogTestObject(1, "VHCL", 50.0f));
    xWorld.m_axObjects.back().m_iVisibilityMask = 0x1;  // not for player 1
    cln::CFogExtraSight xExtra;
    xExtra.m_bEnabled = true;
    xExtra.m_fRadius = 99.0f;
    cln::CFogSight xSight;
    xSight.Update(xWorld, 10.0, 0.2, 1, true, &xExtra);
    EXPECT_EQ(xWorld.m_iClears, 0);  // the first call only starts the clocks
    xSight.Update(xWorld, 10.21, 0.2, 1, true, &xExtra);
    EXPECT_EQ(xWorld.m_iClears, 1);
    // Radius 10 is the viewer's own, 20 the ally's and 99 the extra sight. Owner 3 is neither own
    // nor allied, and a radius of 0 draws no circle.
    EXPECT_EQ(xWorld.m_afCircles, (std::vector<float>{10.0f, 20.0f, 99.0f}));
    // Only 0.09 s after the last refresh, which is less than the interval of 0.2 s.
    xSight.Update(xWorld, 10.3, 0.2, 1, true, nullptr);
    EXPECT_EQ(xWorld.m_iClears, 1);
    // Backwards: a refresh and exactly one fade step.
    xWorld.m_aiFades.clear();
    xSight.Update(xWorld, 5.0, 0.2, 1, true, nullptr);
    EXPECT_EQ(xWorld.m_iClears, 2);
    ASSERT_EQ(xWorld.m_aiFades.size(), 1u);
    // One step raises cells in sight by 6 and lowers the others by 2; a jump back counts as a
    // single step, not as a negative time.
    EXPECT_EQ(xWorld.m_aiFades[0], std::make_pair(6, 2));
}

// A mode of a kind with a local player.
class CFogTestMode : public CClient
{
public:
    CFogTestMode(int32_t p_iKind, int32_t p_iLocalPlayer) : m_iKind(p_iKind), m_iLocalPlayer(p_iLocalPlayer) {}
    bool Init() override { return true; }
    int32_t GetModeKind() const override { return m_iKind; }
    int32_t GetLocalPlayerID() const override { return m_iLocalPlayer; }

    int32_t m_iKind;
    int32_t m_iLocalPlayer;
};

// The game mode views as its local player on the time manager's clock and
// keeps the objects' fog bits; the level editor views as the application's
// fog-of-war player (0 while none) on the engine clock.
TEST(FogSightTest, ModeChoosesTheViewerTheClockAndTheObjectBits)
{
    // Marks the table row that passes a null mode pointer instead of the test mode.
    constexpr int32_t kiNoMode = -2;
    struct SCase
    {
        const char* m_pkName;
        int32_t m_iKind;
        int32_t m_iLocalPlayer;
        int32_t m_iFogPlayer;
        cln::CFogClocks m_xLater;  // both start at game 10 s, engine 100 s
        std::vector<float> m_afCircles;
        bool m_bObjectBits;
    };
    // Game time moves 0.5 s and engine time 0.1 s, so with an interval of 0.2 s only a viewer on
    // the game clock gets a refresh. The next constant turns this round, and an empty circle list
    // in the table means the row's clock was not yet due.
    const cln::CFogClocks kxGameMoved{10.5, 100.1};
    const cln::CFogClocks kxEngineMoved{10.1, 100.5};
    const SCase kaxCases[] = {
        {"game mode", CClient::kiKindGame, 2, -1, kxGameMoved, {20.0f}, true},
        {"game mode ignores the fog player", CClient::kiKindGame, 2, 3, kxGameMoved, {20.0f}, true},
        {"game mode runs on game time", CClient::kiKindGame, 2, -1, kxEngineMoved, {}, false},
        {"editor without a fog player", CClient::kiKindLevelEditor, 2, -1, kxEngineMoved, {10.0f}, false},
        {"editor with a fog player", CClient::kiKindLevelEditor, 2, 3, kxEngineMoved, {30.0f}, false},
        {"editor runs on the engine clock", CClient::kiKindLevelEditor, 2, 3, kxGameMoved, {}, false},
        {"no mode", kiNoMode, 2, 3, kxGameMoved, {}, false},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CFogTestWorld xWorld;
        // Each owner has its own radius, so the one circle drawn tells who the viewer was: 10 for
        // player 0, 20 for player 2, 30 for player 3. No ally is set, so no second circle can
        // appear.
        xWorld.m_axObjects = {FogTestObject(0, "VHCL", 10.0f), FogTestObject(2, "VHCL", 20.0f),
                              FogTestObject(3, "VHCL", 30.0f)};
        CFogTestMode xMode(krCase.m_iKind, krCase.m_iLocalPlayer);
        const CClient* pkMode = krCase.m_iKind == kiNoMode ? nullptr : &xMode;
        cln::CFogSight xSight;
        // The first call only starts the clocks and the second may refresh. Each case needs a new
        // sight object, or it would go on from the times of the case before.
        cln::UpdateModeFog(xSight, xWorld, pkMode, krCase.m_iFogPlayer, {10.0, 100.0}, 0.2, nullptr);
        cln::UpdateModeFog(xSight, xWorld, pkMode, krCase.m_iFogPlayer, krCase.m_xLater, 0.2, nullptr);
        EXPECT_EQ(xWorld.m_afCircles, krCase.m_afCircles);
        EXPECT_EQ(xWorld.m_iFogStates > 0, krCase.m_bObjectBits);
        if (krCase.m_bObjectBits) {
            // Index 1 belongs to player 2, the local player of the game rows, so it must be shown
            // and clear of fog.
            EXPECT_TRUE(xWorld.m_axObjects[1].m_bVisible && !xWorld.m_axObjects[1].m_bFogged);
        }
    }
}

TEST(FogSightTest, NoRefreshWithoutAGridOrAViewer)
{
    CFogTestWorld xWorld;
    cln::CFogSight xSight;
    // The grid is there and a full second passes, but viewer -1 stands for nobody. The third call
    // then has a viewer and no grid; as the counter never goes down, one check at the end covers
    // both.
    xSight.Update(xWorld, 1.0, 0.2, -1, true, nullptr);
    xSight.Update(xWorld, 2.0, 0.2, -1, true, nullptr);
    xWorld.m_bGrid = false;
    xSight.Update(xWorld, 3.0, 0.2, 0, true, nullptr);
    EXPECT_EQ(xWorld.m_iClears, 0);
}

TEST(FogSightTest, FadeCountsWholeStepsKeepsTheRemainderAndIgnoresNonFiniteTime)
{
    CFogTestWorld xWorld;
    cln::CFogSight xSight;
    xSight.Update(xWorld, 0.0, 0.2, 0, false, nullptr);
    // 60 frames per second: 0.0167 s per frame, so some frames fade nothing.
    int32_t iFrames = 0;
    // The last frame is at 61 / 60 = 1.0167 s, which is 25.4 steps of 0.04 s. Stopping at exactly
    // 1.0 s would put the result on the edge between 24 and 25 steps, where rounding could decide
    // it.
    for (int32_t i = 1; i <= 61; ++i) {
        const size_t iBefore = xWorld.m_aiFades.size();
        xSight.Update(xWorld, i / 60.0, 0.2, 0, false, nullptr);
        iFrames += xWorld.m_aiFades.size() == iBefore ? 1 : 0;
    }
    EXPECT_GT(iFrames, 0);
    int32_t iRise = 0;
    for (const auto& krxFade : xWorld.m_aiFades) {
        iRise += krxFade.first;
        // Several steps may be joined in one call, but rise and fall must be multiplied by the
        // same count, which keeps them at 6 to 2.
        EXPECT_EQ(krxFade.first, 3 * krxFade.second);
    }
    EXPECT_EQ(iRise, 6 * 25);  // 1.017 s is 25 steps whatever the frame rate
    xWorld.m_aiFades.clear();
    // The remainder of 0.0167 s plus 0.1 s is about 2.9 steps. Only the whole ones count, so the
    // fade is 2 x 6 up and 2 x 2 down.
    xSight.Update(xWorld, 61 / 60.0 + 0.1, 0.2, 0, false, nullptr);  // with the kept remainder
    ASSERT_EQ(xWorld.m_aiFades.size(), 1u);
    EXPECT_EQ(xWorld.m_aiFades[0], std::make_pair(12, 4));
    // None of these times may add a fade, and the finite time after the loop must still add one,
    // so a bad value must not stop the fading for good.
    for (double fBad : {NAN, INFINITY, -INFINITY}) {
        xSight.Update(xWorld, fBad, 0.2, 0, false, nullptr);
    }
    EXPECT_EQ(xWorld.m_aiFades.size(), 1u);
    // A very long pause saturates instead of overflowing the step count.
    xSight.Update(xWorld, 1.0e12, 0.2, 0, false, nullptr);
    ASSERT_EQ(xWorld.m_aiFades.size(), 2u);
    // 1.0e12 s is about 2.5e13 steps, far more than an int32_t holds. A fall of 255 already takes
    // the brightest cell to 0, so the exact limit is left open; the check on the rise catches a
    // product that wrapped to a negative number.
    EXPECT_GE(xWorld.m_aiFades[1].second, 255);
    EXPECT_GT(xWorld.m_aiFades[1].first, 0);
}

TEST(FogSightTest, EnemyBuildingsStayVisibleEnemyUnitsHideAtBrightness127)
{
    CFogTestWorld xWorld;
    // By index: the viewer's own unit, an enemy building, an enemy unit, and two enemies whose
    // flags are set below. The arrays in the cases follow this order.
    xWorld.m_axObjects = {FogTestObject(0, "VHCL", 0.0f), FogTestObject(1, "BLDG", 0.0f),
                          FogTestObject(1, "VHCL", 0.0f), FogTestObject(1, "SHIP", 0.0f),
                          FogTestObject(1, "CHTR", 0.0f)};
    xWorld.m_axObjects[3].m_iFlags = 0x8000000;  // hidden on purpose
    xWorld.m_axObjects[4].m_iFlags = 0x100;      // not updated
    struct CCase
    {
        int32_t m_iBrightness;
        bool m_abVisible[5];
        bool m_abFogged[5];
    };
    // 128 and 127 lie on either side of the hiding limit. The own unit is never fogged. The two
    // flagged objects stay unshown in each row, yet their fogged bit still follows the brightness.
    const CCase kaxCases[] = {
        {128, {true, true, true, false, false}, {false, false, false, false, false}},
        {127, {true, true, false, false, false}, {false, true, true, true, true}},
        {0, {true, true, false, false, false}, {false, true, true, true, true}},
    };
    xWorld.m_axObjects[1].m_bVisible = false;
    for (const CCase& krxCase : kaxCases) {
        xWorld.m_iBrightness = krxCase.m_iBrightness;
        // The update keeps a building's visible bit rather than raising it, so the test sets the
        // bit itself. The cases share one world, so the bright row must come first for the darker
        // rows to find a building already seen.
        if (krxCase.m_iBrightness == 128) {
            xWorld.m_axObjects[1].m_bVisible = true;  // a building once seen
        }
        // All objects are updated before the first check, so an update that disturbed another
        // object's bits would be noticed.
        for (int32_t i = 0; i < 5; ++i) {
            cln::UpdateObjectFog(xWorld, i, 0);
        }
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(xWorld.m_axObjects[i].m_bVisible, krxCase.m_abVisible[i]) << krxCase.m_iBrightness << " " << i;
            EXPECT_EQ(xWorld.m_axObjects[i].m_bFogged, krxCase.m_abFogged[i]) << krxCase.m_iBrightness << " " << i;
        }
    }
}

TEST(FogSightTest, ListenerOffsetGrowsWithTheDownwardLookUpTo95PercentOfTheDistance)
{
    struct CCase
    {
        Vec3 m_vEye;
        float m_fExpected;  // distance from the eye towards the look-at point
    };
    const float kfDown = std::acos(0.0f) * 70.0f;  // pi/2 x 70, about 110
    // From 500 up, 95 percent would be 475, so the look angle's 110 applies; from 50 up, 0.95 x 50
    // = 47.5 is the smaller. A level look gives the minimum of 1, even from 0.5 away, where the
    // offset reaches past the look-at point.
    const CCase kaxCases[] = {
        {Vec3(0.0f, 0.0f, 500.0f), kfDown},
        {Vec3(0.0f, 0.0f, 50.0f), 47.5f},
        {Vec3(300.0f, 0.0f, 0.0f), 1.0f},
        {Vec3(0.5f, 0.0f, 0.0f), 1.0f},  // the minimum is not cut to 0.95
    };
    for (const CCase& krxCase : kaxCases) {
        // The look-at point is the origin, so the eye's position is also the direction away from
        // it, and a negative dot product means the offset points towards the target. The sum below
        // can leave out y because it is 0 for each eye.
        const Vec3 vOffset = cln::GetListenerOffset(krxCase.m_vEye, Vec3(0.0f, 0.0f, 0.0f));
        const float fLength = std::sqrt(vOffset.x * vOffset.x + vOffset.y * vOffset.y + vOffset.z * vOffset.z);
        EXPECT_NEAR(fLength, krxCase.m_fExpected, 1e-3f);
        // Towards the look-at point.
        EXPECT_LT(vOffset.x * krxCase.m_vEye.x + vOffset.z * krxCase.m_vEye.z, 0.0f);
    }
}

}  // namespace
