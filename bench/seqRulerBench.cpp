// The sequence editor's ruler stepped frame by frame (as the frame tick
// does during playback) over a track control showing 8 actors of 20 item
// windows each: every ruler move lays out its boxes and re-places every
// item window. The reference is the same number of plain window moves.
#include "../Wefa/tests/WefaPlatformStandIn.h"
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "benchHarness.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemAttr.h"
#include "clnSeq/clnSeqRuler.h"
#include "clnSeq/clnSeqTrackCtrl.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaWindowMgr.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kiRulerActors = 8;
constexpr int kiRulerActorItems = 20;
constexpr int kiRulerFrames = 500;
constexpr int kiRulerRounds = 5;

// Every frame of the range once, then back to frame 0.
long long RulerSteps(CSeqRuler& p_rxRuler, bool p_bNotify)
{
    long long iSum = 0;
    for (int iFrame = 1; iFrame < kiRulerFrames; ++iFrame) {
        iSum += p_rxRuler.SetRulerPos(iFrame, p_bNotify);
    }
    p_rxRuler.SetRulerPos(0, p_bNotify);
    return iSum;
}

// The same number of SetPos calls: every window once a frame, to where it
// is (what a re-placed item window asks during playback) or moving.
long long PlainMoves(const std::vector<Weve::CWindow*>& p_krvpxWindows, bool p_bMove)
{
    long long iSum = 0;
    for (int iFrame = 0; iFrame < kiRulerFrames; ++iFrame) {
        for (Weve::CWindow* pxWindow : p_krvpxWindows) {
            pxWindow->SetPos(p_bMove ? iFrame & 7 : pxWindow->GetPos().x, 0);
            iSum += pxWindow->GetPos().x;
        }
    }
    return iSum;
}

}  // namespace

int main()
{
    seqtest::SeqHost xHost;
    seqtest::FakeObjs xObjs;
    wefatest::CTestUIPlatform xPlatform;
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    Weve::CBitmap xBitmap(1024, 768, true);
    Weve::CBitmapDevice xDevice(xBitmap);
    auto* pxDesktop = new Weve::CWindow();
    Weve::CWindowMgr::Get().AddDevice(&xDevice, 0, 0, 1024, 768, pxDesktop);
    auto* pxRuler = new CSeqRuler();
    auto* pxCtrl = new CSeqTrackCtrl();
    for (Weve::CWindow* pxWindow : {static_cast<Weve::CWindow*>(pxRuler), static_cast<Weve::CWindow*>(pxCtrl)}) {
        pxDesktop->AddChild(pxWindow);
        pxWindow->SetVisible(true);
    }
    pxRuler->SetSize(900, CSeqRuler::kiHeight);
    pxCtrl->SetPos(0, 70);
    pxCtrl->SetSize(1024, 690);

    CSequence xSequence(0.0);
    xSequence.SetLength(kiRulerFrames / 25.0);
    xSequence.SetMarkOut(kiRulerFrames / 25.0);
    std::vector<CActor*> vpxActors;
    const float fStep = static_cast<float>(kiRulerFrames / 25.0 / kiRulerActorItems);
    for (int iActor = 0; iActor < kiRulerActors; ++iActor) {
        CActor* pxActor = xSequence.AddActor(xObjs.GetGuid(xObjs.Add("actor", static_cast<uint8_t>(iActor + 1))));
        for (int iItem = 0; iItem < kiRulerActorItems; ++iItem) {
            auto pxItem = std::make_unique<CItemAttr>();
            pxItem->SetStart(static_cast<float>(iItem) * fStep, false);
            pxItem->SetLength(fStep, false);
            pxActor->AddItem(std::move(pxItem));
        }
        vpxActors.push_back(pxActor);
    }
    pxCtrl->SetSequence(&xSequence);
    for (CActor* pxActor : vpxActors) {
        pxCtrl->AddActor(pxActor);
    }
    pxCtrl->SetRuler(pxRuler);
    const int iWindows = pxCtrl->NumTrackElements();

    // As many plain windows, children of one plain window.
    auto* pxPlainParent = new Weve::CWindow();
    pxDesktop->AddChild(pxPlainParent);
    std::vector<Weve::CWindow*> vpxPlain;
    for (int i = 0; i < iWindows; ++i) {
        auto* pxWindow = new Weve::CWindow();
        pxPlainParent->AddChild(pxWindow);
        pxWindow->SetSize(40, 20);
        pxWindow->SetVisible(true);
        vpxPlain.push_back(pxWindow);
    }

    const double fStill = bench::BestSeconds(kiRulerRounds, [&] { bench::Keep(PlainMoves(vpxPlain, false)); });
    const double fMove = bench::BestSeconds(kiRulerRounds, [&] { bench::Keep(PlainMoves(vpxPlain, true)); });
    const double fPlay = bench::BestSeconds(kiRulerRounds, [&] { bench::Keep(RulerSteps(*pxRuler, false)); });
    const double fNotify = bench::BestSeconds(kiRulerRounds, [&] { bench::Keep(RulerSteps(*pxRuler, true)); });
    // The share of the control's re-placing alone.
    const double fRelayout = bench::BestSeconds(kiRulerRounds, [&] {
        for (int iFrame = 0; iFrame < kiRulerFrames; ++iFrame) {
            pxCtrl->RelayoutAll();
        }
    });
    std::printf("%d item windows, %d frames\n", iWindows, kiRulerFrames);
    bench::PrintRatio("ruler steps (playback)", "SetPos in place", fPlay, fStill);
    bench::PrintRatio("ruler steps (playback)", "SetPos moving", fPlay, fMove);
    bench::PrintRatio("ruler steps (notify)", "SetPos in place", fNotify, fStill);
    bench::PrintRatio("control RelayoutAll", "SetPos in place", fRelayout, fStill);

    delete pxPlainParent;
    delete pxCtrl;
    delete pxRuler;
    Weve::CWindowMgr::Get().RemoveDevice(&xDevice);
    delete pxDesktop;
    Weve::CWindowMgr::ShutStatic();
    Weve::CWindowMgr::SetNextPlatform(nullptr);
    return 0;
}
