// Writes the demo's graphic set below a data root: "GSF/_gsfs.txt" naming
// "demo.gsf", whose tables (the shared set writer's form) list its entries
// ("beacon_gfx", "hut_gfx", "wreck_gfx", "unit_gfx") and whose graphic data
// is a registry bank holding, entry for entry, their descriptions: flat
// square slabs under one of the demo's textures for the beacon and the
// wreck, the building of TlDemoObjects.cpp for the hut, and its unit with
// the bound walk animation, the entry's part "walk".
//
//   tl_demogfx <data root>/Data/Base
#include "TlDemoObjects.h"
#include "qor/qorMemChannel.h"
#include "testing/tlObjDescWriter.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "yem/yArc.h"
#include "zem/zemGfxMgrBase.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tltest::ObjBytes;

constexpr uint32_t kiDemoDataAt = 65536;

bool WriteFile(const fs::path& p_krPath, const ObjBytes& p_krBytes)
{
    std::ofstream xFile(p_krPath, std::ios::binary);
    xFile.write(reinterpret_cast<const char*>(p_krBytes.data()), static_cast<std::streamsize>(p_krBytes.size()));
    return xFile.good();
}

}  // namespace

int main(int p_iArgs, char** p_ppcArgs)
{
    if (p_iArgs != 2) {
        std::fprintf(stderr, "usage: tl_demogfx <data root>/Data/Base\n");
        return 2;
    }
    const fs::path xBase(p_ppcArgs[1]);
    const fs::path xScratch = xBase / "GSF" / "build";
    fs::create_directories(xScratch);
    struct SDemoEntry
    {
        const char* m_pkAlias;
        ObjBytes m_viFile;
    };
    const SDemoEntry kaxEntries[] = {{"beacon_gfx", tltest::ObjSlabFileBytes(6.0f, 14.0f, "Effects/partycol.tga")},
                                     {"hut_gfx", tlpeer::DemoBuildingFile()},
                                     {"wreck_gfx", tltest::ObjSlabFileBytes(7.0f, 4.0f, "sky/testdome.dds")},
                                     {"unit_gfx", tlpeer::DemoUnitFile()}};
    Vesk::CGFXObjMgr xMgr;
    xMgr.OnInit(nullptr);
    xMgr.SetBasePath(xScratch.generic_string().c_str());
    ZEM::CGfxSet xSet;
    xSet.m_sName = "demo";
    int32_t iLoaded = -1;
    for (const SDemoEntry& krEntry : kaxEntries) {
        const std::string sFile = std::string(krEntry.m_pkAlias) + ".god";
        if (!WriteFile(xScratch / sFile, krEntry.m_viFile) ||
            (iLoaded = xMgr.LoadObject(krEntry.m_pkAlias, sFile.c_str())) < 0) {
            std::fprintf(stderr, "tl_demogfx: %s not made\n", krEntry.m_pkAlias);
            return 1;
        }
        ZEM::CGfxSetEntry xEntry;
        xEntry.m_sAlias = krEntry.m_pkAlias;
        xSet.m_axEntries.push_back(xEntry);
    }
    // The unit, loaded last, gets its walk as animation 0 of its entry.
    if (!WriteFile(xScratch / "walk.goa", tlpeer::DemoUnitWalkFile()) ||
        !tlpeer::BindDemoUnitWalk(xMgr, iLoaded, xMgr.RegisterAnim("unit_walk", "walk.goa"))) {
        std::fprintf(stderr, "tl_demogfx: the unit's walk not bound\n");
        return 1;
    }
    ZEM::CGfxSetPart xWalk;
    xWalk.m_sName = "walk";
    xSet.m_axEntries.back().m_axParts.push_back(xWalk);
    xSet.m_aiHeader[2] = kiDemoDataAt;
    CMemChannel xTables;
    YArc xArc;
    xArc.OpenWrite(&xTables);
    xSet.DoYArc(xArc, 0);
    xArc.Close();
    const fs::path xSetPath = xBase / "GSF" / "demo.gsf";
    const ObjBytes viBank(xMgr.WindowBase(), xMgr.WindowBase() + xMgr.ArenaBytes());
    if (static_cast<uint32_t>(xTables.GetSize()) > kiDemoDataAt ||
        tltest::SaveBankImage(xSetPath.string(), viBank, kiDemoDataAt) < 0) {
        std::fprintf(stderr, "tl_demogfx: demo.gsf not written\n");
        return 1;
    }
    std::fstream xFile(xSetPath, std::ios::binary | std::ios::in | std::ios::out);
    xFile.write(reinterpret_cast<const char*>(xTables.GetData()), static_cast<std::streamsize>(xTables.GetSize()));
    std::ofstream(xBase / "GSF" / "_gsfs.txt") << "demo.gsf\n";
    fs::remove_all(xScratch);
    return xFile.good() ? 0 : 1;
}
