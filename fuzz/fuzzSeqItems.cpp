// The records of the sequencer's item kinds from sequence files. The first
// byte picks the kind (with the top bit an actor item's); a record read whole is written, read into a fresh
// item and written again, which must give the same bytes, and its times
// must lie within a day.
#include "tlFuzzInput.h"

#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqFactory.h"
#include "qor/qorMemChannel.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// The global kinds built so far.
constexpr SeqGlobalKind kaeSeqFuzzKinds[] = {SeqGlobalKind::DayTime,    SeqGlobalKind::Cut,  SeqGlobalKind::Fading,
                                             SeqGlobalKind::WideScreen, SeqGlobalKind::Bmp,  SeqGlobalKind::Bink,
                                             SeqGlobalKind::Sound,      SeqGlobalKind::Text, SeqGlobalKind::Light,
                                             SeqGlobalKind::Particle};
// The actor item kinds built so far.
constexpr SeqItemKind kaeSeqFuzzActorKinds[] = {SeqItemKind::Anim, SeqItemKind::AnimAct, SeqItemKind::VisPath,
                                                SeqItemKind::RotAct, SeqItemKind::WalkAct};

std::unique_ptr<CSeqTrackElement> SeqFuzzMake(uint8_t p_iChoice)
{
    if ((p_iChoice & 0x80) != 0) {
        const size_t iAt = (p_iChoice & 0x7F) % std::size(kaeSeqFuzzActorKinds);
        return cln::NewSeqItem(static_cast<int32_t>(kaeSeqFuzzActorKinds[iAt]));
    }
    return cln::NewSeqGlobalItem(static_cast<int32_t>(kaeSeqFuzzKinds[p_iChoice % std::size(kaeSeqFuzzKinds)]));
}

std::vector<uint8_t> SeqFuzzWrite(CSeqTrackElement& p_rxItem)
{
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    p_rxItem.DoYArc(xArc);
    if (!xArc.Writing()) {
        __builtin_trap();
    }
    xArc.Close();
    const uint8_t* pkData = static_cast<const uint8_t*>(xOut.GetData());
    return std::vector<uint8_t>(pkData, pkData + xOut.GetSize());
}

void SeqFuzzCheckTimes(const CSeqTrackElement& p_krItem)
{
    const float fStart = p_krItem.GetStart();
    const float fLength = p_krItem.GetLength();
    if (!std::isfinite(fStart) || fStart < 0.0f || fStart > 86400.0f || !std::isfinite(fLength) || fLength < 0.0f ||
        fLength > 86400.0f) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xInput(p_pkData, p_iSize);
    const uint8_t iChoice = xInput.Byte();
    std::unique_ptr<CSeqTrackElement> pxItem = SeqFuzzMake(iChoice);
    tlfuzz::CArcInput xIn(xInput.Rest(), xInput.RestSize());
    pxItem->DoYArc(xIn.Arc());
    if (!xIn.Arc().Reading()) {
        return 0;
    }
    SeqFuzzCheckTimes(*pxItem);
    const std::vector<uint8_t> viFirst = SeqFuzzWrite(*pxItem);
    std::unique_ptr<CSeqTrackElement> pxAgain = SeqFuzzMake(iChoice);
    tlfuzz::CArcInput xBack(viFirst.data(), viFirst.size());
    pxAgain->DoYArc(xBack.Arc());
    if (!xBack.Arc().Reading() || SeqFuzzWrite(*pxAgain) != viFirst) {
        __builtin_trap();
    }
    return 0;
}
