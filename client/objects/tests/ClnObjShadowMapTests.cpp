// The object shadow-map pass: caster choice, light clipping, the filters
// and the calls around the pass, with a recording shadow module.
#include "ClnObjRenderTestSupport.h"
#include "clnObjShadowMap.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskProjection.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace objrender;

namespace {

// Looks at the world origin from the south and above.
Vesk::CCameraView ShadowLightView()
{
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

// Stands in for the landscape's shadow module. Only the calls whose order is tested write to the
// journal; the rest are empty or give fixed answers, and the settings and the record are handed
// out as copies of the fields a test sets before the pass.
class RecShadowMaps : public Vesk::IScapeShadowMaps
{
public:
    explicit RecShadowMaps(RecEnv& p_rxEnv) : m_rxEnv(p_rxEnv) {}
    bool IsShadowEnabled() const override { return true; }
    int32_t GetShadowMode() const override { return 0; }
    bool WantsLandscapeInMap() const override { return false; }
    int32_t GetShadowMapSlot(int32_t, int32_t) override { return 0; }
    void GetLightVectors(int32_t, Vec3 (&)[2]) const override {}
    void SetLightCamera(int32_t, const Vec3 (&)[2], const Mat4&, const Mat4&) override {}
    void BeginCasters(int32_t) override {}
    void AddCasterBox(const Vesk::CAABox&, int32_t) override {}
    void EndCasters(int32_t) override {}
    void ComputeLightFrustum(int32_t) override {}
    bool BeginShadowMapRender(int32_t p_iSlot, float) override
    {
        m_rxEnv.Note("map+ " + std::to_string(p_iSlot));
        return true;
    }
    void EndShadowMapRender() override { m_rxEnv.Note("map-"); }
    void RenderLandscapeShadow(int32_t) override {}
    void BeginShadowReceive(int32_t, int32_t) override {}
    void EndShadowReceive() override {}
    Vesk::TShadowSettings GetShadowSettings() const override { return m_xSettings; }
    bool GetShadowMap(int32_t, Vesk::TShadowMapRecord& po_rxRecord) const override
    {
        po_rxRecord = m_xRecord;
        return true;
    }
    void ApplyLightCamera(int32_t) override { m_rxEnv.Note("light camera"); }

    RecEnv& m_rxEnv;
    Vesk::TShadowSettings m_xSettings{100.0f, false, false, false, 2};
    // Holds borrowed pointers: the frustum and the point array belong to the bench or the test and
    // must outlive the pass.
    Vesk::TShadowMapRecord m_xRecord;
};

// Journals the renderer's calls beside the environment's, with the bytes
// the pass sets around each draw.
class JournalRenderer : public RecRenderer
{
public:
    explicit JournalRenderer(RecEnv& p_rxEnv) : m_rxEnv(p_rxEnv) {}
    void RenderComponent(const cln::TObjDrawCall& p_krCall) override
    {
        RecRenderer::RenderComponent(p_krCall);
        m_rxEnv.Note("draw " + std::string(p_krCall.m_pxObj->GetName().c_str()));
        // Read at the time of the draw, because the pass puts the shadow flags and bit 31 back
        // afterwards.
        m_vbInShadowPass.push_back(m_bShadowPass && m_bInShadowPass);
        m_vbNoCulling.push_back(p_krCall.m_pxObj->IsNoCulling());
        m_vbDynamic.push_back(p_krCall.m_bDynamic);
        m_viFlags.push_back(p_krCall.m_iRenderFlags);
    }
    void BeginBatch() override { m_rxEnv.Note("batch+"); }
    void FlushBatch() override { m_rxEnv.Note("batch-"); }

    RecEnv& m_rxEnv;
    // One entry per draw, in the same order in all four vectors. They are not cleared with the
    // journal, so their indices match Drawn() only if nothing was drawn before the journal was
    // last cleared.
    std::vector<bool> m_vbInShadowPass;
    std::vector<bool> m_vbNoCulling;
    std::vector<bool> m_vbDynamic;
    std::vector<int32_t> m_viFlags;
};

// Shadow maps on; the camera at the origin looking north (+y).
struct MapBench : RenderBench
{
    MapBench()
    {
        // The tweaks are one global object, so they are put to their defaults on the way in and on
        // the way out; a switch set by one test would otherwise reach the next.
        cln::ShadowMapTweaks() = cln::TShadowMapTweaks();
        m_xServices.m_xMode.m_iLocalPlayer = 0;
        m_xMgr.GetGrid().Create();
        m_xMgr.SetObjRenderer(&m_xJournal);
        m_xEnv.m_pxShadowMaps = &m_xMaps;
        m_xEnv.m_xShadow = {true, true, false, false, false, 2};
        m_xLight = ShadowLightView();
        // The record keeps the address of the bench's own light view, which therefore lives as
        // long as the bench. Tests that want another caster choice set this pointer to null.
        m_xMaps.m_xRecord.m_pkLightFrustum = &m_xLight;
    }
    ~MapBench() { cln::ShadowMapTweaks() = cln::TShadowMapTweaks(); }
    // Gives the caster the number of the local player, 0, as owner. The name is what the renderer
    // journals and what Drawn returns.
    RenderObj* Caster(const char* p_pkType, const Vec3& p_krvPos, const char* p_pkName)
    {
        RenderObj* pxObj = Add(p_pkType, p_krvPos, 0, p_pkName);
        pxObj->SetOwner(0);
        return pxObj;
    }
    // The names drawn, in order.
    std::vector<std::string> Drawn() const
    {
        std::vector<std::string> vsNames;
        for (const std::string& krLine : m_xEnv.m_vsJournal) {
            // Accepts the prefix at the start of a line only; cutting its 5 characters turns "draw
            // near" into "near".
            if (krLine.rfind("draw ", 0) == 0) {
                vsNames.push_back(krLine.substr(5));
            }
        }
        return vsNames;
    }
    bool WasDrawn(const char* p_pkName) const
    {
        const std::vector<std::string> vsNames = Drawn();
        return std::find(vsNames.begin(), vsNames.end(), p_pkName) != vsNames.end();
    }
    // A frame render first: the pass uses its frame values.
    void Pass()
    {
        m_xMgr.Render();
        // Drops what the frame render wrote, and the notes of an earlier pass, so the journal
        // holds this pass alone and a test may call Pass repeatedly.
        m_xEnv.m_vsJournal.clear();
        m_xMgr.RenderShadowMap();
    }

    JournalRenderer m_xJournal{m_xEnv};
    RecShadowMaps m_xMaps{m_xEnv};
    Vesk::CCameraView m_xLight;
};

}  // namespace

TEST(ObjShadowMap, TypeFilterBySettings)
{
    struct Case
    {
        const char* m_pkType;
        bool m_abCasts[3];  // neither, "BigObjShadows", "AllObjShadows"
    };
    const Case axCases[] = {
        {"BLDG", {true, true, true}},   {"DCCO", {true, true, true}},   {"ANML", {false, true, true}},
        {"VHCL", {false, true, true}},  {"CHTR", {false, false, true}}, {"HERO", {false, false, true}},
        {"SHIP", {false, false, true}}, {"DECO", {false, false, true}},
    };
    for (const Case& krCase : axCases) {
        const uint32_t dwType = TypeCode(krCase.m_pkType);
        // The "all" setting is passed before the "big" one, the reverse of the columns: column 1
        // is asked with false, true and column 2 with true, false. ANML thus casts with either
        // setting, CHTR only with "all".
        EXPECT_EQ(cln::ShadowMapTypeCasts(dwType, false, false), krCase.m_abCasts[0]) << krCase.m_pkType;
        EXPECT_EQ(cln::ShadowMapTypeCasts(dwType, false, true), krCase.m_abCasts[1]) << krCase.m_pkType;
        EXPECT_EQ(cln::ShadowMapTypeCasts(dwType, true, false), krCase.m_abCasts[2]) << krCase.m_pkType;
    }
    // The same through the pass.
    MapBench xBench;
    xBench.Caster("BLDG", Vec3(0, 5, 0), "bldg");
    xBench.Caster("ANML", Vec3(1, 5, 0), "anml");
    xBench.Caster("CHTR", Vec3(2, 5, 0), "chtr");
    xBench.Pass();
    EXPECT_EQ(xBench.Drawn(), (std::vector<std::string>{"bldg"}));
    xBench.m_xMaps.m_xSettings.m_bBigObjShadows = true;
    xBench.Pass();
    EXPECT_EQ(xBench.Drawn(), (std::vector<std::string>{"bldg", "anml"}));
    xBench.m_xMaps.m_xSettings.m_bAllObjShadows = true;
    xBench.Pass();
    EXPECT_EQ(xBench.Drawn().size(), 3u);
}

TEST(ObjShadowMap, DistanceAndLightClipping)
{
    MapBench xBench;
    xBench.m_xMaps.m_xSettings.m_fMaxDistance = 40.0f;
    xBench.Caster("BLDG", Vec3(0, 10, 0), "near");
    xBench.Caster("BLDG", Vec3(0, 45, 0), "beyond max distance");
    // Behind the light's camera: outside its frustum.
    xBench.Caster("BLDG", Vec3(30, 0, 0), "outside the light");
    // The third caster is 30 from the camera, within the limit of 40, so only the light can drop
    // it. Seen from the light it lies 42.4 ahead and 30 aside, where a view angle of 1 radian
    // reaches only 23.2 to each side.
    xBench.Pass();
    EXPECT_EQ(xBench.Drawn(), (std::vector<std::string>{"near"}));

    // Inversion flips the light test alone: the caster inside the light goes, the one outside
    // comes in, and the one at 45 stays out.
    cln::ShadowMapTweaks().m_bInvertClipping = true;
    xBench.Pass();
    EXPECT_EQ(xBench.Drawn(), (std::vector<std::string>{"outside the light"}));

    // Without clipping the light no longer matters, inverted or not, but the distance limit still
    // holds: the caster at 45 is missing here too.
    cln::ShadowMapTweaks().m_bClipping = false;
    xBench.Pass();
    EXPECT_EQ(xBench.Drawn(), (std::vector<std::string>{"near", "outside the light"}));
    cln::ShadowMapTweaks().m_bClipping = true;
    cln::ShadowMapTweaks().m_bInvertClipping = false;
    xBench.m_xMgr.SetNoCulling(true);
    xBench.Pass();
    EXPECT_EQ(xBench.Drawn(), (std::vector<std::string>{"near", "outside the light"})) << "no culling, no clipping";
}

TEST(ObjShadowMap, VisibilityFlagsAndThePlayersMask)
{
    MapBench xBench;
    xBench.Caster("BLDG", Vec3(0, 5, 0), "plain");
    xBench.Caster("BLDG", Vec3(0, 5, 0), "fogged")->SetState(CObj::kdwStateFOWVisible, false);
    xBench.Caster("BLDG", Vec3(0, 5, 0), "vegetation")->SetState(CObj::kdwStatePlainVegetation, true);
    xBench.Caster("BLDG", Vec3(0, 5, 0), "flag 7")->SetFlagsRaw(0x80);
    // Mask 0x2 has the bit of player 1 only, and the local player is 0, whose bit is 0x1.
    xBench.Caster("BLDG", Vec3(0, 5, 0), "other player")->SetVisibleRaw(0x2);
    xBench.Pass();
    EXPECT_EQ(xBench.Drawn(), (std::vector<std::string>{"plain"}));
    // Without a player the mask is not asked, while the other three filters go on working.
    xBench.m_xServices.m_xMode.m_iLocalPlayer = -1;
    xBench.Pass();
    EXPECT_EQ(xBench.Drawn(), (std::vector<std::string>{"plain", "other player"})) << "no player: any mask";
}

TEST(ObjShadowMap, SkipSwitchPreparesWithoutDrawing)
{
    MapBench xBench;
    RenderObj* pxA = xBench.Caster("BLDG", Vec3(0, 5, 0), "a");
    RenderObj* pxB = xBench.Caster("BLDG", Vec3(3, 5, 0), "b");
    cln::ShadowMapTweaks().m_bSkip = true;
    xBench.Pass();
    const std::vector<std::string>& krJournal = xBench.m_xEnv.m_vsJournal;
    const auto Where = [&](const std::string& p_krText) {
        // A text that is not in the journal gets the position one past its last entry, so a
        // missing "skip+" fails the first comparison.
        return std::find(krJournal.begin(), krJournal.end(), p_krText) - krJournal.begin();
    };
    // The device skips every draw between the two.
    EXPECT_LT(Where("skip+"), Where("draw a"));
    EXPECT_LT(Where("draw b"), Where("skip-"));
    EXPECT_EQ(krJournal.back(), "skip-");
    // Both were prepared in the same pass although the device skipped their draws. If they carry
    // 7, the current stamp is 8, so neither carries the current one any more.
    EXPECT_EQ(pxA->GetFrameStamp(), pxB->GetFrameStamp());
    EXPECT_EQ(pxA->GetFrameStamp() + 1, cln::ObjPrepareStamp()) << "advanced once more after the pass";

    cln::ShadowMapTweaks().m_bSkip = false;
    xBench.Pass();
    EXPECT_EQ(xBench.m_xEnv.CountNotes("skip+"), 0);
    EXPECT_EQ(xBench.m_xEnv.CountNotes("skip-"), 1) << "the bit is cleared after every pass";
}

TEST(ObjShadowMap, PlaneCaseDropsLinkedAndSequenceInvisibleObjects)
{
    MapBench xBench;
    // Larger than the distances used below, so that the limit cannot drop a caster and what is
    // missing was taken out by the other rules.
    xBench.m_xMaps.m_xSettings.m_fMaxDistance = 1000.0f;
    // With no light frustum and no receiver points set in the record, the pass falls back to a
    // plane in front of the camera.
    xBench.m_xMaps.m_xRecord.m_pkLightFrustum = nullptr;
    xBench.Caster("BLDG", Vec3(0, 4, 0), "plain");
    // The parent does not cast: the child is drawn only as a caster of its own.
    RenderObj* pxParent = xBench.Caster("DECO", Vec3(0, 5, 0), "parent");
    RenderObj* pxChild = xBench.Caster("BLDG", Vec3(0, 6, 0), "linked");
    ASSERT_TRUE(pxParent->LinkTo(-1, *pxChild));
    xBench.Caster("BLDG", Vec3(0, 7, 0), "unsequenced")->SetState(CObj::kdwStateSEQVisible, false);
    // Beyond the LOD-off distance in front of the camera, then beside it.
    const float fOff = xBench.m_xMgr.GetLodOff();
    // Measured along the view direction, not around the camera: this one is fOff + 5 ahead and
    // goes, the next is only 1 ahead and stays although it is farther away than fOff.
    xBench.Caster("BLDG", Vec3(0, fOff + 5.0f, 0), "far ahead");
    xBench.Caster("BLDG", Vec3(fOff + 5.0f, 1.0f, 0), "far aside");
    xBench.Pass();
    EXPECT_EQ(xBench.Drawn(), (std::vector<std::string>{"plain", "far aside"}));

    // Looking straight down: no horizontal direction, every candidate in range.
    xBench.m_xEnv.m_vLookAt = Vec3(0.0f, 0.0f, -10.0f);
    xBench.Pass();
    // "far ahead" joins the two from before; the linked and the unsequenced one stay out.
    EXPECT_EQ(xBench.Drawn().size(), 3u);
}

TEST(ObjShadowMap, ReceiverPolygonAsksTheClampedBlockRectangle)
{
    struct Case
    {
        const char* m_pkName;
        std::vector<Vec3> m_vvPoints;
        Vec3 m_vEye;
        YRct m_xWant;
    };
    // The wanted numbers fit blocks of 32 units and a margin of one block around points and eye.
    // First case: x runs from 64 to 100, blocks 2 to 3, widened to 1 to 4; y from 64 to 80, block
    // 2, widened to 1 to 3. The third case is clamped to the last block, 7 of 8, and the negative
    // and not-a-number ones start at 0.
    const Case axCases[] = {
        {"around the middle", {Vec3(70, 70, 0), Vec3(100, 80, 0)}, Vec3(64, 64, 50), YRct(1, 1, 4, 3)},
        {"at the origin", {Vec3(5, 5, 0)}, Vec3(1, 1, 50), YRct(0, 0, 1, 1)},
        {"past the last block", {Vec3(300, 300, 0)}, Vec3(250, 250, 50), YRct(6, 6, 7, 7)},
        {"negative, truncated to 0", {Vec3(-20, -40, 0)}, Vec3(10, 10, 50), YRct(0, 0, 1, 1)},
        {"not a number", {Vec3(0.0f / 0.0f, 10, 0)}, Vec3(10, 10, 50), YRct(0, 0, 1, 1)},
    };
    for (const Case& krCase : axCases) {
        Vesk::TShadowMapRecord xRecord;
        xRecord.m_iPoints = static_cast<int32_t>(krCase.m_vvPoints.size());
        xRecord.m_pkvPoints = krCase.m_vvPoints.data();
        xRecord.m_fRefX = krCase.m_vvPoints[0].x;
        xRecord.m_fRefY = krCase.m_vvPoints[0].y;
        YRct xBlocks;
        ASSERT_TRUE(cln::ShadowCasterBlocks(xRecord, krCase.m_vEye, 8, 8, xBlocks)) << krCase.m_pkName;
        EXPECT_EQ(xBlocks.left, krCase.m_xWant.left) << krCase.m_pkName;
        EXPECT_EQ(xBlocks.top, krCase.m_xWant.top) << krCase.m_pkName;
        EXPECT_EQ(xBlocks.right, krCase.m_xWant.right) << krCase.m_pkName;
        EXPECT_EQ(xBlocks.bottom, krCase.m_xWant.bottom) << krCase.m_pkName;
    }
    Vesk::TShadowMapRecord xEmpty;
    YRct xBlocks;
    EXPECT_FALSE(cln::ShadowCasterBlocks(xEmpty, Vec3(), 0, 8, xBlocks)) << "no map";

    // Through the pass: the objects of blocks 1..4 x 1..3 only, whatever
    // their sequence state.
    MapBench xBench;
    xBench.m_xMaps.m_xRecord.m_pkLightFrustum = nullptr;
    xBench.m_xMaps.m_xSettings.m_fMaxDistance = 1000.0f;
    const std::vector<Vec3> vvPoints = {Vec3(70, 70, 0), Vec3(100, 80, 0)};
    xBench.m_xMaps.m_xRecord.m_iPoints = 2;
    xBench.m_xMaps.m_xRecord.m_pkvPoints = vvPoints.data();
    xBench.m_xMaps.m_xRecord.m_fRefX = 70.0f;
    xBench.m_xMaps.m_xRecord.m_fRefY = 70.0f;
    xBench.m_xEnv.m_vEye = Vec3(64, 64, 50);
    xBench.Caster("BLDG", Vec3(33, 33, 0), "first block")->SetState(CObj::kdwStateSEQVisible, false);
    // 159 / 32 is 4 and 127 / 32 is 3, the far corner of the rectangle. The three after it lie
    // just past an edge: 31 in column 0, 161 in column 5, 129 in row 4.
    xBench.Caster("BLDG", Vec3(159, 127, 0), "last block");
    xBench.Caster("BLDG", Vec3(31, 60, 0), "left of it");
    xBench.Caster("BLDG", Vec3(161, 60, 0), "right of it");
    xBench.Caster("BLDG", Vec3(60, 129, 0), "below it");
    xBench.Pass();
    std::vector<std::string> vsDrawn = xBench.Drawn();
    std::sort(vsDrawn.begin(), vsDrawn.end());
    EXPECT_EQ(vsDrawn, (std::vector<std::string>{"first block", "last block"}));
}

TEST(ObjShadowMap, CallOrderAndTheDrawsArguments)
{
    MapBench xBench;
    xBench.m_xMaps.m_xSettings.m_bAllObjShadows = true;
    RenderObj* pxBldg = xBench.Caster("BLDG", Vec3(0, 5, 0), "BLDG");
    for (const char* pkType : {"ANML", "CHTR", "HERO", "VHCL", "SHIP", "DCCO"}) {
        xBench.Caster(pkType, Vec3(0, 5, 0), pkType);
    }
    // Set on one object beforehand, so the checks at the end can tell a restored bit from one that
    // is simply cleared.
    pxBldg->SetFlagsRaw(pxBldg->GetFlags() | ZEM::CObjBase::kdwNoCulling);
    xBench.Pass();
    const std::vector<std::string> vsWant = {
        "shadow map", "flush", "map+ 0", "begin 6 RenderShadowTex ObjMgr", "batch+", "shadow trees", "precache shadow"};
    const std::vector<std::string>& krJournal = xBench.m_xEnv.m_vsJournal;
    // Stops the test before the iterator arithmetic below could run out of a journal that is too
    // short.
    ASSERT_GE(krJournal.size(), vsWant.size() + 7);
    EXPECT_EQ(std::vector<std::string>(krJournal.begin(), krJournal.begin() + vsWant.size()), vsWant);
    const std::vector<std::string> vsTail = {"batch-", "flush", "debris", "end", "map-", "skip-"};
    EXPECT_EQ(std::vector<std::string>(krJournal.end() - vsTail.size(), krJournal.end()), vsTail);
    EXPECT_EQ(xBench.m_xEnv.CountNotes("light camera"), 7) << "before each draw";
    const std::vector<std::string> vsDrawn = xBench.Drawn();
    ASSERT_EQ(vsDrawn.size(), 7u);
    for (size_t i = 0; i < vsDrawn.size(); ++i) {
        const std::string& krName = vsDrawn[i];
        EXPECT_TRUE(xBench.m_xJournal.m_vbInShadowPass[i]) << krName;
        EXPECT_TRUE(xBench.m_xJournal.m_vbNoCulling[i]) << krName;
        EXPECT_EQ(xBench.m_xJournal.m_vbDynamic[i], krName != "BLDG" && krName != "DCCO") << krName;
        EXPECT_EQ(xBench.m_xJournal.m_viFlags[i] & 0x80000, 0x80000) << "cloth collisions off: " << krName;
    }
    // Bit 31 is restored: set before for the building, clear for the rest.
    EXPECT_TRUE(pxBldg->IsNoCulling());
    for (int32_t i = 0; i < xBench.m_xMgr.NumObjects(); ++i) {
        CObj* pxObj = xBench.m_xMgr.GetObjByID(i);
        EXPECT_EQ(pxObj->IsNoCulling(), pxObj == pxBldg);
    }
    // Both flags were up in each draw and must be down again once the pass is over.
    EXPECT_FALSE(xBench.m_xJournal.m_bShadowPass);
    EXPECT_FALSE(xBench.m_xJournal.m_bInShadowPass);
}
