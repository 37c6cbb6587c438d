/*
 * Checks how render jobs are gathered into pooled vertex streams and when those streams are drawn.
 * The pool picks a slot by vertex format, primitive type and key, drawing a slot's old contents
 * when it must be reused, and the job stream merges jobs on top of it. Fake backends hold the
 * buffers in memory and log draws to a shared recorder, so tests can count draws and vertices
 * without a device. Depth-sorted job lists are tested apart, through a callback that logs the
 * order of delivery.
 */
#include "veskCore/veskRenderJobStream.h"
#include "veskCore/veskRenderStreamPool.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskCore/veskSortedJobList.h"
#include "veskCore/veskVertexFormats.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace Vesk;

namespace {

// Draws recorded as (stream name, vertices); every material set recorded.
struct SPoolRecorder
{
    std::vector<std::pair<std::string, uint32_t>> m_vxDraws;
};

class CPoolFakeBackend : public IVStreamBackend
{
public:
    // The vertex size is in bytes, but the index size is a count of 16-bit indices.
    CPoolFakeBackend(SPoolRecorder& p_rxRec, uint32_t p_iVertexBytes, uint32_t p_iIndices)
        : m_rxRec(p_rxRec), m_vcVertices(p_iVertexBytes), m_viIndices(p_iIndices)
    {
    }
    bool HasVertexBuffer() const override { return true; }
    bool HasIndexBuffer() const override { return true; }
    void* LockVertices(uint32_t p_iOffset, uint32_t p_iBytes, bool) override
    {
        // Locking past the buffer is reported here, but the test runs on, so the pointer is still
        // handed out.
        EXPECT_LE(p_iOffset + p_iBytes, m_vcVertices.size());
        return m_vcVertices.data() + p_iOffset;
    }
    uint16_t* LockIndices(uint32_t p_iOffset, uint32_t p_iBytes, bool) override
    {
        // Offset and size arrive in bytes and are halved to count 16-bit indices.
        EXPECT_LE(p_iOffset / 2 + p_iBytes / 2, m_viIndices.size());
        return m_viIndices.data() + p_iOffset / 2;
    }
    bool UnlockVertices() override { return true; }
    bool UnlockIndices() override { return true; }
    int32_t Draw(CDXGVStream& p_rxStream) override
    {
        // The written count is read during the draw, since the stream is emptied afterwards.
        m_rxRec.m_vxDraws.emplace_back(p_rxStream.GetName().c_str(), p_rxStream.GetWrittenVertices());
        return 1;
    }
    void Attach(CDXGVStream&) override {}
    void Detach(CDXGVStream&) override {}

private:
    // Held by reference, so the recorder must outlive every stream that uses this backend.
    SPoolRecorder& m_rxRec;
    std::vector<uint8_t> m_vcVertices;
    std::vector<uint16_t> m_viIndices;
};

class CPoolFakeMaterials : public IRenderMaterials
{
public:
    void SetMaterialByID(int32_t p_iID, uint32_t p_iLo, uint32_t p_iHi) override
    {
        m_vxApplied.push_back({p_iID, p_iLo, p_iHi});
    }
    uint64_t GetMaterialKey(int32_t p_iID) const override
    {
        auto it = m_xKeys.find(p_iID);
        // An unlisted material gets state key 0 and, below, texture key -1, the value that keeps
        // jobs from sharing a chunk.
        return it != m_xKeys.end() ? it->second.first : 0;
    }
    int32_t GetTextureKey(int32_t p_iID) const override
    {
        auto it = m_xKeys.find(p_iID);
        return it != m_xKeys.end() ? it->second.second : -1;
    }

    struct SApplied
    {
        int32_t m_iID;
        uint32_t m_iLo, m_iHi;
    };
    std::vector<SApplied> m_vxApplied;
    // Material id -> (state key, texture key).
    std::map<int32_t, std::pair<uint64_t, int32_t>> m_xKeys;
};

// A pool over fake streams with helpers that fill and lock its slots.
struct CPoolRig
{
    void Build(int32_t p_iStreams, int32_t p_iVerts)
    {
        CRenderPoolConfig xConfig;
        xConfig.m_iNumStreams = p_iStreams;
        xConfig.m_iNumVertsPerStream = p_iVerts;
        m_xPool.SetMaterials(&m_xMaterials);
        // The factory captures this counter by reference, so it may be called only while this
        // function runs.
        int32_t iId = 0;
        ASSERT_TRUE(
            m_xPool.Build(xConfig, [this, &iId](int32_t p_iFormat, uint32_t p_iV, uint32_t p_iI, const char* p_pkName) {
                const uint32_t iBytes = VertexFormatSize(p_iFormat) * p_iV;
                // The 4 is the primitive type; requests with another type find no slot.
                return new CDXGVStream(std::make_unique<CPoolFakeBackend>(m_xRec, iBytes, p_iI), p_iFormat, 4, p_iV,
                                       p_iI, uint32_t(iId++), "Vesk::CRenderMgr::Init", p_pkName);
            }));
    }
    // Writes p_iVerts vertices for a key as a direct caller of FindStream does.
    int32_t Write(int32_t p_iFormat, uint32_t p_iVerts, int32_t p_iMaterial)
    {
        // Asks for as many indices as vertices. The request also stamps the slot with the key, so
        // a later call with the same material can land in it again.
        CDXGVStream* pxStream = m_xPool.FindStream(p_iFormat, 4, p_iVerts, p_iVerts, p_iMaterial, 0, 0);
        if (pxStream == nullptr) {
            return -1;
        }
        void* pV = nullptr;
        uint16_t* piI = nullptr;
        EXPECT_TRUE(pxStream->Lock(p_iVerts, p_iVerts, pV, piI));
        // Unlocking does not draw: the vertices stay pending in the slot. Their contents are never
        // filled in, as only counts are checked.
        pxStream->Unlock(0, 0);
        return SlotOf(pxStream);
    }
    int32_t SlotOf(const CDXGVStream* p_pkStream)
    {
        for (int32_t i = 0; i < m_xPool.NumSlots(); ++i) {
            // Slots are told apart by the address of the stream, or of the writer in the overload
            // below; -1 means not from this pool.
            if (m_xPool.Slot(i).m_xStream.Get() == p_pkStream) {
                return i;
            }
        }
        return -1;
    }
    int32_t SlotOf(const CVStreamWriter* p_pkWriter)
    {
        for (int32_t i = 0; i < m_xPool.NumSlots(); ++i) {
            if (&m_xPool.Slot(i).m_xWriter == p_pkWriter) {
                return i;
            }
        }
        return -1;
    }
    // Locks p_iVerts through the slot's writer under a key.
    void LockSlot(int32_t p_iSlot, uint32_t p_iVerts, int32_t p_iMaterial)
    {
        CRenderStreamSlot& rxSlot = m_xPool.Slot(p_iSlot);
        // The key is set by hand, bypassing slot selection, so a test can choose the slot. The
        // writer is left locked on purpose.
        rxSlot.m_iMaterial = p_iMaterial;
        void* pV = nullptr;
        uint16_t* piI = nullptr;
        int32_t iBase = 0;
        ASSERT_TRUE(rxSlot.m_xWriter.Lock(p_iVerts, p_iVerts, pV, piI, iBase));
    }

    // Declared before the pool so that they are destroyed after it: the backends refer to the
    // recorder, and the pool was given a pointer to the materials.
    SPoolRecorder m_xRec;
    CPoolFakeMaterials m_xMaterials;
    CRenderStreamPool m_xPool;
};

class RenderPoolTest : public ::testing::Test, public CPoolRig
{};

}  // namespace

TEST(RenderPoolConfig, ClampsToTheBoundsOfThePool)
{
    struct SCase
    {
        int32_t m_iStreams, m_iVerts, m_iWantStreams, m_iWantVerts;
        bool m_bUnchanged;
    };
    // Streams are held to 15..256 and vertices to 3..65535. Clamp returns true only if nothing had
    // to change, so 10 streams become 15 and the result is false.
    const SCase axCases[] = {
        {30, 7000, 30, 7000, true},    {10, 7000, 15, 7000, false},   {15, 3, 15, 3, true},
        {-4, 7000, 15, 7000, false},   {300, 7000, 256, 7000, false}, {30, 2, 30, 3, false},
        {30, 70000, 30, 65535, false},
    };
    for (const SCase& rkCase : axCases) {
        CRenderPoolConfig xConfig;
        xConfig.m_iNumStreams = rkCase.m_iStreams;
        xConfig.m_iNumVertsPerStream = rkCase.m_iVerts;
        EXPECT_EQ(xConfig.Clamp(), rkCase.m_bUnchanged) << rkCase.m_iStreams << "/" << rkCase.m_iVerts;
        EXPECT_EQ(xConfig.m_iNumStreams, rkCase.m_iWantStreams);
        EXPECT_EQ(xConfig.m_iNumVertsPerStream, rkCase.m_iWantVerts);
    }
}

TEST_F(RenderPoolTest, PoolHoldsTheFirstFormatThenTheElevenOthersInOrder)
{
    Build(15, 100);
    // Fifteen streams is the minimum: four of the first format in slots 0 to 3, then eleven in a
    // fixed order. Other tests rely on these positions, such as VF_TPRDSUV1 in 10 to 13.
    const char* const apkNames[] = {
        "VF_PNUV1 Stream",    "VF_PNUV1 Stream",    "VF_PNUV1 Stream",    "VF_PNUV1 Stream",    "VF_PNM4UV1UVW1 Stream",
        "VF_TPRUV1 Stream",   "VF_PDUV1 Stream",    "VF_PNDUV2 Stream",   "VF_PNUV3 Stream",    "VF_PNDUV2 Stream",
        "VF_TPRDSUV1 Stream", "VF_TPRDSUV1 Stream", "VF_TPRDSUV1 Stream", "VF_TPRDSUV1 Stream", "VF_PNM4UV1 Stream"};
    ASSERT_EQ(m_xPool.NumSlots(), 15);
    for (int32_t i = 0; i < 15; ++i) {
        const CDXGVStream* pkStream = m_xPool.Slot(i).m_xStream.Get();
        EXPECT_EQ(pkStream->GetName(), YStr::Create("Vesk::CRenderMgr::Init: %s", apkNames[i])) << i;
        EXPECT_EQ(pkStream->GetVertexCapacity(), 100u);
        // Three indices are reserved per vertex.
        EXPECT_EQ(pkStream->GetIndexCapacity(), 300u);
        EXPECT_EQ(pkStream->GetPrimitiveType(), 4);
    }
}

TEST_F(RenderPoolTest, KeyContinuesInItsSlotOnlyWithRoomStrictlyGreater)
{
    Build(15, 100);
    EXPECT_EQ(Write(kVF_PNUV1, 60, 7), 0);
    // Room 40: a request of 39 fits, one of 40 takes the next free slot.
    EXPECT_EQ(SlotOf(m_xPool.FindStream(kVF_PNUV1, 4, 39, 39, 7, 0, 0)), 0);
    // The request for 39 wrote nothing, so slot 0 still has room for 40. That is not strictly more
    // than 40, so slot 1 is taken.
    EXPECT_EQ(Write(kVF_PNUV1, 40, 7), 1);
    // Another key or flag word never shares the slot.
    EXPECT_EQ(Write(kVF_PNUV1, 5, 8), 2);
    // Material 7 again, but with a flag word of 1, which makes it a new key and takes the last
    // free slot of this format.
    EXPECT_EQ(SlotOf(m_xPool.FindStream(kVF_PNUV1, 4, 5, 5, 7, 1, 0)), 3);
    EXPECT_TRUE(m_xRec.m_vxDraws.empty());
    EXPECT_EQ(m_xPool.m_iStreamsUsed, 4);
    // The peak is counted when room is asked for, so the unwritten 39 are included.
    EXPECT_EQ(m_xPool.m_iMostVertices, 60 + 39);
}

TEST_F(RenderPoolTest, FullFormatDrawsItsFullestStreamAtOnceAndReusesIt)
{
    Build(15, 100);
    // Four VF_TPRDSUV1 slots (10..13), all keyed otherwise; 12 holds most.
    const uint32_t aiFill[] = {10, 20, 30, 20};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Write(kVF_TPRDSUV1, aiFill[i], 100 + i), 10 + i);
    }
    // Cleared so that only the material set for the forced draw is counted.
    m_xMaterials.m_vxApplied.clear();
    // Material 200 matches no slot and none is free, so the fullest one, slot 12 with 30 vertices,
    // has to make way.
    CDXGVStream* pxStream = m_xPool.FindStream(kVF_TPRDSUV1, 4, 5, 5, 200, 3, 4);
    EXPECT_EQ(SlotOf(pxStream), 12);
    ASSERT_EQ(m_xRec.m_vxDraws.size(), 1u);
    EXPECT_EQ(m_xRec.m_vxDraws[0].second, 30u);
    ASSERT_EQ(m_xMaterials.m_vxApplied.size(), 1u);
    // The old contents are drawn with their own material, 100 + 2, before the slot takes the new
    // key.
    EXPECT_EQ(m_xMaterials.m_vxApplied[0].m_iID, 102);
    EXPECT_EQ(pxStream->GetWrittenVertices(), 0u);
    EXPECT_EQ(m_xPool.Slot(12).m_iMaterial, 200);
    EXPECT_EQ(m_xPool.Slot(12).m_iFlagsLo, 3u);
    EXPECT_EQ(m_xPool.Slot(12).m_iFlagsHi, 4u);
}

TEST_F(RenderPoolTest, FormatWithoutPoolStreamGivesNone)
{
    Build(15, 100);
    EXPECT_EQ(m_xPool.FindStream(kVF_PD, 4, 3, 3, 1, 0, 0), nullptr);
    EXPECT_EQ(m_xPool.GetObjectStream(kVF_PD, 4, 3, 3, 1, 0, 0), nullptr);
    // Format known, primitive type not: no slot takes part.
    EXPECT_EQ(m_xPool.GetObjectStream(kVF_PNUV1, 5, 3, 3, 1, 0, 0), nullptr);
    CRenderJobStream xJobs(&m_xPool, &m_xMaterials);
    void* pV = nullptr;
    uint16_t* piI = nullptr;
    int32_t iBase = 0;
    // A refused job leaves the pointer null, and the flush that follows must cope with having no
    // open stream.
    EXPECT_FALSE(xJobs.BeginJob(kVF_PD, 4, 1, 0, 0, 3, 3, pV, piI, iBase));
    EXPECT_EQ(pV, nullptr);
    xJobs.Flush();
    // A pool that was never built has to answer the same calls without slots.
    CRenderStreamPool xEmpty;
    EXPECT_EQ(xEmpty.FindStream(kVF_PNUV1, 4, 3, 3, 1, 0, 0), nullptr);
    EXPECT_EQ(xEmpty.GetObjectStream(kVF_PNUV1, 4, 3, 3, 1, 0, 0), nullptr);
    xEmpty.DrawAll();
    // Nonzero values show that all three entries are overwritten.
    int32_t aiStats[3] = {9, 9, 9};
    xEmpty.TakeStats(aiStats);
    EXPECT_EQ(aiStats[0] + aiStats[1] + aiStats[2], 0);
}

TEST_F(RenderPoolTest, ObjectStreamScoresChooseTheSlot)
{
    // The PNUV1 slots are 0..3 (pool of 15, 100 vertices each); every case
    // asks for material 7 with 10 vertices.
    struct SCase
    {
        const char* m_pkName;
        void (*m_pfSetUp)(CPoolRig&);
        int32_t m_iWinner;
        size_t m_iDraws;
        // Counts draws forced on a slot whose writer was locked. Drawing a slot that merely holds
        // vertices does not count.
        int32_t m_iOverflows;
    };
    const SCase axCases[] = {
        {"all free: the lowest index", [](CPoolRig&) {}, 0, 0, 0},
        {"own locked slot that fits", [](CPoolRig& p_rx) { p_rx.LockSlot(2, 50, 7); }, 2, 0, 0},
        {"own locked slot that does not fit", [](CPoolRig& p_rx) { p_rx.LockSlot(2, 95, 7); }, 2, 1, 1},
        {"free slot before holding ones",
         [](CPoolRig& p_rx) {
             // Slots 0 and 1 now hold vertices, which leaves 2 as the first free one.
             p_rx.Write(kVF_PNUV1, 30, 1);
             p_rx.Write(kVF_PNUV1, 40, 2);
         },
         2, 0, 0},
        {"all holding: the fullest",
         [](CPoolRig& p_rx) {
             // Slots 1 and 3 tie at 50, and the lower index wins.
             const uint32_t aiFill[] = {30, 50, 20, 50};
             for (int32_t i = 0; i < 4; ++i) {
                 p_rx.Write(kVF_PNUV1, aiFill[i], 1 + i);
             }
         },
         1, 1, 0},
        {"a slot locked for another key beats holding ones",
         [](CPoolRig& p_rx) {
             for (int32_t i = 0; i < 3; ++i) {
                 p_rx.Write(kVF_PNUV1, 90, 1 + i);
             }
             // Slot 3 holds just 5 vertices against 90 in the others, so it is chosen for being
             // locked and not for its fill.
             p_rx.LockSlot(3, 5, 9);
         },
         3, 1, 1},
    };
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkName);
        // A new rig for each case, so no keys, locks or counters carry over.
        CPoolRig xT;
        xT.Build(15, 100);
        rkCase.m_pfSetUp(xT);
        // Drops anything drawn during set-up, leaving only draws caused by the request below.
        xT.m_xRec.m_vxDraws.clear();
        CVStreamWriter* pxWriter = xT.m_xPool.GetObjectStream(kVF_PNUV1, 4, 10, 10, 7, 0, 0);
        EXPECT_EQ(xT.SlotOf(pxWriter), rkCase.m_iWinner);
        EXPECT_EQ(xT.m_xRec.m_vxDraws.size(), rkCase.m_iDraws);
        EXPECT_EQ(xT.m_xPool.m_iOverflows, rkCase.m_iOverflows);
        EXPECT_EQ(xT.m_xPool.Slot(rkCase.m_iWinner).m_iMaterial, 7);
        xT.m_xPool.Release();
    }
}

TEST_F(RenderPoolTest, FrameStartForgetsAllButTheLastSixKeysAndStatsRollOver)
{
    Build(16, 100);
    for (int32_t i = 0; i < 16; ++i) {
        m_xPool.Slot(i).m_iMaterial = 50 + i;
        m_xPool.Slot(i).m_iFlagsLo = 1;
    }
    m_xPool.m_iOverflows = 3;
    m_xPool.m_iStreamsUsed = 4;
    m_xPool.ForgetKeys();
    for (int32_t i = 0; i < 16; ++i) {
        // Of 16 slots the first 10 lose their key, material -1 and flags 0, while 10 to 15 keep
        // theirs.
        EXPECT_EQ(m_xPool.Slot(i).m_iMaterial, i < 10 ? -1 : 50 + i) << i;
        EXPECT_EQ(m_xPool.Slot(i).m_iFlagsLo, i < 10 ? 0u : 1u) << i;
    }
    int32_t aiStats[3] = {};
    m_xPool.TakeStats(aiStats);
    EXPECT_EQ(aiStats[0], 4);
    EXPECT_EQ(aiStats[2], 3);
    // Taking the statistics also resets them, so a second call right away gives zeros.
    m_xPool.TakeStats(aiStats);
    EXPECT_EQ(aiStats[0] + aiStats[1] + aiStats[2], 0);
}

TEST_F(RenderPoolTest, DrawAllAppliesEachSlotsKeyAndUnlocksWriters)
{
    Build(15, 100);
    Write(kVF_PNUV1, 12, 5);
    // Slot 14 is left locked, so DrawAll has to unlock its writer before the 9 vertices can be
    // drawn.
    LockSlot(14, 9, 6);
    m_xPool.DrawAll();
    ASSERT_EQ(m_xRec.m_vxDraws.size(), 2u);
    EXPECT_EQ(m_xRec.m_vxDraws[0].second, 12u);
    EXPECT_EQ(m_xRec.m_vxDraws[1].second, 9u);
    EXPECT_FALSE(m_xPool.Slot(14).m_xWriter.IsLocked());
    EXPECT_EQ(m_xPool.Slot(0).m_iMaterial, -1);
    // Drawing a locked slot here is the normal end of the frame's work, not an overflow.
    EXPECT_EQ(m_xPool.m_iOverflows, 0);
}

TEST(SortedJobList, InsertKeepsTheNearestPairs)
{
    CSortedJobList xList;
    xList.SetCapacity(2);
    EXPECT_EQ(xList.Insert(5.0f), 0);
    EXPECT_EQ(xList.Insert(1.0f), 1);
    // The list is full and 7 is farther than both pairs, so it is turned away. The 5 that follows
    // only equals the farthest and is refused too.
    EXPECT_EQ(xList.Insert(7.0f), -1);
    EXPECT_EQ(xList.Insert(5.0f), -1);
    // 3 pushes out the pair at depth 5 and takes over its job number, 0, so job numbers stay below
    // the capacity.
    EXPECT_EQ(xList.Insert(3.0f), 0);
    ASSERT_EQ(xList.GetCount(), 2);
    EXPECT_EQ(xList.GetPair(0).m_fDepth, 1.0f);
    EXPECT_EQ(xList.GetPair(1).m_fDepth, 3.0f);
    EXPECT_EQ(xList.GetPair(1).m_iJob, 0);

    // A zero or negative capacity gives a list that refuses every pair.
    for (int32_t iCapacity : {0, -3}) {
        CSortedJobList xNone;
        xNone.SetCapacity(iCapacity);
        EXPECT_EQ(xNone.Insert(1.0f), -1);
        EXPECT_EQ(xNone.GetCount(), 0);
    }
    CSortedJobList xBig;
    xBig.SetCapacity(100000);
    EXPECT_EQ(xBig.GetCapacity(), CSortedJobList::kiMaxPairs);
}

TEST(SortedJobList, PairsStaySortedAndEqualDepthGoesInFront)
{
    CSortedJobList xList;
    xList.SetCapacity(512);
    const float afDepths[] = {4.0f, 2.0f, 9.0f, 2.0f, 7.0f, 2.0f, 0.5f, 9.0f, 3.0f};
    for (float fDepth : afDepths) {
        xList.Insert(fDepth);
    }
    ASSERT_EQ(xList.GetCount(), 9);
    for (int32_t i = 1; i < xList.GetCount(); ++i) {
        EXPECT_LE(xList.GetPair(i - 1).m_fDepth, xList.GetPair(i).m_fDepth) << i;
    }
    // The three 2.0 pairs: the last inserted lowest.
    EXPECT_EQ(xList.GetPair(1).m_iJob, 5);
    EXPECT_EQ(xList.GetPair(2).m_iJob, 3);
    EXPECT_EQ(xList.GetPair(3).m_iJob, 1);
}

namespace {

// Global because the callback is a plain function pointer and cannot carry a container of its own.
std::vector<std::pair<char, int32_t>> g_vxSortedDelivered;

void SortedJobsRecord(void* p_pOwner, int32_t p_iJob, CRenderJobStream*)
{
    // The owner pointer leads to a one-letter tag that names the list.
    g_vxSortedDelivered.emplace_back(*static_cast<char*>(p_pOwner), p_iJob);
}

}  // namespace

TEST(SortedJobList, MergeDeliversFarFirstTiesToTheLowerListAndEmptiesAll)
{
    static char s_cA = 'A';
    static char s_cB = 'B';
    std::vector<CSortedJobList> vxLists(2);
    vxLists[0].m_pOwner = &s_cA;
    vxLists[1].m_pOwner = &s_cB;
    for (CSortedJobList& rxList : vxLists) {
        rxList.m_pfCallback = SortedJobsRecord;
        rxList.SetCapacity(8);
    }
    vxLists[0].Insert(2.0f);   // A job 0
    vxLists[0].Insert(4.0f);   // A job 1
    vxLists[0].Insert(0.0f);   // A job 2: at the eye, still a job
    vxLists[1].Insert(4.0f);   // B job 0
    vxLists[1].Insert(-1.0f);  // B job 1: behind the eye, still a job
    g_vxSortedDelivered.clear();
    MergeSortedJobs(vxLists, nullptr);
    // Both lists have a job at 4.0, and the lower list goes first. Depths then fall through 2 and
    // 0 to -1.
    const std::vector<std::pair<char, int32_t>> vxWant = {{'A', 1}, {'B', 0}, {'A', 0}, {'A', 2}, {'B', 1}};
    EXPECT_EQ(g_vxSortedDelivered, vxWant);
    EXPECT_EQ(vxLists[0].GetCount(), 0);
    EXPECT_EQ(vxLists[1].GetCount(), 0);
    g_vxSortedDelivered.clear();
    // The first merge emptied the lists, so a second one delivers nothing.
    MergeSortedJobs(vxLists, nullptr);
    EXPECT_TRUE(g_vxSortedDelivered.empty());
}

namespace {

class RenderJobStreamTest : public RenderPoolTest
{
protected:
    bool Job(CRenderJobStream& p_rxJobs, int32_t p_iMaterial, uint32_t p_iVerts)
    {
        void* pV = nullptr;
        uint16_t* piI = nullptr;
        int32_t iBase = 0;
        // False means the job was refused and nothing was begun, so there is nothing to commit. A
        // successful commit need not draw; that usually waits for a flush.
        if (!p_rxJobs.BeginJob(kVF_PNUV1, 4, p_iMaterial, 0, 0, p_iVerts, p_iVerts, pV, piI, iBase)) {
            return false;
        }
        return p_rxJobs.Commit(0, 0);
    }
};

}  // namespace

TEST_F(RenderJobStreamTest, EqualKeysShareAChunkUnlessTheTextureKeyIsNone)
{
    Build(15, 100);
    // Materials 1 and 2 have different ids but equal keys, so their jobs merge into one draw of 4
    // + 4 vertices. Materials 3 and 4 also match, but with texture key -1 they are drawn apart.
    m_xMaterials.m_xKeys[1] = {0x55, 12};
    m_xMaterials.m_xKeys[2] = {0x55, 12};
    m_xMaterials.m_xKeys[3] = {0x55, -1};
    m_xMaterials.m_xKeys[4] = {0x55, -1};
    CRenderJobStream xJobs(&m_xPool, &m_xMaterials);
    ASSERT_TRUE(Job(xJobs, 1, 4));
    ASSERT_TRUE(Job(xJobs, 2, 4));
    xJobs.Flush();
    ASSERT_EQ(m_xRec.m_vxDraws.size(), 1u);
    EXPECT_EQ(m_xRec.m_vxDraws[0].second, 8u);

    m_xRec.m_vxDraws.clear();
    ASSERT_TRUE(Job(xJobs, 3, 4));
    ASSERT_TRUE(Job(xJobs, 4, 4));
    xJobs.Flush();
    EXPECT_EQ(m_xRec.m_vxDraws.size(), 2u);
    // Flush leaves no stream locked behind.
    for (int32_t i = 0; i < m_xPool.NumSlots(); ++i) {
        EXPECT_FALSE(m_xPool.Slot(i).m_xWriter.IsLocked());
    }
}

TEST_F(RenderJobStreamTest, OversizedJobFailsAndForceFlushDrawsAtCommit)
{
    Build(15, 100);
    CRenderJobStream xJobs(&m_xPool, &m_xMaterials);
    // 101 vertices can never fit a stream of 100, so the job fails outright instead of being
    // split.
    EXPECT_FALSE(Job(xJobs, 1, 101));
    EXPECT_TRUE(Job(xJobs, 1, 100 - 1));
    xJobs.Flush();
    m_xRec.m_vxDraws.clear();

    // The switches are shared by the whole program and must be put back. The checks in between are
    // EXPECTs, which do not leave the test, so the reset is reached.
    RenderSwitches().m_bJobStreamForceFlush = true;
    EXPECT_TRUE(Job(xJobs, 1, 4));
    EXPECT_EQ(m_xRec.m_vxDraws.size(), 1u);
    EXPECT_TRUE(Job(xJobs, 1, 4));
    EXPECT_EQ(m_xRec.m_vxDraws.size(), 2u);
    RenderSwitches().m_bJobStreamForceFlush = false;
    xJobs.Flush();
    // Each commit already drew its own job, so the flush has nothing to add.
    EXPECT_EQ(m_xRec.m_vxDraws.size(), 2u);
}

TEST_F(RenderJobStreamTest, SkipStreamedMeshesMakesFlushesDrawNothing)
{
    Build(15, 100);
    CRenderJobStream xJobs(&m_xPool, &m_xMaterials);
    RenderSwitches().m_bSkipStreamedMeshes = true;
    EXPECT_TRUE(Job(xJobs, 1, 4));
    xJobs.Flush();
    // Written straight to the pool, so the switch is tested on DrawAll as well as on the job
    // stream's flush.
    Write(kVF_PNUV1, 6, 2);
    m_xPool.DrawAll();
    // Reset before the checks, so that a failure cannot affect later tests.
    RenderSwitches().m_bSkipStreamedMeshes = false;
    EXPECT_TRUE(m_xRec.m_vxDraws.empty());
    // The streams were emptied all the same.
    for (int32_t i = 0; i < m_xPool.NumSlots(); ++i) {
        EXPECT_EQ(m_xPool.Slot(i).m_xStream->GetWrittenVertices(), 0u) << i;
    }
}

TEST_F(RenderJobStreamTest, ResetKeepsWrittenJobsForThePoolAndLeavesNothingLocked)
{
    Build(15, 100);
    CRenderJobStream xJobs(&m_xPool, &m_xMaterials);
    EXPECT_TRUE(Job(xJobs, 1, 4));
    // Reset lets go of the stream without drawing. The 4 vertices stay in their slot until DrawAll
    // picks them up.
    xJobs.Reset();
    EXPECT_EQ(xJobs.GetStream(), nullptr);
    EXPECT_TRUE(m_xRec.m_vxDraws.empty());
    m_xPool.DrawAll();
    ASSERT_EQ(m_xRec.m_vxDraws.size(), 1u);
    EXPECT_EQ(m_xRec.m_vxDraws[0].second, 4u);
}
