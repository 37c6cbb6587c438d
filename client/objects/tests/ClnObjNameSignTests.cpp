// Object names on the screen and the sign graphics of the overlay pass.
#include "ClnOverlayTestSupport.h"

#include <gtest/gtest.h>

using ovltest::OverlayBench;

// The objects cover one reason each: Cow has a type that was not listed, Far is 200 units away,
// and Eye stands exactly at the eye. None of these is drawn, but an empty name is.
TEST(ObjNames, OnlyNearVisibleObjectsOfListedTypesShowTheirTypesColour)
{
    OverlayBench xBench;
    xBench.m_xDraw.m_vEye = Vec3(0.0f, 0.0f, 0.0f);
    xBench.m_xMgr.ShowObjNamesSetType(objtest::TypeCode("CHTR"), true, 0xFF0000FFu);
    // The table keeps its own alpha.
    xBench.m_xMgr.ShowObjNamesSetType(objtest::TypeCode("BLDG"), true, 0xFF00FF00u);
    xBench.AddObj(objtest::TypeCode("CHTR"), Vec3(1.25f, -2.5f, 0.0f), "Ann");
    xBench.AddObj(objtest::TypeCode("BLDG"), Vec3(3.0f, 4.0f, 0.0f), "Hut");
    xBench.AddObj(objtest::TypeCode("ANML"), Vec3(5.0f, 5.0f, 0.0f), "Cow");
    xBench.AddObj(objtest::TypeCode("CHTR"), Vec3(200.0f, 0.0f, 0.0f), "Far");
    xBench.AddObj(objtest::TypeCode("CHTR"), Vec3(0.0f, 0.0f, 0.0f), "Eye");
    xBench.AddObj(objtest::TypeCode("CHTR"), Vec3(0.0f, 7.0f, 0.0f), "");
    // Names are still switched off here, so not even the closing flush may be written.
    xBench.m_xMgr.RenderObjNames();
    EXPECT_TRUE(xBench.m_vsJournal.empty());

    xBench.m_xMgr.ShowObjNamesEnable(true);
    xBench.m_xMgr.RenderObjNames();
    // Screen positions are ten times the world position cut to whole numbers, so x = 1.25 gives
    // 12. The black shadow lies one pixel right and down and is drawn first, so that the coloured
    // text covers it. The alpha of the text is B0, whatever alpha was passed in.
    const std::vector<std::string> vsExpected = {"text2d 'Ann' 13,-24 A0000000",
                                                 "text2d 'Ann' 12,-25 B00000FF",
                                                 "text2d 'Hut' 31,41 A0000000",
                                                 "text2d 'Hut' 30,40 B000FF00",
                                                 "text2d '' 1,71 A0000000",
                                                 "text2d '' 0,70 B00000FF",
                                                 "flush"};
    EXPECT_EQ(xBench.m_vsJournal, vsExpected);
}

namespace {

// It records the draw calls for components and answers the rest of the interface with empty or
// negative results.
class SignRenderer : public cln::IObjRenderer
{
public:
    void SetRenderMode(int32_t) override {}
    void RenderComponent(const cln::TObjDrawCall& p_krCall) override
    {
        m_viDrawn.push_back(p_krCall.m_iGfxID);
        m_vfX.push_back(p_krCall.m_xTransform.At(3, 0));
        // The flag stays false once any call has named an object, so a single check at the end
        // covers all calls.
        m_bObjless = m_bObjless && p_krCall.m_pxObj == nullptr;
    }
    void RenderObject(int32_t, const Mat4&) override {}
    bool GetLinkPose(const CObj&, int32_t, Mat4&) override { return false; }
    void BeginBatch() override {}
    void FlushBatch() override {}
    bool IsInHitTestList(const CObj&) override { return false; }
    bool HitTestMesh(const CObj&, bool) override { return false; }
    void SetHitResult(const CObj&, bool) override {}
    const std::vector<cln::TObjHeatSource>& GetHeatSources() const override { return m_vxHeat; }

    std::vector<int32_t> m_viDrawn;
    std::vector<float> m_vfX;
    bool m_bObjless = true;
    // GetHeatSources returns a reference, so the empty list has to be a member that outlives the
    // call.
    std::vector<cln::TObjHeatSource> m_vxHeat;
};

Mat4 SignAt(float p_fX)
{
    Mat4 xMatrix;
    xMatrix.SetIdentity();
    // Row 3 holds the translation. A different x for each sign lets the test tell them apart.
    xMatrix.At(3, 0) = p_fX;
    return xMatrix;
}

}  // namespace

TEST(ObjSigns, QueuedDisguiseSignsAreDrawnOnceAndAlarmSignsDiscarded)
{
    struct TCase
    {
        bool m_bSignClass;
        std::vector<int32_t> m_viDrawn;
    };
    // The second case has no graphic for the disguise sign, so nothing can be drawn, but the queue
    // must still be emptied.
    const TCase axCases[] = {{true, {101, 101}}, {false, {}}};
    for (const TCase& krCase : axCases) {
        OverlayBench xBench;
        if (krCase.m_bSignClass) {
            xBench.m_xServices.LoadGfx({"Alarm_Sign", "Disguise_Sign"});
            xBench.m_xServices.m_xDescs.m_xDescs[101] = std::make_unique<ovltest::NamedPartsDesc>();
        } else {
            xBench.m_xServices.LoadGfx({"Alarm_Sign"});
        }
        xBench.m_xMgr.CacheSignGfx();
        SignRenderer xRenderer;
        xBench.m_xMgr.SetObjRenderer(&xRenderer);
        xBench.m_xMgr.QueueDisguiseSign(SignAt(5.0f));
        // The alarm sign sits between the two disguise signs, so its removal must not cost the one
        // queued after it.
        xBench.m_xMgr.QueueAlarmSign(SignAt(6.0f));
        xBench.m_xMgr.QueueDisguiseSign(SignAt(7.0f));
        xBench.m_xMgr.RenderSigns();
        EXPECT_EQ(xRenderer.m_viDrawn, krCase.m_viDrawn);
        EXPECT_EQ(xBench.m_xMgr.NumQueuedSigns(), 0);
        if (krCase.m_bSignClass) {
            EXPECT_EQ(xRenderer.m_vfX, (std::vector<float>{5.0f, 7.0f}));
            EXPECT_TRUE(xRenderer.m_bObjless);
        }
        // A second pass adds no drawing, as the signs are queued anew for each frame they should
        // appear in.
        xBench.m_xMgr.RenderSigns();
        EXPECT_EQ(xRenderer.m_viDrawn.size(), krCase.m_viDrawn.size());
        // The renderer is destroyed before the bench, so it is detached while the pointer is still
        // good.
        xBench.m_xMgr.SetObjRenderer(nullptr);
    }
}
