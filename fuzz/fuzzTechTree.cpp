// Tech-tree filter files (a property-database text in the settings folder,
// with operand files it names) and the definitions that travel in archives.
// The input: a mode byte, the length of the definition's archive bytes, those
// bytes, then the filter file. Every filter the file defines is switched on
// in turn and the trees are built.
#include "tlFuzzInput.h"
#include "veskLogic/veskTechTree.h"
#include "veskLogic/veskTechTreeDef.h"
#include "veskLogic/veskTechTreeMgr.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kpkTechOperands = "Root { N = 20 Sub { X = 1 Y = 'a' } }\n";

// The settings folder, with an operand file filters may name; made once.
const YStr& TechFolder()
{
    static const YStr ks_sFolder = [] {
        tlfuzz::WriteScratchFile("ops.txt", reinterpret_cast<const uint8_t*>(kpkTechOperands),
                                 std::char_traits<char>::length(kpkTechOperands));
        return YStr(tlfuzz::ScratchFolder().c_str());
    }();
    return ks_sFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iMode = xIn.Byte();
    const size_t iArcBytes = std::min<size_t>(xIn.Byte() | (xIn.Byte() << 8), xIn.RestSize());
    tlfuzz::CArcInput xArc(xIn.Rest(), iArcBytes);
    const std::string sFile =
        tlfuzz::WriteScratchFile("fuzz.ttree", xIn.Rest() + iArcBytes, xIn.RestSize() - iArcBytes);

    Vesk::CTechTreeMgr& rxMgr = Vesk::CTechTreeMgr::Get();
    rxMgr.SetSettingsFolder(TechFolder());
    if ((iMode & 1) != 0) {
        rxMgr.Load(TechFolder());
    } else {
        rxMgr.LoadFilterFile(sFile.c_str());
    }
    Vesk::CTechTreeDef xDef;
    if ((iMode & 2) != 0) {
        xDef.DoYArcFilters(xArc.Arc());
    } else {
        xDef.DoYArc(xArc.Arc());
    }
    rxMgr.GetTechTree(xDef).GetValueI("N", 0);
    const int32_t iFilters = std::min(rxMgr.NumFilters(), 16);
    for (int32_t i = 0; i < iFilters; ++i) {
        xDef.EnableFilter(rxMgr.GetEntry(i).m_sName);
        const Vesk::CTechTree xTree = rxMgr.GetTechTree(xDef);
        xTree.GetValueS("Sub/Y", "");
    }
    Vesk::CTechTreeMgr::Destroy();
    std::remove(sFile.c_str());
    return 0;
}
