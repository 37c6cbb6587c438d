// A sequence's Refresh stepping 50 actors of 20 empty items each and 100
// empty global items over 625 frames (25 s from the start), against a loop
// over the same items making the same Start, Update and End calls through
// base pointers frame by frame.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "benchHarness.h"
#include "clnSeq/clnActor.h"

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Fills one sequence with counting items, then times a single Refresh over the whole 25 seconds
// against SeqStepAll, which steps the same items frame by frame. The sequence owns the items,
// while a flat list of raw pointers serves the reference loop and the final count. Both sides call
// into the same objects, so their counters hold the sum of both.
constexpr int kiSeqActors = 50;
constexpr int kiSeqActorItems = 20;
constexpr int kiSeqGlobals = 100;
constexpr double kfSeqSeconds = 25.0;
constexpr int kiSeqRounds = 20;

// The calls counted, so neither loop can be dropped.
class CountItem : public seqtest::TestItem
{
public:
    CountItem(float p_fStart, float p_fLength) : TestItem(SeqItemKind::Anim, cln::kdwSeqTrackEvent, p_fStart, p_fLength)
    {
    }
    void Start(CSequence&) override { ++m_iCalls; }
    void Update(CSequence&, float) override { ++m_iCalls; }
    void End(CSequence&) override { ++m_iCalls; }
    long long m_iCalls = 0;
};

class CountGlobal : public seqtest::TestGlobalItem
{
public:
    CountGlobal(float p_fStart, float p_fLength) : TestGlobalItem(SeqGlobalKind::Fading, p_fStart)
    {
        // The base constructor is given only the start, so the length is set separately.
        SetLength(p_fLength, false);
    }
    void Start(CSequence&) override { ++m_iCalls; }
    void Update(CSequence&, float) override { ++m_iCalls; }
    void End(CSequence&) override { ++m_iCalls; }
    long long m_iCalls = 0;
};

// The reference: every frame, every item, its frame window tested, one call.
long long SeqStepAll(CSequence& p_rxSequence, const std::vector<CSeqTrackElement*>& p_krvpxItems, int p_iTarget)
{
    // The target frame itself is included.
    for (int iFrame = 0; iFrame <= p_iTarget; ++iFrame) {
        for (CSeqTrackElement* pxItem : p_krvpxItems) {
            const int32_t iStart = cln::SeqFrameF(pxItem->GetStart());
            const int32_t iEnd = cln::SeqFrameF(pxItem->GetStart() + pxItem->GetLength());
            if (iStart > iFrame || iFrame > iEnd) {
                continue;
            }
            // An item spanning frames 10 to 20 gets Start and Update at 10, Update from 11 to 19
            // and End at 20. If start and end fell on the same frame, this branch would win and
            // End would not be called.
            if (iFrame == iStart) {
                pxItem->Start(p_rxSequence);
                pxItem->Update(p_rxSequence, 1.0f);
            } else if (iFrame < iEnd) {
                pxItem->Update(p_rxSequence, 1.0f);
            } else {
                pxItem->End(p_rxSequence);
            }
        }
    }
    // The number of items, not of calls; it just gives the caller a value to keep.
    return static_cast<long long>(p_krvpxItems.size());
}

}  // namespace

int main()
{
    seqtest::SeqHost xHost;
    seqtest::FakeObjs xObjs;
    CSequence xSequence(0.0);
    std::vector<CSeqTrackElement*> vpxItems;
    // 25 s over 20 items is 1.25 s each, laid end to end on every actor.
    const float fActorStep = static_cast<float>(kfSeqSeconds / kiSeqActorItems);
    for (int iActor = 0; iActor < kiSeqActors; ++iActor) {
        CActor* pxActor = xSequence.AddActor(xObjs.GetGuid(xObjs.Add("actor", static_cast<uint8_t>(iActor + 1))));
        for (int iItem = 0; iItem < kiSeqActorItems; ++iItem) {
            auto pxItem = std::make_unique<CountItem>(static_cast<float>(iItem) * fActorStep, fActorStep);
            // The raw pointer is taken before the move, which empties pxItem. It stays valid
            // because the move passes on ownership and leaves the object in place.
            vpxItems.push_back(pxItem.get());
            pxActor->AddItem(std::move(pxItem));
        }
    }
    // 0.25 s each, again end to end.
    const float fGlobalStep = static_cast<float>(kfSeqSeconds / kiSeqGlobals);
    for (int iItem = 0; iItem < kiSeqGlobals; ++iItem) {
        auto pxItem = std::make_unique<CountGlobal>(static_cast<float>(iItem) * fGlobalStep, fGlobalStep);
        vpxItems.push_back(pxItem.get());
        xSequence.GetGlobalItems().Insert(std::move(pxItem));
    }
    double fOurs = 1e30;
    for (int iRound = 0; iRound < kiSeqRounds; ++iRound) {
        // Back to the start, untimed: the next refresh steps every frame.
        xHost.m_xTime.m_fNow = xSequence.GetStartTime() - 1.0;
        xSequence.Update();
        // The clock jumps 25 s ahead at once, so the one Refresh below has the full span to catch
        // up.
        xHost.m_xTime.m_fNow = xSequence.GetStartTime() + kfSeqSeconds;
        // The clock starts after the rewind, so only Refresh is measured.
        const auto xStart = std::chrono::steady_clock::now();
        xSequence.Refresh();
        const std::chrono::duration<double> xTime = std::chrono::steady_clock::now() - xStart;
        fOurs = std::min(fOurs, xTime.count());
    }
    const int iTarget = cln::SeqFrameD(kfSeqSeconds);
    const double fRef = bench::BestSeconds(kiSeqRounds, [&] { bench::Keep(SeqStepAll(xSequence, vpxItems, iTarget)); });
    long long iCalls = 0;
    for (CSeqTrackElement* pxItem : vpxItems) {
        // The two counters belong to separate classes, so the cast has to tell them apart. The
        // second static_cast relies on the list holding no third kind of item.
        iCalls += dynamic_cast<CountItem*>(pxItem) != nullptr ? static_cast<CountItem*>(pxItem)->m_iCalls
                                                              : static_cast<CountGlobal*>(pxItem)->m_iCalls;
    }
    bench::Keep(iCalls);
    bench::PrintRatio("sequence refresh 625 frames", "virtual-call loop", fOurs, fRef);
    return 0;
}
