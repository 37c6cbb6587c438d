// The light objects as the light renderer's lights of the frame.
#include "ClnObjRenderTestSupport.h"
#include "clnObjLights.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskProjection.h"
#include "zem/zemAttribs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace objrender;

namespace {

// Looks at the world origin from the south and above.
Vesk::CCameraView LightView()
{
    // The line of sight runs from (0, -30, 30) down to the origin, so forward is (0, 1, -1) scaled
    // to length 1 and the origin lies about 42 units deep. A light at (0, -300, 30) is offset by
    // (0, -270, 0) from the eye, which gives a depth of about -191, far enough behind that a range
    // of 5 cannot reach back into view.
    const Vec3 vEye(0.0f, -30.0f, 30.0f);
    Vesk::CCameraParams xCamera;
    xCamera.SetLookAt(vEye, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f));
    xCamera.m_fFov = 1.0f;
    xCamera.m_fAspect = 1.0f;
    xCamera.m_fZNear = 0.1f;
    xCamera.m_fZFar = 5000.0f;
    Mat4 xView;
    Mat4 xProjection;
    xCamera.GetMatrices(xView, xProjection);
    Vesk::CCameraView xResult;
    xResult.SetEye(vEye, Vec3(0.0f, 0.0f, 0.0f));
    xResult.Update(Vesk::MatIdentity(), xView, xProjection, Vesk::CViewportArea{0.0f, 0.0f, 256.0f, 256.0f, 0.0f, 1.0f},
                   0.0f);
    return xResult;
}

struct LightBench : RenderBench
{
    // The view is set here so that a test only has to add lights and call UpdateLights. The
    // manager keeps working with m_xLights of this bench, so the tests read their results straight
    // from that member.
    LightBench()
    {
        m_xEnv.m_xView = LightView();
        m_xMgr.SetLightRenderer(&m_xLights);
    }
    // Adds one light object with its attributes written as text, the way the code under test reads
    // them. A null type leaves the attribute out altogether, which is a different case from an
    // unknown type. No specular colour is set, so a test can see what stands in for a missing one.
    // The object is returned so that a test can turn, hide or change it afterwards.
    RenderObj* Light(const char* p_pkType, const Vec3& p_krvPos, const char* p_pkRange = "5")
    {
        RenderObj* pxObj = Add("LGHT", p_krvPos);
        ZEM::CAttribs& rxAttribs = pxObj->UseAttribs();
        if (p_pkType != nullptr) {
            rxAttribs.SetValue(YStr("type"), YStr(p_pkType), ZEM::kiAttribString, false);
        }
        rxAttribs.SetValue(YStr("range"), YStr(p_pkRange), ZEM::kiAttribFloat, false);
        rxAttribs.SetValue(YStr("diffuse"), YStr("255 128 0"), ZEM::kiAttribString, false);
        return pxObj;
    }

    Vesk::CLightRenderer m_xLights;
};

}  // namespace

TEST(ObjLights, ColoursParseThreeNumbersHeldToAByteElseWhite)
{
    // The result is packed as alpha, red, green, blue with alpha always FF: "255 128 0" gives FF,
    // FF, 80, 00. Out-of-range numbers are clamped one by one, so "300 -5 7" becomes 255, 0, 7 and
    // thus 0xFFFF0007. Text with fewer than three numbers, such as "1 2", gives white as a whole
    // and not a partly filled colour.
    struct Case
    {
        const char* m_pkText;
        uint32_t m_dwColor;
    };
    const Case axCases[] = {
        {"255 128 0", 0xFFFF8000u}, {"1 2", 0xFFFFFFFFu},      {"", 0xFFFFFFFFu},
        {"red", 0xFFFFFFFFu},       {"300 -5 7", 0xFFFF0007u}, {"0 0 0", 0xFF000000u},
    };
    for (const Case& krCase : axCases) {
        EXPECT_EQ(cln::ParseLightColor(krCase.m_pkText), krCase.m_dwColor) << krCase.m_pkText;
    }
    // A null text takes the same way out as one that cannot be parsed.
    EXPECT_EQ(cln::ParseLightColor(nullptr), 0xFFFFFFFFu);
}

TEST(ObjLights, TheDirectionIsTheXAxisTurnedByTheRotation)
{
    Quat xQuarter;
    // A quarter turn about z carries (1, 0, 0) to (0, 1, 0), and the length 32 makes that (0, 32,
    // 0). The cosine of the rounded angle is not exactly zero, hence the tolerance.
    xQuarter.FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), 1.5707964f);
    const Vec3 vDir = cln::LightDirection(xQuarter, 32.0f);
    EXPECT_NEAR(vDir.x, 0.0f, 1e-4f);
    EXPECT_NEAR(vDir.y, 32.0f, 1e-4f);
    EXPECT_NEAR(vDir.z, 0.0f, 1e-4f);
}

TEST(ObjLights, PointAndSpotLightsNeedARangeAndAReachInView)
{
    struct Case
    {
        const char* m_pkName;
        const char* m_pkType;
        Vec3 m_vPos;
        const char* m_pkRange;
        // Point lights are counted in the clustered list, while spot and directional lights share
        // the normal list. Both counts are checked in each case, so a light that lands in the
        // wrong list fails twice.
        int32_t m_iPoint;
        int32_t m_iOther;
    };
    // The range cases put the lower limit above 0.05 and no higher than 0.1, with 0.1 itself
    // accepted. The directional case has range 0 and stands far outside the view, yet it counts,
    // because neither test applies to that kind.
    const Case axCases[] = {
        {"point", "pos", Vec3(0, 0, 0), "5", 1, 0},
        {"range 0.05", "pos", Vec3(0, 0, 0), "0.05", 0, 0},
        {"range 0.1", "pos", Vec3(0, 0, 0), "0.1", 1, 0},
        {"range not a number", "pos", Vec3(0, 0, 0), "nan", 0, 0},
        {"behind the camera", "pos", Vec3(0, -300, 30), "5", 0, 0},
        {"beyond the view depth", "pos", Vec3(0, 1000, 0), "5", 0, 0},
        {"spot", "spot", Vec3(0, 0, 0), "5", 0, 1},
        {"spot behind the camera", "spot", Vec3(0, -300, 30), "5", 0, 0},
        {"directional far outside", "dir", Vec3(0, -3000, 0), "0", 0, 1},
        {"no type", nullptr, Vec3(0, 0, 0), "5", 0, 0},
        {"other type", "area", Vec3(0, 0, 0), "5", 0, 0},
    };
    for (const Case& krCase : axCases) {
        // A new bench for each case keeps the counts down to the one light being tested.
        LightBench xBench;
        xBench.Light(krCase.m_pkType, krCase.m_vPos, krCase.m_pkRange);
        xBench.m_xMgr.UpdateLights();
        EXPECT_EQ(xBench.m_xLights.m_iNumClustered, krCase.m_iPoint) << krCase.m_pkName;
        EXPECT_EQ(xBench.m_xLights.m_iNumNormal, krCase.m_iOther) << krCase.m_pkName;
    }
}

TEST(ObjLights, ColoursAndDirectionReachTheRenderer)
{
    LightBench xBench;
    RenderObj* pxDir = xBench.Light("dir", Vec3(0, 0, 0));
    Quat xQuarter;
    xQuarter.FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), 1.5707964f);
    // The light has to be turned before UpdateLights, which is where the objects are read for the
    // frame.
    pxDir->SetRot(xQuarter.x, xQuarter.y, xQuarter.z, xQuarter.w);
    xBench.Light("pos", Vec3(0, 0, 0));
    xBench.m_xMgr.UpdateLights();
    ASSERT_EQ(xBench.m_xLights.m_iNumClustered, 1);
    // The diffuse text "255 128 0" from the bench arrives packed with full alpha.
    EXPECT_EQ(xBench.m_xLights.m_axClustered[0].m_iDiffuse, 0xFFFF8000u);
    EXPECT_EQ(xBench.m_xLights.m_axClustered[0].m_iSpecular, 0xFFFFFFFFu) << "missing: white";
    ASSERT_EQ(xBench.m_xLights.m_iNumNormal, 1);
}

TEST(ObjLights, AFullPointListEndsTheWalkAndTheNextFrameStartsAfresh)
{
    LightBench xBench;
    // One point light more than the list holds. The spot light is added after them, so it could
    // only show up in the normal list if the walk went on past the point light that found no room.
    for (int32_t i = 0; i < Vesk::CLightRenderer::kiMaxClustered + 1; ++i) {
        xBench.Light("pos", Vec3(0, 0, 0));
    }
    xBench.Light("spot", Vec3(0, 0, 0));
    xBench.m_xMgr.UpdateLights();
    EXPECT_EQ(xBench.m_xLights.m_iNumClustered, Vesk::CLightRenderer::kiMaxClustered);
    EXPECT_EQ(xBench.m_xLights.m_iNumNormal, 0) << "the spot light after the 257th point light";
    // The objects are unchanged, so the second update has to end with the same counts as the
    // first.
    xBench.m_xMgr.UpdateLights();
    EXPECT_EQ(xBench.m_xLights.m_iNumClustered, Vesk::CLightRenderer::kiMaxClustered);
    EXPECT_EQ(xBench.m_xLights.m_iNumNormal, 0);
}

TEST(ObjLights, HelpersDrawOneShapePerKindInTheDiffuseColour)
{
    LightBench xBench;
    // The helper shapes are off or on through this switch, and the same switch is turned back at
    // the end to see that nothing more is drawn.
    xBench.m_xMgr.ShowLightHelpersEnable(true);
    xBench.Light("pos", Vec3(1, 2, 3), "7");
    RenderObj* pxDir = xBench.Light("dir", Vec3(4, 0, 0));
    Quat xQuarter;
    xQuarter.FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), 1.5707964f);
    pxDir->SetRot(xQuarter.x, xQuarter.y, xQuarter.z, xQuarter.w);
    RenderObj* pxSpot = xBench.Light("spot", Vec3(0, 5, 0), "9");
    // This second UseAttribs starts a fresh attribute set and drops what Light wrote. Type and
    // range are therefore written again, and the diffuse colour is left out on purpose to get the
    // white cone checked below.
    pxSpot->UseAttribs();
    ZEM::CAttribs& rxSpot = *pxSpot->GetAttribs();
    rxSpot.SetValue(YStr("type"), YStr("spot"), ZEM::kiAttribString, false);
    rxSpot.SetValue(YStr("range"), YStr("9"), ZEM::kiAttribFloat, false);
    rxSpot.SetValue(YStr("outer_cone"), YStr("0.5"), ZEM::kiAttribFloat, false);
    // The next three lights must add no shape: an unknown type, a missing type and a point light
    // that is switched invisible.
    xBench.Light("area", Vec3(0, 0, 0));
    xBench.Light(nullptr, Vec3(0, 0, 0));
    xBench.Light("pos", Vec3(0, 0, 0))->SetVisibleRaw(0);
    xBench.m_xMgr.RenderLightHelpers();

    const std::vector<RecEnv::Shape>& krShapes = xBench.m_xEnv.m_vxShapes;
    ASSERT_EQ(krShapes.size(), 3u) << "no shape for another type, no type or an unseen light";
    // Shapes come in the order in which the lights were added, so index 0 is the point light, 1
    // the directional and 2 the spot.
    EXPECT_EQ(krShapes[0].m_sKind, "circle");
    EXPECT_FLOAT_EQ(krShapes[0].m_fSize, 7.0f);
    EXPECT_FLOAT_EQ(krShapes[0].m_vA.z, 3.0f);
    EXPECT_EQ(krShapes[0].m_dwColor, 0xFFFF8000u);
    EXPECT_EQ(krShapes[1].m_sKind, "line");
    // The line starts at the light at (4, 0, 0) and ends at (4, 32, 0): the quarter turn points
    // the x axis along y.
    EXPECT_NEAR(krShapes[1].m_vB.x, 4.0f, 1e-3f) << "32 units along the turned x axis";
    EXPECT_NEAR(krShapes[1].m_vB.y, 32.0f, 1e-3f);
    EXPECT_EQ(krShapes[1].m_dwColor, 0xFFFF8000u);
    EXPECT_EQ(krShapes[2].m_sKind, "cone");
    EXPECT_FLOAT_EQ(krShapes[2].m_fAngle, 0.5f);
    EXPECT_FLOAT_EQ(krShapes[2].m_fSize, 9.0f);
    EXPECT_EQ(krShapes[2].m_dwColor, 0xFFFFFFFFu) << "the re-made attribute set has no diffuse";

    // The recorder keeps adding to its list, so it is emptied first; whatever is in it afterwards
    // would come from the switched-off call.
    xBench.m_xEnv.m_vxShapes.clear();
    xBench.m_xMgr.ShowLightHelpersEnable(false);
    xBench.m_xMgr.RenderLightHelpers();
    EXPECT_TRUE(xBench.m_xEnv.m_vxShapes.empty());
}
