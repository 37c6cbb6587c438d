// The actor's records: the body of every stored version, the current one
// byte for byte, link entries and presets, and hostile bodies that must
// end in a refusal without a crash, an overrun or unbounded memory.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnActorPreset.h"
#include "clnSeq/clnItemFlags.h"
#include "clnSeq/clnItemLink.h"
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace seqtest;

namespace {

// A hero and a sequence for the record tests. The actor is added on demand, and m_xObjs stands
// before m_xHero because the constructor calls it to make the handle.
struct ActRecordBench
{
    ActRecordBench() : m_xHero(m_xObjs.Add("hero", 1)) {}
    // Calls AddActor every time and does not look up an earlier actor. The tests call it once per
    // bench and reach the actor later through GetActor(0).
    CActor& Actor() { return *m_pxSequence->AddActor(m_xObjs.GetGuid(m_xHero)); }

    SeqHost m_xHost;
    FakeObjs m_xObjs;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
    CClntHndl m_xHero;
};

// Runs p_fnWrite on an archive over a memory stream and returns the bytes. The check that the
// archive is still writing catches a record function that closed it halfway, which would otherwise
// pass as a short result.
template <class F>
std::vector<uint8_t> ActWritten(F p_fnWrite)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    p_fnWrite(xArc);
    EXPECT_TRUE(xArc.Writing());
    return xStream.m_viBytes;
}

// The outcome of one body read. m_bWhole is what DoYArc returned, and m_iMode shows whether the
// archive was closed on the way, which is how a refused body is recognised. The defaults describe
// a failed read.
struct ActReadResult
{
    bool m_bWhole = false;
    int32_t m_iMode = YArc::kiClosed;
    int32_t m_iBytes = 0;
};

// Reads one body into an existing actor, replacing what it held. The mode and byte count are taken
// after DoYArc and before the archive goes away.
ActReadResult ActReadBody(CActor& p_rxActor, std::vector<uint8_t> p_viBytes)
{
    tltest::ByteStream xStream(std::move(p_viBytes));
    YArc xArc;
    xArc.OpenRead(&xStream);
    ActReadResult xResult;
    xResult.m_bWhole = p_rxActor.DoYArc(xArc);
    xResult.m_iMode = xArc.GetMode();
    xResult.m_iBytes = xArc.GetByteCount();
    return xResult;
}

// Appends the value's bytes as they lie in memory, so the type decides the width. Callers name it
// explicitly where a literal alone would leave it open, and it must be a plain type without
// pointers.
template <class T>
void ActPut(std::vector<uint8_t>& p_rviBytes, T p_xValue)
{
    const uint8_t* pkBytes = reinterpret_cast<const uint8_t*>(&p_xValue);
    p_rviBytes.insert(p_rviBytes.end(), pkBytes, pkBytes + sizeof p_xValue);
}

// Text is stored as a 32-bit count that includes the closing zero, then the characters. "Hero"
// takes 4 + 5 = 9 bytes and an empty text still takes 5.
void ActPutText(std::vector<uint8_t>& p_rviBytes, const char* p_pkText)
{
    const uint32_t iCount = static_cast<uint32_t>(std::strlen(p_pkText)) + 1;
    ActPut(p_rviBytes, iCount);
    p_rviBytes.insert(p_rviBytes.end(), p_pkText, p_pkText + iCount);
}

// The embedded flag item (version 0: no base fields) and link item.
void ActPutEmbedded(std::vector<uint8_t>& p_rviBytes)
{
    // The block is 64 bytes long: 16 here, then 8, 4, 16, 8 and 12. Nothing in it states its
    // length, so a field of the wrong width shifts everything that follows.
    for (uint32_t iWord : {0u, 1u, 0u, 0u}) {
        ActPut(p_rviBytes, iWord);
    }
    ActPut<int32_t>(p_rviBytes, -1);
    ActPut<int32_t>(p_rviBytes, -1);
    ActPut<uint32_t>(p_rviBytes, 1);
    p_rviBytes.insert(p_rviBytes.end(), 16, 0x22);
    ActPut(p_rviBytes, 0.0f);
    ActPut(p_rviBytes, 0.0f);
    ActPut<uint32_t>(p_rviBytes, 0);
    ActPut<uint32_t>(p_rviBytes, 0);
    ActPut<uint32_t>(p_rviBytes, 0);
}

// The query record: version, region, class, owner, level and a last text, 4 + 22 + 9 + 8 + 5 = 48
// bytes. Owner 4 differs from the placement's owner 6 in the version 9 body, so a mix-up of the
// two would show.
void ActPutQuery(std::vector<uint8_t>& p_rviBytes)
{
    ActPut<uint32_t>(p_rviBytes, 0);
    ActPutText(p_rviBytes, "UniqueWorldRegion");
    ActPutText(p_rviBytes, "Hero");
    ActPut<int32_t>(p_rviBytes, 4);
    ActPut<int32_t>(p_rviBytes, -1);
    ActPutText(p_rviBytes, "");
}

// Position x, y, z, then rotation x, y, z, w: seven floats, 28 bytes. The three position values
// differ, so a swapped axis is noticed.
void ActPutPosRot(std::vector<uint8_t>& p_rviBytes)
{
    for (float fValue : {5.0f, 6.0f, 7.0f, 0.0f, 0.0f, 0.6f, 0.8f}) {
        ActPut(p_rviBytes, fValue);
    }
}

TEST(SeqActorRecord, OlderBodyVersionsReadTheirOwnFields)
{
    ActRecordBench xBench;
    {
        // Version 9: separate start fields, the editor flags, no placement.
        CActor& rxActor = xBench.Actor();
        std::vector<uint8_t> viBody;
        ActPut<uint32_t>(viBody, 9);
        // The item count, zero here; it follows the version directly in this body.
        ActPut<uint32_t>(viBody, 0);
        ActPutEmbedded(viBody);
        ActPutQuery(viBody);
        ActPutPosRot(viBody);
        ActPut(viBody, 2.5f);
        ActPut<int32_t>(viBody, 6);
        ActPut<uint32_t>(viBody, 0);
        // The size is taken before one more word is appended. The read must stop at exactly iSize
        // and leave that word alone, which catches a version that reads a field too many.
        const size_t iSize = viBody.size();
        ActPut<uint32_t>(viBody, 0xDEADBEEF);
        const ActReadResult xRead = ActReadBody(rxActor, viBody);
        EXPECT_TRUE(xRead.m_bWhole);
        EXPECT_EQ(xRead.m_iMode, YArc::kiReading);
        EXPECT_EQ(xRead.m_iBytes, static_cast<int32_t>(iSize));
        EXPECT_EQ(rxActor.GetPlacement().m_vPos.y, 6.0f);
        EXPECT_EQ(rxActor.GetPlacement().m_xRot.w, 0.8f);
        EXPECT_EQ(rxActor.GetPlacement().m_fScale, 2.5f);
        EXPECT_EQ(rxActor.GetPlacement().m_iOwner, 6);
        EXPECT_EQ(rxActor.GetQuery().m_iOwner, 4);
        // Comes from the last word of the body, written as 0.
        EXPECT_FALSE(rxActor.GetEditorVisible());
    }
    for (const uint32_t iVersion : {0u, 1u}) {
        // Versions 0 and 1: seven dropped words, the items, nothing more.
        CActor& rxActor = *xBench.m_pxSequence->GetActor(0);
        std::vector<uint8_t> viBody;
        ActPut(viBody, iVersion);
        for (int32_t i = 0; i < 7; ++i) {
            // Non-zero filler: a reader that dropped one word too few would take 0x7777 for the
            // item count and ask for 30,583 items.
            ActPut<uint32_t>(viBody, 0x7777);
        }
        ActPut<uint32_t>(viBody, 0);
        const ActReadResult xRead = ActReadBody(rxActor, viBody);
        EXPECT_EQ(xRead.m_iMode, YArc::kiReading);
        // The whole body must be used up: 4 + 28 + 4 = 36 bytes.
        EXPECT_EQ(xRead.m_iBytes, static_cast<int32_t>(viBody.size()));
    }
    {
        // Version 3: X, position and rotation, and three dropped words for X <= 2.
        CActor& rxActor = *xBench.m_pxSequence->GetActor(0);
        std::vector<uint8_t> viBody;
        ActPut<uint32_t>(viBody, 3);
        ActPut<uint32_t>(viBody, 0);
        // This is the X of the comment above. 2 is the highest value with the dropped words behind
        // it, so the 12 filler bytes belong to the body and the count comes to 4 + 4 + 4 + 28 + 12
        // = 52.
        ActPut<uint32_t>(viBody, 2);
        ActPutPosRot(viBody);
        viBody.insert(viBody.end(), 12, 0x33);
        const ActReadResult xRead = ActReadBody(rxActor, viBody);
        EXPECT_EQ(xRead.m_iBytes, static_cast<int32_t>(viBody.size()));
        EXPECT_EQ(rxActor.GetPlacement().m_vPos.z, 7.0f);
    }
}

// A body of the current version with a flag item, a link item, link
// entries two deep and a start link.
std::vector<uint8_t> ActCurrentBody(ActRecordBench& p_rxBench, CActor& p_rxActor)
{
    auto pxFlags = std::make_unique<CItemFlags>();
    pxFlags->SetStart(1.0f, false);
    pxFlags->SetMode(YStr("Helmet"), SeqFlagEntry::kiDisabled);
    pxFlags->SetAge(2);
    // The actor takes over the item and pxFlags is empty afterwards, so all its fields are set
    // first.
    p_rxActor.AddItem(std::move(pxFlags));
    auto pxLink = std::make_unique<CItemLink>();
    pxLink->SetStart(2.0f, false);
    pxLink->SetLink(Code("Lnk1"), YStr("gfx_3"));
    p_rxActor.AddItem(std::move(pxLink));
    // This is the link item embedded in the actor, stored apart from the one just added to the
    // item list.
    p_rxActor.GetLinkItem().SetLink(Code("Lnk2"), YStr("Clear"));
    SeqStartPlacement& rxPlace = p_rxActor.GetPlacement();
    rxPlace.m_dwStartLink = Code("Lnk2");
    rxPlace.m_vxEntries.resize(1);
    rxPlace.m_vxEntries[0].m_iKind = SeqPresetEntry::kiLinkedObj;
    rxPlace.m_vxEntries[0].m_sChildClass = "Rider";
    // A child inside an entry makes the writer and the reader go down one level.
    rxPlace.m_vxEntries[0].m_vxChildren.resize(1);
    rxPlace.m_vxEntries[0].m_vxChildren[0].m_sGfxSet = "gfx_4";
    (void)p_rxBench;
    return ActWritten([&](YArc& p_rxArc) { p_rxActor.DoYArc(p_rxArc); });
}

// Writes one actor, reads the bytes into another and writes that one again. Equal bytes cover the
// fields that no check names. The second actor has its own name and GUID, which do not disturb the
// comparison because they travel in the header record.
TEST(SeqActorRecord, TheCurrentBodyReadsBackByteForByte)
{
    ActRecordBench xBench;
    const CClntHndl xOther = xBench.m_xObjs.Add("other", 2);
    const std::vector<uint8_t> viFirst = ActCurrentBody(xBench, xBench.Actor());
    CActor& rxOther = *xBench.m_pxSequence->AddActor(xBench.m_xObjs.GetGuid(xOther));
    const ActReadResult xRead = ActReadBody(rxOther, viFirst);
    EXPECT_TRUE(xRead.m_bWhole);
    EXPECT_EQ(xRead.m_iMode, YArc::kiReading);
    ASSERT_EQ(rxOther.NumItems(), 2);
    // Items made by the reader must point to the actor that read them.
    EXPECT_EQ(rxOther.GetItem(0)->GetActor(), &rxOther);
    EXPECT_EQ(rxOther.GetPlacement().m_vxEntries[0].m_vxChildren[0].m_sGfxSet, YStr("gfx_4"));
    EXPECT_EQ(ActWritten([&](YArc& p_rxArc) { rxOther.DoYArc(p_rxArc); }), viFirst);

    const std::vector<uint8_t> viHeader = ActWritten([&](YArc& p_rxArc) { rxOther.DoYArcHeader(p_rxArc); });
    const std::vector<uint8_t> viQuery = ActWritten([&](YArc& p_rxArc) { rxOther.DoYArcQuery(p_rxArc); });
    CActor& rxThird = *xBench.m_pxSequence->AddActor(xBench.m_xObjs.GetGuid(xBench.m_xObjs.Add("third", 3)));
    tltest::ByteStream xStream(viHeader);
    YArc xArc;
    xArc.OpenRead(&xStream);
    // Reading a header replaces the actor's name and GUID: the actor added for "third" now answers
    // as "other".
    rxThird.DoYArcHeader(xArc);
    EXPECT_EQ(rxThird.GetName(), YStr("other"));
    EXPECT_EQ(rxThird.GetGuid(), xBench.m_xObjs.GetGuid(xOther));
    EXPECT_EQ(ActWritten([&](YArc& p_rxArc) { rxThird.DoYArcHeader(p_rxArc); }), viHeader);
    // Version, region (4 + 17 + 1), class (4 + 4 + 1), owner with level, and an empty text of 4 +
    // 1: 48 bytes.
    EXPECT_EQ(viQuery.size(), 4u + 22u + 9u + 8u + 5u);
}

TEST(SeqActorRecord, HostileBodiesAreRefusedWithoutCrashOrOverrun)
{
    ActRecordBench xBench;
    const std::vector<uint8_t> viGood = ActCurrentBody(xBench, xBench.Actor());
    CActor& rxActor = *xBench.m_pxSequence->AddActor(xBench.m_xObjs.GetGuid(xBench.m_xObjs.Add("victim", 2)));
    tltest::CLogCapture xLog;
    // Tries every shorter length, from no bytes up to one byte less than the whole, so the body
    // ends once inside or before each field. Each cut must leave the archive closed.
    for (size_t iCut = 0; iCut < viGood.size(); ++iCut) {
        // The same actor is used for all cuts, so each read also starts from whatever the previous
        // one left behind.
        const ActReadResult xRead = ActReadBody(rxActor, std::vector<uint8_t>(viGood.begin(), viGood.begin() + iCut));
        EXPECT_EQ(xRead.m_iMode, YArc::kiClosed) << iCut;
        // The body holds two items. More than two would mean that items of earlier reads pile up.
        EXPECT_LE(rxActor.NumItems(), 2);
    }

    std::vector<uint8_t> viHuge;
    ActPut<uint32_t>(viHuge, 13);
    // Announces 2,147,483,647 items with no data behind them. The read has to fail at the first
    // missing item and must not set aside memory for the announced number.
    ActPut<uint32_t>(viHuge, 0x7FFFFFFF);
    EXPECT_EQ(ActReadBody(rxActor, viHuge).m_iMode, YArc::kiClosed);
    // Items from the cuts before are gone as well: the list is emptied even if the new body brings
    // nothing.
    EXPECT_EQ(rxActor.NumItems(), 0);

    // An unknown kind after one good item: the item stays, the body stops.
    std::vector<uint8_t> viUnknown(viGood.begin(), viGood.begin() + 8);
    // Bytes 0 to 3 are the version and bytes 4 to 7 the item count. Byte 4 is its lowest, so the
    // body announces two items: the good one and the unknown one.
    viUnknown[4] = 2;
    const std::vector<uint8_t> viFlags = ActWritten([&](YArc& p_rxArc) {
        // Each item is preceded by its kind, and 8 is the one for a flag item.
        int32_t iKind = 8;
        ::DoYArc(p_rxArc, iKind);
        CItemFlags xItem;
        xItem.DoYArc(p_rxArc);
    });
    viUnknown.insert(viUnknown.end(), viFlags.begin(), viFlags.end());
    // An unknown kind tells nothing about the length of its data, so the reader cannot step over
    // it and has to stop.
    ActPut<int32_t>(viUnknown, 42);
    const ActReadResult xRead = ActReadBody(rxActor, viUnknown);
    EXPECT_FALSE(xRead.m_bWhole);
    EXPECT_EQ(rxActor.NumItems(), 1);
    EXPECT_TRUE(xLog.Has("actor 'victim': item kind 42 ends the body"));

    // Link entries nested 1,000 deep: refused at 32.
    std::vector<uint8_t> viDeep;
    // An entry list starts with its count. Each round below writes one entry whose last word is a
    // child count of 1, which opens the next level, so the bytes describe a single chain.
    ActPut<uint32_t>(viDeep, 1);
    for (int32_t i = 0; i < 1000; ++i) {
        for (uint32_t iWord : {1u, 1u, 0u}) {
            ActPut(viDeep, iWord);
        }
        ActPutText(viDeep, "");
        ActPut<uint32_t>(viDeep, 1);
        viDeep.insert(viDeep.end(), 16, 0);
        ActPutText(viDeep, "");
        viDeep.insert(viDeep.end(), 17, 0);
        ActPut<uint32_t>(viDeep, 1);
    }
    std::vector<SeqPresetEntry> vxEntries;
    tltest::ByteStream xStream(viDeep);
    YArc xArc;
    xArc.OpenRead(&xStream);
    SeqDoYArcEntries(xArc, vxEntries, 0);
    // The refusal shows in the archive, which is closed once the limit is passed, long before the
    // data runs out.
    EXPECT_FALSE(xArc.IsOpen());
    EXPECT_TRUE(xLog.Has("link entries nest deeper than 32"));
}

TEST(SeqPreset, ObjectsTreeBecomesEntriesAndIsBuiltAgain)
{
    ActRecordBench xBench;
    FakeObjs& rxObjs = xBench.m_xObjs;
    const CClntHndl xRider = rxObjs.Add("rider", 3);
    rxObjs.Obj(xRider).m_sClass = "Rider";
    rxObjs.Obj(xRider).m_sAnim = "ride";
    rxObjs.Obj(xRider).m_iAnimMode = 1;
    // Graphic 107 at link point 1 with animation 2. The preset stores names instead of these
    // numbers: "gfx_7", Lnk2 and "spin".
    rxObjs.Obj(xBench.m_xHero).m_vxAttached = {{0, 107, 1, 2}};
    ASSERT_TRUE(rxObjs.LinkTo(xBench.m_xHero, 0, xRider));

    CActorPreset xPreset;
    xPreset.InitFromObject(xBench.m_xHero);
    // Attached graphics come before linked objects, so the entries are the graphic at 0 and the
    // rider at 1.
    ASSERT_EQ(xPreset.GetEntries().size(), 2u);
    const SeqPresetEntry& krGfx = xPreset.GetEntries()[0];
    EXPECT_EQ(krGfx.m_iKind, SeqPresetEntry::kiAttachedGfx);
    EXPECT_EQ(krGfx.m_sGfxSet, YStr("gfx_7"));
    EXPECT_EQ(krGfx.m_dwLinkPoint, Code("Lnk2"));
    EXPECT_EQ(krGfx.m_sAnim, YStr("spin"));
    const SeqPresetEntry& krChild = xPreset.GetEntries()[1];
    EXPECT_EQ(krChild.m_iKind, SeqPresetEntry::kiLinkedObj);
    EXPECT_EQ(krChild.m_dwLinkPoint, Code("Lnk1"));
    EXPECT_EQ(krChild.m_sChildClass, YStr("Rider"));
    EXPECT_EQ(krChild.m_xChildGuid, rxObjs.GetGuid(xRider));
    EXPECT_EQ(krChild.m_iAnimMode, 1);

    const std::vector<uint8_t> viBytes = ActWritten([&](YArc& p_rxArc) { xPreset.DoYArc(p_rxArc); });
    CActorPreset xBack;
    tltest::ByteStream xStream(viBytes);
    YArc xArc;
    xArc.OpenRead(&xStream);
    xBack.DoYArc(xArc);
    EXPECT_TRUE(xArc.Reading());
    // Compares the bytes of both presets, which also covers the fields not checked above.
    EXPECT_EQ(ActWritten([&](YArc& p_rxArc) { xBack.DoYArc(p_rxArc); }), viBytes);

    const CClntHndl xCopy = rxObjs.Add("copy", 4);
    std::vector<CClntHndl> vxCreated;
    cln::SeqCreateLinkedObjects(xCopy, xBack.GetEntries(), vxCreated, true);
    // Two entries but one handle: only created objects are listed, and the attached graphic is
    // checked on the parent below.
    ASSERT_EQ(vxCreated.size(), 1u);
    // The first rider still exists, so the new one must not take over the GUID stored in the
    // entry.
    EXPECT_NE(rxObjs.GetGuid(vxCreated[0]), rxObjs.GetGuid(xRider));
    EXPECT_EQ(rxObjs.Obj(vxCreated[0]).m_oxLink->m_iParent, xCopy.AsInt());
    EXPECT_EQ(rxObjs.Obj(vxCreated[0]).m_sAnim, YStr("ride"));
    ASSERT_EQ(rxObjs.Obj(xCopy).m_vxAttached.size(), 1u);
    // The names are turned back into the numbers of the original: "gfx_7" into 107 and "spin" into
    // 2.
    EXPECT_EQ(rxObjs.Obj(xCopy).m_vxAttached[0].m_iGfxID, 107);
    EXPECT_EQ(rxObjs.Obj(xCopy).m_vxAttached[0].m_iAnimIndex, 2);

    // An entry at a link point the parent lacks makes nothing below it.
    std::vector<SeqPresetEntry> vxMissing = xBack.GetEntries();
    // Only the rider's entry is changed; the graphic's entry at index 0 keeps a link point that
    // exists.
    vxMissing[1].m_dwLinkPoint = Code("Nope");
    vxCreated.clear();
    // The journal still holds the rider created before. Cleared, it can show that the object was
    // not created at all, and not just left out of the list.
    rxObjs.m_vsJournal.clear();
    cln::SeqCreateLinkedObjects(xCopy, vxMissing, vxCreated, true);
    EXPECT_TRUE(vxCreated.empty());
    EXPECT_EQ(rxObjs.Count("create Rider"), 0);
}

TEST(SeqPreset, AttachmentsBeyondSixteenAreSkippedWithALogLine)
{
    ActRecordBench xBench;
    // Two more than an object can carry. All name the same existing link point, so the limit is
    // the only reason for an entry to be skipped.
    std::vector<SeqPresetEntry> vxEntries(18);
    for (size_t i = 0; i < vxEntries.size(); ++i) {
        vxEntries[i].m_iKind = SeqPresetEntry::kiAttachedGfx;
        vxEntries[i].m_dwLinkPoint = Code("Lnk1");
        vxEntries[i].m_sGfxSet = YStr(("gfx_" + std::to_string(i)).c_str());
    }
    tltest::CLogCapture xLog;
    std::vector<CClntHndl> vxCreated;
    cln::SeqCreateLinkedObjects(xBench.m_xHero, vxEntries, vxCreated, false);
    const std::vector<cln::TObjAttachedGfx>& krvxAttached = xBench.m_xObjs.Obj(xBench.m_xHero).m_vxAttached;
    ASSERT_EQ(krvxAttached.size(), 16u);
    // Entries are taken in order: the last one kept is "gfx_15", which has the id 100 + 15 = 115.
    EXPECT_EQ(krvxAttached[15].m_iGfxID, 115);
    // Each skipped entry logs a line of its own, and the loop goes on after the first.
    EXPECT_EQ(tltest::CLogCapture::Texts(cln::kpkSeqActorChannel),
              (std::vector<std::string>{"attached graphic 'gfx_16' skipped: at most 16 per object",
                                        "attached graphic 'gfx_17' skipped: at most 16 per object"}));
}

}  // namespace
