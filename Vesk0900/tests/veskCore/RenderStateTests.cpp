/*
 * Checks a render state cache, the tables of state numbers behind it and the state lists applied
 * through it, all without a graphics device. A fake sink stands in for the device: it stores
 * values, logs each set, counts reads and can be told to refuse chosen states. Tests drive the
 * cache or a list, then compare the sink's log, values and read count with what the cache reports,
 * so a call that was wrongly sent or wrongly dropped shows up. Several tests clear the log or the
 * counters between steps, and their expected numbers hold only from that point on.
 */
#include "veskCore/veskRenderState.h"
#include "veskCore/veskRenderStateList.h"
#include "veskCore/veskStateTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

using namespace Vesk;

namespace {

// Goes first in the key, so equal numbers in different kinds stay apart in the sink's map and set.
enum class EKind
{
    Render,
    Stage,
    Sampler
};

// (kind, unit, state): unit is 0 for render states.
using StateKey = std::tuple<EKind, uint32_t, uint32_t>;

// The defaulted comparison covers key and value, so a whole log can be checked against an expected
// vector, order included.
struct SentState
{
    StateKey m_xKey;
    uint32_t m_iValue;
    bool operator==(const SentState&) const = default;
};

// The top bit is set, so the cast gives a negative result, while the sink reports success as 0.
constexpr int32_t kiRefused = static_cast<int32_t>(0x8876086Cu);

// A device that remembers its states, logs every call and refuses the
// states it is told to.
class CFakeSink : public IRenderStateSink
{
public:
    int32_t SetRenderState(uint32_t p_iState, uint32_t p_iValue) override
    {
        return Store({EKind::Render, 0, p_iState}, p_iValue);
    }
    int32_t GetRenderState(uint32_t p_iState, uint32_t& po_riValue) override
    {
        return Load({EKind::Render, 0, p_iState}, po_riValue);
    }
    int32_t SetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t p_iValue) override
    {
        return Store({EKind::Stage, p_iStage, p_iType}, p_iValue);
    }
    int32_t GetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t& po_riValue) override
    {
        return Load({EKind::Stage, p_iStage, p_iType}, po_riValue);
    }
    int32_t SetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t p_iValue) override
    {
        return Store({EKind::Sampler, p_iSampler, p_iType}, p_iValue);
    }
    int32_t GetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t& po_riValue) override
    {
        return Load({EKind::Sampler, p_iSampler, p_iType}, po_riValue);
    }

    // Looks up without inserting and without counting a read, so a test can inspect the sink and
    // leave m_iReads as it was. A state never stored gives 0, which means an expected value of 0
    // can't tell "stored 0" from "never stored".
    uint32_t ValueOf(const StateKey& p_krKey) const
    {
        const auto it = m_xValues.find(p_krKey);
        return it != m_xValues.end() ? it->second : 0;
    }

    // Public so that tests can seed device values behind the cache's back.
    std::map<StateKey, uint32_t> m_xValues;
    // Refuses both sets and reads of a key for as long as the key is in here.
    std::set<StateKey> m_xRefused;
    // Holds attempts, not successes: a refused set is logged too.
    std::vector<SentState> m_vxSent;
    // Counts refused reads as well as successful ones.
    int32_t m_iReads = 0;

private:
    int32_t Store(const StateKey& p_krKey, uint32_t p_iValue)
    {
        // Logged before the refusal check, so a test that provokes a refusal has to clear the log
        // before it counts later sends.
        m_vxSent.push_back({p_krKey, p_iValue});
        // Returning before the store keeps the previous value, as the read-back test relies on.
        if (m_xRefused.count(p_krKey) != 0) {
            return kiRefused;
        }
        m_xValues[p_krKey] = p_iValue;
        return 0;
    }
    int32_t Load(const StateKey& p_krKey, uint32_t& po_riValue)
    {
        ++m_iReads;
        // The output is left untouched on refusal, so whatever a caller finds there afterwards was
        // put there by the cache or the caller.
        if (m_xRefused.count(p_krKey) != 0) {
            return kiRefused;
        }
        // An unseeded state reads as 0 with success, which lets a capture walk whole tables after
        // seeding just a few values.
        po_riValue = ValueOf(p_krKey);
        return 0;
    }
};

// Sets or reads one state of any kind through the cache.
CDXResult SetState(CRenderStateCache& p_rxCache, const StateKey& p_krKey, uint32_t p_iValue)
{
    // For render states the unit is unpacked but not passed on.
    const auto [eKind, iUnit, iState] = p_krKey;
    switch (eKind) {
    case EKind::Render:
        return p_rxCache.SetRenderState(iState, p_iValue);
    case EKind::Stage:
        return p_rxCache.SetTextureStageState(iUnit, iState, p_iValue);
    case EKind::Sampler:
        // Leaves the switch for the return below, so the function ends in a return whichever kind
        // comes in.
        break;
    }
    return p_rxCache.SetSamplerState(iUnit, iState, p_iValue);
}

// Reading counterpart of SetState; the cache decides whether the sink is asked or a stored value
// is enough.
CDXResult GetState(CRenderStateCache& p_rxCache, const StateKey& p_krKey, uint32_t& po_riValue)
{
    const auto [eKind, iUnit, iState] = p_krKey;
    switch (eKind) {
    case EKind::Render:
        return p_rxCache.GetRenderState(iState, po_riValue);
    case EKind::Stage:
        return p_rxCache.GetTextureStageState(iUnit, iState, po_riValue);
    case EKind::Sampler:
        break;
    }
    return p_rxCache.GetSamplerState(iUnit, iState, po_riValue);
}

// Units differ on purpose of coverage: stage 3 is a middle one, and sampler 15 is the highest
// accepted, since 16 is refused in the test of states outside the table.
const StateKey kxOneOfEachKind[] = {
    {EKind::Render, 0, RS_ALPHABLENDENABLE},
    {EKind::Stage, 3, TSS_COLOROP},
    {EKind::Sampler, 15, SAMP_MAGFILTER},
};

// The test framework builds a new fixture for each test, so logs, counts and cached values never
// carry over between tests, only between loop rounds within one.
class RenderStateCacheTest : public ::testing::Test
{
protected:
    // Must stay declared before the cache, which takes its address: members are built in this
    // order and destroyed in reverse, so the sink outlives the cache.
    CFakeSink m_xSink;
    CRenderStateCache m_xCache{&m_xSink};
};

}  // namespace

// ---- the cache ----

TEST_F(RenderStateCacheTest, ARepeatedStateIsSentOnceAndCountedRedundant)
{
    for (const StateKey& krKey : kxOneOfEachKind) {
        // The cache and sink are shared by the three rounds, so log and counts start afresh for
        // each kind.
        m_xSink.m_vxSent.clear();
        m_xCache.ResetCounts();
        EXPECT_TRUE(SetState(m_xCache, krKey, 2).Succeeded());
        EXPECT_TRUE(SetState(m_xCache, krKey, 2).Succeeded());
        EXPECT_TRUE(SetState(m_xCache, krKey, 5).Succeeded());
        // Of the sets 2, 2, 5 the first and third change the entry and are sent, and the second
        // equals the cached value and is dropped: two changes, one redundant.
        EXPECT_EQ(m_xSink.m_vxSent, (std::vector<SentState>{{krKey, 2}, {krKey, 5}}));
        EXPECT_EQ(m_xCache.GetChangeCount(), 2);
        EXPECT_EQ(m_xCache.GetRedundantCount(), 1);
    }
}

TEST_F(RenderStateCacheTest, TheThreeKindsLieInSeparateEntries)
{
    // The same numbers as a render state, a stage state and a sampler
    // state must not shadow each other.
    const StateKey kxSameNumbers[] = {
        {EKind::Render, 0, 1}, {EKind::Stage, 0, 1}, {EKind::Sampler, 0, 1}, {EKind::Sampler, 1, 1}};
    for (const StateKey& krKey : kxSameNumbers) {
        EXPECT_TRUE(SetState(m_xCache, krKey, 9).Succeeded());
    }
    // Had two of these keys shared an entry, the later set of 9 would have counted as a repeat and
    // the log would be shorter than four.
    EXPECT_EQ(m_xSink.m_vxSent.size(), 4u);
    EXPECT_EQ(m_xCache.GetEntry(CRenderStateCache::SamplerStateIndex(1, 1)), 9u);
    // Stage state 2 was never set, so its entry must not have picked up a neighbour's 9.
    EXPECT_EQ(m_xCache.GetEntry(CRenderStateCache::StageStateIndex(0, 2)), kiStateUnset);
}

TEST_F(RenderStateCacheTest, TheStateLockHoldsDepthAndCullStates)
{
    const uint32_t kviLocked[] = {RS_ZENABLE, RS_ZWRITEENABLE, RS_CULLMODE, RS_ZFUNC};
    for (uint32_t iState : kviLocked) {
        // Gives the four states a known value of 1 before locking, so a leaked 3 can be told
        // apart.
        ASSERT_TRUE(m_xCache.SetRenderState(iState, 1).Succeeded());
    }
    m_xSink.m_vxSent.clear();
    m_xCache.SetStateLock(true);
    for (uint32_t iState : kviLocked) {
        // A set held back by the lock still reports success, yet it changes neither the device nor
        // the entry, which stays 1. Callers can't learn from the result that the lock was on.
        EXPECT_TRUE(m_xCache.SetRenderState(iState, 3).Succeeded());
        EXPECT_EQ(m_xCache.GetEntry(CRenderStateCache::RenderStateIndex(iState)), 1u);
    }
    EXPECT_TRUE(m_xCache.SetRenderState(RS_LIGHTING, 0).Succeeded());
    const StateKey xLighting{EKind::Render, 0, RS_LIGHTING};
    // Lighting is not covered by the lock. Being the sole log entry, it also proves that none of
    // the four locked sets got through.
    EXPECT_EQ(m_xSink.m_vxSent, (std::vector<SentState>{{xLighting, 0}}));

    m_xCache.SetStateLock(false);
    EXPECT_TRUE(m_xCache.SetRenderState(RS_CULLMODE, CULL_NONE).Succeeded());
    EXPECT_EQ(m_xSink.ValueOf({EKind::Render, 0, RS_CULLMODE}), static_cast<uint32_t>(CULL_NONE));
}

TEST_F(RenderStateCacheTest, AfterInvalidateEveryStateIsSentAndReadAgain)
{
    for (const StateKey& krKey : kxOneOfEachKind) {
        ASSERT_TRUE(SetState(m_xCache, krKey, 4).Succeeded());
    }
    int iDummy = 0;
    // Only the address matters here; the test compares the pointer and never reads through it.
    CDXGBaseTexture* pxTexture = reinterpret_cast<CDXGBaseTexture*>(&iDummy);
    ASSERT_TRUE(m_xCache.SetBoundTexture(2, pxTexture));
    m_xCache.Invalidate();

    for (const StateKey& krKey : kxOneOfEachKind) {
        m_xSink.m_vxSent.clear();
        // The value is the same 4 as before, so it would be dropped as redundant if the entry had
        // survived the invalidation.
        EXPECT_TRUE(SetState(m_xCache, krKey, 4).Succeeded());
        EXPECT_EQ(m_xSink.m_vxSent, (std::vector<SentState>{{krKey, 4}}));
    }
    // The sets just above filled the entries again. Without this second call both reads below
    // would be answered from the cache and the read count would be 0.
    m_xCache.Invalidate();
    for (const StateKey& krKey : kxOneOfEachKind) {
        m_xSink.m_iReads = 0;
        uint32_t iValue = 0;
        EXPECT_TRUE(GetState(m_xCache, krKey, iValue).Succeeded());
        EXPECT_TRUE(GetState(m_xCache, krKey, iValue).Succeeded());
        EXPECT_EQ(iValue, 4u);
        // The first get asks the sink and fills the entry, and the second is served from it.
        EXPECT_EQ(m_xSink.m_iReads, 1);
    }
    // The device keeps no texture bindings of ours; the wrapper does.
    EXPECT_EQ(m_xCache.GetBoundTexture(2), pxTexture);
}

TEST_F(RenderStateCacheTest, ARefusedStateIsNotKeptSoTheNextEqualSetReachesTheDevice)
{
    for (const StateKey& krKey : kxOneOfEachKind) {
        m_xSink.m_xRefused.insert(krKey);
        EXPECT_TRUE(SetState(m_xCache, krKey, 7).Failed());
        // Lifts the refusal before the retry; the log is cleared too because the refused attempt
        // is in it.
        m_xSink.m_xRefused.clear();
        m_xSink.m_vxSent.clear();
        EXPECT_TRUE(SetState(m_xCache, krKey, 7).Succeeded());
        // If the failed set had left 7 in the cache, this equal set would be dropped and the
        // device would never receive it.
        EXPECT_EQ(m_xSink.m_vxSent, (std::vector<SentState>{{krKey, 7}}));
        EXPECT_EQ(m_xSink.ValueOf(krKey), 7u);
    }
}

TEST_F(RenderStateCacheTest, AForgottenStateIsSentAgain)
{
    ASSERT_TRUE(m_xCache.SetRenderState(RS_STENCILMASK, 0xFF).Succeeded());
    m_xCache.Forget(CRenderStateCache::RenderStateIndex(RS_STENCILMASK));
    // This index is one past the last entry; forgetting it must be harmless.
    m_xCache.Forget(kiStateEntryCount);
    EXPECT_TRUE(m_xCache.SetRenderState(RS_STENCILMASK, 0xFF).Succeeded());
    // Two equal sets give two sends, because the entry was forgotten in between.
    EXPECT_EQ(m_xSink.m_vxSent.size(), 2u);
}

TEST_F(RenderStateCacheTest, ARefusedStateIsReadBackFromTheDevice)
{
    const StateKey xKey{EKind::Render, 0, RS_FOGENABLE};
    ASSERT_TRUE(SetState(m_xCache, xKey, 1).Succeeded());
    m_xSink.m_xRefused.insert(xKey);
    EXPECT_TRUE(SetState(m_xCache, xKey, 0).Failed());
    m_xSink.m_xRefused.clear();
    uint32_t iValue = 0;
    EXPECT_TRUE(GetState(m_xCache, xKey, iValue).Succeeded());
    // The sink refused the 0 before storing it and still holds 1, so the get must report 1 and not
    // the value that was attempted.
    EXPECT_EQ(iValue, 1u);
}

TEST_F(RenderStateCacheTest, AFailedReadLeavesTheStateUnknown)
{
    const StateKey xKey{EKind::Sampler, 0, SAMP_ADDRESSU};
    m_xSink.m_xRefused.insert(xKey);
    uint32_t iValue = 0;
    EXPECT_TRUE(GetState(m_xCache, xKey, iValue).Failed());
    // The variable started at 0 and the sink doesn't write on refusal, so the marker comes from
    // the cache.
    EXPECT_EQ(iValue, kiStateUnset);
    EXPECT_FALSE(m_xCache.IsKnown(CRenderStateCache::SamplerStateIndex(0, SAMP_ADDRESSU)));
    m_xSink.m_xRefused.clear();
    // Written straight into the sink, so the cache can learn this value only by reading again.
    m_xSink.m_xValues[xKey] = TADDRESS_CLAMP;
    EXPECT_TRUE(GetState(m_xCache, xKey, iValue).Succeeded());
    EXPECT_EQ(iValue, static_cast<uint32_t>(TADDRESS_CLAMP));
    // One refused read and one successful read. A cached failure would have left the count at 1.
    EXPECT_EQ(m_xSink.m_iReads, 2);
}

// Whether an entry is known has to be tracked apart from its value. If the marker itself meant
// "unknown", the second set here would be sent again and the get would need a device read.
TEST_F(RenderStateCacheTest, AValueEqualToTheUnsetMarkerIsSentAndCached)
{
    EXPECT_TRUE(m_xCache.SetRenderState(RS_BLENDFACTOR, kiStateUnset).Succeeded());
    EXPECT_TRUE(m_xCache.SetRenderState(RS_BLENDFACTOR, kiStateUnset).Succeeded());
    EXPECT_EQ(m_xSink.m_vxSent.size(), 1u);
    EXPECT_EQ(m_xCache.GetRedundantCount(), 1);
    uint32_t iValue = 0;
    EXPECT_TRUE(m_xCache.GetRenderState(RS_BLENDFACTOR, iValue).Succeeded());
    EXPECT_EQ(iValue, kiStateUnset);
    EXPECT_EQ(m_xSink.m_iReads, 0);
}

TEST_F(RenderStateCacheTest, SkippedSendingIsFollowedByTheCacheOnly)
{
    // While skipping is on, sets update the entries and the counts but don't reach the sink.
    m_xCache.SetSkipSending(true);
    EXPECT_TRUE(m_xCache.SetSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR).Succeeded());
    EXPECT_TRUE(m_xCache.SetSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR).Succeeded());
    EXPECT_TRUE(m_xSink.m_vxSent.empty());
    EXPECT_EQ(m_xCache.GetChangeCount(), 1);
    EXPECT_EQ(m_xCache.GetRedundantCount(), 1);

    m_xCache.SetSkipSending(false);
    uint32_t iValue = 0;
    EXPECT_TRUE(m_xCache.GetSamplerState(0, SAMP_MINFILTER, iValue).Succeeded());
    // The sink never received this state, so the answer can come only from the cache; no send is
    // made up for when skipping ends.
    EXPECT_EQ(iValue, static_cast<uint32_t>(TEXF_LINEAR));
    EXPECT_TRUE(m_xSink.m_vxSent.empty());
    EXPECT_EQ(m_xSink.m_iReads, 0);
}

TEST_F(RenderStateCacheTest, StatesOutsideTheTableAreRefusedWithoutTouchingAnything)
{
    // Most rows sit on the first number past a limit: render state 512, stage 8, stage state 64,
    // sampler 16 and sampler state 16. Unit and type need separate checks, because in one flat
    // table a type past its own range could land on the next unit's entries. The 0xFFFFFFFF rows
    // catch a conversion to signed, where the number would become -1 and pass a plain upper limit.
    const StateKey kxOutside[] = {
        {EKind::Render, 0, 512},          {EKind::Render, 0, 0xFFFFFFFFu},
        {EKind::Stage, 8, TSS_COLOROP},   {EKind::Stage, 0, 64},
        {EKind::Sampler, 16, 1},          {EKind::Sampler, 0, 16},
        {EKind::Sampler, 0xFFFFFFFFu, 1},
    };
    for (const StateKey& krKey : kxOutside) {
        const CDXResult xSet = SetState(m_xCache, krKey, 1);
        EXPECT_TRUE(xSet.Is(kiStateInvalidCall));
        uint32_t iValue = 0;
        EXPECT_TRUE(GetState(m_xCache, krKey, iValue).Is(kiStateInvalidCall));
    }
    EXPECT_TRUE(m_xSink.m_vxSent.empty());
    EXPECT_EQ(m_xSink.m_iReads, 0);
    // A refused call doesn't count as a change.
    EXPECT_EQ(m_xCache.GetChangeCount(), 0);
    // Reading an entry one past the end, or at -1, gives the marker instead of touching memory
    // outside the table.
    EXPECT_EQ(m_xCache.GetEntry(kiStateEntryCount), kiStateUnset);
    EXPECT_EQ(m_xCache.GetEntry(-1), kiStateUnset);
}

// A default-built cache has no sink, so both set and get must fail with the invalid-call result.
TEST(RenderStateCacheNoDevice, CallsWithoutADeviceFailAndCacheNothing)
{
    CRenderStateCache xCache;
    EXPECT_TRUE(xCache.SetRenderState(RS_LIGHTING, 0).Is(kiStateInvalidCall));
    EXPECT_FALSE(xCache.IsKnown(RS_LIGHTING));
    uint32_t iValue = 0;
    EXPECT_TRUE(xCache.GetRenderState(RS_LIGHTING, iValue).Is(kiStateInvalidCall));
}

// Texture bindings live in the cache alone and work without a device. The last slot is accepted,
// while the next one is refused on set and reads as null.
TEST(RenderStateCacheNoDevice, BoundTexturesStayWithinTheStages)
{
    CRenderStateCache xCache;
    int iDummy = 0;
    CDXGBaseTexture* pxTexture = reinterpret_cast<CDXGBaseTexture*>(&iDummy);
    EXPECT_TRUE(xCache.SetBoundTexture(kiTextureSlotCount - 1, pxTexture));
    EXPECT_EQ(xCache.GetBoundTexture(kiTextureSlotCount - 1), pxTexture);
    EXPECT_FALSE(xCache.SetBoundTexture(kiTextureSlotCount, pxTexture));
    EXPECT_EQ(xCache.GetBoundTexture(kiTextureSlotCount), nullptr);
    xCache.ClearBoundTextures();
    EXPECT_EQ(xCache.GetBoundTexture(kiTextureSlotCount - 1), nullptr);
}

// ---- the dense tables ----

TEST(StateTableTest, RowsGiveTheirDirect3DStates)
{
    // The function pointer lets one loop check three tables.
    struct Row
    {
        int32_t (*m_pfType)(int32_t);
        int32_t m_iIndex;
        int32_t m_iState;
    };
    // Each row is lookup, index, expected state. The indices are dense but the states are not:
    // render index 30 gives 60 and index 31 jumps to 128. Nor are they sorted, as stage index 0
    // gives 2 and index 1 gives 1. An index below 0 or at the count gives -1.
    const Row kxRows[] = {
        {&GetRenderStateType, 0, 7},         {&GetRenderStateType, 3, 14},        {&GetRenderStateType, 30, 60},
        {&GetRenderStateType, 31, 128},      {&GetRenderStateType, 73, 177},      {&GetRenderStateType, 91, 195},
        {&GetRenderStateType, 92, -1},       {&GetRenderStateType, -1, -1},       {&GetTextureStageStateType, 0, 2},
        {&GetTextureStageStateType, 1, 1},   {&GetTextureStageStateType, 11, 22}, {&GetTextureStageStateType, 16, 28},
        {&GetTextureStageStateType, 17, -1}, {&GetTextureStageStateType, -1, -1}, {&GetSamplerStateType, 0, 1},
        {&GetSamplerStateType, 12, 13},      {&GetSamplerStateType, 13, -1},
    };
    for (const Row& krRow : kxRows) {
        EXPECT_EQ(krRow.m_pfType(krRow.m_iIndex), krRow.m_iState) << "row " << krRow.m_iIndex;
    }
    EXPECT_EQ(GetRenderStateCount(), 92);
    EXPECT_EQ(GetTextureStageStateCount(), 17);
    EXPECT_EQ(GetSamplerStateCount(), 13);
    EXPECT_STREQ(GetRenderStateEntry(73)->m_pkName, "ANTIALIASEDLINEWIDTH");
    EXPECT_EQ(GetSamplerStateEntry(13), nullptr);
}

TEST(StateTableTest, EveryStateFitsItsCacheSlotsOnce)
{
    struct Table
    {
        int32_t (*m_pfCount)();
        int32_t (*m_pfType)(int32_t);
        int32_t m_iSlots;
    };
    const Table kxTables[] = {
        {&GetRenderStateCount, &GetRenderStateType, kiRenderStateSlots},
        {&GetTextureStageStateCount, &GetTextureStageStateType, kiStageStateSlots},
        {&GetSamplerStateCount, &GetSamplerStateType, kiSamplerStateSlots},
    };
    for (const Table& krTable : kxTables) {
        std::set<int32_t> xSeen;
        for (int32_t i = 0; i < krTable.m_pfCount(); ++i) {
            const int32_t iState = krTable.m_pfType(i);
            // Also catches the -1 that a lookup returns for a bad index.
            EXPECT_GT(iState, 0);
            // The limit is strict because a state number must be below the slot count of its kind
            // to be accepted by the cache.
            EXPECT_LT(iState, krTable.m_iSlots);
            // Inserting into the set reports false for a state already seen.
            EXPECT_TRUE(xSeen.insert(iState).second) << "state " << iState << " twice";
        }
    }
}

// ---- state lists ----

TEST(RenderStateListTest, SettingAStateAgainReplacesItInPlace)
{
    CRenderStateList xList;
    // The result is the entry's index: the two new states get 0 and 1, and setting the first again
    // returns 0 with the count still 2.
    EXPECT_EQ(xList.SetValue({RS_ZENABLE, 1}), 0);
    EXPECT_EQ(xList.SetValue({RS_CULLMODE, CULL_CW}), 1);
    EXPECT_EQ(xList.SetValue({RS_ZENABLE, 0}), 0);
    ASSERT_EQ(xList.GetValues().NumEntries(), 2);
    EXPECT_EQ(xList.GetValues()[0].m_iValue, 0u);

    CStageStateValue* pxFirst = xList.Set({TSS_COLOROP, TOP_MODULATE, 0});
    ASSERT_NE(pxFirst, nullptr);
    // A stage entry is identified by state and stage together, so the same state on stage 1 is a
    // new entry, while the next line replaces the value on stage 0. That leaves two entries.
    EXPECT_EQ(xList.Set({TSS_COLOROP, TOP_ADD, 1})->m_iStage, 1);
    EXPECT_EQ(xList.Set({TSS_COLOROP, TOP_DISABLE, 0})->m_iValue, static_cast<uint32_t>(TOP_DISABLE));
    EXPECT_EQ(xList.GetStages().NumEntries(), 2);
    EXPECT_EQ(xList.FindStage(TSS_COLOROP, 1), 1);
    EXPECT_EQ(xList.FindStage(TSS_COLOROP, 2), -1);

    xList.SetSampler({SAMP_MAGFILTER, TEXF_POINT, 3});
    xList.SetSampler({SAMP_MAGFILTER, TEXF_LINEAR, 3});
    // Same state and same sampler, so the second call replaced the first.
    EXPECT_EQ(xList.GetSamplers().NumEntries(), 1);
    EXPECT_EQ(xList.FindSampler(SAMP_MAGFILTER, 3), 0);
}

TEST(RenderStateListTest, EntriesWithoutAStateAreIgnored)
{
    CRenderStateList xList;
    // An empty entry is reported as -1 where an index is returned and as null where a pointer is
    // returned.
    EXPECT_EQ(xList.SetValue({}), -1);
    EXPECT_EQ(xList.SetSampler({}), nullptr);
    EXPECT_EQ(xList.Set({}), nullptr);
    CRenderStateList xOther = xList;
    xList.Merge(xOther);
    EXPECT_EQ(xList.GetValues().NumEntries() + xList.GetSamplers().NumEntries() + xList.GetStages().NumEntries(), 0);
}

TEST(RenderStateListTest, MergeReplacesOrAppendsAndCopiesAreIndependent)
{
    CRenderStateList xBase;
    xBase.SetValue({RS_ALPHABLENDENABLE, 0});
    xBase.Set({TSS_ALPHAOP, TOP_MODULATE, 0});
    CRenderStateList xOverlay;
    xOverlay.SetValue({RS_ALPHABLENDENABLE, 1});
    xOverlay.SetValue({RS_SRCBLEND, BLEND_SRCALPHA});
    xOverlay.Set({TSS_ALPHAOP, TOP_MODULATE, 1});
    xOverlay.SetSampler({SAMP_ADDRESSU, TADDRESS_CLAMP, 0});

    CRenderStateList xCopy;
    // Copied before the merge, so the checks on the copy below show that changing the base doesn't
    // reach it.
    xCopy = xBase;
    xBase.Merge(xOverlay);
    // Merging a list into itself finds each entry already present, so nothing may be appended.
    xBase.Merge(xBase);
    // The overlay's blend enable replaced the 0 at index 0 with 1, and the source blend was
    // appended, giving two values.
    ASSERT_EQ(xBase.GetValues().NumEntries(), 2);
    EXPECT_EQ(xBase.GetValues()[0].m_iValue, 1u);
    // The overlay's entry has the same state and value but stage 1, so it is added beside the one
    // for stage 0.
    EXPECT_EQ(xBase.GetStages().NumEntries(), 2);
    EXPECT_EQ(xBase.GetSamplers().NumEntries(), 1);
    EXPECT_EQ(xCopy.GetValues().NumEntries(), 1);
    EXPECT_EQ(xCopy.GetValues()[0].m_iValue, 0u);

    const Vesk::CRenderStateList& krSelf = xCopy;
    // This is self-assignment through a reference; clearing the target before copying would lose
    // the stage entry checked next.
    xCopy = krSelf;
    EXPECT_EQ(xCopy.GetStages().NumEntries(), 1);
    xCopy.Clear();
    EXPECT_EQ(xCopy.GetStages().NumEntries(), 0);
}

TEST(RenderStateListTest, ApplySendsEntriesInOrderAndSkipsThoseWithoutAUnit)
{
    CFakeSink xSink;
    CRenderStateCache xCache(&xSink);
    CRenderStateList xList;
    // An empty list applies successfully and sends nothing.
    EXPECT_TRUE(xList.Apply(xCache).Succeeded());
    EXPECT_TRUE(xSink.m_vxSent.empty());

    xList.SetValue({RS_LIGHTING, 0});
    xList.SetValue({RS_ZENABLE, 1});
    // A unit of -1 makes an entry that the list keeps but Apply passes over, without reporting a
    // failure.
    xList.SetSampler({SAMP_MIPFILTER, TEXF_LINEAR, -1});
    xList.SetSampler({SAMP_MIPFILTER, TEXF_POINT, 2});
    xList.Set({TSS_COLOROP, TOP_ADD, -1});
    xList.Set({TSS_COLOROP, TOP_SELECTARG1, 1});
    EXPECT_TRUE(xList.Apply(xCache).Succeeded());
    // Render states come first, then samplers, then stages, each group in the order it was added.
    // Six entries were set and two have no unit, which leaves four sends.
    const std::vector<SentState> kvxExpected = {
        {{EKind::Render, 0, RS_LIGHTING}, 0},
        {{EKind::Render, 0, RS_ZENABLE}, 1},
        {{EKind::Sampler, 2, SAMP_MIPFILTER}, TEXF_POINT},
        {{EKind::Stage, 1, TSS_COLOROP}, TOP_SELECTARG1},
    };
    EXPECT_EQ(xSink.m_vxSent, kvxExpected);
}

TEST(RenderStateListTest, ApplyTriesEveryEntryAndReportsTheFirstFailure)
{
    CFakeSink xSink;
    xSink.m_xRefused.insert({EKind::Render, 0, RS_FOGENABLE});
    CRenderStateCache xCache(&xSink);
    CRenderStateList xList;
    xList.SetValue({RS_FOGENABLE, 1});
    xList.SetValue({RS_LIGHTING, 1});
    // The refused fog state comes first, so its code is the one returned, yet the lighting state
    // after it must still arrive.
    EXPECT_TRUE(xList.Apply(xCache).Is(kiRefused));
    EXPECT_EQ(xSink.ValueOf({EKind::Render, 0, RS_LIGHTING}), 1u);
}

TEST(RenderStateListTest, CaptureDefaultsRecordsTheDeviceAndFillsTheCache)
{
    CFakeSink xSink;
    // Seeded directly in the sink, so the capture has to read the device to find these three
    // values.
    xSink.m_xValues[{EKind::Render, 0, RS_ALPHABLENDENABLE}] = 1;
    xSink.m_xValues[{EKind::Sampler, 7, SAMP_DMAPOFFSET}] = 5;
    xSink.m_xValues[{EKind::Stage, 2, TSS_RESULTARG}] = TA_TEMP;
    xSink.m_xRefused.insert({EKind::Stage, 0, TSS_BUMPENVMAT00});
    CRenderStateCache xCache(&xSink);
    CRenderStateList xList;
    // An entry from before the capture, used below to show that capturing discards the old
    // contents.
    xList.SetValue({RS_WRAP8, 1});

    // One refused read makes the result a failure but doesn't stop the capture, as the counts
    // below show.
    EXPECT_TRUE(xList.CaptureDefaults(xCache).Is(kiRefused));
    EXPECT_EQ(xList.GetValues().NumEntries(), 92);
    // Samplers 0 to 7 with 13 states each give 104 entries, although the cache itself accepts
    // samplers up to 15.
    EXPECT_EQ(xList.GetSamplers().NumEntries(), 8 * 13);
    // Eight stages with 17 states give 136, less the one refused read: 135. A state that can't be
    // read is left out of the list, not stored with a placeholder.
    EXPECT_EQ(xList.GetStages().NumEntries(), 8 * 17 - 1);
    EXPECT_EQ(xList.FindValue(RS_WRAP8), -1);
    EXPECT_EQ(xList.GetValues()[xList.FindValue(RS_ALPHABLENDENABLE)].m_iValue, 1u);
    EXPECT_EQ(xList.GetSamplers()[xList.FindSampler(SAMP_DMAPOFFSET, 7)].m_iValue, 5u);
    EXPECT_EQ(xList.GetStages()[xList.FindStage(TSS_RESULTARG, 2)].m_iValue, static_cast<uint32_t>(TA_TEMP));
    EXPECT_EQ(xList.FindStage(TSS_BUMPENVMAT00, 0), -1);

    // Read once at capture, served from the cache afterwards.
    const int32_t iReads = xSink.m_iReads;
    uint32_t iValue = 0;
    EXPECT_TRUE(xCache.GetRenderState(RS_ALPHABLENDENABLE, iValue).Succeeded());
    EXPECT_EQ(iValue, 1u);
    EXPECT_EQ(xSink.m_iReads, iReads);
    // Outside the tables: asked once, then cached.
    EXPECT_TRUE(xCache.GetRenderState(RS_SEPARATEALPHABLENDENABLE, iValue).Succeeded());
    EXPECT_TRUE(xCache.GetRenderState(RS_SEPARATEALPHABLENDENABLE, iValue).Succeeded());
    EXPECT_EQ(xSink.m_iReads, iReads + 1);
}
