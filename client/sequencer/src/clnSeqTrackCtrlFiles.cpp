// The track control's sequence files: the file word 0, then the sequence
// record, gzip level 2.
#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqTrackCtrl.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yLogHook.h"

void CSeqTrackCtrl::Load(const YStr& p_krFile)
{
    // The old rows go before the sequence is read, since their entries point at actors the read
    // may replace.
    RemoveAllActorGroups();
    CSequence* pxSequence = GetSequence();
    if (pxSequence == nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogError, "Load '%s': no sequence shown", p_krFile.c_str());
        return;
    }
    YArc xArc;
    if (!xArc.OpenRead(p_krFile)) {
        YLogHook::Log(kpkLogChannel, kiLogError, "can't open sequence file '%s'", p_krFile.c_str());
        return;
    }
    // The word must be taken off the archive first, or the sequence record would be read from the
    // wrong place.
    uint32_t iFileWord = 0;
    ::DoYArc(xArc, iFileWord);
    pxSequence->DoYArc(xArc);
    // Whether the archive is still open after the read is the test for a whole file, so it is
    // asked before Close.
    const bool bWhole = xArc.IsOpen();
    xArc.Close();
    if (!bWhole) {
        YLogHook::Log(kpkLogChannel, kiLogError, "sequence file '%s' is damaged: kept what was read", p_krFile.c_str());
    }
    // Actors read before the damage get their rows too. AddActor ignores a null one.
    for (int32_t i = 0; i < pxSequence->NumActors(); ++i) {
        AddActor(pxSequence->GetActor(i));
    }
    if (cln::ISeqRuler* pxRuler = GetRuler()) {
        // The cameras were read anew, whole or not: their keys too.
        pxRuler->RefreshKeys();
        // A damaged file may hold a wrong range, so the ruler then keeps the one it has.
        if (bWhole) {
            pxRuler->TakeSequenceRange();
        }
    }
    HandSequenceToContainers();
}

void CSeqTrackCtrl::Save(const YStr& p_krFile)
{
    CSequence* pxSequence = GetSequence();
    if (pxSequence == nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogError, "Save '%s': no sequence shown", p_krFile.c_str());
        return;
    }
    YArc xArc;
    if (!xArc.OpenWrite(p_krFile, kiPresetLevel)) {
        YLogHook::Log(kpkLogChannel, kiLogError, "can't open file to write: '%s'", p_krFile.c_str());
        return;
    }
    uint32_t iFileWord = 0;
    ::DoYArc(xArc, iFileWord);
    pxSequence->DoYArc(xArc);
    // Close is the left operand of the test below, so it runs whatever this says. A failure
    // reaches the log only, as Save returns nothing.
    const bool bWritten = xArc.IsOpen();
    // The gz file's close result: 0 once its tail is written.
    if (xArc.Close() != 0 || !bWritten) {
        YLogHook::Log(kpkLogChannel, kiLogError, "sequence file '%s' was not written whole", p_krFile.c_str());
    }
}
