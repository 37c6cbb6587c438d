/*
 * Builds level files in memory, writes them into a folder and serves them back to the map list
 * while counting the openings. A level's properties and picture are streamed through an archive,
 * placed in one tagged chunk and packed; the opener later loads such a file whole into a memory
 * channel. The file interface lists a real folder, but lets a test override write times and choose
 * where the cache goes. The opening count is shared by the process, so it has to be reset before
 * the listing that is to be measured, and the opener has to be installed in CLevelInfo first.
 */
#pragma once
// Level files for the map list tests and the benchmark: written through the
// shared model's chunk writer into a folder, read back through a counting
// level opener, listed by a stand-in for the machine's files.
#include "clnApp/clnMapInfoList.h"
#include "qor/qorMemChannel.h"
#include "qor/qorPackedFile.h"
#include "qor/qorUOFWriter.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "zem/zemLevelInfo.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace clntest {

using MapBytes = std::vector<uint8_t>;

// Takes the level by non-const reference because DoYArc is the same call for saving and loading;
// the direction comes from how the archive was opened.
inline MapBytes MapStreamBytes(ZEM::CLevelInfo& p_rxLevel)
{
    CMemChannel xMem;
    xMem.SetData(0, nullptr);
    YArc xArc;
    xArc.OpenWrite(&xMem);
    xArc.SetVersion(cln::CMapInfoList::kiArcVersion);
    p_rxLevel.DoYArc(xArc);
    xArc.Close();
    // Copies the bytes out, since xMem ends with this function. The archive is closed first so
    // that the stream is complete.
    return MapBytes(xMem.GetData(), xMem.GetData() + xMem.GetSize());
}

// A level with "Base" data and a picture, as the editor saves it.
inline MapBytes MapLevelFile(const std::string& p_krName, int32_t p_iPicSize)
{
    ZEM::CLevelInfo xLevel;
    CPropDB& rxData = xLevel.GetGenericData();
    rxData.SetValueS("Base/LevelName", p_krName.c_str());
    rxData.SetValueS("Base/MapType", "Multi");
    rxData.SetValueS("Base/Description", ("About " + p_krName).c_str());
    rxData.SetValueS("Base/GameType", "Deathmatch");
    rxData.SetValueI("Base/MaxPlayers", 6);
    // Stored as text, although the map information hands it out as the number 12.5.
    rxData.SetValueS("Base/PlayedTime", "12.5");
    // A size of 0 or less leaves the level without a picture.
    if (p_iPicSize > 0 && xLevel.GetPicture().Create(p_iPicSize, p_iPicSize, 24)) {
        YImage& rxPic = xLevel.GetPicture();
        for (int32_t i = 0; i < rxPic.GetByteSize(); ++i) {
            // The cast keeps the low eight bits, which gives a repeating but uneven pattern: byte
            // 36 is 252, and byte 37 is 259 - 256 = 3.
            rxPic.GetPixels()[i] = static_cast<uint8_t>(i * 7);
        }
    }
    const MapBytes viStream = MapStreamBytes(xLevel);
    CUOFFileWriter xWriter;
    CUOFWriteChunk* pxChunk = xWriter.GetRoot().AddSubChunk();
    pxChunk->SetTag(CFourCC("LInf"));
    pxChunk->SetVersion(5, 0);
    pxChunk->SetData(viStream.data(), static_cast<uint32_t>(viStream.size()));
    CMemChannel xFile;
    CPackedBlockChannel xPacked;
    xPacked.OpenWrite(&xFile);
    xWriter.Write(xPacked);
    // The packing channel is closed before the bytes are taken from xFile, so that the packed file
    // is finished by then.
    xPacked.Close();
    return MapBytes(xFile.GetData(), xFile.GetData() + xFile.GetSize());
}

inline void MapWriteFile(const std::filesystem::path& p_krPath, const MapBytes& p_krBytes)
{
    // Truncating lets a test write the same name again without old bytes remaining behind a
    // shorter file.
    std::ofstream xOut(p_krPath, std::ios::binary | std::ios::trunc);
    xOut.write(reinterpret_cast<const char*>(p_krBytes.data()), static_cast<std::streamsize>(p_krBytes.size()));
}

// Opens level files from disk and counts the openings.
struct MapOpenCounter
{
    // The static lives inside an inline function, so the source files that include this header
    // share one counter.
    static int32_t& Count()
    {
        static int32_t s_iCount = 0;
        return s_iCount;
    }
    static std::unique_ptr<CQorChannel> Open(const char* p_pkPath)
    {
        // Counted before the file is opened, so an attempt that fails counts too.
        ++Count();
        std::ifstream xIn(p_pkPath, std::ios::binary);
        if (!xIn) {
            return nullptr;
        }
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const MapBytes viBytes((std::istreambuf_iterator<char>(xIn)), std::istreambuf_iterator<char>());
        auto pxChannel = std::make_unique<CMemChannel>();
        pxChannel->SetData(static_cast<int32_t>(viBytes.size()), viBytes.data());
        return pxChannel;
    }
};

// The folder's "*.zuz" files by name, times from the file system unless a
// test sets one, the cache in a temporary folder.
class MapFolderFiles : public cln::IMapInfoFiles
{
public:
    explicit MapFolderFiles(const std::filesystem::path& p_krTemp) : m_xTemp(p_krTemp) {}

    // The folder that was asked for is merely recorded; the walk goes over m_xFolder.
    void ListLevels(const YStr& p_krFolder, DynArray<YStr>& po_rasFiles) override
    {
        po_rasFiles.Clear();
        m_sListed = p_krFolder.c_str();
        std::vector<std::string> vsFiles;
        std::error_code xError;
        // With the error code, a folder that cannot be opened gives an empty range instead of an
        // exception.
        for (const auto& krEntry : std::filesystem::directory_iterator(m_xFolder, xError)) {
            if (krEntry.is_regular_file() && krEntry.path().extension() == ".zuz") {
                vsFiles.push_back(krEntry.path().generic_string());
            }
        }
        // The file system promises no order, and the tests address entries by index.
        std::sort(vsFiles.begin(), vsFiles.end());
        for (const std::string& krFile : vsFiles) {
            po_rasFiles.AddUniqueValue(YStr(krFile.c_str()));
        }
    }
    // A time set by the test wins, even if it is 0. Otherwise the file's own time is used, and 0
    // stands for a failed query. The file clock may count from a later epoch, so a negative count
    // becomes a very large unsigned number.
    uint64_t GetWriteTime(const YStr& p_krFile) override
    {
        const auto xFound = m_xTimes.find(p_krFile.c_str());
        if (xFound != m_xTimes.end()) {
            return xFound->second;
        }
        std::error_code xError;
        const auto xTime = std::filesystem::last_write_time(p_krFile.c_str(), xError);
        return xError ? 0 : static_cast<uint64_t>(xTime.time_since_epoch().count());
    }
    // Remembers the name so that a test can look for the file afterwards. The path is only put
    // together here; no folder is created.
    YStr GetCacheFile(const YStr& p_krName) override
    {
        m_sCacheName = p_krName.c_str();
        return (m_xTemp / p_krName.c_str()).generic_string().c_str();
    }

    std::filesystem::path m_xFolder;
    std::filesystem::path m_xTemp;
    std::map<std::string, uint64_t> m_xTimes;
    std::string m_sListed;
    std::string m_sCacheName;
};

}  // namespace clntest
