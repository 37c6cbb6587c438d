// The compiler's output is pinned byte for byte: the archive of every
// end-to-end fixture and of the benchmark kernels, optimised and not, and
// what the compiler answers to broken forms of each fixture (cut short, or
// with a stray bracket put in) at several places: its message with the
// position, or the archive when the broken form still compiles. The
// digests were taken from the compiler before its speed work; a change of
// one of them is a change of the compiler's output.
#include "zslc/zslcBuildDriver.h"
#include "testing/tlTempDir.h"
#include "yem/yArc.h"
#include "zsl/zslSystem.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SDigestSource
{
    const char* m_pkName;
    fs::path m_xPath;
    uint32_t m_iModules;
};

std::vector<SDigestSource> DigestSources()
{
    std::vector<SDigestSource> vxSources;
    for (const char* pkName : {"arith", "arrays", "assign", "classes", "control", "errors", "matrices", "memberarrays",
                               "objarrays", "procrefs", "rectcolor", "refparams", "refresults", "statics", "strings",
                               "valueparams", "vectors", "virtual"}) {
        vxSources.push_back({pkName, fs::path(ZSL_E2E_DIR) / (std::string(pkName) + ".zsl"), 0});
    }
    vxSources.push_back({"kernels", fs::path(ZSL_BENCH_DIR) / "zslKernels.zsl", 0x08});
    return vxSources;
}

std::string DigestReadFile(const fs::path& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::ostringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

uint64_t DigestFnv(const std::string& p_krBytes)
{
    uint64_t iHash = 14695981039346656037ull;
    for (const char cByte : p_krBytes) {
        iHash = (iHash ^ static_cast<uint8_t>(cByte)) * 1099511628211ull;
    }
    return iHash;
}

// The archive's bytes unpacked, with the one part that differs from run to
// run taken out: the source file's record (its path in the fresh folder and
// the file's time that follows the path).
std::string DigestUnpack(const std::string& p_krArchive)
{
    YArc xArc;
    std::string sBytes;
    if (!xArc.OpenRead(p_krArchive.c_str())) {
        return "cannot read the archive";
    }
    char acChunk[4096];
    for (int32_t iMoved = sizeof(acChunk); iMoved == static_cast<int32_t>(sizeof(acChunk));) {
        iMoved = xArc.DoData(acChunk, sizeof(acChunk));
        sBytes.append(acChunk, static_cast<size_t>(iMoved));
    }
    xArc.Close();
    const std::string kName("script.zsl", sizeof("script.zsl"));
    const size_t iName = sBytes.find(kName);
    constexpr size_t kiTimeBytes = 8;
    if (iName == std::string::npos || iName + kName.size() + kiTimeBytes > sBytes.size()) {
        return "no source record in the archive";
    }
    // The path's length comes before it, its end included.
    const size_t iEnd = iName + kName.size();
    for (size_t iLen = iEnd - 4; iLen-- > 0 && iEnd - iLen < 1024;) {
        uint32_t iStored = 0;
        std::memcpy(&iStored, sBytes.data() + iLen, sizeof(iStored));
        if (iStored == iEnd - iLen - 4) {
            return sBytes.replace(iLen, iEnd + kiTimeBytes - iLen, "<source>");
        }
    }
    return "no source record in the archive";
}

// Compiles the text as "script.zsl" in a fresh folder and system; the
// archive bytes, or "error: " and the message with the folder taken out.
std::string DigestCompile(const std::string& p_krText, uint32_t p_iModules, bool p_bOptimise)
{
    tltest::CTempDir xDir("zsl_digest_");
    if (!xDir.Write("script.zsl", p_krText)) {
        return "cannot write the source";
    }
    CScriptCompiler xCompiler;
    CZSLSystem xSystem;
    xSystem.SetCompiler(&xCompiler);
    if (!xSystem.CreateProcess(p_iModules)) {
        return "no process";
    }
    xSystem.SetOptimizeCode(p_bOptimise);
    const std::string sSource = (xDir / "script.zsl").string();
    if (!xSystem.CompileFile(sSource.c_str(), false)) {
        std::string sMessage = xSystem.GetLastError().c_str();
        const std::string sPath = NormalizeScriptPath(sSource.c_str()).c_str();
        for (size_t iAt = sMessage.find(sPath); iAt != std::string::npos; iAt = sMessage.find(sPath)) {
            sMessage.replace(iAt, sPath.size(), "<file>");
        }
        return "error: " + sMessage;
    }
    const std::string sArchive = (xDir / "program.zbc").string();
    if (!xSystem.SaveBinary(sArchive.c_str(), CArchiveComponentList())) {
        return "cannot save the archive";
    }
    return DigestUnpack(sArchive);
}

constexpr int kiDigestCuts = 7;

// Every digest of one source, keyed "name/kind".
void DigestAll(const SDigestSource& p_krSource, std::map<std::string, uint64_t>& po_rxDigests)
{
    const std::string sText = DigestReadFile(p_krSource.m_xPath);
    const std::string sName = p_krSource.m_pkName;
    po_rxDigests[sName + "/optimised"] = DigestFnv(DigestCompile(sText, p_krSource.m_iModules, true));
    po_rxDigests[sName + "/unoptimised"] = DigestFnv(DigestCompile(sText, p_krSource.m_iModules, false));
    std::string sBroken;
    for (int iCut = 1; iCut <= kiDigestCuts; ++iCut) {
        const size_t iAt = sText.size() * iCut / (kiDigestCuts + 1);
        sBroken += DigestCompile(sText.substr(0, iAt), p_krSource.m_iModules, true) + "\n";
        sBroken += DigestCompile(sText.substr(0, iAt) + " ) " + sText.substr(iAt), p_krSource.m_iModules, true) + "\n";
    }
    po_rxDigests[sName + "/broken"] = DigestFnv(sBroken);
}

// Taken before the compiler's speed work.
const std::map<std::string, uint64_t> kxArchiveDigests = {
    {"arith/broken", 0x7bbdfa8a85512674ull},
    {"arith/optimised", 0xc81593e417902073ull},
    {"arith/unoptimised", 0xf76c4dfa21bd3392ull},
    {"arrays/broken", 0xea7555bd62c0d262ull},
    {"arrays/optimised", 0x91a6f28825ef450dull},
    {"arrays/unoptimised", 0x1cbf2e7f575ffdd0ull},
    {"assign/broken", 0x1a76510335d7a23bull},
    {"assign/optimised", 0x7a5c14c41459b979ull},
    {"assign/unoptimised", 0x4ed234966491e951ull},
    {"classes/broken", 0xce7f7c6f3c86358dull},
    {"classes/optimised", 0x15e07b66d8680f2eull},
    {"classes/unoptimised", 0x76ef2ff5f9859278ull},
    {"control/broken", 0x73e6356151296d5eull},
    {"control/optimised", 0xb1aebb9696c17a69ull},
    {"control/unoptimised", 0xcfb1db60f538a844ull},
    {"errors/broken", 0x90babe8626632e1full},
    {"errors/optimised", 0x53f387a4d8ab8c39ull},
    {"errors/unoptimised", 0x6779da5b6660f8c3ull},
    {"kernels/broken", 0xef8d7dcde02a9dbdull},
    {"kernels/optimised", 0x8eab5e000f545e42ull},
    {"kernels/unoptimised", 0xea2a15eb6253b91cull},
    {"matrices/broken", 0xc7f6ba24b22800e0ull},
    {"matrices/optimised", 0x09c1fbd1c17cc18dull},
    {"matrices/unoptimised", 0xf3105874ef1f0338ull},
    {"memberarrays/broken", 0xa5a3989451d0286full},
    {"memberarrays/optimised", 0x6ebf0d71e39b8506ull},
    {"memberarrays/unoptimised", 0x1385173fe0ad8c8dull},
    {"objarrays/broken", 0xffb951005a4ee780ull},
    {"objarrays/optimised", 0x4296b821db1e8212ull},
    {"objarrays/unoptimised", 0xdb5405d8dc2c45e5ull},
    {"procrefs/broken", 0xba356d8cae3573c6ull},
    {"procrefs/optimised", 0x38f5e3ffcc2f7c77ull},
    {"procrefs/unoptimised", 0x76f70189e4f3d589ull},
    {"rectcolor/broken", 0x37b241f4914b2c39ull},
    {"rectcolor/optimised", 0x42668484648ba2cfull},
    {"rectcolor/unoptimised", 0x7cb3ca4be8401eddull},
    {"refparams/broken", 0xc918521a5ec9d0c2ull},
    {"refparams/optimised", 0x8055976414ec447full},
    {"refparams/unoptimised", 0x14b44395aacd702dull},
    {"refresults/broken", 0xec1a346bcc8d015full},
    {"refresults/optimised", 0x229f00f22f02216cull},
    {"refresults/unoptimised", 0x7ea36283f3567b83ull},
    {"statics/broken", 0xb89bf240e7e40143ull},
    {"statics/optimised", 0x9ef85870885d239bull},
    {"statics/unoptimised", 0x84b57c218d20a0a9ull},
    {"strings/broken", 0x5d30de2d9d937526ull},
    {"strings/optimised", 0x216e8c719e9b7478ull},
    {"strings/unoptimised", 0xe9dd5057475e92c6ull},
    {"valueparams/broken", 0xc9e1b479620ad93eull},
    {"valueparams/optimised", 0x8859c85cb5163b8bull},
    {"valueparams/unoptimised", 0xfbedc0a140b3f225ull},
    {"vectors/broken", 0x4ac7155de3d05837ull},
    {"vectors/optimised", 0x59f684d0419347eeull},
    {"vectors/unoptimised", 0xd957325f246f7fb5ull},
    {"virtual/broken", 0xbc44a8896e0932c4ull},
    {"virtual/optimised", 0x5b490487e1dd8811ull},
    {"virtual/unoptimised", 0xedd40584e4364d15ull},
};

TEST(ArchiveDigestTest, CompilerOutputIsUnchanged)
{
    std::map<std::string, uint64_t> xDigests;
    for (const SDigestSource& krSource : DigestSources()) {
        ASSERT_TRUE(fs::exists(krSource.m_xPath)) << krSource.m_xPath.string();
        DigestAll(krSource, xDigests);
    }
    std::string sTable;
    for (const auto& [krKey, iDigest] : xDigests) {
        char acLine[96];
        std::snprintf(acLine, sizeof(acLine), "    {\"%s\", 0x%016" PRIx64 "ull},\n", krKey.c_str(), iDigest);
        sTable += acLine;
    }
    EXPECT_EQ(xDigests, kxArchiveDigests) << "the digests now:\n" << sTable;
}

}  // namespace
