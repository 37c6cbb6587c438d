/*
 * Checks the bookkeeping between mesh instances and draw calls without a graphics device. The
 * instance table maps a key to a slot and limits how often a pass may take it, DrawKeys packs
 * material, textures and flags into two sortable words and picks a heap, and FlushDrawRecords()
 * turns sorted records into static draws and chunks of skinned indices. The flush talks to its
 * surroundings only through a sink, so a recording sink can log the calls, check their order and
 * simulate failures. CDsmRecordRig ties records, buffers and sink together.
 */
#include "veskCore/veskDrawRecord.h"
#include "veskCore/veskHeapAlloc.h"
#include "veskCore/veskMeshInstanceTable.h"
#include "veskCore/veskVertexFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// The third key word is the same in all tests; object, mesh, variant and format are what they
// vary.
CMeshInstanceDesc DsmKey(uintptr_t p_iObject, uintptr_t p_iMesh, uint32_t p_iVariant, int32_t p_iFormat = kVF_PNUV1)
{
    CMeshInstanceDesc xKey;
    xKey.m_aiKey[0] = p_iObject;
    xKey.m_aiKey[1] = p_iMesh;
    xKey.m_aiKey[2] = 3;
    xKey.m_iKey3 = p_iVariant;
    xKey.m_iFormat = p_iFormat;
    return xKey;
}

}  // namespace

TEST(MeshInstanceTable, LookupGivesTheIndexOncePerPassUnlessKeyWordZeroIsNull)
{
    CMeshInstanceTable xTable;
    const CMeshInstanceDesc xKey = DsmKey(0x1000, 0x2000, 1);
    // Lookup() has two negative answers: -1 for an unknown key and -2 for a key already given out
    // in this pass.
    EXPECT_EQ(xTable.Lookup(xKey, 1), -1);
    const int32_t iIndex = xTable.Add(xKey, 1);
    // Slots come 256 at a time and the highest is handed out first.
    EXPECT_EQ(iIndex, 255);
    EXPECT_EQ(xTable.NumSlots(), 256);
    // Adding in pass 1 does not use up that pass: the first lookup still gets the index, and only
    // the second is refused.
    EXPECT_EQ(xTable.Lookup(xKey, 1), iIndex);
    EXPECT_EQ(xTable.Lookup(xKey, 1), -2);
    EXPECT_EQ(xTable.Lookup(xKey, 2), iIndex);

    const CMeshInstanceDesc xNull = DsmKey(0, 0x2000, 1);
    const int32_t iNull = xTable.Add(xNull, 1);
    EXPECT_EQ(iNull, 254);
    // With key word zero null the once-per-pass limit does not apply, so the same pass gets the
    // index twice.
    EXPECT_EQ(xTable.Lookup(xNull, 3), iNull);
    EXPECT_EQ(xTable.Lookup(xNull, 3), iNull);
}

TEST(MeshInstanceTable, KeysDifferingInAnyWordAreDistinctAlsoInTheHighPointerBits)
{
    CMeshInstanceTable xTable;
    std::vector<CMeshInstanceDesc> vxKeys = {DsmKey(0x10, 0x20, 1), DsmKey(0x10, 0x20, 2), DsmKey(0x11, 0x20, 1),
                                             DsmKey(0x10, 0x21, 1), DsmKey(0x10, 0x20, 1, kVF_PNUV3)};
    if constexpr (sizeof(uintptr_t) == 8) {
        // Objects 4 GiB apart: equal low words.
        vxKeys.push_back(DsmKey(uintptr_t(uint64_t(1) << 32) | 0x10, 0x20, 1));
    }
    std::vector<int32_t> viIndices;
    for (const CMeshInstanceDesc& rkKey : vxKeys) {
        viIndices.push_back(xTable.Add(rkKey, 1));
    }
    for (size_t i = 0; i < vxKeys.size(); ++i) {
        // Pass 7 has not been used before, so -2 would mean that two keys share an entry.
        EXPECT_EQ(xTable.Lookup(vxKeys[i], 7), viIndices[i]) << i;
    }
    // Enough keys to fill buckets with several entries each.
    CMeshInstanceTable xMany;
    for (uint32_t i = 0; i < 2000; ++i) {
        // The object word alone makes each key unique; the variant merely cycles through 0, 1 and
        // 2.
        xMany.Add(DsmKey(0x1000 + 64 * i, 0x77, i % 3), 1);
    }
    for (uint32_t i = 0; i < 2000; ++i) {
        ASSERT_GE(xMany.Lookup(DsmKey(0x1000 + 64 * i, 0x77, i % 3), 1), 0) << i;
    }
    // 2000 keys need eight blocks of 256 slots, which is 2048.
    EXPECT_EQ(xMany.NumSlots(), 2048);
}

TEST(MeshInstanceTable, UntouchedInstancesAreGoneAfterTheFrame)
{
    CMeshInstanceTable xTable;
    const int32_t iKept = xTable.Add(DsmKey(0x10, 0x20, 1), 1);
    const int32_t iGone = xTable.Add(DsmKey(0x30, 0x20, 1), 1);
    // Only this instance is marked. Adding with pass 1 does not count as a touch in frame 1,
    // otherwise both would survive.
    xTable.Get(iKept)->m_iTouchFrame = 1;
    std::vector<const CMeshInstance*> vpkReleased;
    // The callback runs for each instance being removed. Only the number of stored pointers is
    // used afterwards, as the slots behind them are empty by then.
    xTable.RemoveUntouched(1, [&](CMeshInstance& p_rxInst) { vpkReleased.push_back(&p_rxInst); });
    ASSERT_EQ(vpkReleased.size(), 1u);
    EXPECT_EQ(xTable.Lookup(DsmKey(0x30, 0x20, 1), 5), -1);
    EXPECT_EQ(xTable.Lookup(DsmKey(0x10, 0x20, 1), 5), iKept);
    EXPECT_EQ(xTable.Get(iGone), nullptr);
    EXPECT_EQ(xTable.NumInUse(), 1);
    // The freed slot is handed out again.
    EXPECT_EQ(xTable.Add(DsmKey(0x50, 0x20, 1), 2), iGone);
    EXPECT_EQ(xTable.Get(-1), nullptr);
    // One block has slots 0 to 255, so 256 is the first index past the end.
    EXPECT_EQ(xTable.Get(256), nullptr);
}

TEST(MeshInstanceTable, MatrixChangesBelowAThousandthAreIgnored)
{
    struct SCase
    {
        float m_fDelta;
        bool m_bChanged;
    };
    // Both signs are tried so that a comparison without the absolute value would fail, and 1.0e30f
    // shows that a huge difference is still seen as a change.
    const SCase axCases[] = {{0.0f, false},  {0.0005f, false}, {-0.0005f, false},
                             {0.002f, true}, {-0.002f, true},  {1.0e30f, true}};
    for (const SCase& rkCase : axCases) {
        float afStored[16] = {};
        float afGiven[16] = {};
        for (int32_t i = 0; i < 16; ++i) {
            afStored[i] = afGiven[i] = float(i) * 0.25f;
        }
        // Entry 13 starts at 3.25 in both matrices, and it is the only one that differs, so a
        // single entry is enough to report a change.
        afGiven[13] += rkCase.m_fDelta;
        EXPECT_EQ(CMeshInstanceTable::IsMatrixChanged(afStored, afGiven), rkCase.m_bChanged) << rkCase.m_fDelta;
    }
}

TEST(DrawKeys, QueueKeyRules)
{
    struct SCase
    {
        const char* m_pkName;
        int32_t m_iMaterial;
        uint64_t m_iMaterialKey;
        uint32_t m_iFlagsLo, m_iFlagsHi;
        int32_t m_iPass;
        uint64_t m_iWantState;
        uint64_t m_iWantTexture;
    };
    // Textures 5, 6, none.
    const uint64_t iTex = 5 | (uint64_t(6) << 20) | (uint64_t(0xFFFFF) << 40);
    // Material 1 has no bits within 0x0E000000, so the rows using it show the material key and
    // flags alone. Example: 0xF30050C0 under the mask 0x0EFFAFFF leaves 0x020000C0, and dropping
    // bits 6 and 7 gives 0x02000000. In pass 6 the second texture field becomes none; the third
    // was none already.
    const SCase axCases[] = {
        {"id bits 0x0E000000 only", 0x7F000001, 0, 0, 0, 1, 0x0E000000, iTex},
        {"high word keeps 0xFFFFFF00", 1, uint64_t(0xABCDEFFFu) << 32, 0, 0, 1, uint64_t(0xABCDEF00u) << 32, iTex},
        {"bit 3 keeps 0xFFFFFF0F", 1, uint64_t(0xABCDEFFFu) << 32, 0x8, 0, 1, (uint64_t(0xABCDEF0Fu) << 32) | 0x8,
         iTex},
        {"bit 0 sets bit 1 and goes", 1, 0x1, 0, 0, 1, 0x2, iTex},
        {"bits 6, 7 and the 0x0EFFAFFF mask", 1, 0xF30050C0, 0, 0, 1, 0x02000000, iTex},
        {"flags are ORed in", 1, 0x20, 0x4, 0x100, 1, (uint64_t(0x100) << 32) | 0x24, iTex},
        {"pass 6 drops texture 2 and bit 4", 1, 0x10, 0, 0, 6, 0,
         5 | (uint64_t(0xFFFFF) << 20) | (uint64_t(0xFFFFF) << 40)},
        {"bit 4 stays outside pass 6", 1, 0x10, 0, 0, 5, 0x10, iTex},
    };
    const int32_t aiTextures[3] = {5, 6, -1};
    for (const SCase& rkCase : axCases) {
        uint64_t iState = 0;
        uint64_t iTexture = 0;
        DrawKeys::Make(rkCase.m_iMaterial, rkCase.m_iMaterialKey, aiTextures, rkCase.m_iFlagsLo, rkCase.m_iFlagsHi,
                       rkCase.m_iPass, iState, iTexture);
        EXPECT_EQ(iState, rkCase.m_iWantState) << rkCase.m_pkName;
        EXPECT_EQ(iTexture, rkCase.m_iWantTexture) << rkCase.m_pkName;
    }
    EXPECT_EQ(DrawKeys::TextureOf(iTex, 0), 5);
    // The field value 0xFFFFF comes back as -1, the same value Make() was given for a missing
    // texture.
    EXPECT_EQ(DrawKeys::TextureOf(iTex, 2), -1);
}

TEST(DrawKeys, HeapRoutingAndThePassesThatDrawHeapFour)
{
    EXPECT_EQ(DrawKeys::HeapForFormat(kVF_PNUV1, 1, 0, true), 0);
    EXPECT_EQ(DrawKeys::HeapForFormat(kVF_PNUV3, 1, 0, true), 1);
    EXPECT_EQ(DrawKeys::HeapForFormat(kVF_PNM4DUV2, 1, 0, true), 3);
    // Heap 4 needs three things at once here: a second argument that is not negative, flag 0x4 and
    // a true last argument. Each of the next three lines takes one away and lands in heap 2.
    EXPECT_EQ(DrawKeys::HeapForFormat(kVF_PNDUV2, 1, 0x4, true), 4);
    EXPECT_EQ(DrawKeys::HeapForFormat(kVF_PNDUV2, 1, 0x4, false), 2);
    EXPECT_EQ(DrawKeys::HeapForFormat(kVF_PNDUV2, 1, 0x0, true), 2);
    EXPECT_EQ(DrawKeys::HeapForFormat(kVF_PNDUV2, -1, 0x4, true), 2);
    // This format belongs to no heap, so a caller must check for -1 before using the result as an
    // index.
    EXPECT_EQ(DrawKeys::HeapForFormat(kVF_PD, 1, 0, true), -1);
    for (int32_t iPass = 0; iPass < 8; ++iPass) {
        // Heap 4 is drawn at the end of passes 0 and 6 only, but is also reset at the start of
        // pass 1. Heap 2 is drawn in each pass.
        EXPECT_EQ(DrawKeys::EndPassDrawsHeap(iPass, 4), iPass == 0 || iPass == 6) << iPass;
        EXPECT_TRUE(DrawKeys::EndPassDrawsHeap(iPass, 2));
        EXPECT_EQ(DrawKeys::BeginPassResetsHeap(iPass, 4), iPass <= 1 || iPass == 6) << iPass;
    }
}

TEST(DrawKeys, SortOrderIsPageSkeletonTextureState)
{
    // Invented addresses: sorting may compare them but must not follow them.
    const CVertexHeapPage* pkP1 = reinterpret_cast<const CVertexHeapPage*>(uintptr_t(0x1000));
    const CVertexHeapPage* pkP2 = reinterpret_cast<const CVertexHeapPage*>(uintptr_t(0x2000));
    std::vector<CDrawRecord> vxRecords(6);
    const struct
    {
        const CVertexHeapPage* m_pkPage;
        int32_t m_iSkeleton;
        uint64_t m_iTex, m_iState;
    } axSpec[] = {{pkP2, -1, 0, 0}, {pkP1, 2, 1, 1}, {pkP1, -1, 9, 0},
                  {pkP1, 2, 1, 0},  {pkP1, 2, 0, 5}, {pkP1, -1, 0xFFFFFFFFFFFull, 0}};
    std::vector<CDrawRecord*> vpxSorted;
    for (size_t i = 0; i < vxRecords.size(); ++i) {
        vxRecords[i].m_pkPage = axSpec[i].m_pkPage;
        vxRecords[i].m_iSkeleton = axSpec[i].m_iSkeleton;
        vxRecords[i].m_iTextureKey = axSpec[i].m_iTex;
        vxRecords[i].m_iStateKey = axSpec[i].m_iState;
        // Holds the original position, from which the sorted order is read back below.
        vxRecords[i].m_iInstance = int32_t(i);
        vpxSorted.push_back(&vxRecords[i]);
    }
    DrawKeys::Sort(vpxSorted);
    std::vector<int32_t> viOrder;
    for (const CDrawRecord* pkRecord : vpxSorted) {
        viOrder.push_back(pkRecord->m_iInstance);
    }
    // Page 0x1000 comes first. Within it skeleton -1 leads with texture keys 9 and then the large
    // one (2, 5), then skeleton 2 with texture 0 (4) and texture 1 in states 0 and 1 (3, 1).
    // Record 4 precedes record 3 despite its higher state, as the texture counts first. Page
    // 0x2000 closes with 0.
    EXPECT_EQ(viOrder, (std::vector<int32_t>{2, 5, 4, 3, 1, 0}));
}

namespace {

// Records what a sorted pass draws; buffers come from a table by instance.
class CDsmRecordingSink : public IDrawRecordSink
{
public:
    const CVertexHeapAlloc* BufferOf(const CDrawRecord& p_krRecord) override
    {
        const size_t iAt = size_t(p_krRecord.m_iInstance);
        // Null tells the flush that the record has no buffer.
        return iAt < m_vpkBuffers.size() ? m_vpkBuffers[iAt] : nullptr;
    }
    void ApplyKeys(uint64_t, uint64_t p_iStateKey) override
    {
        // Only the state key is logged, so the expected logs say nothing about texture keys.
        m_vsLog.push_back("keys " + std::to_string(p_iStateKey));
    }
    void DrawStatic(const CDrawRecord& p_krRecord, const CVertexHeapAlloc&) override
    {
        m_vsLog.push_back("static " + std::to_string(p_krRecord.m_iInstance));
    }
    bool BeginChunk() override
    {
        // Catches a chunk that is opened while the previous one is still open.
        EXPECT_FALSE(m_bLocked);
        m_bLocked = true;
        return !m_bFailLock;
    }
    void CopyIndices(const CVertexHeapAlloc& p_krBuffer, uint32_t p_iOffset) override
    {
        EXPECT_TRUE(m_bLocked);
        EXPECT_LE(p_iOffset + uint32_t(p_krBuffer.m_iIndexCount), uint32_t(DrawKeys::kiChunkIndices));
        // Keeps the end of the latest copy as the chunk's fill level. This is right only while
        // copies are placed one after another at rising offsets.
        m_iChunkUsed = p_iOffset + uint32_t(p_krBuffer.m_iIndexCount);
    }
    void EndChunk() override
    {
        m_bLocked = false;
        m_viChunkSizes.push_back(m_iChunkUsed);
        m_iChunkUsed = 0;
    }
    bool UploadBones(int32_t p_iSkeleton, const float*) override
    {
        // Logged before the result is known, so a failed upload appears in the log too.
        m_vsLog.push_back("bones " + std::to_string(p_iSkeleton));
        return p_iSkeleton != m_iBadSkeleton;
    }
    void DrawRun(const CChunkRun& p_krRun, int32_t p_iRun, int32_t p_iRuns) override
    {
        // Runs may be drawn only after EndChunk(), when the index buffer is no longer locked.
        EXPECT_FALSE(m_bLocked);
        EXPECT_GE(p_iRun, 0);
        EXPECT_LT(p_iRun, p_iRuns);
        m_vsLog.push_back("run " + std::to_string(p_krRun.m_iSkeleton) + " " + std::to_string(p_krRun.m_iIndexCount));
    }

    std::vector<const CVertexHeapAlloc*> m_vpkBuffers;
    std::vector<std::string> m_vsLog;
    std::vector<uint32_t> m_viChunkSizes;
    uint32_t m_iChunkUsed = 0;
    bool m_bLocked = false;
    bool m_bFailLock = false;
    // The default matches none of the skeletons used in the tests, so uploads succeed unless a
    // test sets it.
    int32_t m_iBadSkeleton = -100;
};

struct CDsmRecordRig
{
    CDsmRecordRig() { m_xPage = std::make_unique<CVertexHeapPage>(&m_xHeap, nullptr, 65534, 98301); }
    // One record with its own buffer of p_iIndices indices.
    void Add(int32_t p_iSkeleton, uint32_t p_iIndices, uint64_t p_iState = 0)
    {
        // The instance number equals the position in the sink's buffer list, which is how
        // BufferOf() finds the buffer again.
        const int32_t iInstance = int32_t(m_vxRecords.size());
        m_vpxAllocs.push_back(std::make_unique<CVertexHeapAlloc>(m_xPage.get(), 0, 3, 0, int32_t(p_iIndices)));
        m_xSink.m_vpkBuffers.push_back(m_vpxAllocs.back().get());
        CDrawRecord xRecord;
        xRecord.m_iInstance = iInstance;
        xRecord.m_iSkeleton = p_iSkeleton;
        xRecord.m_iStateKey = p_iState;
        xRecord.m_pkPage = m_xPage.get();
        m_vxRecords.push_back(xRecord);
    }
    CDrawRecordCounts Flush()
    {
        // Pointers are taken only now because adding records may move the vector's contents. The
        // records are not sorted here: tests must add them in the order in which they are to be
        // drawn.
        std::vector<CDrawRecord*> vpxSorted;
        for (CDrawRecord& rxRecord : m_vxRecords) {
            vpxSorted.push_back(&rxRecord);
        }
        CDrawRecordCounts xCounts;
        FlushDrawRecords(vpxSorted, m_xSink, true, true, xCounts);
        return xCounts;
    }

    // The order of these members matters. They are destroyed in reverse, so the allocations go
    // before the page they were made with, and the page before its heap.
    CVertexHeap m_xHeap;
    std::unique_ptr<CVertexHeapPage> m_xPage;
    std::vector<std::unique_ptr<CVertexHeapAlloc>> m_vpxAllocs;
    std::vector<CDrawRecord> m_vxRecords;
    CDsmRecordingSink m_xSink;
};

}  // namespace

TEST(DrawRecordFlush, SkinnedStretchIsSplitIntoChunksOfAtMost98301Indices)
{
    CDsmRecordRig xRig;
    // 5 x 30000 indices of one skeleton: 90000 + 60000 in two chunks.
    for (int32_t i = 0; i < 5; ++i) {
        // Three records make 90000 indices, and a fourth would make 120000, above the limit of
        // 98301. Records are not split, so the chunk closes at 90000 and the other two form the
        // second.
        xRig.Add(1, 30000);
    }
    const CDrawRecordCounts xCounts = xRig.Flush();
    EXPECT_EQ(xCounts.m_iChunks, 2);
    EXPECT_EQ(xRig.m_xSink.m_viChunkSizes, (std::vector<uint32_t>{90000, 60000}));
    for (uint32_t iSize : xRig.m_xSink.m_viChunkSizes) {
        EXPECT_LE(iSize, 98301u);
    }
    // Bones are uploaded once: the second chunk continues the skeleton.
    EXPECT_EQ(std::count(xRig.m_xSink.m_vsLog.begin(), xRig.m_xSink.m_vsLog.end(), "bones 1"), 1);
}

TEST(DrawRecordFlush, RunsBreakOnSkeletonAndStateAndStaticRecordsEndTheStretch)
{
    CDsmRecordRig xRig;
    xRig.Add(-1, 6);
    xRig.Add(1, 6);
    xRig.Add(1, 9);
    xRig.Add(2, 3);
    xRig.Add(2, 3, 7);
    xRig.Add(-1, 3);
    xRig.Add(3, 12);
    const CDrawRecordCounts xCounts = xRig.Flush();
    // Records 1 and 2 share skeleton and state and merge into one run of 6 + 9 = 15 indices.
    // Records 3 and 4 share skeleton 2 but not the state, so there are two runs but one bone
    // upload. Keys appear only when the state differs from the last one applied, which is why "run
    // 1 15" has none before it.
    const std::vector<std::string> vsWant = {"keys 0", "static 0", "bones 1", "run 1 15", "bones 2", "run 2 3",
                                             "keys 7", "run 2 3",  "keys 0",  "static 5", "bones 3", "run 3 12"};
    EXPECT_EQ(xRig.m_xSink.m_vsLog, vsWant);
    EXPECT_EQ(xCounts.m_iStatic, 2);
    // Counts runs and not records: five skinned records make four draws.
    EXPECT_EQ(xCounts.m_iSkinned, 4);
    EXPECT_EQ(xCounts.m_iChunks, 2);
}

TEST(DrawRecordFlush, HostileRecordsAreSkippedWithoutOverrun)
{
    CDsmRecordRig xRig;
    xRig.Add(-1, 6);
    // Changed after Add(), through the same object the sink points to, so the flush sees it.
    xRig.m_vpxAllocs.back()->m_iFirstIndex = -1;  // no range
    xRig.Add(1, 98302);                           // larger than a chunk
    // A valid record between the faulty ones shows that the flush carries on after a skip.
    xRig.Add(1, 6);
    xRig.Add(5, 6);  // its bones cannot be uploaded
    xRig.Add(-1, 6);
    // Removes only the sink's pointer; the rig still owns the allocation.
    xRig.m_xSink.m_vpkBuffers.back() = nullptr;  // no buffer
    xRig.m_xSink.m_iBadSkeleton = 5;
    const CDrawRecordCounts xCounts = xRig.Flush();
    // Skipped static records apply no keys, so the log starts with the bones. "bones 5" is the
    // failed upload, and no run follows it.
    const std::vector<std::string> vsWant = {"bones 1", "keys 0", "run 1 6", "bones 5"};
    EXPECT_EQ(xRig.m_xSink.m_vsLog, vsWant);
    EXPECT_EQ(xCounts.m_iStatic, 0);
    EXPECT_EQ(xCounts.m_iSkinned, 1);

    CDsmRecordRig xNoLock;
    xNoLock.Add(1, 6);
    xNoLock.Add(-1, 6);
    xNoLock.m_xSink.m_bFailLock = true;
    xNoLock.Flush();
    // When the chunk cannot be locked the skinned record is dropped, without bones or a run, and
    // the static one after it is still drawn.
    EXPECT_EQ(xNoLock.m_xSink.m_vsLog, (std::vector<std::string>{"keys 0", "static 1"}));
}
