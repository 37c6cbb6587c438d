// The actor records of sequence files: the body of any stored version with
// its items, link entries and embedded items (first byte even), or an actor
// preset (odd). A record read whole is written, read into a fresh actor or
// preset and written again, which must give the same bytes.
#include "tlFuzzInput.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnActorPreset.h"
#include "clnSeq/clnSequence.h"
#include "qor/qorMemChannel.h"

#include <vector>

namespace {

template <class F>
std::vector<uint8_t> SeqActorFuzzWrite(F p_fnWrite)
{
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    p_fnWrite(xArc);
    if (!xArc.Writing()) {
        __builtin_trap();
    }
    xArc.Close();
    const uint8_t* pkData = static_cast<const uint8_t*>(xOut.GetData());
    return std::vector<uint8_t>(pkData, pkData + xOut.GetSize());
}

void SeqActorFuzzBody(const uint8_t* p_pkData, size_t p_iSize)
{
    CSequence xSequence(0.0);
    CActor xActor(xSequence, CClntHndl(), false);
    tlfuzz::CArcInput xIn(p_pkData, p_iSize);
    if (!xActor.DoYArc(xIn.Arc()) || !xIn.Arc().Reading()) {
        return;
    }
    const std::vector<uint8_t> viFirst = SeqActorFuzzWrite([&](YArc& p_rxArc) { xActor.DoYArc(p_rxArc); });
    CActor xAgain(xSequence, CClntHndl(), false);
    tlfuzz::CArcInput xBack(viFirst.data(), viFirst.size());
    if (!xAgain.DoYArc(xBack.Arc()) || !xBack.Arc().Reading() ||
        SeqActorFuzzWrite([&](YArc& p_rxArc) { xAgain.DoYArc(p_rxArc); }) != viFirst) {
        __builtin_trap();
    }
}

void SeqActorFuzzPreset(const uint8_t* p_pkData, size_t p_iSize)
{
    CActorPreset xPreset;
    tlfuzz::CArcInput xIn(p_pkData, p_iSize);
    xPreset.DoYArc(xIn.Arc());
    if (!xIn.Arc().Reading()) {
        return;
    }
    const std::vector<uint8_t> viFirst = SeqActorFuzzWrite([&](YArc& p_rxArc) { xPreset.DoYArc(p_rxArc); });
    CActorPreset xAgain;
    tlfuzz::CArcInput xBack(viFirst.data(), viFirst.size());
    xAgain.DoYArc(xBack.Arc());
    if (!xBack.Arc().Reading() || SeqActorFuzzWrite([&](YArc& p_rxArc) { xAgain.DoYArc(p_rxArc); }) != viFirst) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xInput(p_pkData, p_iSize);
    if (xInput.Byte() % 2 == 0) {
        SeqActorFuzzBody(xInput.Rest(), xInput.RestSize());
    } else {
        SeqActorFuzzPreset(xInput.Rest(), xInput.RestSize());
    }
    return 0;
}
