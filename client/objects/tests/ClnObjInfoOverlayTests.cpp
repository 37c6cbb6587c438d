// The object info overlay: the overlay key's tap and hold, damage flashes,
// grouped children, which objects get circles and bars, the swatches and
// texture columns of both bar styles, the level icon and the distance and
// mode rules.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjInfoOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The camera at (0, -50, 30); every point projects to ten pixels per unit
// at depth 0.5, and every sphere is in view.
class InfoHost : public cln::IInfoOverlayHost
{
public:
    uint32_t GetTickCount() override { return m_iTicks; }
    bool IsOverlayKeyDown() override { return m_bKey; }
    void GetSelection(CObjList& po_rxSelection) override { po_rxSelection = m_xSelection; }
    bool HasScapeMgr() override { return m_bScape; }
    bool IsSequencePlaying() override { return m_bSequence; }
    float GetTerrainHeight(float, float) override { return 0.0f; }
    Vec3 GetCameraPos() override { return m_vCamera; }
    float TestSphereVisible(const Vec3&, float, float) override { return 1.0f; }
    // Screen x comes from world x and screen y from world z, with world y left out: (2, 7, 3)
    // lands at (420, 270). The origin lands at 400, 300, the middle of the 800 by 600 back buffer.
    bool Project(const Vec3& p_krvPos, float& po_rfX, float& po_rfY, float& po_rfDepth) override
    {
        po_rfX = 400.0f + p_krvPos.x * 10.0f;
        po_rfY = 300.0f - p_krvPos.z * 10.0f;
        po_rfDepth = 0.5f;
        return true;
    }
    void GetBackBufferSize(int32_t& po_riWidth, int32_t& po_riHeight) override
    {
        po_riWidth = 800;
        po_riHeight = 600;
    }
    int32_t GetLocalPlayer() override { return 0; }
    // Players keep their slot, except player 1 who wears slot 5.
    int32_t GetColorSlot(int32_t p_iPlayer) override { return p_iPlayer == 1 ? 5 : p_iPlayer; }

    // InfoBench::Frame adds to this clock, so key timing follows the steps a test asks for and not
    // real time.
    uint32_t m_iTicks = 1000;
    bool m_bKey = false;
    CObjList m_xSelection;
    bool m_bScape = true;
    bool m_bSequence = false;
    Vec3 m_vCamera{0.0f, -50.0f, 30.0f};
};

// Records the draw calls in order and keeps the quads apart, so a test can check the call sequence
// and the bar geometry separately. Circle position and radius are dropped; the colour index stays
// in the text.
class InfoDraw : public cln::IInfoOverlayDraw
{
public:
    void DrawQueuedMarks() override { m_vsCalls.push_back("marks"); }
    void QueueSelectionCircle(const Vec3&, float, int32_t p_iColor) override
    {
        m_vsCalls.push_back("select " + std::to_string(p_iColor));
    }
    void QueueHoverCircle(const Vec3&, float, int32_t p_iColor) override
    {
        m_vsCalls.push_back("hover " + std::to_string(p_iColor));
    }
    void DrawCircles() override { m_vsCalls.push_back("circles"); }
    void DrawQuad(const cln::SOverlayQuad& p_krQuad) override { m_vxQuads.push_back(p_krQuad); }
    void FlushJobs() override { m_vsCalls.push_back("flush"); }
    std::vector<std::string> m_vsCalls;
    std::vector<cln::SOverlayQuad> m_vxQuads;
};

// Only animals know "anml_aggressive_type": every other key is made on
// first use for every type.
class InfoKeys : public ZEM::CDynKeyMgr
{
public:
    int32_t FindKey(uint32_t p_dwCode, const YStr& p_krName, int32_t p_iType) override
    {
        // -1 says that the type has no such attribute. The base manager would create the key
        // instead, and a character would then own the attribute too.
        if (p_krName == "anml_aggressive_type" && p_dwCode != objtest::TypeCode("ANML")) {
            return -1;
        }
        return ZEM::CDynKeyMgr::FindKey(p_dwCode, p_krName, p_iType);
    }
};

// Holds one overlay with what it reads from and draws to. Member order matters: the manager takes
// the services, and the overlay takes the manager and the host, so those must be built first.
struct InfoBench
{
    // The camera is about 58 units from the origin, so objects left at the default position are
    // well within this limit of 150.
    InfoBench() { m_xMgr.GetLodBorders().SetLodOff(150.0f); }
    // Drawn last frame at level 0, a 2 x 2 x 2 box, 100 of 100 hit points,
    // no level icon.
    objtest::TestObj* Add(const char* p_pkType, int32_t p_iOwner, const Vec3& p_krvPos = Vec3(0.0f, 0.0f, 0.0f))
    {
        auto* pxObj = new objtest::TestObj(objtest::TypeCode(p_pkType));
        pxObj->SetOwner(p_iOwner);
        pxObj->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
        pxObj->SetBoxSizeRaw(Vec3(2.0f, 2.0f, 2.0f));
        pxObj->SetLastLod(0);
        // One key manager serves the objects of all benches, so it is static and outlives them.
        static InfoKeys s_xKeys;
        ZEM::CAttribs& rxAttribs = pxObj->UseAttribs();
        // The key manager and the type go in before the first SetValue, because attribute names
        // are resolved through them.
        rxAttribs.SetKeyMgr(&s_xKeys, pxObj->GetType());
        rxAttribs.SetValue(YStr("hitpoints"), int32_t{100});
        rxAttribs.SetValue(YStr("maxhitpoints"), int32_t{100});
        rxAttribs.SetValue(YStr("level"), int32_t{-1});
        m_xMgr.AddObj(pxObj);
        return pxObj;
    }
    void Select(const CObj* p_pkObj) { m_xHost.m_xSelection.AddEntry(p_pkObj->GetHandle()); }
    void Frame(uint32_t p_iAdvanceMs = 16, bool p_bKey = false)
    {
        m_xHost.m_iTicks += p_iAdvanceMs;
        m_xHost.m_bKey = p_bKey;
        m_xOverlay.Build();
    }
    const cln::CObjInfoEntry& Entry(size_t p_iIndex) const { return m_xOverlay.GetEntries().at(p_iIndex); }

    objtest::ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    InfoHost m_xHost;
    cln::CObjInfoOverlay m_xOverlay{m_xMgr, m_xHost};
    InfoDraw m_xDraw;
};

// The maximum stays at the 100 set by Add unless a test changes it, so the number given here is
// also the percentage.
void SetHitpoints(objtest::TestObj* p_pxObj, int32_t p_iNow)
{
    p_pxObj->GetAttribs()->SetValue(YStr("hitpoints"), p_iNow);
}

::testing::AssertionResult SwatchIs(const cln::SOverlayQuad& p_krQuad, const cln::SOverlaySwatch& p_krSwatch)
{
    // The tolerance is far below one texel, 1/256 or about 0.004, so a neighbouring texel cannot
    // pass. The failure text is in texels, to compare with the tables.
    for (int32_t i = 0; i < 4; ++i) {
        if (std::fabs(p_krQuad.m_afU[i] - p_krSwatch.m_afU[i]) > 1e-6f ||
            std::fabs(p_krQuad.m_afV[i] - p_krSwatch.m_afV[i]) > 1e-6f) {
            return ::testing::AssertionFailure()
                   << "corner " << i << ": " << p_krQuad.m_afU[i] * 256.0f << "," << p_krQuad.m_afV[i] * 256.0f;
        }
    }
    return ::testing::AssertionSuccess();
}

// Texture column and its first and last row, in texels, of a gradient fill.
::testing::AssertionResult FillIs(const cln::SOverlayQuad& p_krQuad, float p_fU, float p_fFirst, float p_fLast)
{
    // Corners run top left, top right, bottom right, bottom left. The first row goes to corners 0
    // and 3 and the last to 1 and 2, so the gradient runs from left to right on screen while U
    // stays fixed.
    const cln::SOverlaySwatch kxWant{{p_fU / 256.0f, p_fU / 256.0f, p_fU / 256.0f, p_fU / 256.0f},
                                     {p_fFirst / 256.0f, p_fLast / 256.0f, p_fLast / 256.0f, p_fFirst / 256.0f}};
    return SwatchIs(p_krQuad, kxWant);
}

}  // namespace

TEST(ObjInfoOverlay, ATapLatchesTheBarsAndHoldingShowsThemOnlyWhileHeld)
{
    InfoBench xBench;
    struct TStep
    {
        uint32_t m_iAdvance;
        bool m_bKey;
        bool m_bShowAll;
    };
    // A tap of 100 ms, two frames later still on; a second tap turns them
    // off; then held for a second: on while held, off once released.
    const TStep kaxSteps[] = {
        {16, true, true},    {100, false, true}, {16, false, true},  {16, true, true},
        {100, false, false}, {16, false, false}, {16, true, true},   {500, true, true},
        {500, true, true},   {16, false, false}, {16, false, false},
    };
    int32_t iStep = 0;
    // Tap or hold is decided at release. The first press is let go 100 ms later and the bars stay;
    // the last is let go 1016 ms later (500 + 500 + 16) and they go out. Until then both look the
    // same, as a press shows the bars at once.
    for (const TStep& krStep : kaxSteps) {
        SCOPED_TRACE(iStep++);
        xBench.Frame(krStep.m_iAdvance, krStep.m_bKey);
        EXPECT_EQ(xBench.m_xOverlay.IsShowingAll(), krStep.m_bShowAll);
    }
    EXPECT_EQ(xBench.m_xOverlay.GetKeyMode(), cln::CObjInfoOverlay::kiKeyOff);
}

TEST(ObjInfoOverlay, DamageFlashesFiveFramesAndHealingNone)
{
    InfoBench xBench;
    objtest::TestObj* pxUnit = xBench.Add("CHTR", 0);
    xBench.Select(pxUnit);
    // The first frame gives the overlay a fraction to compare with; a unit seen for the first time
    // does not flash.
    xBench.Frame();
    ASSERT_EQ(xBench.m_xOverlay.GetEntries().size(), 1u);
    EXPECT_FALSE(xBench.Entry(0).m_bFlashing);
    // 1.0 to 0.6 is a loss, so the next five builds flash and the sixth stops although the hit
    // points stay low.
    SetHitpoints(pxUnit, 60);
    std::vector<bool> vbFlashes;
    for (int32_t i = 0; i < 7; ++i) {
        xBench.Frame();
        vbFlashes.push_back(xBench.Entry(0).m_bFlashing);
    }
    EXPECT_EQ(vbFlashes, (std::vector<bool>{true, true, true, true, true, false, false}));
    SetHitpoints(pxUnit, 90);
    xBench.Frame();
    EXPECT_FALSE(xBench.Entry(0).m_bFlashing);
    // The previous fraction has caught up with 0.6 during those frames, so the step to 0.9 counts
    // as a gain.
    EXPECT_FLOAT_EQ(xBench.Entry(0).m_fPrevFraction, 0.6f);
    EXPECT_FLOAT_EQ(xBench.Entry(0).m_fFraction, 0.9f);
}

TEST(ObjInfoOverlay, ASelectedGroupedChildGivesOneEntryForItsParent)
{
    InfoBench xBench;
    objtest::TestObj* pxParent = xBench.Add("BLDG", 0);
    const CGuid kxParentGuid = objtest::MakeObjGuid(3);
    // The child names its parent by GUID, so the parent must be known under it. The selection
    // holds both, child first, and they must fold into one entry that points to the parent.
    xBench.m_xMgr.SetObjGuid(*pxParent, kxParentGuid);
    objtest::TestObj* pxChild = xBench.Add("BLDG", 0, Vec3(3.0f, 0.0f, 0.0f));
    pxChild->SetGroupedParentRaw(kxParentGuid);
    xBench.Select(pxChild);
    xBench.Select(pxParent);
    xBench.Frame();
    ASSERT_EQ(xBench.m_xOverlay.GetEntries().size(), 1u);
    EXPECT_EQ(xBench.Entry(0).m_pxObj, pxParent);
    EXPECT_TRUE(xBench.Entry(0).m_bSelected);
}

TEST(ObjInfoOverlay, EntriesFollowTheTypeOwnerAndAttributeRules)
{
    InfoBench xBench;
    objtest::TestObj* pxAnimal = xBench.Add("ANML", -1);
    pxAnimal->GetAttribs()->SetValue(YStr("anml_aggressive_type"), int32_t{1});
    objtest::TestObj* pxHero = xBench.Add("CHTR", 2);
    pxHero->GetAttribs()->SetValue(YStr("level"), int32_t{3});
    objtest::TestObj* pxNoMax = xBench.Add("BLDG", 0);
    // 100 hit points over a maximum of 0 have no quotient; the entry must read 0 instead.
    pxNoMax->GetAttribs()->SetValue(YStr("maxhitpoints"), int32_t{0});
    objtest::TestObj* pxItem = xBench.Add("ITEM", -1);
    objtest::TestObj* pxWood = xBench.Add("WOOD", -1);
    objtest::TestObj* pxUndrawn = xBench.Add("CHTR", 0);
    // -1 means not drawn last frame, which is why six objects are selected and five entries come
    // out.
    pxUndrawn->SetLastLod(-1);
    for (const CObj* pkObj : {static_cast<CObj*>(pxAnimal), static_cast<CObj*>(pxHero), static_cast<CObj*>(pxNoMax),
                              static_cast<CObj*>(pxItem), static_cast<CObj*>(pxWood), static_cast<CObj*>(pxUndrawn)}) {
        xBench.Select(pkObj);
    }
    xBench.Frame();
    ASSERT_EQ(xBench.m_xOverlay.GetEntries().size(), 5u);
    // Looks entries up by object, since their order depends on addresses. A miss records a failure
    // and returns a static empty entry, so the reference stays valid.
    auto xEntryOf = [&xBench](const CObj* p_pkObj) -> const cln::CObjInfoEntry& {
        static const cln::CObjInfoEntry s_xNone;
        for (const cln::CObjInfoEntry& krEntry : xBench.m_xOverlay.GetEntries()) {
            if (krEntry.m_pxObj == p_pkObj) {
                return krEntry;
            }
        }
        ADD_FAILURE() << "no entry";
        return s_xNone;
    };
    EXPECT_EQ(xEntryOf(pxAnimal).m_iAggression, 0);
    EXPECT_EQ(xEntryOf(pxAnimal).m_iLevel, -1);
    EXPECT_EQ(xEntryOf(pxHero).m_iLevel, 3);
    EXPECT_FLOAT_EQ(xEntryOf(pxHero).m_fSize, 1.5f);
    EXPECT_FLOAT_EQ(xEntryOf(pxNoMax).m_fFraction, 0.0f);
    EXPECT_FLOAT_EQ(xEntryOf(pxItem).m_fFraction, cln::CObjInfoEntry::kfItemFraction);
    EXPECT_TRUE(xEntryOf(pxWood).m_bResource);
    // Ordered by object identity.
    for (size_t i = 1; i < xBench.m_xOverlay.GetEntries().size(); ++i) {
        // std::less gives a total order for pointers to unrelated objects, which the plain <
        // operator does not promise.
        EXPECT_TRUE(std::less<const CObj*>()(xBench.Entry(i - 1).m_pxObj, xBench.Entry(i).m_pxObj));
    }
}

TEST(ObjInfoOverlay, CirclesAndStandardBarsTakeTheOwnersSwatches)
{
    struct TRow
    {
        const char* m_pkType;
        int32_t m_iOwner;
        int32_t m_iAggressiveType;  // -1: no such attribute
        bool m_bDamaged;
        int32_t m_iFrame;  // -1: no bar
        int32_t m_iGradient;
        const char* m_pkCircle;
    };
    // Both undamaged player rows fit 2 + 3 * slot for the frame, one more for the gradient and 2 +
    // 2 * slot for the circle: slot 5 gives 17, 18 and 12. Objects without an owner take circle 0.
    // Animals vary with the aggressive type, and a value such as 7 gets the pair 26 and 27.
    const TRow kaxRows[] = {
        {"CHTR", 0, -1, false, 2, 3, "select 2"},     // slot 0
        {"CHTR", 1, -1, false, 17, 18, "select 12"},  // player 1 wears slot 5
        {"ANML", -1, 1, false, 32, 33, "select 0"},  {"ANML", -1, 0, false, 29, 30, "select 0"},
        {"ANML", -1, 7, false, 26, 27, "select 0"},  {"STON", -1, -1, false, 35, 36, "select 0"},
        {"CHTR", 0, -1, true, 37, 3, "select 2"},    {"DECO", -1, -1, false, -1, -1, "select 0"},
        {"QMRK", -1, -1, false, -1, -1, "select 0"}, {"ITEM", -1, -1, false, -1, -1, "select 0"},
    };
    for (const TRow& krRow : kaxRows) {
        SCOPED_TRACE(std::string(krRow.m_pkType) + " " + std::to_string(krRow.m_iOwner));
        InfoBench xBench;
        objtest::TestObj* pxObj = xBench.Add(krRow.m_pkType, krRow.m_iOwner);
        if (krRow.m_iAggressiveType != -1) {
            pxObj->GetAttribs()->SetValue(YStr("anml_aggressive_type"), krRow.m_iAggressiveType);
        }
        xBench.Select(pxObj);
        // This build remembers full health. Draw builds again, so the drop to 40 made in between
        // is seen as damage: the frame takes swatch 37 while the gradient keeps the owner's
        // colour.
        xBench.m_xOverlay.Build();
        if (krRow.m_bDamaged) {
            SetHitpoints(pxObj, 40);
        }
        xBench.m_xOverlay.Draw(xBench.m_xDraw);
        EXPECT_EQ(xBench.m_xDraw.m_vsCalls, (std::vector<std::string>{"marks", krRow.m_pkCircle, "circles", "flush"}));
        const std::vector<cln::SOverlayQuad>& krvxQuads = xBench.m_xDraw.m_vxQuads;
        if (krRow.m_iFrame == -1) {
            EXPECT_TRUE(krvxQuads.empty());
            continue;
        }
        // Frame, fill and dark rest, in that order. The rest is drawn even at full health, where
        // its left side lies on the inner right edge.
        ASSERT_EQ(krvxQuads.size(), 3u);
        EXPECT_TRUE(SwatchIs(krvxQuads[0], cln::OverlaySwatch(krRow.m_iFrame)));
        EXPECT_TRUE(SwatchIs(krvxQuads[1], cln::OverlaySwatch(krRow.m_iGradient)));
        EXPECT_TRUE(krvxQuads[1].m_bAdditive);
        EXPECT_TRUE(SwatchIs(krvxQuads[2], cln::OverlaySwatch(0)));
        // The dark rest begins at the fill edge; the inner rectangle is one
        // pixel in.
        const float fFraction = krRow.m_bDamaged ? 0.4f : 1.0f;
        EXPECT_FLOAT_EQ(krvxQuads[1].m_fLeft, krvxQuads[0].m_fLeft + 1.0f);
        // The inner width is the frame width less one pixel on both sides. At 40 of 100 the rest
        // starts 0.4 of that width from the fill's left edge.
        EXPECT_FLOAT_EQ(krvxQuads[2].m_fLeft,
                        krvxQuads[1].m_fLeft + (krvxQuads[0].m_fRight - krvxQuads[0].m_fLeft - 2.0f) * fFraction);
        EXPECT_FLOAT_EQ(krvxQuads[0].m_fBottom - krvxQuads[0].m_fTop, 4.0f);
        // The depth is a fixed small value, not the 0.5 that Project gives.
        EXPECT_FLOAT_EQ(krvxQuads[0].m_fDepth, 0.001f);
    }
}

TEST(ObjInfoOverlay, SwatchesFollowTheirTexelTable)
{
    struct TRow
    {
        int32_t m_iIndex;
        float m_afU[2];  // left, right corners (texels)
        float m_afV[2];
    };
    const TRow kaxRows[] = {
        {0, {3, 3}, {83, 83}},    {1, {11, 11}, {80, 80}},  {2, {11, 11}, {87, 87}},
        {3, {11, 11}, {80, 87}},  {34, {99, 99}, {80, 80}}, {36, {99, 99}, {80, 87}},
        {37, {43, 43}, {40, 40}}, {-1, {3, 3}, {83, 83}},   {38, {3, 3}, {83, 83}},
    };
    // Flat swatches have the same point on both sides; gradients such as 3 go from row 80 to row
    // 87 in one column. -1 and 38 lie outside the table of 0 to 37 and fall back on swatch 0.
    for (const TRow& krRow : kaxRows) {
        SCOPED_TRACE(krRow.m_iIndex);
        const cln::SOverlaySwatch kxSwatch = cln::OverlaySwatch(krRow.m_iIndex);
        EXPECT_FLOAT_EQ(kxSwatch.m_afU[0] * 256.0f, krRow.m_afU[0]);
        EXPECT_FLOAT_EQ(kxSwatch.m_afU[1] * 256.0f, krRow.m_afU[1]);
        // Top left and bottom left share the left point, the right ones the
        // right point.
        EXPECT_FLOAT_EQ(kxSwatch.m_afV[0] * 256.0f, krRow.m_afV[0]);
        EXPECT_FLOAT_EQ(kxSwatch.m_afV[3] * 256.0f, krRow.m_afV[0]);
        EXPECT_FLOAT_EQ(kxSwatch.m_afV[1] * 256.0f, krRow.m_afV[1]);
        EXPECT_FLOAT_EQ(kxSwatch.m_afV[2] * 256.0f, krRow.m_afV[1]);
    }
}

TEST(ObjInfoOverlay, AlternativeBarsTakeTheColumnOfTheirKind)
{
    struct TRow
    {
        const char* m_pkType;
        int32_t m_iOwner;
        int32_t m_iAggressiveType;
        int32_t m_iHitpoints;
        float m_fU;
        float m_fFirst;
        float m_fLast;
    };
    // Three rows work out their column as value * 48 + 8. Aggression 255 gives 255 / 256 * 48 + 8
    // = 55.8125 and aggression 0 gives 8. The local player's 0.5 equals its 50 of 100 hit points
    // and gives 32.
    const TRow kaxRows[] = {
        {"ANML", -1, 2, 100, 255.0f / 256.0f * 48.0f + 8.0f, 32, 38},  // aggression 255
        {"ANML", -1, 1, 100, 8.0f, 32, 38},                            // aggression 0
        {"CHTR", 0, -1, 50, 0.5f * 48.0f + 8.0f, 32, 38},              // the local player's
        {"FOOD", -1, -1, 100, 20.0f, 40, 47},                          // a resource
        {"CHTR", 3, -1, 100, 3.0f, 32, 38},                            // another player's
        {"DECO", -1, -1, 100, 3.0f, 32, 38},                           // ownerless: still a bar
    };
    for (const TRow& krRow : kaxRows) {
        SCOPED_TRACE(std::string(krRow.m_pkType) + " " + std::to_string(krRow.m_iOwner));
        InfoBench xBench;
        xBench.m_xOverlay.SetAlternativeBars(true);
        objtest::TestObj* pxObj = xBench.Add(krRow.m_pkType, krRow.m_iOwner);
        if (krRow.m_iAggressiveType != -1) {
            pxObj->GetAttribs()->SetValue(YStr("anml_aggressive_type"), krRow.m_iAggressiveType);
        }
        SetHitpoints(pxObj, krRow.m_iHitpoints);
        xBench.Select(pxObj);
        // No build has gone before, so the character at 50 hit points has no earlier fraction to
        // fall from: it does not flash, and two quads come out, background and fill.
        xBench.m_xOverlay.Draw(xBench.m_xDraw);
        const std::vector<cln::SOverlayQuad>& krvxQuads = xBench.m_xDraw.m_vxQuads;
        ASSERT_EQ(krvxQuads.size(), 2u);
        EXPECT_TRUE(SwatchIs(krvxQuads[0], cln::SOverlaySwatch{{3 / 256.0f, 3 / 256.0f, 3 / 256.0f, 3 / 256.0f},
                                                               {43 / 256.0f, 43 / 256.0f, 43 / 256.0f, 43 / 256.0f}}));
        EXPECT_TRUE(FillIs(krvxQuads[1], krRow.m_fU, krRow.m_fFirst, krRow.m_fLast));
        EXPECT_TRUE(krvxQuads[1].m_bAdditive);
    }

    // A flashing bar: the flash texel, then the rest right of the fill edge.
    InfoBench xBench;
    xBench.m_xOverlay.SetAlternativeBars(true);
    objtest::TestObj* pxObj = xBench.Add("CHTR", 0);
    xBench.Select(pxObj);
    xBench.m_xOverlay.Build();
    SetHitpoints(pxObj, 25);
    xBench.m_xOverlay.Draw(xBench.m_xDraw);
    const std::vector<cln::SOverlayQuad>& krvxQuads = xBench.m_xDraw.m_vxQuads;
    ASSERT_EQ(krvxQuads.size(), 3u);
    EXPECT_FLOAT_EQ(krvxQuads[0].m_afU[0] * 256.0f, 11.0f);
    EXPECT_FLOAT_EQ(krvxQuads[1].m_afU[0] * 256.0f, 3.0f);
    // The order differs from the standard bar: flash, rest, then fill. So the left edge of quad 1
    // has to meet the right edge of quad 2.
    EXPECT_FLOAT_EQ(krvxQuads[1].m_fLeft, krvxQuads[2].m_fRight);
}

TEST(ObjInfoOverlay, TheLevelIconSitsLeftOfTheBar)
{
    InfoBench xBench;
    objtest::TestObj* pxObj = xBench.Add("CHTR", 0);
    pxObj->GetAttribs()->SetValue(YStr("level"), int32_t{2});
    xBench.Select(pxObj);
    xBench.m_xOverlay.Draw(xBench.m_xDraw);
    const std::vector<cln::SOverlayQuad>& krvxQuads = xBench.m_xDraw.m_vxQuads;
    ASSERT_EQ(krvxQuads.size(), 4u);
    const cln::SOverlayQuad& krIcon = krvxQuads[3];
    EXPECT_FLOAT_EQ(krIcon.m_fRight, krvxQuads[0].m_fLeft);
    // The standard bar is 4 pixels high and the icon 32, so starting 14 above the bar leaves 14
    // below it and centres the icon on the bar.
    EXPECT_FLOAT_EQ(krIcon.m_fTop, krvxQuads[0].m_fTop - 14.0f);
    EXPECT_FLOAT_EQ(krIcon.m_fBottom - krIcon.m_fTop, 32.0f);
    EXPECT_FLOAT_EQ(krIcon.m_fRight - krIcon.m_fLeft, 32.0f);
    // The texture coordinates step by eighths: for level 2 the icon spans 4/8 to 5/8 across and
    // 1/8 to 2/8 down.
    EXPECT_FLOAT_EQ(krIcon.m_afU[0], 0.5f);
    EXPECT_FLOAT_EQ(krIcon.m_afU[1], 0.625f);
    EXPECT_FLOAT_EQ(krIcon.m_afV[0], 0.125f);
    EXPECT_FLOAT_EQ(krIcon.m_afV[2], 0.25f);
}

TEST(ObjInfoOverlay, DistanceCutSceneAndScapeRulesDrawNothing)
{
    struct TRow
    {
        const char* m_pkCase;
        Vec3 m_vPos;
        bool m_bSequence;
        bool m_bScape;
        size_t m_iEntries;
        std::vector<std::string> m_vsCalls;
        size_t m_iQuads;
    };
    const std::vector<std::string> kvsDrawn{"marks", "select 2", "circles", "flush"};
    // The two limits measure differently. From the camera at (0, -50, 30) the point (0, 90, 180)
    // is 140 away on the ground, inside 150, but about 205 with height included. So the entry
    // limit leaves height out and the bar limit counts it.
    const TRow kaxRows[] = {
        {"near", Vec3(0.0f, 0.0f, 0.0f), false, true, 1, kvsDrawn, 3},
        // 160 units out: beyond "LODOff" (150), no entry.
        {"beyond LODOff", Vec3(0.0f, 110.0f, 0.0f), false, true, 0, {"marks", "circles", "flush"}, 0},
        // Within LODOff but the first corner more than 200 from the camera:
        // a circle, no bar.
        {"beyond 200", Vec3(0.0f, 90.0f, 180.0f), false, true, 1, kvsDrawn, 0},
        {"cut-scene", Vec3(0.0f, 0.0f, 0.0f), true, true, 1, {"marks", "flush"}, 0},
        {"no scape", Vec3(0.0f, 0.0f, 0.0f), false, false, 1, {}, 0},
    };
    for (const TRow& krRow : kaxRows) {
        SCOPED_TRACE(krRow.m_pkCase);
        InfoBench xBench;
        xBench.m_xHost.m_bSequence = krRow.m_bSequence;
        xBench.m_xHost.m_bScape = krRow.m_bScape;
        xBench.Select(xBench.Add("CHTR", 0, krRow.m_vPos));
        // A running cut-scene drops circles and bars but still draws the marks and flushes;
        // without a scape no draw call is made at all. The entry is built in both cases, so these
        // rules act on drawing and not on collecting.
        xBench.m_xOverlay.Draw(xBench.m_xDraw);
        EXPECT_EQ(xBench.m_xOverlay.GetEntries().size(), krRow.m_iEntries);
        EXPECT_EQ(xBench.m_xDraw.m_vsCalls, krRow.m_vsCalls);
        EXPECT_EQ(xBench.m_xDraw.m_vxQuads.size(), krRow.m_iQuads);
    }
}

TEST(ObjInfoOverlay, ResetForgetsTheDamageMemory)
{
    InfoBench xBench;
    objtest::TestObj* pxUnit = xBench.Add("CHTR", 0);
    xBench.Select(pxUnit);
    xBench.Frame();
    SetHitpoints(pxUnit, 10);
    // The fall from 100 to 10 would flash on the next build. After the reset the unit counts as
    // new, and it returns to the list because the host still holds the selection.
    xBench.m_xOverlay.Reset();
    EXPECT_TRUE(xBench.m_xOverlay.GetEntries().empty());
    xBench.Frame();
    EXPECT_FALSE(xBench.Entry(0).m_bFlashing);
}
