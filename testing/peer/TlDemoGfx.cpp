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

// A square of half side p_fHalf at height p_fHeight: four corners at the
// geometry box's extremes, two triangles, one material.
ObjBytes DemoSlabFile(float p_fHalf, float p_fHeight, const char* p_pkTexture)
{
    tltest::CObjPayloadBytes xMesh;
    xMesh.Head(0, 0x1F, 0).Matrix().U32(0x02);
    xMesh.F32(-p_fHalf).F32(-p_fHalf).F32(0).F32(p_fHalf).F32(p_fHalf).F32(p_fHeight).U32(1);
    for (uint32_t w = 0; w < 6; ++w) {
        xMesh.U32(0);
    }
    xMesh.U32(4).U32(2);
    for (uint32_t iCorner = 0; iCorner < 4; ++iCorner) {
        const uint64_t iWord = uint64_t((iCorner & 1) != 0 ? 8191u : 0u) |
                               uint64_t((iCorner & 2) != 0 ? 8191u : 0u) << 13 | uint64_t(8191u) << 26;
        for (int32_t b = 0; b < 5; ++b) {
            xMesh.U8(static_cast<uint8_t>(iWord >> (8 * b)));
        }
        xMesh.U8(0).U8(128).U8(128);
    }
    for (const uint16_t iIndex : {0, 1, 3, 0, 3, 2}) {
        xMesh.U16(iIndex);
    }
    xMesh.U16(0);
    const ObjBytes viMaterials = tltest::CObjPayloadBytes().U32(1).U32(0x600).U32(0x0F).Str(p_pkTexture).Bytes();
    const ObjBytes viBox = tltest::CObjPayloadBytes()
                               .F32(-p_fHalf)
                               .F32(-p_fHalf)
                               .F32(0)
                               .F32(2 * p_fHalf)
                               .F32(2 * p_fHalf)
                               .F32(p_fHeight)
                               .Bytes();
    return tltest::ObjFileBytes(1, 0, "slab",
                                {{"GOco", 6, xMesh.Bytes()}, {"GOma", 2, viMaterials}, {"GObb", 1, viBox}});
}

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
        if (!WriteFile(xScratch / sFile, DemoSlabFile(krEntry.m_fHalf, krEntry.m_fHeight, krEntry.m_pkTexture)) ||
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
