// Regions, sub-regions and region tree nodes through their dispatchers.
#include "BndSharedRig.h"
#include "zem/zemRegionBase.h"
#include "zsl/zslInstValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Region slots.
constexpr int32_t kiRegAddSub = 9;
constexpr int32_t kiRegAddSubTyped = 11;
constexpr int32_t kiRegGetEnable = 15;
constexpr int32_t kiRegIsInside = 24;
constexpr int32_t kiRegNumSubs = 27;
constexpr int32_t kiRegRemSub = 28;
constexpr int32_t kiRegSetDesc = 31;
constexpr int32_t kiRegSetEnable = 33;
constexpr int32_t kiRegSetName = 34;
constexpr int32_t kiRegIndex = 41;
// Sub-region and node slots.
constexpr int32_t kiSubGetGroups = 6;
constexpr int32_t kiSubGetType = 10;
constexpr int32_t kiNodeNumRegions = 9;
constexpr int32_t kiNodeRemRegion = 10;

class BndSharedRegions : public BndSharedTest
{
protected:
    VMCell Vec(float p_fX, float p_fY, float p_fZ)
    {
        m_apxVecs.push_back(std::make_unique<CInstVec3>(&m_rxProcess, Vec3(p_fX, p_fY, p_fZ)));
        return CellFromPointer(m_apxVecs.back().get());
    }
    VMCell Text(const char* p_pkText)
    {
        m_apxTexts.push_back(std::make_unique<CInstString>(&m_rxProcess, YStr(p_pkText)));
        return CellFromPointer(m_apxTexts.back().get());
    }
    // The region's wrapper, tied as a native result would be.
    std::unique_ptr<CClassInstance> Region(ZEM::CRegionBase& p_rxRegion)
    {
        auto pxWrapper = RefTo("CRegionBase", &p_rxRegion);
        pxWrapper->TieDataLife(CZslNativeLife<ZEM::CRegionBase>::Of(&p_rxRegion));
        return pxWrapper;
    }
    // The sub-region wrapper the region's op_Index hands out.
    CClassInstance* Sub(CClassInstance* p_pxRegion, int32_t p_iIdx)
    {
        return PointerFromCell<CClassInstance>(Call("CRegionBase", p_pxRegion, kiRegIndex, {VMCell(p_iIdx)}));
    }

    std::vector<std::unique_ptr<CInstVec3>> m_apxVecs;
    std::vector<std::unique_ptr<CInstString>> m_apxTexts;
};

}  // namespace

TEST_F(BndSharedRegions, SubRegionsFlagsAndInsideTests)
{
    ZEM::CRegionBase xRegion;
    const auto pxRegion = Region(xRegion);
    // A new sub-region: a rectangle in every group.
    EXPECT_EQ(Call("CRegionBase", pxRegion.get(), kiRegAddSub, {}), 0u);
    CClassInstance* pxSub = Sub(pxRegion.get(), 0);
    ASSERT_NE(pxSub, nullptr);
    EXPECT_EQ(Call("CSubRegion", pxSub, kiSubGetType, {}), 1u);
    EXPECT_EQ(Call("CSubRegion", pxSub, kiSubGetGroups, {}), 0xFFFFFFFFu);

    // The text form pads the flag word and the groups to eight places.
    xRegion.op_Index(0)->m_dwFlags = 0x40000003;
    xRegion.op_Index(0)->SetGroups(5);
    EXPECT_EQ(std::strncmp(xRegion.op_Index(0)->ToString().c_str(), "Flags: 40000003 Groups:        5", 32), 0)
        << xRegion.op_Index(0)->ToString().c_str();

    // Name and description set the change marks.
    xRegion.ClearChanged();
    Call("CRegionBase", pxRegion.get(), kiRegSetName, {Text("R")});
    EXPECT_EQ(xRegion.GetFlags() & 0x48u, 0x8u);
    xRegion.ClearChanged();
    Call("CRegionBase", pxRegion.get(), kiRegSetDesc, {Text("D")});
    EXPECT_EQ(xRegion.GetFlags() & 0x48u, 0x48u);

    // Disabling the region clears only its own bit and contains no point.
    xRegion.op_Index(0)->m_dwFlags = ZEM::CSubRegion::RT_Enable | ZEM::CSubRegion::RT_Rect;
    Call("CRegionBase", pxRegion.get(), kiRegAddSubTyped, {1, Vec(0, 0, 0), Vec(10, 10, 0)});
    EXPECT_EQ(Call("CRegionBase", pxRegion.get(), kiRegIsInside, {Vec(5, 5, 0)}) & 0xFFu, 1u);
    const uint32_t dwFlags = xRegion.GetFlags();
    Call("CRegionBase", pxRegion.get(), kiRegSetEnable, {0});
    EXPECT_EQ(xRegion.GetFlags(), dwFlags & ~1u);
    EXPECT_TRUE(xRegion.op_Index(1)->GetEnable());
    EXPECT_EQ(Call("CRegionBase", pxRegion.get(), kiRegIsInside, {Vec(5, 5, 0)}) & 0xFFu, 0u);
    EXPECT_EQ(Call("CRegionBase", pxRegion.get(), kiRegGetEnable, {}) & 0xFFu, 0u);

    // The world region contains every point once enabled.
    ZEM::CRegionBase xWorld;
    xWorld.SetName(YStr("UniqueWorldRegion"));
    const auto pxWorld = Region(xWorld);
    EXPECT_EQ(Call("CRegionBase", pxWorld.get(), kiRegIsInside, {Vec(-1e6f, 3, 9)}) & 0xFFu, 1u);
}

// Indices outside the sub-regions or a node's regions raise error 6 and
// change nothing; a kept sub-region dies with a change of the array, a kept
// region with the region.
TEST_F(BndSharedRegions, HostileIndicesAndKeptWrappers)
{
    auto pxOwned = std::make_unique<ZEM::CRegionBase>();
    const auto pxRegion = Region(*pxOwned);
    Call("CRegionBase", pxRegion.get(), kiRegAddSub, {});
    ZEM::CRegionBase::TNodeData xNode;
    xNode.AddRegion(pxOwned.get());
    const auto pxNode = RefTo("CRegionBase.TNodeData", &xNode);
    for (int32_t iIdx : {-1, 1, INT32_MAX}) {
        ClearError();
        EXPECT_EQ(Call("CRegionBase", pxRegion.get(), kiRegIndex, {VMCell(iIdx)}), 0u) << iIdx;
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIdx;
        ClearError();
        Call("CRegionBase", pxRegion.get(), kiRegRemSub, {VMCell(iIdx)});
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIdx;
        ClearError();
        Call("CRegionBase.TNodeData", pxNode.get(), kiNodeRemRegion, {VMCell(iIdx)});
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIdx;
    }
    EXPECT_EQ(pxOwned->NumSubs(), 1);
    EXPECT_EQ(Call("CRegionBase.TNodeData", pxNode.get(), kiNodeNumRegions, {}), 1u);

    ClearError();
    CClassInstance* pxSub = Sub(pxRegion.get(), 0);
    Call("CSubRegion", pxSub, kiSubGetType, {});
    EXPECT_EQ(LastError(), kiVMErrNone);
    Call("CRegionBase", pxRegion.get(), kiRegRemSub, {0});
    Call("CSubRegion", pxSub, kiSubGetType, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);

    pxOwned.reset();
    ClearError();
    Call("CRegionBase", pxRegion.get(), kiRegNumSubs, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}
