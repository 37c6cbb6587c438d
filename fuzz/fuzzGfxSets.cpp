// Graphic sets: a set file read alone (and written back and read again),
// or the list "GSF/_gsfs.txt" with the set files it names, loaded by the
// manager. The first byte picks the mode, the second the list's length;
// the list names "a.gsf" and "b.gsf", both holding the rest of the input.
#include "tlFuzzInput.h"
#include "zem/zemGfxMgrBase.h"

#include <filesystem>

namespace {

void GfxSetAlone(tlfuzz::CArcInput& p_rxIn)
{
    ZEM::CGfxSet xSet;
    if (!xSet.DoYArc(p_rxIn.Arc(), static_cast<uint32_t>(p_rxIn.Channel().GetSize()))) {
        return;
    }
    CMemChannel xOut;
    YArc xWrite;
    xWrite.OpenWrite(&xOut);
    xSet.DoYArc(xWrite, 0);
    xWrite.Close();
    tlfuzz::CArcInput xBack(static_cast<const uint8_t*>(xOut.GetData()), static_cast<size_t>(xOut.GetSize()));
    ZEM::CGfxSet xAgain;
    if (!xAgain.DoYArc(xBack.Arc(), static_cast<uint32_t>(xOut.GetSize())) ||
        xAgain.m_axEntries.size() != xSet.m_axEntries.size()) {
        __builtin_trap();
    }
}

void GfxSetsListed(tlfuzz::CInput& p_rxIn)
{
    const size_t iListSize = std::min<size_t>(p_rxIn.Byte(), p_rxIn.RestSize());
    std::error_code xError;
    std::filesystem::create_directories(tlfuzz::ScratchFolder() + "/GSF", xError);
    tlfuzz::WriteScratchFile("GSF/_gsfs.txt", p_rxIn.Rest(), iListSize);
    const uint8_t* pkSet = p_rxIn.Rest() + iListSize;
    const size_t iSetSize = p_rxIn.RestSize() - iListSize;
    tlfuzz::WriteScratchFile("GSF/a.gsf", pkSet, iSetSize);
    tlfuzz::WriteScratchFile("GSF/b.gsf", pkSet, iSetSize);
    ZEM::CGfxMgrBase xMgr;
    xMgr.SetGfxRoot(YStr((tlfuzz::ScratchFolder() + "/").c_str()));
    const bool bNumbered = xMgr.LoadGraphicSets();
    for (int32_t i = 0; i < xMgr.NumSets(); ++i) {
        const ZEM::CGfxSet& krSet = xMgr.GetSet(i);
        for (const ZEM::CGfxSetEntry& krEntry : krSet.m_axEntries) {
            // Every entry of a fully numbered manager is found by its handle.
            if (bNumbered && xMgr.GetEntryByHandle(krEntry.m_hHandle) == nullptr) {
                __builtin_trap();
            }
            xMgr.GetAliasByHandle(krEntry.m_hHandle);
            xMgr.HasGraphicSetEntry(krEntry.m_sAlias);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    if ((xIn.Byte() & 1) == 0) {
        tlfuzz::CArcInput xArc(xIn.Rest(), xIn.RestSize());
        GfxSetAlone(xArc);
    } else {
        GfxSetsListed(xIn);
    }
    return 0;
}
