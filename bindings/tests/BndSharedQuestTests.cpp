// The quest manager and its quests through their dispatchers.
#include "BndSharedRig.h"
#include "zem/zemQuest.h"
#include "zsl/zslInstValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Manager slots.
constexpr int32_t kiQmGetByGuid = 9;
constexpr int32_t kiQmGetByIndex = 10;
constexpr int32_t kiQmGetByName = 11;
constexpr int32_t kiQmReset = 15;
// Quest slots.
constexpr int32_t kiQGetHeadline = 21;
constexpr int32_t kiQGetName = 24;
constexpr int32_t kiQIsVisible = 28;
constexpr int32_t kiQSetVisible = 40;

class CBndRecordingQuestMgr : public ZEM::CQuestMgr
{
public:
    void OnQuestChanged(ZEM::CQuest& p_rxQuest) override
    {
        ++m_iChanges;
        ZEM::CQuestMgr::OnQuestChanged(p_rxQuest);
    }
    int32_t m_iChanges = 0;
};

class BndSharedQuests : public BndSharedTest
{
protected:
    VMCell Text(const char* p_pkText)
    {
        m_xText = std::make_unique<CInstString>(&m_rxProcess, YStr(p_pkText));
        return CellFromPointer(m_xText.get());
    }
    // A string result, which the caller owns.
    static std::string TakeText(VMCell p_iCell)
    {
        std::unique_ptr<CClassInstance> pxText(PointerFromCell<CClassInstance>(p_iCell));
        const YStr* pkText = ZslLiveValue<CInstString>(pxText.get());
        return pkText != nullptr ? pkText->c_str() : "<null>";
    }
    CClassInstance* Quest(CClassInstance* p_pxMgr, int32_t p_iIdx)
    {
        return PointerFromCell<CClassInstance>(Call("CQuestMgr", p_pxMgr, kiQmGetByIndex, {VMCell(p_iIdx)}));
    }

    std::unique_ptr<CInstString> m_xText;
};

}  // namespace

TEST_F(BndSharedQuests, LookUpsVisibilityHeadlinesAndChangeNotices)
{
    CBndRecordingQuestMgr xMgr;
    ZEM::CQuest* pxQuest = xMgr.NewQuestRef(CGuid("0123456789abcdef0123456789abcdef"));
    pxQuest->SetName(YStr("Q1"));
    pxQuest->SetHeadline(YStr("Head"));
    const auto pxMgr = RefTo("CQuestMgr", &xMgr);

    // Misses by name or id are null.
    EXPECT_EQ(Call("CQuestMgr", pxMgr.get(), kiQmGetByName, {Text("Q2")}), 0u);
    CGuid xOther("ffffffffffffffffffffffffffffffff");
    const auto pxOther = RefTo("CGuid", &xOther);
    EXPECT_EQ(Call("CQuestMgr", pxMgr.get(), kiQmGetByGuid, {CellFromPointer(pxOther.get())}), 0u);
    EXPECT_NE(Call("CQuestMgr", pxMgr.get(), kiQmGetByName, {Text("Q1")}), 0u);

    CClassInstance* pxQ = Quest(pxMgr.get(), 0);
    ASSERT_NE(pxQ, nullptr);
    EXPECT_EQ(TakeText(Call("CQuestMgr.CQuest", pxQ, kiQGetName, {})), "Q1");
    // Without a text source the headline is the attribute.
    EXPECT_EQ(TakeText(Call("CQuestMgr.CQuest", pxQ, kiQGetHeadline, {})), "Head");
    // An absent "visible" reads true.
    pxQuest->RemoveValue(YStr("visible"));
    EXPECT_EQ(Call("CQuestMgr.CQuest", pxQ, kiQIsVisible, {}) & 0xFFu, 1u);

    // Only a change tells the manager.
    pxQuest->SetVisible(false);
    xMgr.m_iChanges = 0;
    Call("CQuestMgr.CQuest", pxQ, kiQSetVisible, {0});
    EXPECT_EQ(xMgr.m_iChanges, 0);
    Call("CQuestMgr.CQuest", pxQ, kiQSetVisible, {1});
    EXPECT_EQ(xMgr.m_iChanges, 1);
    EXPECT_TRUE(pxQuest->IsVisible());
}

// Indices outside the list raise error 6 and give null; a kept quest reports
// error 4 once the manager was reset.
TEST_F(BndSharedQuests, HostileIndicesAndKeptQuests)
{
    ZEM::CQuestMgr xMgr;
    xMgr.NewQuestRef(CGuid("0123456789abcdef0123456789abcdef"));
    const auto pxMgr = RefTo("CQuestMgr", &xMgr);
    for (int32_t iIdx : {-1, 1, INT32_MAX}) {
        ClearError();
        EXPECT_EQ(Call("CQuestMgr", pxMgr.get(), kiQmGetByIndex, {VMCell(iIdx)}), 0u) << iIdx;
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIdx;
    }
    ClearError();
    CClassInstance* pxQ = Quest(pxMgr.get(), 0);
    Call("CQuestMgr.CQuest", pxQ, kiQIsVisible, {});
    EXPECT_EQ(LastError(), kiVMErrNone);
    Call("CQuestMgr", pxMgr.get(), kiQmReset, {});
    Call("CQuestMgr.CQuest", pxQ, kiQIsVisible, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
    // The inherited attribute-set slots are guarded too.
    ClearError();
    Call("CQuestMgr.CQuest", pxQ, 8, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}
