// The shared model's saved containers: level information files (packed
// blocks holding a chunk container) and its archive form, a player's saved
// chunk and the player's "ObjInfo" records from the server.
#include "qor/qorUOFReader.h"
#include "tlFuzzInput.h"
#include "tlFuzzModel.h"
#include "yem/yFourCC.h"
#include "zem/zemLevelInfo.h"

// Feeds one input to one of four loaders, chosen by the first byte modulo 4. There are no checks
// of the results here: a run fails only if a loader crashes or a sanitizer or trap stops it. Each
// case builds fresh objects, so nothing is shared between them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iForm = xIn.Byte();
    // Read for every form although only the archive form uses it, so the payload starts at the
    // third byte in all of them.
    const uint8_t iVersion = xIn.Byte();
    switch (iForm % 4) {
    case 0: {
        CMemChannel xFile;
        xFile.SetData(static_cast<int32_t>(xIn.RestSize()), xIn.Rest());
        ZEM::CLevelInfo xLevel;
        xLevel.LoadUnifiedFrom(xFile, "/maps/Fuzz.zuz");
        break;
    }
    case 1: {
        tlfuzz::CArcInput xArc(xIn.Rest(), xIn.RestSize());
        // The shift spreads one byte over the version range: 0x10 becomes 0x10000 and 0xFF becomes
        // 0xFF000.
        xArc.Arc().SetVersion(static_cast<int32_t>(iVersion) << 12);
        ZEM::CLevelInfo xLevel;
        xLevel.DoYArc(xArc.Arc());
        break;
    }
    case 2: {
        CMemChannel xFile;
        xFile.SetData(static_cast<int32_t>(xIn.RestSize()), xIn.Rest());
        CUOFFileReader xReader;
        if (!xReader.Open(&xFile, CUOFFileReader::kiFull, true)) {
            break;
        }
        CUOFReadChunk* pxChunk = xReader.GetRoot()->FindSubChunk(CFourCC("PLYR"));
        // A container that opens may still lack this chunk, and then no player is made.
        if (pxChunk != nullptr) {
            tlfuzz::CFuzzPlayer xPlayer;
            xPlayer.Init();
            xPlayer.LoadPlayer(xReader, *pxChunk);
        }
        break;
    }
    default: {
        tlfuzz::CFuzzPlayer xPlayer;
        xPlayer.Init();
        xPlayer.ReadObjInfo(xIn.Rest(), static_cast<int32_t>(xIn.RestSize()));
        break;
    }
    }
    return 0;
}
