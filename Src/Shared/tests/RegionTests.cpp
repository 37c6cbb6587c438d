/*
 * Checks regions, which are built from sub-shapes with a type, a box, group bits and flags, and
 * the trees that list regions. The tests cover containment, box placement, change marking, random
 * points, rendering and the archive layouts. Shapes point back to their region, so copying,
 * assigning and reading must each set that pointer anew. Tree nodes are created and deleted
 * through an owner, whose counters show whether nodes leak. Damaged input is fed in as truncated
 * or altered bytes, and the target must come out unchanged.
 */
#include "CmdGoldenSupport.h"
#include "ModelTestSupport.h"
#include "zem/zemRegionBase.h"
#include "zem/zemCmdWorld.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ZEM;
using modeltest::CLogCapture;
using modeltest::ReadBytes;
using modeltest::WriteBytes;

namespace {

using Sub = CSubRegion;

// Sets the type first and then writes the box directly. SetType normalises negative sizes, so the
// reverse order could alter the box a test asks for.
CRegionBase OneSub(uint32_t p_dwType, const Vec3& p_vCorner, const Vec3& p_vSize)
{
    CRegionBase xRegion;
    CSubRegion* pxSub = xRegion.op_Index(xRegion.AddSubRegion());
    pxSub->SetType(p_dwType);
    pxSub->m_xBox = Vesk::CAABox(p_vCorner, p_vSize);
    return xRegion;
}

TEST(RegionInside, ShapesHoldTheirPoints)
{
    struct CCase
    {
        const char* m_pkName;
        uint32_t m_dwType;
        Vec3 m_vCorner;
        Vec3 m_vSize;
        Vec3 m_vPoint;
        bool m_bInside;
    };
    // With this corner and size the centre is (2, 1, 1) and the half extents are (2, 1, 1). The
    // oval point (4, 1) gives (2/2)² + 0 = 1, which counts as inside, while (3.9, 1.9) gives
    // 0.9025 + 0.81 = 1.7125. The rect and oval cases ignore height, as their z values of -500 and
    // 99 show.
    const Vec3 vC(0, 0, 0);
    const Vec3 vS(4, 2, 2);
    // Cone: centre (0, 0, 0.25), radius sqrt(1 + 1) for size (2, 2, 0.5).
    const Vec3 vConeCorner(-1, -1, 0);
    // The cone cases fit a radius that shrinks by half its centre value per unit of height. One
    // unit below the centre it is 1.5 radii, so 1.49 is inside and 1.52 outside; two units above
    // it reaches 0, and the tip itself counts as outside.
    const Vec3 vConeSize(2, 2, 0.5f);
    const float fR = std::sqrt(2.0f);
    const std::vector<CCase> kvxCases = {
        {"rect corner", Sub::RT_Rect, vC, vS, Vec3(0, 0, 0), true},
        {"rect far border", Sub::RT_Rect, vC, vS, Vec3(4, 2, 0), true},
        {"rect any height", Sub::RT_Rect, vC, vS, Vec3(2, 1, -500), true},
        {"rect outside", Sub::RT_Rect, vC, vS, Vec3(4.01f, 1, 0), false},
        {"box top", Sub::RT_Box, vC, vS, Vec3(2, 1, 2), true},
        {"box above", Sub::RT_Box, vC, vS, Vec3(2, 1, 2.01f), false},
        {"box below", Sub::RT_Box, vC, vS, Vec3(2, 1, -0.01f), false},
        {"oval sum exactly 1", Sub::RT_Oval, vC, vS, Vec3(4, 1, 99), true},
        {"oval corner", Sub::RT_Oval, vC, vS, Vec3(3.9f, 1.9f, 0), false},
        {"ellipsoid centre", Sub::RT_Ellipsoid, vC, vS, Vec3(2, 1, 1), true},
        {"ellipsoid top", Sub::RT_Ellipsoid, vC, vS, Vec3(2, 1, 2), true},
        {"ellipsoid over", Sub::RT_Ellipsoid, vC, vS, Vec3(2, 1, 2.1f), false},
        {"cone 2 above centre", Sub::RT_Cone, vConeCorner, vConeSize, Vec3(0, 0, 2.25f), false},
        {"cone at centre height", Sub::RT_Cone, vConeCorner, vConeSize, Vec3(fR * 0.99f, 0, 0.25f), true},
        {"cone 1 below, 1.5 radii", Sub::RT_Cone, vConeCorner, vConeSize, Vec3(fR * 1.49f, 0, -0.75f), true},
        {"cone 1 below, beyond", Sub::RT_Cone, vConeCorner, vConeSize, Vec3(fR * 1.52f, 0, -0.75f), false},
        {"type 0", 0, vC, vS, Vec3(1, 1, 1), false},
        {"type 6", 6, vC, vS, Vec3(1, 1, 1), false},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CRegionBase xRegion = OneSub(krCase.m_dwType, krCase.m_vCorner, krCase.m_vSize);
        EXPECT_EQ(xRegion.IsInside(krCase.m_vPoint), krCase.m_bInside);
        // A disabled shape holds no point, so the same point must now be outside whatever the case
        // expected before.
        xRegion.op_Index(0)->SetEnable(false);
        EXPECT_FALSE(xRegion.IsInside(krCase.m_vPoint));
    }
}

TEST(RegionInside, WorldRegionAndGroups)
{
    CRegionBase xWorld;
    // This name alone makes a region without any sub-shapes contain all points, though disabling
    // the region still wins.
    xWorld.SetName("UniqueWorldRegion");
    EXPECT_TRUE(xWorld.IsInside(Vec3(1e30f, -1e30f, 5)));
    xWorld.SetEnable(false);
    EXPECT_FALSE(xWorld.IsInside(Vec3(0, 0, 0)));

    CRegionBase xRegion;
    xRegion.AddSubRegion(Sub::RT_Rect, Vec3(0, 0, 0), Vec3(1, 1, 0), 0x2);
    // One shared group bit is enough: 0x6 & 0x2 is non-zero, whereas 0x1 & 0x2 is 0.
    EXPECT_TRUE(xRegion.IsInside(0x6, Vec3(0.5f, 0.5f, 0)));
    EXPECT_FALSE(xRegion.IsInside(0x1, Vec3(0.5f, 0.5f, 0)));
}

TEST(RegionShape, AddSubRegionPlacesEachType)
{
    CRegionBase xRegion;
    // An oval is given by its centre and radii in x and y, but by its base and full height in z.
    // The box therefore starts at (10 - 5, 20 - 3, 0) and measures (10, 6, 4), and GetPos returns
    // its centre at z = 2.
    const int32_t iOval = xRegion.AddSubRegion(Sub::RT_Oval, Vec3(10, 20, 0), Vec3(5, 3, 4));
    const CSubRegion& krOval = *xRegion.op_Index(iOval);
    EXPECT_TRUE(CmdGolden::SameVec(krOval.m_xBox.m_vOrigin, Vec3(5, 17, 0)));
    EXPECT_TRUE(CmdGolden::SameVec(krOval.m_xBox.m_vSize, Vec3(10, 6, 4)));
    EXPECT_TRUE(CmdGolden::SameVec(krOval.GetPos(), Vec3(10, 20, 2)));
    // The ellipsoid takes centre and radii on all three axes, so z starts at 3 - 1 = 2 and spans
    // 2.
    const int32_t iEll = xRegion.AddSubRegion(Sub::RT_Ellipsoid, Vec3(1, 2, 3), Vec3(1, 1, 1), 0x4);
    EXPECT_TRUE(CmdGolden::SameVec(xRegion.op_Index(iEll)->m_xBox.m_vOrigin, Vec3(0, 1, 2)));
    EXPECT_TRUE(CmdGolden::SameVec(xRegion.op_Index(iEll)->m_xBox.m_vSize, Vec3(2, 2, 2)));
    EXPECT_EQ(xRegion.op_Index(iEll)->m_dwGroups, 0x4u);
    const int32_t iRect = xRegion.AddSubRegion(Sub::RT_Rect, Vec3(1, 2, 3), Vec3(4, 5, 6));
    EXPECT_TRUE(CmdGolden::SameVec(xRegion.op_Index(iRect)->m_xBox.m_vSize, Vec3(4, 5, 6)));
    // The top bit is the enable flag and the low 1 the rect type. Without a group argument the
    // shape belongs to all groups.
    EXPECT_EQ(xRegion.op_Index(iRect)->ToString(), "Flags: 80000001 Groups: ffffffff Pos: [1 2 3] Ext: [4 5 6]");
    EXPECT_EQ(xRegion.op_Index(xRegion.AddSubRegion())->m_dwFlags, 0x80000001u);
}

TEST(RegionShape, NegativeSizesNormaliseExceptTheEllipsoid)
{
    CRegionBase xRect = OneSub(Sub::RT_Rect, Vec3(5, 5, 5), Vec3(-2, 3, -1));
    // A negative size moves the origin and flips the sign: x goes from 5 with size -2 to 3 with
    // size 2, so the same space stays covered.
    xRect.op_Index(0)->SetType(Sub::RT_Box);
    EXPECT_TRUE(CmdGolden::SameVec(xRect.op_Index(0)->m_xBox.m_vOrigin, Vec3(3, 5, 4)));
    EXPECT_TRUE(CmdGolden::SameVec(xRect.op_Index(0)->m_xBox.m_vSize, Vec3(2, 3, 1)));

    CRegionBase xEll = OneSub(Sub::RT_Ellipsoid, Vec3(5, 5, 5), Vec3(-2, 3, -1));
    // The type held before the call decides, so a shape that was an ellipsoid keeps its negative
    // size even though it becomes a rect here.
    xEll.op_Index(0)->SetType(Sub::RT_Rect);
    EXPECT_TRUE(CmdGolden::SameVec(xEll.op_Index(0)->m_xBox.m_vSize, Vec3(-2, 3, -1)));

    // Read back: by the type just read.
    for (uint32_t dwType : {Sub::RT_Rect, Sub::RT_Ellipsoid}) {
        CRegionBase xSource = OneSub(Sub::RT_Rect, Vec3(5, 5, 5), Vec3(-2, 3, -1));
        // Writes the flags directly because SetType would normalise the box first, and the
        // negative size has to reach the archive.
        xSource.op_Index(0)->m_dwFlags = Sub::RT_Enable | dwType;
        const std::vector<uint8_t> viBytes = WriteBytes([&](YArc& p_rxArc) { xSource.DoYArc(p_rxArc); });
        CRegionBase xRead;
        ASSERT_TRUE(ReadBytes(viBytes, [&](YArc& p_rxArc) { xRead.DoYArc(p_rxArc); }));
        const float fExpected = dwType == Sub::RT_Rect ? 2.0f : -2.0f;
        EXPECT_EQ(xRead.op_Index(0)->m_xBox.m_vSize.x, fExpected);
        // The back pointer is no part of the value read; it has to name the region that now holds
        // the shape.
        EXPECT_EQ(xRead.op_Index(0)->m_pxRegion, &xRead);
    }
}

TEST(RegionFlags, AssignmentKeepsOwnRenderingAndClientFlags)
{
    CRegionBase xSource = OneSub(Sub::RT_Rect, Vec3(), Vec3(1, 1, 1));
    xSource.AddSubRegion();
    xSource.SetName("S");
    xSource.SetRendering(false);
    // Turning rendering off marks the region as changed, so the mark is cleared afterwards.
    // SetEnable sets no mark and can follow.
    xSource.ClearChanged();
    xSource.SetEnable(false);  // flags now 0
    xSource.op_Index(0)->SetEditMode(true);

    CRegionBase xTarget;  // 0x0B
    xTarget.AddSubRegion();
    xTarget.op_Index(0)->SetSelected(true);
    xTarget.AddSubRegion();
    xTarget.AddSubRegion();
    // The target has three shapes and the source two, so assignment must also drop the surplus
    // one.
    xTarget = xSource;
    // Bit 0x01 follows the source and is lost, 0x0A stays from the target's 0x0B, and 0x40 is the
    // change mark set by the assignment: 0x4A in total.
    EXPECT_EQ(xTarget.GetFlags(), 0x0Au | 0x40u);
    EXPECT_STREQ(xTarget.GetName(), "S");
    ASSERT_EQ(xTarget.NumSubs(), 2);
    // The target's own selection survives while the edit mode comes over from the source, so the
    // flags are merged, not overwritten.
    EXPECT_EQ(xTarget.op_Index(0)->m_dwFlags, 0x80000001u | Sub::RT_Selected | Sub::RT_EditMode);
    EXPECT_EQ(xTarget.op_Index(1)->m_pxRegion, &xTarget);

    // Copy construction takes the flags exactly, unlike assignment, but still has to point the
    // shapes at the new region.
    const CRegionBase xCopy(xSource);
    EXPECT_EQ(xCopy.GetFlags(), xSource.GetFlags());
    EXPECT_EQ(const_cast<CRegionBase&>(xCopy).op_Index(0)->m_pxRegion, &xCopy);
}

TEST(RegionFlags, WhichOperationsMarkChanged)
{
    struct CCase
    {
        const char* m_pkName;
        void (*m_pfDo)(CRegionBase&);
        bool m_bMarks;
    };
    // Edits to content mark the region. Selection, edit mode and the region's own enable flag do
    // not, nor do calls that set the value already held or move a shape by a negligible amount.
    // Enabling by group counts as an edit when it changes a shape.
    const std::vector<CCase> kvxCases = {
        {"SetName", [](CRegionBase& r) { r.SetName("x"); }, true},
        {"SetColor", [](CRegionBase& r) { r.SetColor(1); }, true},
        {"SetDescription", [](CRegionBase& r) { r.SetDescription("d"); }, true},
        {"SetRendering off", [](CRegionBase& r) { r.SetRendering(false); }, true},
        {"Translate", [](CRegionBase& r) { r.Translate(Vec3(1, 0, 0)); }, true},
        {"SetPos", [](CRegionBase& r) { r.SetPos(Vec3(9, 9, 9)); }, true},
        {"Clear", [](CRegionBase& r) { r.Clear(); }, true},
        {"RemSubRegion", [](CRegionBase& r) { r.RemSubRegion(0); }, true},
        {"groups enable off", [](CRegionBase& r) { r.SetEnable(0x1u, false); }, true},
        {"sub SetType", [](CRegionBase& r) { r.op_Index(0)->SetType(Sub::RT_Box); }, true},
        {"sub AdjustSize", [](CRegionBase& r) { r.op_Index(0)->AdjustSize(1, 0); }, true},
        {"sub SetGroups", [](CRegionBase& r) { r.op_Index(0)->SetGroups(2); }, true},
        {"region SetEnable", [](CRegionBase& r) { r.SetEnable(false); }, false},
        {"SetSelected", [](CRegionBase& r) { r.SetSelected(true); }, false},
        {"sub SetEditMode", [](CRegionBase& r) { r.op_Index(0)->SetEditMode(true); }, false},
        {"groups enable already on", [](CRegionBase& r) { r.SetEnable(0x1u, true); }, false},
        {"sub tiny AdjustSize", [](CRegionBase& r) { r.op_Index(0)->AdjustSize(1e-8f, 0, -1e-8f); }, false},
        {"sub tiny Translate", [](CRegionBase& r) { r.op_Index(0)->Translate(Vec3(1e-5f, 0, 0)); }, false},
        {"sub same SetType", [](CRegionBase& r) { r.op_Index(0)->SetType(Sub::RT_Rect); }, false},
        {"sub same SetGroups", [](CRegionBase& r) { r.op_Index(0)->SetGroups(0xFFFFFFFF); }, false},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CRegionBase xRegion = OneSub(Sub::RT_Rect, Vec3(), Vec3(1, 1, 0));
        // Clears any mark left by building the region, so only the operation under test can set
        // it.
        xRegion.ClearChanged();
        krCase.m_pfDo(xRegion);
        EXPECT_EQ(xRegion.IsChanged(), krCase.m_bMarks);
    }
}

TEST(RegionGeometry, RadiusPosAndBadIndices)
{
    CRegionBase xRegion = OneSub(Sub::RT_Rect, Vec3(0, 0, 0), Vec3(4, 6, 0));
    xRegion.AddSubRegion(Sub::RT_Rect, Vec3(10, 0, 0), Vec3(2, 2, 0));
    // Together the two rects span 12 in x and 6 in y; the radius is half the larger span.
    EXPECT_FLOAT_EQ(xRegion.GetRadius(), 6.0f);
    // The position is the mean of the shape centres (2, 3) and (11, 1), not the centre of the
    // joint bounds, which would be (6, 3).
    EXPECT_TRUE(CmdGolden::SameVec(xRegion.GetPos(), Vec3(6.5f, 2, 0)));
    xRegion.SetEnable(false);
    // A disabled region and an empty one both return this fixed value instead of a measured
    // radius, so callers can't take the result for a real extent.
    EXPECT_EQ(xRegion.GetRadius(), 3133700096.0f);
    CRegionBase xEmpty;
    EXPECT_EQ(xEmpty.GetRadius(), 3133700096.0f);
    EXPECT_TRUE(CmdGolden::SameVec(xEmpty.GetPos(), Vec3()));

    CLogCapture xLog;
    // Index 2 is one past the end. Each of the three bad accesses must log one line and leave the
    // shapes as they are.
    EXPECT_FALSE(xRegion.RemSubRegion(2));
    EXPECT_FALSE(xRegion.RemSubRegion(-1));
    EXPECT_EQ(xRegion.op_Index(5), nullptr);
    EXPECT_EQ(xRegion.NumSubs(), 2);
    EXPECT_EQ(CLogCapture::Lines().size(), 3u);
}

// The uniform number of two draws, by its bit formula.
float ExpectedUniform(YRandom& p_rxRandom)
{
    const uint32_t iR1 = p_rxRandom.Rand();
    const uint32_t iR2 = p_rxRandom.Rand();
    // The mask leaves bits 23 to 29 set, which is the float exponent for [1, 2), and the
    // subtraction brings that to [0, 1). The inverted second draw fills bits 8 to 22 and the first
    // flips the low 15. Two zero draws give 0x3FFFFFFF, about 0.9999999 after subtracting.
    // Swapping the draws would change the result.
    const uint32_t iBits = (~((iR2 & 0x7FFFu) << 8) & 0x3FFFFFFFu) ^ (iR1 & 0x7FFFu);
    return std::bit_cast<float>(iBits) - 1.0f;
}

TEST(RegionRandom, PointsFollowTheGenerator)
{
    CRegionBase xRegion;
    xRegion.AddSubRegion(Sub::RT_Rect, Vec3(0, 0, 0), Vec3(4, 6, 2));
    xRegion.AddSubRegion(Sub::RT_Oval, Vec3(10, 10, 1), Vec3(2, 3, 0));
    xRegion.AddSubRegion(Sub::RT_Ellipsoid, Vec3(-10, -10, 5), Vec3(1, 2, 3));
    xRegion.AddSubRegion(Sub::RT_Rect, Vec3(50, 50, 0), Vec3(1, 1, 1));
    // The disabled shape comes last, so a pick among the three enabled ones equals the index in
    // the region.
    xRegion.op_Index(3)->SetEnable(false);
    YRandom xUnderTest;
    YRandom xMirror;
    // Both generators start from the same seed, and the mirror must make the same draws in the
    // same order as the region. One draw too many or too few would shift all later rounds.
    xUnderTest.Seed(1234);
    xMirror.Seed(1234);
    for (int32_t iRound = 0; iRound < 30; ++iRound) {
        const Vec3 vGot = xRegion.GetRandomPointInside(xUnderTest);
        // The first draw of a round chooses the shape. The mask clears the top bit, so the value
        // stays in the non-negative int32_t range before the modulo.
        const int32_t iPick = static_cast<int32_t>((xMirror.Rand() & 0x7FFFFFFFu) % 3u);
        const CSubRegion& krSub = *xRegion.op_Index(iPick);
        const Vec3 vM = krSub.m_xBox.m_vOrigin;
        const Vec3 vS = krSub.m_xBox.m_vSize;
        const Vec3 vC = krSub.m_xBox.GetCenter();
        Vec3 vWant;
        if (iPick == 0) {
            // Each coordinate that needs a draw gets its own statement, with at most one draw
            // inside the constructor call. C++ leaves the order of argument evaluation open, and
            // the mirror depends on x, then y, then z.
            const float fX = vM.x + ExpectedUniform(xMirror) * vS.x;
            const float fY = vM.y + ExpectedUniform(xMirror) * vS.y;
            vWant = Vec3(fX, fY, vM.z + ExpectedUniform(xMirror) * vS.z);
        } else if (iPick == 1) {
            // The angle is drawn before the offsets. Height takes no draw: the point lies at the
            // centre's z.
            const float fTheta = 2.0f * kfMathPi * ExpectedUniform(xMirror);
            const float fX = vC.x + (ExpectedUniform(xMirror) - 0.5f) * vS.x * std::cos(fTheta);
            vWant = Vec3(fX, vC.y + (ExpectedUniform(xMirror) - 0.5f) * vS.y * std::sin(fTheta), vC.z);
        } else {
            // Two angles come first, then one draw per axis, which makes five uniform numbers or
            // ten raw draws after the pick.
            const float fA = 2.0f * kfMathPi * ExpectedUniform(xMirror);
            const float fB = 2.0f * kfMathPi * ExpectedUniform(xMirror);
            const float fX = vC.x + (ExpectedUniform(xMirror) - 0.5f) * vS.x * std::cos(fA) * std::cos(fB);
            const float fY = vC.y + (ExpectedUniform(xMirror) - 0.5f) * vS.y * std::sin(fA) * std::cos(fB);
            vWant = Vec3(fX, fY, vC.z + (ExpectedUniform(xMirror) - 0.5f) * vS.z * std::sin(fB));
        }
        ASSERT_TRUE(CmdGolden::SameVec(vGot, vWant)) << iRound;
        // This binds only when the rect was picked; for the oval and the ellipsoid the second
        // operand is already true.
        EXPECT_TRUE(xRegion.IsInside(vGot) || iPick != 0);
    }
    // No generator draw for a single enabled shape; none enabled or none at
    // all: the warning and the zero vector.
    CLogCapture xLog;
    CRegionBase xNone;
    EXPECT_TRUE(CmdGolden::SameVec(xNone.GetRandomPointInside(xUnderTest), Vec3()));
    for (int32_t i = 0; i < 3; ++i) {
        // Shape 3 was disabled earlier, so this leaves none enabled. The region must then act like
        // one without shapes, with the same warning and the zero vector.
        xRegion.op_Index(i)->SetEnable(false);
    }
    EXPECT_TRUE(CmdGolden::SameVec(xRegion.GetRandomPointInside(xUnderTest), Vec3()));
    EXPECT_EQ(xLog.Count("GetRandomPointInside() called on a Region without SubRegions."), 2);
}

// Implements both sink interfaces, so a single object can be passed as both arguments of Render
// and keep what was drawn in call order. The fixed box arguments are checked on arrival and only
// the box is stored.
struct CRecordingSinks : IRegionStencilSink, IRegionDebrisSink
{
    struct CShape
    {
        int32_t m_iKind;
        Vec2 m_vCorner;
        Vec2 m_vSize;
        uint32_t m_iColor;
    };
    std::vector<CShape> m_vxShapes;
    std::vector<Vesk::COBox> m_vxBoxes;

    void AddShape(int32_t p_iKind, const Vec2& p_krvCorner, const Vec2& p_krvSize, uint32_t p_iColor) override
    {
        m_vxShapes.push_back({p_iKind, p_krvCorner, p_krvSize, p_iColor});
    }
    void AddBox(const Vesk::COBox& p_krBox, bool p_bWide, int32_t p_iCells, int32_t p_iUnit) override
    {
        EXPECT_FALSE(p_bWide);
        EXPECT_EQ(p_iCells, 1);
        EXPECT_EQ(p_iUnit, 1);
        m_vxBoxes.push_back(p_krBox);
    }
};

TEST(RegionRender, SelectedShapesInTheirColours)
{
    CRegionBase xRegion;
    xRegion.SetColor(0xFF204060);
    xRegion.AddSubRegion(Sub::RT_Rect, Vec3(1, 2, 5), Vec3(3, 4, 0));
    xRegion.AddSubRegion(Sub::RT_Cone, Vec3(0, 0, 0), Vec3(1, 1, 1));
    xRegion.AddSubRegion(Sub::RT_Box, Vec3(0, 0, 0), Vec3(1, 1, 1));
    // Type 7 matches none of the shapes tested above. It is selected too, but the three selected
    // shapes yield just two outlines and two boxes.
    xRegion.AddSubRegion(7, Vec3(0, 0, 0), Vec3(1, 1, 1));
    // Written past the setters so that Render itself meets a negative width: origin 1 with size -3
    // must come out as corner -2 with size 3.
    xRegion.op_Index(0)->m_xBox.m_vSize.x = -3;
    xRegion.SetSelected(true);
    xRegion.op_Index(2)->SetSelected(false);
    CRecordingSinks xSinks;
    xRegion.Render(xSinks, xSinks);
    ASSERT_EQ(xSinks.m_vxShapes.size(), 2u);
    EXPECT_EQ(xSinks.m_vxShapes[0].m_iKind, 1);
    // The alpha becomes 0x80 and each colour channel is halved: 0x20, 0x40, 0x60 turn into 0x10,
    // 0x20, 0x30.
    EXPECT_EQ(xSinks.m_vxShapes[0].m_iColor, 0x80102030u);
    EXPECT_EQ(xSinks.m_vxShapes[0].m_vCorner.x, -2.0f);
    EXPECT_EQ(xSinks.m_vxShapes[0].m_vSize.x, 3.0f);
    EXPECT_EQ(xSinks.m_vxShapes[1].m_iKind, 2);
    ASSERT_EQ(xSinks.m_vxBoxes.size(), 2u);
    // The box ignores the shape's own z of 5 and its height of 0, and runs from 0 up to 300.
    EXPECT_TRUE(CmdGolden::SameVec(xSinks.m_vxBoxes[0].m_vOrigin, Vec3(-2, 2, 0)));
    EXPECT_TRUE(CmdGolden::SameVec(xSinks.m_vxBoxes[0].m_avEdge[2], Vec3(0, 0, 300)));

    // With one shape in edit mode the region's colour is no longer used: the edited shape and the
    // other selected one each get a fixed colour.
    xRegion.op_Index(1)->SetEditMode(true);
    CRecordingSinks xEdit;
    xRegion.Render(xEdit, xEdit);
    ASSERT_EQ(xEdit.m_vxShapes.size(), 2u);
    EXPECT_EQ(xEdit.m_vxShapes[0].m_iColor, 0x80308030u);
    EXPECT_EQ(xEdit.m_vxShapes[1].m_iColor, 0x80803030u);

    // Switching rendering off outranks selection and edit mode.
    xRegion.SetRendering(false);
    CRecordingSinks xOff;
    xRegion.Render(xOff, xOff);
    EXPECT_TRUE(xOff.m_vxShapes.empty());
}

// ---- archive forms ----

CRegionBase SampleRegion()
{
    CRegionBase xRegion;
    xRegion.SetGUID(CmdGolden::GuidFrom(0));
    xRegion.SetName("A");
    xRegion.SetColor(0xFF204060);
    xRegion.AddSubRegion(Sub::RT_Rect, Vec3(1, 2, 0), Vec3(3, 4, 0));
    return xRegion;
}

TEST(RegionForm, SRegionsOneCarriesTheRegion)
{
    CRegionBase xRegion = SampleRegion();
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSRegions1(xBlock, xRegion));
    // In order: flags (4 bytes), GUID (16), name length 2 with "A" and its terminator (6), colour
    // (4) and shape count (4), which makes 34. The one shape adds flags, groups, origin and size,
    // 32 bytes. The closing empty string takes a length of 1 plus its terminator, so the total is
    // 71. Numbers are little-endian.
    const CmdGolden::Bytes viWant = CmdGolden::Hex(
        "4B 00 00 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 02 00 00 00 41 00 60 40 20 FF 01 00 00 00 "
        "01 00 00 80 FF FF FF FF 00 00 80 3F 00 00 00 40 00 00 00 00 00 00 40 40 00 00 80 40 00 00 00 00 "
        "01 00 00 00 00");
    ASSERT_EQ(viWant.size(), 71u);
    EXPECT_EQ(CmdGolden::PayloadOf(*xBlock), viWant);

    CRegionBase xRead;
    ASSERT_TRUE(ReadSRegions1(*xBlock, xRead));
    EXPECT_STREQ(xRead.GetName(), "A");
    EXPECT_EQ(xRead.GetGUID(), CmdGolden::GuidFrom(0));
    EXPECT_EQ(xRead.GetColor(), 0xFF204060u);
    EXPECT_EQ(xRead.GetFlags(), 0x4Bu);
    ASSERT_EQ(xRead.NumSubs(), 1);
    EXPECT_TRUE(CmdGolden::SameVec(xRead.op_Index(0)->m_xBox.m_vSize, Vec3(3, 4, 0)));
}

TEST(RegionForm, DamagedFormsChangeNothing)
{
    CRegionBase xSource = SampleRegion();
    // A description gives the last field real content, so some of the cuts below fall inside it.
    xSource.SetDescription("desc");
    const std::vector<uint8_t> viGood = WriteBytes([&](YArc& p_rxArc) { xSource.DoYArc(p_rxArc); });
    std::vector<std::vector<uint8_t>> vviBad;
    for (size_t iKeep = 0; iKeep < viGood.size(); ++iKeep) {
        vviBad.emplace_back(viGood.begin(), viGood.begin() + static_cast<std::ptrdiff_t>(iKeep));
    }
    std::vector<uint8_t> viHugeCount = viGood;
    const uint32_t iHuge = 0x7FFFFFF0u;
    // The shape count sits at offset 30, after flags (4), GUID (16), name (6) and colour (4). The
    // huge value promises far more shapes than the remaining bytes can hold.
    std::memcpy(viHugeCount.data() + 30, &iHuge, 4);
    vviBad.push_back(viHugeCount);
    for (const std::vector<uint8_t>& krBad : vviBad) {
        SCOPED_TRACE(krBad.size());
        // A fresh target for each input, with a name, type and box unlike the source's, so a
        // partly applied read would be visible.
        CRegionBase xTarget = OneSub(Sub::RT_Box, Vec3(7, 7, 7), Vec3(1, 1, 1));
        xTarget.SetName("Old");
        CLogCapture xLog;
        EXPECT_FALSE(ReadBytes(krBad, [&](YArc& p_rxArc) { xTarget.DoYArc(p_rxArc); }));
        EXPECT_STREQ(xTarget.GetName(), "Old");
        ASSERT_EQ(xTarget.NumSubs(), 1);
        EXPECT_EQ(xTarget.op_Index(0)->GetType(), Sub::RT_Box);
        EXPECT_FALSE(CLogCapture::Lines().empty());
    }
}

// Creates and frees tree nodes while counting both, so a test can compare the totals at its end. A
// node must be detached from its parent before DeleteNode is called, which then frees the whole
// subtree below it.
class CTreeOwner : public CRegionBase::ITreeOwner
{
public:
    CRegionBase::TNodeData* CreateChild(CRegionBase::TNodeData& p_rxParent) override
    {
        auto* pxNode = new CRegionBase::TNodeData;
        // Only the upward link is set here; the caller has to add the node to the parent's child
        // list.
        pxNode->m_pxParent = &p_rxParent;
        ++m_iCreated;
        return pxNode;
    }
    void DeleteNode(CRegionBase::TNodeData* p_pxNode) override
    {
        EXPECT_EQ(p_pxNode->m_pxParent, nullptr);
        ++m_iDeleted;
        for (CRegionBase::TNodeData* pxChild : p_pxNode->m_apxChildren) {
            // Detaches each child first, because the recursive call insists on a null parent.
            pxChild->m_pxParent = nullptr;
            DeleteNode(pxChild);
        }
        delete p_pxNode;
    }
    int32_t m_iCreated = 0;
    int32_t m_iDeleted = 0;
};

// The root with a chain of p_iLevels nodes below it.
void MakeChain(CRegionBase::TNodeData& p_rxRoot, CTreeOwner& p_rxOwner, int32_t p_iLevels)
{
    CRegionBase::TNodeData* pxAt = &p_rxRoot;
    for (int32_t i = 1; i <= p_iLevels; ++i) {
        CRegionBase::TNodeData* pxChild = p_rxOwner.CreateChild(*pxAt);
        // Names follow the depth, n1 directly under the root, so a test can tell from the name
        // which level it reached.
        pxChild->m_sName = YStr::Create("n%d", i);
        pxAt->m_apxChildren.AddEntry(pxChild);
        pxAt = pxChild;
    }
}

// Frees everything below the root but not the root, which the tests keep on the stack. Clearing
// the list last leaves no pointers to freed nodes.
void FreeTree(CRegionBase::TNodeData& p_rxRoot, CTreeOwner& p_rxOwner)
{
    for (CRegionBase::TNodeData* pxChild : p_rxRoot.m_apxChildren) {
        pxChild->m_pxParent = nullptr;
        p_rxOwner.DeleteNode(pxChild);
    }
    p_rxRoot.m_apxChildren.Clear();
}

TEST(RegionTree, RoundTripsInTheMessageLayout)
{
    CTreeOwner xOwner;
    CRegionBase::TNodeData xRoot;
    xRoot.m_sName = "r";
    xRoot.m_xGuid = CmdGolden::GuidFrom(0);
    CRegionBase xListed = SampleRegion();
    // Adding returns the new index; a region already listed and a null pointer both return -1 and
    // add nothing.
    EXPECT_EQ(xRoot.AddRegion(&xListed), 0);
    EXPECT_EQ(xRoot.AddRegion(&xListed), -1);
    EXPECT_EQ(xRoot.AddRegion(nullptr), -1);
    MakeChain(xRoot, xOwner, 2);

    const std::vector<uint8_t> viBytes = WriteBytes([&](YArc& p_rxArc) { xRoot.DoYArcTree(p_rxArc, xOwner); });
    // The message type reads bytes written by the live tree, so the two layouts must agree field
    // by field.
    CRegionTreeMsgNode xMsg;
    ASSERT_TRUE(ReadBytes(viBytes, [&](YArc& p_rxArc) { xMsg.DoYArcTree(p_rxArc); }));
    EXPECT_EQ(xMsg.m_sName, "r");
    ASSERT_EQ(xMsg.m_vxChildren.size(), 1u);
    EXPECT_EQ(xMsg.m_vxChildren[0].m_vxChildren[0].m_sName, "n2");

    // Read over a tree with surplus children: they are deleted.
    CRegionBase::TNodeData xTarget;
    MakeChain(xTarget, xOwner, 1);
    // The archived root has one child, so this second one is surplus when the tree is read over
    // the target.
    CRegionBase::TNodeData* pxSurplus = xOwner.CreateChild(xTarget);
    xTarget.m_apxChildren.AddEntry(pxSurplus);
    const int32_t iDeletedBefore = xOwner.m_iDeleted;
    ASSERT_TRUE(ReadBytes(viBytes, [&](YArc& p_rxArc) { xTarget.DoYArcTree(p_rxArc, xOwner); }));
    // Exactly one deletion shows that the first child was reused, not replaced; n2 is then created
    // beneath it.
    EXPECT_EQ(xOwner.m_iDeleted, iDeletedBefore + 1);
    EXPECT_EQ(xTarget.GetName(), "r");
    // The region was never added to this target. Only its GUID travelled in the bytes, so the
    // match is made by GUID.
    EXPECT_TRUE(xTarget.HasRegion(&xListed));
    ASSERT_EQ(xTarget.m_apxChildren.NumEntries(), 1);
    CRegionBase::TNodeData* pxLeaf = xTarget.m_apxChildren[0]->m_apxChildren[0];
    EXPECT_EQ(pxLeaf->GetName(), "n2");
    EXPECT_EQ(pxLeaf->m_pxParent, xTarget.m_apxChildren[0]);

    CLogCapture xLog;
    // One region is listed, so index 1 is just past the end and yields a default GUID. This call
    // and the one with -1 log one line each.
    EXPECT_EQ(xTarget.GetRegionGuid(1), CGuid());
    EXPECT_FALSE(xTarget.RemRegion(-1));
    EXPECT_EQ(CLogCapture::Lines().size(), 2u);
    EXPECT_TRUE(xTarget.RemRegion(0));
    EXPECT_EQ(xTarget.NumRegions(), 0);
    FreeTree(xRoot, xOwner);
    FreeTree(xTarget, xOwner);
    EXPECT_EQ(xOwner.m_iCreated, xOwner.m_iDeleted);
}

TEST(RegionTree, DeepOrDamagedTreesChangeNothing)
{
    CTreeOwner xOwner;
    // The depth limit lies between these values: 64 levels below the root are read, 65 are refused
    // as a whole.
    for (int32_t iLevels : {64, 65}) {
        SCOPED_TRACE(iLevels);
        CRegionBase::TNodeData xDeep;
        MakeChain(xDeep, xOwner, iLevels);
        const std::vector<uint8_t> viBytes = WriteBytes([&](YArc& p_rxArc) { xDeep.DoYArcTree(p_rxArc, xOwner); });
        CRegionBase::TNodeData xTarget;
        xTarget.m_sName = "keep";
        CLogCapture xLog;
        const bool bRead = ReadBytes(viBytes, [&](YArc& p_rxArc) { xTarget.DoYArcTree(p_rxArc, xOwner); });
        EXPECT_EQ(bRead, iLevels == 64);
        // The archived root has no name, so a successful read empties "keep", while a refused one
        // leaves it.
        EXPECT_EQ(xTarget.GetName(), iLevels == 64 ? "" : "keep");
        EXPECT_EQ(xTarget.m_apxChildren.NumEntries(), iLevels == 64 ? 1 : 0);
        // Every cut of a small tree leaves the target alone.
        if (iLevels == 64) {
            // All these prefixes are shorter than the archive, which holds 65 nodes, so each read
            // must fail without attaching a child. That is why xCut needs no FreeTree.
            for (size_t iKeep = 0; iKeep < 80; ++iKeep) {
                CRegionBase::TNodeData xCut;
                xCut.m_sName = "keep";
                std::vector<uint8_t> viCut(viBytes.begin(), viBytes.begin() + static_cast<std::ptrdiff_t>(iKeep));
                EXPECT_FALSE(ReadBytes(viCut, [&](YArc& p_rxArc) { xCut.DoYArcTree(p_rxArc, xOwner); }));
                EXPECT_EQ(xCut.GetName(), "keep");
                EXPECT_EQ(xCut.m_apxChildren.NumEntries(), 0);
            }
        }
        FreeTree(xDeep, xOwner);
        FreeTree(xTarget, xOwner);
    }
    // Nodes created during a read that later fails must also have gone back through the owner, or
    // the totals would differ.
    EXPECT_EQ(xOwner.m_iCreated, xOwner.m_iDeleted);
}

}  // namespace
