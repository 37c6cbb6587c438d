// The map list of a folder of 50 levels with previews: a listing from a
// valid cache against the full rebuild that reads every level file, in the
// same run. Ratio = cache / rebuild (target below 0.1).
#include "ClnMapInfoTestSupport.h"
#include "benchHarness.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

int main()
{
    namespace fs = std::filesystem;
    const fs::path xRoot = fs::temp_directory_path() / ("tl_maplist_bench_" + std::to_string(std::random_device()()));
    fs::create_directories(xRoot / "maps");
    fs::create_directories(xRoot / "temp");
    for (int32_t i = 0; i < 50; ++i) {
        const std::string sName = "level" + std::to_string(i);
        clntest::MapWriteFile(xRoot / "maps" / (sName + ".zuz"), clntest::MapLevelFile(sName, 128));
    }
    ZEM::CLevelInfo::SetFileOpener(&clntest::MapOpenCounter::Open);
    clntest::MapFolderFiles xFiles(xRoot / "temp");
    xFiles.m_xFolder = xRoot / "maps";
    const YStr sFolder = (xRoot / "maps").generic_string().c_str();
    cln::CMapInfoList xWarm;
    xWarm.Fill(xFiles, sFolder, 64, 64);
    bench::Report(
        "map list from cache", "full rebuild", 5,
        [&] {
            cln::CMapInfoList xList;
            xList.Fill(xFiles, sFolder, 64, 64);
            bench::Keep(xList.NumEntries());
        },
        [&] {
            cln::CMapInfoList xList;
            fs::remove(xRoot / "temp" / xFiles.m_sCacheName);
            xList.Fill(xFiles, sFolder, 64, 64);
            bench::Keep(xList.NumEntries());
        });
    std::error_code xError;
    fs::remove_all(xRoot, xError);
    return 0;
}
