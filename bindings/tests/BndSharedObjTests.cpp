// The game object base through its dispatcher: flag setters notify only on a
// change, the level and age codes, the random-inventory bits, hostile bit and
// slot indices, and a kept wrapper of a deleted object.
#include "BndSharedRig.h"
#include "bndShared.zslbind.h"
#include "zem/zemMsgRecords.h"
#include "zem/zemObjBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CBndRecordingObj : public ZEM::CObjBase
{
public:
    void OnChanged(uint32_t p_dwUpdateFlags) override { m_vdwChanges.push_back(p_dwUpdateFlags); }
    std::vector<uint32_t> m_vdwChanges;
};

}  // namespace

TEST_F(BndSharedTest, ObjectSettersChangeBitsAndNotifyAsTheModelSays)
{
    struct SStep
    {
        int32_t m_iSetSlot;
        VMCell m_iArg;
        int32_t m_iGetSlot;
        VMCell m_iGot;
        size_t m_iNotices;
    };
    // Each row runs on the object as the rows before left it.
    // clang-format off
    const SStep axSteps[] = {
        {76, 1, 4, 1, 1},    // SetCanSwim true: a change
        {76, 1, 4, 1, 0},    // again: nothing raised
        {76, 0, 4, 0, 1},    // false: UF_Flags
        {74, 0, 54, 1, 1},   // SetAmphibian: IsAmphibian
        {74, 0, 5, 1, 0},    // CanWalk, nothing new
        {78, 2, 17, 2, 1},   // SetConstructLevel 2
        {78, 7, 17, 4, 1},   // 7: finished
        {81, 9, 18, 2, 1},   // SetDestructLevel 9 stores code 6
        {71, 9, 10, 5, 1},   // SetAge 9 stores 5
        {79, 1, 55, 0, 0},   // SetConstructible does nothing
        {104, 1, 47, 255, 0},
    };
    // clang-format on
    CBndRecordingObj xObj;
    const auto pxObj = RefTo("CObjBase", &xObj);
    for (const SStep& krStep : axSteps) {
        xObj.m_vdwChanges.clear();
        Call("CObjBase", pxObj.get(), krStep.m_iSetSlot, {krStep.m_iArg});
        EXPECT_EQ(Call("CObjBase", pxObj.get(), krStep.m_iGetSlot, {}) & 0xFFu, krStep.m_iGot) << krStep.m_iSetSlot;
        ASSERT_EQ(xObj.m_vdwChanges.size(), krStep.m_iNotices) << krStep.m_iSetSlot;
        for (uint32_t dwChange : xObj.m_vdwChanges) {
            EXPECT_EQ(dwChange, ZEM::UF_Flags) << krStep.m_iSetSlot;
        }
    }
    EXPECT_TRUE(xObj.CanSwim() && xObj.CanWalk());
    Call("CObjBase", pxObj.get(), 78, {2});
    EXPECT_EQ((xObj.GetFlags() >> 28) & 7u, 3u);
    // The static decoding serves any flag word; the instance dispatcher
    // refuses its index.
    EXPECT_EQ(Call("CObjBase", nullptr, 16, {0x30000000u}), 2u);
    EXPECT_EQ(Call("CObjBase", nullptr, 16, {0x70000000u}), 4u);
    EXPECT_FALSE(TryCall("CObjBase", pxObj.get(), 16, {0}));
    // The debugger view's text.
    xObj.SetName(YStr("Tower"));
    const std::string sText = pxObj->GetValueText().c_str();
    EXPECT_EQ(sText.rfind("Name: 'Tower'\nType: ", 0), 0u) << sText;
    EXPECT_NE(sText.find("Flags: 0x30419000"), std::string::npos) << sText;
}

TEST_F(BndSharedTest, HostileBitAndSlotIndicesChangeNothing)
{
    CBndRecordingObj xObj;
    const auto pxObj = RefTo("CObjBase", &xObj);
    Call("CObjBase", pxObj.get(), 98, {3, 1});
    EXPECT_EQ(xObj.GetRndInvMask() & 8u, 0u);
    EXPECT_EQ(Call("CObjBase", pxObj.get(), 39, {3}) & 0xFFu, 1u);
    Call("CObjBase", pxObj.get(), 97, {0xF0F0F0F0u});
    xObj.m_vdwChanges.clear();
    for (int32_t iBit : {-1, 32, INT32_MAX, INT32_MIN}) {
        Call("CObjBase", pxObj.get(), 98, {static_cast<VMCell>(iBit), 0});
        Call("CObjBase", pxObj.get(), 98, {static_cast<VMCell>(iBit), 1});
        EXPECT_EQ(Call("CObjBase", pxObj.get(), 39, {static_cast<VMCell>(iBit)}) & 0xFFu, 0u) << iBit;
    }
    EXPECT_EQ(xObj.GetRndInvMask(), 0xF0F0F0F0u);
    EXPECT_TRUE(xObj.m_vdwChanges.empty());

    const CGuid xMarker("0123456789abcdef0123456789abcdef");
    CGuid xOut = xMarker;
    const auto pxOut = RefTo("CGuid", &xOut);
    for (int32_t iSlot : {-1, 16, INT32_MAX}) {
        EXPECT_EQ(Call("CObjBase", pxObj.get(), 21, {static_cast<VMCell>(iSlot), CellFromPointer(pxOut.get())}) & 0xFFu,
                  0u)
            << iSlot;
        EXPECT_EQ(xOut, xMarker) << iSlot;
    }
    // Inside the slots an unused one answers false and gives its null GUID.
    EXPECT_EQ(Call("CObjBase", pxObj.get(), 21, {15, CellFromPointer(pxOut.get())}) & 0xFFu, 0u);
    EXPECT_TRUE(xOut.IsNull());
}

TEST_F(BndSharedTest, AKeptWrapperOfADeletedObjectReportsErrorFour)
{
    auto pxObj = std::make_unique<CBndRecordingObj>();
    const auto pxWrapper = RefTo("CObjBase", pxObj.get());
    // As a native result would be tied.
    pxWrapper->TieDataLife(CZslNativeLife<ZEM::CObjBase>::Of(pxObj.get()));
    Call("CObjBase", pxWrapper.get(), 76, {1});
    EXPECT_EQ(LastError(), kiVMErrNone);
    pxObj.reset();
    ClearError();
    Call("CObjBase", pxWrapper.get(), 4, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}

// The same for a spirit; a copy is another record with a life of its own.
TEST_F(BndSharedTest, AKeptWrapperOfADeletedSpiritReportsErrorFour)
{
    auto pxSpirit = std::make_unique<ZEM::CSpiritBase>();
    pxSpirit->m_iOwner = 3;
    const auto pxWrapper = RefTo("CSpiritBase", pxSpirit.get());
    pxWrapper->TieDataLife(CZslNativeLife<ZEM::CSpiritBase>::Of(pxSpirit.get()));
    const ZEM::CSpiritBase xCopy = *pxSpirit;
    EXPECT_NE(CZslNativeLife<ZEM::CSpiritBase>::Of(&xCopy), CZslNativeLife<ZEM::CSpiritBase>::Of(pxSpirit.get()));
    EXPECT_EQ(Call("CSpiritBase", pxWrapper.get(), 4, {}), 3u);
    EXPECT_EQ(LastError(), kiVMErrNone);
    pxSpirit.reset();
    Call("CSpiritBase", pxWrapper.get(), 4, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}

// The model's zone test takes an enemy object; a null one is in no zone.
TEST_F(BndSharedTest, ANullEnemyIsInNoZone)
{
    CBndRecordingObj xObj;
    const auto pxObj = RefTo("CObjBase", &xObj);
    const VMCell iFive = CellFromFloat(5.0f);
    EXPECT_EQ(Call("CObjBase", pxObj.get(), 62, {0, iFive, iFive, iFive, iFive}), 0u);
}
