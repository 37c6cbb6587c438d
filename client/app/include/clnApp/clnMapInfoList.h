#pragma once
// The map list of the menus and its cache file: one entry per readable level
// file of a folder, with the texts of its "Base" data, a copy of its level
// information and a preview picture.
#include "yem/DynArray.h"
#include "yem/yImage.h"
#include "yem/yStr.h"
#include "zem/zemLevelInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

class YArc;

namespace cln {

class CMapInfo
{
public:
    YStr m_sFile;
    uint64_t m_iLastWriteTime = 0;
    YStr m_sMapName;
    YStr m_sMapType;
    YStr m_sDescription;
    int32_t m_iMaxPlayers = 0;
    YStr m_sGameType;
    double m_fPlayedTime = 0.0;
    ZEM::CLevelInfo m_xLevelInfo;
    YImage m_xPreview;

    // One cache record; reading refuses record versions outside 1..5 (drops
    // the archive).
    void DoYArc(YArc& p_rxArc);

    const YStr& GetFile() const { return m_sFile; }
    uint64_t GetLastWriteTime() const { return m_iLastWriteTime; }
    const YStr& GetMapName() const { return m_sMapName; }
    const YStr& GetMapType() const { return m_sMapType; }
    const YStr& GetDescription() const { return m_sDescription; }
    int32_t GetMaxPlayers() const { return m_iMaxPlayers; }
    const YStr& GetGameType() const { return m_sGameType; }
    double GetPlayedTime() const { return m_fPlayedTime; }
    ZEM::CLevelInfo& GetLevelInfo() { return m_xLevelInfo; }
    YImage& GetPreviewBitmap() { return m_xPreview; }
};

// What a listing needs of the machine; the product's form is
// GetMapInfoFiles (Windows).
class IMapInfoFiles
{
public:
    virtual ~IMapInfoFiles() = default;
    // Every "*.zuz" file of the folder's real folders (normalised folder +
    // "/" given), in order, without duplicates.
    virtual void ListLevels(const YStr& p_krFolder, DynArray<YStr>& po_rasFiles) = 0;
    // Modification time; 0 when the file is not found.
    virtual uint64_t GetWriteTime(const YStr& p_krFile) = 0;
    // The full path of the cache file of that name; empty when none can be
    // had.
    virtual YStr GetCacheFile(const YStr& p_krName) = 0;
};

class CMapInfoList
{
public:
    static constexpr int32_t kiVersion = 5;
    static constexpr int32_t kiArcVersion = 0x50000;
    static constexpr int32_t kiMaxRecordVersion = 5;

    // The folder with "\" as "/" and no trailing "/".
    static YStr NormaliseFolder(const YStr& p_krFolder);
    // First 30 characters of the normalised folder with "/", ":" and blanks
    // as "_", the CRC-32 of the whole normalised text, "_mapilc.bin".
    static YStr CacheName(const YStr& p_krFolder);

    // Fills the list from the cache when it is valid, else from the level
    // files, and then rewrites the cache.
    void Fill(IMapInfoFiles& p_rxFiles, const YStr& p_krFolder, int32_t p_iPreviewWidth, int32_t p_iPreviewHeight);

    // The whole cache form. Reading fills this list only when everything
    // arrived; the list stays as it was otherwise. p_iExpectCount >= 0
    // refuses another entry count before any record is read.
    bool DoYArc(YArc& p_rxArc, int32_t p_iExpectCount = -1);
    bool IsValidFor(const DynArray<YStr>& p_krasFiles, const std::vector<uint64_t>& p_krviTimes,
                    int32_t p_iPreviewWidth, int32_t p_iPreviewHeight) const;

    int32_t NumEntries() const { return static_cast<int32_t>(m_vpxEntries.size()); }
    // Null outside the list.
    CMapInfo* GetMapInfo(int32_t p_iIndex) const;
    // The first entry whose file part (after the last "/") equals the name.
    CMapInfo* GetMapInfo(const YStr& p_krMapFile) const;
    CMapInfo* GetMapInfo_CheckSumme(const YStr& p_krLevelCheckSumme) const;
    void SortByFile(bool p_bAscending);
    void SortByLastWriteTime(bool p_bAscending);

    int32_t GetPreviewWidth() const { return m_iPreviewWidth; }
    int32_t GetPreviewHeight() const { return m_iPreviewHeight; }
    void Clear() { m_vpxEntries.clear(); }

private:
    void Rebuild(const DynArray<YStr>& p_krasFiles, const std::vector<uint64_t>& p_krviTimes);
    bool ReadCache(const YStr& p_krCacheFile, int32_t p_iExpectCount);
    void WriteCache(const YStr& p_krCacheFile);

    int32_t m_iVersion = kiVersion;
    int32_t m_iPreviewWidth = 0;
    int32_t m_iPreviewHeight = 0;
    // Owned one by one: a level information must not move in memory.
    std::vector<std::unique_ptr<CMapInfo>> m_vpxEntries;
};

// The map info of a level file: "Base" texts, the level information and the
// preview converted to 32 bits and scaled (0: the picture's own size). False
// when the level cannot be read.
bool ReadMapInfo(const YStr& p_krFile, uint64_t p_iWriteTime, int32_t p_iPreviewWidth, int32_t p_iPreviewHeight,
                 CMapInfo& po_rxInfo);

#if defined(_WIN32)
// The machine's files: add-on folder scan, file attributes, the temporary
// folder of the configuration.
IMapInfoFiles& GetMapInfoFiles();
// The script native: fills the list for the folder.
void GetMapInfoList(const YStr& p_krDir, CMapInfoList& po_rxMapInfoList, int32_t p_iPreviewPicWidth,
                    int32_t p_iPreviewPicHeight);
#endif

}  // namespace cln
