#pragma once
// Graphic-set files for tests: the tables written by the shared set writer
// (ZEM::CGfxSet::DoYArc), optionally followed by a registry bank as the
// set's graphic data, and the list "GSF/_gsfs.txt".
#include "qor/qorMemChannel.h"
#include "testing/tlObjDescWriter.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "zem/zemGfxMgrBase.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gfxtest {

inline ZEM::CGfxSet MakeSet(const std::vector<std::string>& p_krvsAliases)
{
    ZEM::CGfxSet xSet;
    xSet.m_sName = "set";
    for (const std::string& krsAlias : p_krvsAliases) {
        ZEM::CGfxSetEntry xEntry;
        xEntry.m_sAlias = krsAlias.c_str();
        xSet.m_axEntries.push_back(xEntry);
    }
    return xSet;
}

// The set's tables; with bank bytes, those follow at 64 KB as its data.
inline void WriteGfxSetFile(const std::filesystem::path& p_krPath, ZEM::CGfxSet p_xSet,
                            const tltest::ObjBytes* p_pkBank = nullptr)
{
    constexpr uint32_t kiDataAt = 65536;
    p_xSet.m_aiHeader[2] = p_pkBank != nullptr ? kiDataAt : 0;
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    p_xSet.DoYArc(xArc, 0);
    xArc.Close();
    std::filesystem::create_directories(p_krPath.parent_path());
    if (p_pkBank != nullptr) {
        tltest::SaveBankImage(p_krPath.string(), *p_pkBank, kiDataAt);
    }
    std::fstream xFile(p_krPath, std::ios::binary | std::ios::in | std::ios::out |
                                     (p_pkBank != nullptr ? std::ios::openmode() : std::ios::trunc));
    xFile.write(reinterpret_cast<const char*>(xOut.GetData()), static_cast<std::streamsize>(xOut.GetSize()));
}

inline void WriteGfxList(const std::filesystem::path& p_krBase, const std::vector<std::string>& p_krvsFiles)
{
    std::filesystem::create_directories(p_krBase / "GSF");
    std::ofstream xList(p_krBase / "GSF" / "_gsfs.txt");
    for (const std::string& krsFile : p_krvsFiles) {
        xList << krsFile << "\n";
    }
}

// A bank whose entries 0 .. n - 1 each hold a small building description
// with a 1 x 1 x 1 box and the materials named (none: no material list);
// the rest of the 4,096 stay empty.
inline tltest::ObjBytes MakeBank(const std::vector<std::vector<std::string>>& p_krvvsMaterials,
                                 const std::filesystem::path& p_krScratch)
{
    using namespace tltest;
    std::filesystem::create_directories(p_krScratch);
    Vesk::CGFXObjMgr xMgr;
    xMgr.OnInit(nullptr);
    xMgr.SetBasePath(p_krScratch.generic_string().c_str());
    for (size_t i = 0; i < p_krvvsMaterials.size(); ++i) {
        std::vector<SObjChunk> vxChunks{{"GOco", 6, ObjMeshPayload(0, 6, 0, {})}};
        if (!p_krvvsMaterials[i].empty()) {
            CObjPayloadBytes xMats;
            xMats.U32(static_cast<uint32_t>(p_krvvsMaterials[i].size()));
            for (const std::string& krsName : p_krvvsMaterials[i]) {
                xMats.U32(0).U32(0x0F).Str(krsName);
            }
            vxChunks.push_back({"GOma", 2, xMats.Bytes()});
        }
        vxChunks.push_back({"GObb", 1, CObjPayloadBytes().F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).Bytes()});
        const ObjBytes viFile = ObjFileBytes(CFourCC("Bldg").GetValue(), 0, "", vxChunks);
        const std::string sFile = "obj" + std::to_string(i) + ".god";
        std::ofstream(p_krScratch / sFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(viFile.data()), static_cast<std::streamsize>(viFile.size()));
        xMgr.LoadObject(("o" + std::to_string(i)).c_str(), sFile.c_str());
    }
    return ObjBytes(xMgr.WindowBase(), xMgr.WindowBase() + xMgr.ArenaBytes());
}

}  // namespace gfxtest
