// Writes the demo's graphic set below a data root: "GSF/_gsfs.txt" naming
// "demo.gsf", whose tables (the shared set writer's form) list one entry per
// demo class ("beacon_gfx", "hut_gfx", "wreck_gfx") and whose graphic data
// is a registry bank holding, entry for entry, a flat square slab of its own
// size under one of the demo's textures.
//
//   tl_demogfx <data root>/Data/Base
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
        float m_fHalf;
        float m_fHeight;
        const char* m_pkTexture;
    };
    const SDemoEntry kaxEntries[] = {{"beacon_gfx", 6.0f, 14.0f, "Effects/partycol.tga"},
                                     {"hut_gfx", 9.0f, 8.0f, "Misc/HiddenFXMask.tga"},
                                     {"wreck_gfx", 7.0f, 4.0f, "sky/testdome.dds"}};
    Vesk::CGFXObjMgr xMgr;
    xMgr.OnInit(nullptr);
    xMgr.SetBasePath(xScratch.generic_string().c_str());
    ZEM::CGfxSet xSet;
    xSet.m_sName = "demo";
    for (const SDemoEntry& krEntry : kaxEntries) {
        const std::string sFile = std::string(krEntry.m_pkAlias) + ".god";
        if (!WriteFile(xScratch / sFile,
                       tltest::ObjSlabFileBytes(krEntry.m_fHalf, krEntry.m_fHeight, krEntry.m_pkTexture)) ||
            xMgr.LoadObject(krEntry.m_pkAlias, sFile.c_str()) < 0) {
            std::fprintf(stderr, "tl_demogfx: %s not made\n", krEntry.m_pkAlias);
            return 1;
        }
        ZEM::CGfxSetEntry xEntry;
        xEntry.m_sAlias = krEntry.m_pkAlias;
        xSet.m_axEntries.push_back(xEntry);
    }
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
