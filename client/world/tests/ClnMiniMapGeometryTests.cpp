// The minimap's geometry and view: texel grid from the map and margin, zoom,
// world to window and back, hits, follow camera, layer mask, mouse.
#include "ClnMiniMapTestSupport.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefa/wefaWindowScript.h"
#include "zsl/zslInstProcRef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace {

using cln::CMiniMap;
using minimaptest::Host;

// Gives a test a host with a square map of the asked size and a minimap already attached to it, so
// it starts from a loaded map that has not been updated yet.
struct MiniMapRig
{
    explicit MiniMapRig(int32_t p_iSize = 512) : m_xHost(p_iSize, p_iSize)
    {
        // The client is set before the map loads, because the load has to reach the minimap
        // through the host for the texel grid to be sized.
        m_xMap.SetClient(&m_xHost);
        m_xHost.LoadMap();
    }
    // Declared before the minimap, so it is destroyed after it: the minimap holds this object's
    // address.
    Host m_xHost;
    CMiniMap m_xMap;
};

TEST(MiniMapGeometry, TheTexelGridFollowsTheMapAndMargin)
{
    MiniMapRig xRig;
    // The margin takes 128 units from each side: 512 - 2 * 128 = 256 units, which at 4 units a
    // texel gives 64 texels.
    EXPECT_EQ(xRig.m_xMap.GetTextureWidth(), 64);
    EXPECT_EQ(xRig.m_xMap.GetTextureHeight(), 64);
    EXPECT_FLOAT_EQ(xRig.m_xMap.GetFactorX(), 4.0f);
    EXPECT_FLOAT_EQ(xRig.m_xMap.GetFactorY(), 4.0f);
    EXPECT_TRUE(xRig.m_xMap.GetVisible());
    // The edge is the next power of two above the texel count, not the count itself, so 64 texels
    // sit in a 128 wide texture.
    EXPECT_EQ(xRig.m_xMap.GetLayer(CMiniMap::kiLayerScape).m_iEdge, 128);
    // Three layer textures of the edge, made when the map loaded.
    EXPECT_EQ(xRig.m_xHost.m_xDevice.m_iCreated, 3);

    // The level editor maps the whole terrain.
    xRig.m_xMap.SetEditorMode(1);
    // The grid is sized at load time, so the map is loaded again after the mode changes. Without
    // the margin the width is 512 / 4 = 128.
    xRig.m_xHost.LoadMap();
    EXPECT_EQ(xRig.m_xMap.GetTextureWidth(), 128);
}

TEST(MiniMapGeometry, AMapNoLargerThanTwiceTheMarginIsNeitherUpdatedNorDrawn)
{
    MiniMapRig xRig(256);
    // Here the margins use up the whole map: 256 - 2 * 128 = 0 texels.
    EXPECT_EQ(xRig.m_xMap.GetTextureWidth(), 0);
    EXPECT_EQ(xRig.m_xMap.GetTextureHeight(), 0);
    xRig.m_xMap.SetColorTable(minimaptest::MakeColorTable());
    xRig.m_xHost.Add(1, {FourCCCode("ITEM"), "", Vec3{128.0f, 128.0f, 0.0f}, -1, 0x2u, 0u, false, true});
    xRig.m_xMap.AddObject(CClntHndl(1));
    xRig.m_xMap.OnUpdateContent();
    EXPECT_TRUE(xRig.m_xMap.GetDots().empty());
    EXPECT_EQ(xRig.m_xHost.m_xDevice.m_iUploads, 0);
    // Every dirty bit is still set, which shows that OnUpdateContent returned before doing any of
    // the pending work.
    EXPECT_EQ(xRig.m_xMap.GetDirty(), 0xFFFFFFFFu);
    Vec3 vWorld;
    EXPECT_FALSE(xRig.m_xMap.MapToWorld(YPnt(66, 66), vWorld));
}

TEST(MiniMapGeometry, ZoomIsClampedAndASecondEqualZoomDoesNothing)
{
    MiniMapRig xRig;
    xRig.m_xMap.OnUpdateContent();
    // Pairs of the factor passed in and the factor kept. 0.5 and 9 lie outside the range 1 to 7
    // and end on its bounds.
    const std::vector<std::pair<float, float>> axCases = {{3.0f, 3.0f}, {0.5f, 1.0f}, {9.0f, 7.0f}, {2.5f, 2.5f}};
    for (const auto& [fIn, fOut] : axCases) {
        xRig.m_xMap.SetZoomFactor(fIn);
        EXPECT_FLOAT_EQ(xRig.m_xMap.GetZoomFactor(), fOut) << fIn;
    }
    EXPECT_NE(xRig.m_xMap.GetDirty() & CMiniMap::kdwView, 0u);
    // Clears the dirty bits the loop left behind, so that a bit set by the repeated 2.5 below
    // would show.
    xRig.m_xMap.OnUpdateContent();
    xRig.m_xMap.SetZoomFactor(2.5f);
    EXPECT_EQ(xRig.m_xMap.GetDirty(), 0u);
    // Factors that are not numbers are refused.
    xRig.m_xMap.SetZoomFactor(std::nanf(""));
    // Infinity is refused like the NaN rather than clamped to 7, so the earlier 2.5 stays in
    // force.
    xRig.m_xMap.SetZoomFactor(INFINITY);
    EXPECT_FLOAT_EQ(xRig.m_xMap.GetZoomFactor(), 2.5f);
    // Zoom 7 shows one seventh of the texels.
    xRig.m_xMap.SetZoomFactor(7.0f);
    // 64 / 7 is 9.14, cut to 9.
    EXPECT_EQ(xRig.m_xMap.GetViewSize().x, 9);
}

TEST(MiniMapGeometry, WorldToMapAndBackReturnsThePointWithinATexel)
{
    for (const auto& [fZoom, iBorder, fRotation] :
         std::vector<std::tuple<float, int32_t, float>>{{1.0f, 0, 0.0f}, {3.0f, 6, 0.0f}, {1.0f, 4, 0.7853982f}}) {
        MiniMapRig xRig;
        xRig.m_xMap.SetBorderWidth(iBorder);
        xRig.m_xMap.SetZoomFactor(fZoom);
        xRig.m_xMap.SetRotation(fRotation);
        // Picks a world point by its place in the visible part: margin plus view offset in world
        // units, then 20 and 30 units further, which is 5 and 7.5 texels into the view. Using the
        // offset keeps the point in view when the zoom shows part of the grid.
        const Vec3 vView{128.0f + 4.0f * static_cast<float>(xRig.m_xMap.GetViewOffset().x) + 20.0f,
                         128.0f + 4.0f * static_cast<float>(xRig.m_xMap.GetViewOffset().y) + 30.0f, 0.0f};
        // WorldToMap leaves the rotation out while MapToWorld undoes it, so the test has to turn
        // the point about the display centre (66, 66) itself before asking for the way back.
        const Vec3 vMap = xRig.m_xMap.WorldToMap(vView);
        // The window point of the unrotated map point, turned like the drawing.
        const float fCX = 66.0f, fCY = 66.0f;
        const float fX = vMap.x - fCX, fY = vMap.y - fCY;
        const YPnt xPoint(static_cast<int32_t>(std::lround(fX * std::cos(fRotation) - fY * std::sin(fRotation) + fCX)),
                          static_cast<int32_t>(std::lround(fX * std::sin(fRotation) + fY * std::cos(fRotation) + fCY)));
        Vec3 vBack;
        ASSERT_TRUE(xRig.m_xMap.MapToWorld(xPoint, vBack)) << fZoom;
        // Rounding to whole pixels loses a fraction of a texel, so the tolerance is one texel, 4
        // units.
        EXPECT_NEAR(vBack.x, vView.x, 4.0f) << fZoom << " " << iBorder;
        EXPECT_NEAR(vBack.y, vView.y, 4.0f) << fZoom << " " << iBorder;
        // A window point carries no height, so this z is supplied by MapToWorld and is not the 0
        // in vView.
        EXPECT_FLOAT_EQ(vBack.z, 20.0f);
    }
}

TEST(MiniMapGeometry, EmptyInnerAreasAndBorderPointsAreNotHit)
{
    MiniMapRig xRig;
    xRig.m_xMap.SetBorderWidth(10);
    EXPECT_EQ(xRig.m_xMap.HitTest(YPnt(66, 66)), &xRig.m_xMap);
    // With a border of 10 on the 132 display the inner area runs from 10 to 122, so x = 5 and y =
    // 127 fall in the border.
    EXPECT_EQ(xRig.m_xMap.HitTest(YPnt(5, 66)), nullptr);
    EXPECT_EQ(xRig.m_xMap.HitTest(YPnt(66, 127)), nullptr);
    // A display no larger than twice the border has no inner area.
    Vec3 vWorld;
    xRig.m_xMap.SetBorderWidth(66);
    EXPECT_FALSE(xRig.m_xMap.MapToWorld(YPnt(66, 66), vWorld));
    // The border goes back to 0 so that the next failure comes from the display width alone; the
    // negative width is stored as 0.
    xRig.m_xMap.SetBorderWidth(0);
    xRig.m_xMap.SetDestinationSize(-5, 40);
    EXPECT_EQ(xRig.m_xMap.GetDisplaySize().x, 0);
    EXPECT_FALSE(xRig.m_xMap.MapToWorld(YPnt(0, 10), vWorld));
    // Hidden: never hit.
    xRig.m_xMap.SetDestinationSize(132, 132);
    xRig.m_xMap.SetVisible(false);
    EXPECT_EQ(xRig.m_xMap.HitTest(YPnt(66, 66)), nullptr);
}

TEST(MiniMapGeometry, FollowCameraTurnsTheMapAgainstTheHeading)
{
    MiniMapRig xRig;
    xRig.m_xMap.SetFollowCamera(true);
    xRig.m_xHost.m_xCamera.m_vEye = Vec3{200.0f, 200.0f, 80.0f};
    xRig.m_xHost.m_xCamera.m_vLookAt = Vec3{300.0f, 400.0f, 0.0f};
    xRig.m_xMap.UpdateCamera();
    // The heading is the direction from eye to look-at on the ground, (100, 200), and the height
    // difference plays no part. The angle is -1.5708 - 1.1071, about -2.678.
    EXPECT_FLOAT_EQ(xRig.m_xMap.GetRotation(), -1.5707964f - std::atan2(200.0f, 100.0f));
    // Switching it off goes back to the default rotation.
    xRig.m_xMap.SetFollowCamera(false);
    EXPECT_FLOAT_EQ(xRig.m_xMap.GetRotation(), xRig.m_xMap.GetDefaultRotation());
}

TEST(MiniMapGeometry, TheViewFollowsTheCameraToTheEdge)
{
    MiniMapRig xRig;
    xRig.m_xMap.SetZoomFactor(4.0f);  // 4/7 of 64 texels: 36
    xRig.m_xHost.m_xCamera.m_vEye = Vec3{380.0f, 380.0f, 80.0f};
    xRig.m_xHost.m_xCamera.m_vLookAt = Vec3{382.0f, 382.0f, 0.0f};
    xRig.m_xMap.UpdateCamera();
    // The camera stands at texel (380 - 128) / 4 = 63. A view of 36 texels centred there would
    // start near 45, so the offset stops at 28, the last start that keeps the view inside the
    // grid.
    EXPECT_EQ(xRig.m_xMap.GetViewOffset().x, 64 - 36);
    EXPECT_EQ(xRig.m_xMap.GetViewOffset().y, 64 - 36);
}

TEST(MiniMapGeometry, EnableLayersTiesPassabilityToTheScape)
{
    MiniMapRig xRig;
    // The masks with the scape come back without bit 0x40 (0xFFFFFFBF and 33 = 0x21), while the
    // forest alone comes back with it (66 = 0x42).
    const std::vector<std::pair<uint32_t, uint32_t>> axCases = {
        {CMiniMap::LT_All, 0xFFFFFFBFu}, {CMiniMap::LT_Forest, 66u}, {CMiniMap::LT_Scape | CMiniMap::LT_Units, 33u}};
    for (const auto& [dwIn, dwOut] : axCases) {
        xRig.m_xMap.EnableLayers(dwIn);
        EXPECT_EQ(xRig.m_xMap.GetEnabledLayers(), dwOut) << dwIn;
        EXPECT_NE(xRig.m_xMap.GetDirty() & CMiniMap::kdwTextures, 0u);
    }
}

// One recorded procedure call: the world position from the argument vector, the buttons from the
// first value and the modifiers from the second.
struct MouseCall
{
    Vec3 m_vPos;
    uint32_t m_dwButtons;
    // Holds 0xFFFFFFFF when the call came without a second value, which keeps that case apart from
    // a call with no modifiers.
    uint32_t m_dwMods;
};

// The procedure's target: the recording script system below never runs it.
class MouseProcTarget : public CClassInstance
{
public:
    MouseProcTarget() : CClassInstance(nullptr, 0, 0) {}
    bool CallMethod(int32_t, CVMContext*) override { return false; }
    CClassInstance* Clone() const override { return nullptr; }
    CClassInstance* GetBasePart() const override { return nullptr; }
    CClassInstance* GetMemberHolder(int32_t, CZSLProcess*) override { return nullptr; }
    bool IsNativeInstance() const override { return true; }
    bool CarriesNativeObject() const override { return false; }
};

// Records the calls of the minimap's procedure while installed.
class MouseProcScripts : public Weve::CWindowScriptSystem
{
public:
    // The window manager is global and keeps this pointer, so the destructor takes it out again
    // before the object is gone.
    MouseProcScripts() { Weve::CWindowMgr::Get().SetScriptSystem(this); }
    ~MouseProcScripts() override { Weve::CWindowMgr::Get().SetScriptSystem(nullptr); }
    // Copying is ruled out because the manager knows one address, and a copy's destructor would
    // uninstall the original.
    MouseProcScripts(const MouseProcScripts&) = delete;
    MouseProcScripts& operator=(const MouseProcScripts&) = delete;

    bool IsRunning() const override { return true; }
    YStr GetLastError() const override { return YStr(); }
    int32_t CallProc(const CProcRef&, const Weve::SScriptArgs& p_krArgs) override
    {
        m_vxCalls.push_back({p_krArgs.m_vVector, static_cast<uint32_t>(p_krArgs.m_iValue),
                             p_krArgs.m_bHasValue2 ? static_cast<uint32_t>(p_krArgs.m_iValue2) : 0xFFFFFFFFu});
        return Weve::kiScriptTrue;
    }

    std::vector<MouseCall> m_vxCalls;
};

// The fog flag starts from the application's setting when the client is
// set; the application's fog-of-war player choice then switches it.
TEST(MiniMapGeometry, TheFogFlagTakesTheSettingThenTheApplicationsChoice)
{
    Host xHost(512, 512);
    xHost.m_bFogSetting = false;
    CMiniMap xMap;
    // Before a client is set the flag is on, so the false that follows can only come from the
    // host's setting.
    EXPECT_TRUE(xMap.IsFogOfWarShown());
    xMap.SetClient(&xHost);
    EXPECT_FALSE(xMap.IsFogOfWarShown());
    xMap.SetFogOfWarShown(true);
    EXPECT_TRUE(xMap.IsFogOfWarShown());
    xHost.m_bFogSetting = true;
    xMap.SetFogOfWarShown(false);
    // Setting the client again reads the setting anew and overrides the choice made before: the
    // setting is now true, so the flag goes from false to true.
    xMap.SetClient(&xHost);
    EXPECT_TRUE(xMap.IsFogOfWarShown());
}

TEST(MiniMapMouse, ButtonsTakeAndReleaseTheCaptureAndReachTheProcedureInside)
{
    MiniMapRig xRig;
    xRig.m_xMap.SetBorderWidth(10);
    // Created after the rig and therefore destroyed first, so the recorder is uninstalled before
    // the minimap goes away.
    MouseProcScripts xScripts;
    std::vector<MouseCall>& vxCalls = xScripts.m_vxCalls;
    // Unbound, the procedure is not called.
    EXPECT_TRUE(xRig.m_xMap.DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMMove, Weve::WefaPackPos(66, 66), 0)));
    EXPECT_TRUE(vxCalls.empty());
    // A target together with a method number binds the procedure; from here on mouse messages
    // reach the recorder.
    xRig.m_xMap.m_xOnMouseEvent.GetProc().m_pxTarget = new MouseProcTarget();
    xRig.m_xMap.m_xOnMouseEvent.GetProc().m_iMethod = 3;
    auto Send = [&](CEvtClass p_xClass, int32_t p_iX, int32_t p_iY, int32_t p_iMods) {
        return xRig.m_xMap.DispatchMessage(Weve::WefaMakeMessage(p_xClass, Weve::WefaPackPos(p_iX, p_iY), p_iMods));
    };
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    EXPECT_TRUE(Send(Weve::UIMsg::sMLDown, 66, 66, Weve::kiModShift));
    EXPECT_EQ(rxMgr.GetCaptureWindow(), &xRig.m_xMap);
    EXPECT_TRUE(Send(Weve::UIMsg::sMMove, 70, 66, 0));
    EXPECT_TRUE(Send(Weve::UIMsg::sMLUp, 70, 66, Weve::kiModControl));
    EXPECT_EQ(rxMgr.GetCaptureWindow(), nullptr);
    ASSERT_EQ(vxCalls.size(), 3u);
    EXPECT_EQ(vxCalls[0].m_dwButtons, CMiniMap::MB_Left);
    EXPECT_EQ(vxCalls[0].m_dwMods, Weve::kiModShift);
    EXPECT_EQ(vxCalls[1].m_dwButtons, CMiniMap::MB_Left);
    // The release reports the up bit alone: MB_Left is already gone from the word when the button
    // comes up.
    EXPECT_EQ(vxCalls[2].m_dwButtons, CMiniMap::MB_LeftUp);
    EXPECT_EQ(vxCalls[2].m_dwMods, Weve::kiModControl);
    Vec3 vExpected;
    // The view has not moved since the press, so converting the same window point now gives the
    // position the first call must have carried.
    ASSERT_TRUE(xRig.m_xMap.MapToWorld(YPnt(66, 66), vExpected));
    EXPECT_FLOAT_EQ(vxCalls[0].m_vPos.x, vExpected.x);
    EXPECT_FLOAT_EQ(vxCalls[0].m_vPos.y, vExpected.y);

    // Outside the inner area: handled, but the procedure is not called.
    vxCalls.clear();
    EXPECT_TRUE(Send(Weve::UIMsg::sMMove, 3, 66, 0));
    EXPECT_TRUE(vxCalls.empty());
    // While a button holds the capture, outside points are clamped.
    EXPECT_TRUE(Send(Weve::UIMsg::sMRDown, 3, 3, 0));
    EXPECT_TRUE(Send(Weve::UIMsg::sMMove, 3, 66, 0));
    ASSERT_EQ(vxCalls.size(), 2u);
    EXPECT_EQ(vxCalls[1].m_dwButtons, CMiniMap::MB_Right);
    // The clamp moves x from 3 to the border at 10, which is 56 pixels left of the centre. The 112
    // inner pixels show 64 texels of 4 units, so that is 56 * 64 / 112 * 4 = 128 units.
    EXPECT_FLOAT_EQ(vxCalls[1].m_vPos.x, vExpected.x - 4.0f * 56.0f * 64.0f / 112.0f);
    // Deactivation ends the capture without a button release, so the right button does not stay
    // held.
    Send(Weve::UIMsg::sADeAct, 0, 0, 0);
    EXPECT_EQ(rxMgr.GetCaptureWindow(), nullptr);
    // An up without a down sets no up bit.
    vxCalls.clear();
    EXPECT_TRUE(Send(Weve::UIMsg::sMRUp, 66, 66, 0));
    ASSERT_EQ(vxCalls.size(), 1u);
    EXPECT_EQ(vxCalls[0].m_dwButtons, 0u);
    // Hidden or without a client nothing is handled.
    xRig.m_xMap.SetVisible(false);
    EXPECT_FALSE(Send(Weve::UIMsg::sMLDown, 66, 66, 0));
}

}  // namespace
