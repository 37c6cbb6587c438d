// Sound event definition files: the events a file defines, each written
// back and read again, and the sounds picked from them.
#include "tlFuzzInput.h"
#include "yem/yArc.h"
#include "zem/zemSoundEventMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    const std::string sPath = tlfuzz::WriteScratchFile("events.txt", p_pkData, p_iSize);
    ZEM::CSoundEventMgr xMgr;
    xMgr.LoadFile(YStr(sPath.c_str()));
    for (int32_t i = 0; i < xMgr.NumEvents(); ++i) {
        ZEM::CSoundEvent xEvent = *xMgr.GetEventByIndex(i);
        const int32_t iPick = ZEM::CSoundEventMgr::PickSound(xEvent, i);
        if (iPick >= xEvent.m_axSounds.NumEntries()) {
            __builtin_trap();
        }
        CMemChannel xOut;
        YArc xWrite;
        xWrite.OpenWrite(&xOut);
        xEvent.DoYArc(xWrite);
        xWrite.Close();
        tlfuzz::CArcInput xBack(static_cast<const uint8_t*>(xOut.GetData()), static_cast<size_t>(xOut.GetSize()));
        ZEM::CSoundEvent xAgain;
        xAgain.DoYArc(xBack.Arc());
        if (xAgain.m_axSounds.NumEntries() != xEvent.m_axSounds.NumEntries()) {
            __builtin_trap();
        }
    }
    return 0;
}
