// The localiser's Translate of 10,000 ids against the same look-ups in a
// std::unordered_map<std::string, std::string>, measured in the same run.
#include "benchHarness.h"
#include "wefa/wefaLocalizer.h"
#include "yem/yStartUp.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kiLocBenchIds = 10000;
// Each timed run makes 20 * 10,000 = 200,000 look-ups.
constexpr int kiLocBenchPasses = 20;
constexpr int kiLocBenchRounds = 5;

// Scatters the ids instead of counting upwards: index 1 gives _UI_Text_7919 and index 13 gives
// _UI_Text_2944. As 100003 is prime, no two indices below it collide, which the key count check in
// main depends on. The largest product, 9999 * 7919, still fits an int.
std::string LocBenchId(int p_iIndex)
{
    return "_UI_Text_" + std::to_string(p_iIndex * 7919 % 100003);
}

}  // namespace

int main()
{
    YStartUp();
    const std::filesystem::path xPath = std::filesystem::temp_directory_path() / "tl_localizer_bench.csv";
    std::string sMaster = "Wefa Localization Master File;a;b;c\n";
    std::unordered_map<std::string, std::string> xReference;
    std::vector<YStr> vsIds;
    std::vector<std::string> vsRefIds;
    for (int i = 0; i < kiLocBenchIds; ++i) {
        const std::string sId = LocBenchId(i);
        const std::string sText = "Text number " + std::to_string(i);
        // Index 1 yields the row "_UI_Text_7919;Text number 1;20;x".
        sMaster += sId + ";" + sText + ";20;x\n";
        xReference.emplace(sId, sText);
        // Each side gets the ids in its own string type, so no conversion is timed.
        vsIds.emplace_back(sId.c_str());
        vsRefIds.push_back(sId);
    }
    // Binary mode keeps the line ends as written on every platform. If the file cannot be opened,
    // the load check below ends the bench.
    if (FILE* pxFile = std::fopen(xPath.string().c_str(), "wb"); pxFile != nullptr) {
        std::fputs(sMaster.c_str(), pxFile);
        std::fclose(pxFile);
    }
    Weve::CLocalizer xLoc;
    const bool bLoaded = xLoc.LoadMasterFile(xPath.string().c_str());
    // Removed before the check, so the early return leaves no file behind.
    std::filesystem::remove(xPath);
    if (!bLoaded || xLoc.NumKeys() != kiLocBenchIds) {
        std::printf("master file did not load\n");
        return 1;
    }
    bench::Report(
        "Translate 10000 ids", "unordered_map", kiLocBenchRounds,
        [&] {
            long long iLength = 0;
            for (int iPass = 0; iPass < kiLocBenchPasses; ++iPass) {
                for (const YStr& rkId : vsIds) {
                    iLength += xLoc.Translate(rkId).GetLength();
                }
            }
            bench::Keep(iLength);
        },
        [&] {
            long long iLength = 0;
            for (int iPass = 0; iPass < kiLocBenchPasses; ++iPass) {
                for (const std::string& rkId : vsRefIds) {
                    auto it = xReference.find(rkId);
                    // The text is copied out of the map, and an unknown id falls back to itself.
                    // Summing the lengths keeps the results in use.
                    const std::string sText = it != xReference.end() ? it->second : rkId;
                    iLength += static_cast<long long>(sText.size());
                }
            }
            bench::Keep(iLength);
        });
    return 0;
}
