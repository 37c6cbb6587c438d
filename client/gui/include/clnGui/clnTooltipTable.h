#pragma once
// The tooltip texts: every help topic of the help documents that the help
// index names, kept as records (id, title, short and long text) and cached in
// "tooltipcache.bin" so that later starts need not parse the documents.
#include "yem/yPropDB.h"
#include "yem/yStr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class YConfig;

namespace Weve {
class CVemlNode;
}

namespace cln {

struct STooltipRecord
{
    YStr m_sId;
    YStr m_sTitle;
    YStr m_sShort;
    YStr m_sLong;
};

// The cache file's head; a cache that cannot be read has time 42 and no
// language, so it never matches.
struct STooltipCacheHead
{
    static constexpr uint64_t kiNoTime = 42;
    uint64_t m_iTime = kiNoTime;
    YStr m_sLanguage;
};

class CTooltipTable
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Client.UIMgr";
    static constexpr const char* kpkCacheFile = "tooltipcache.bin";
    static constexpr uint32_t kiCacheVersion = 3;
    static constexpr const char* kpkHelpFolder = "/Data/Base/Texts/Help/";
    static constexpr const char* kpkLongTooltipsKey = "Game/GUIOptions/Help/LongTooltips";
    // Messages are cut here: news carries other players' texts.
    static constexpr size_t kiMaxMessageBytes = 64 * 1024;

    CTooltipTable() = default;
    ~CTooltipTable();
    CTooltipTable(const CTooltipTable&) = delete;
    CTooltipTable& operator=(const CTooltipTable&) = delete;

    // The folder the data paths ("/Data/...") are below.
    void SetDataRoot(const YStr& p_krRoot) { m_sDataRoot = p_krRoot; }
    // Where the cache lives: default the configuration's temporary folder.
    void SetCacheFolder(const YStr& p_krFolder) { m_sCacheFolder = p_krFolder; }
    YStr GetCachePath() const;
    // The settings "LongTooltips" is read from; none: long tooltips.
    void SetConfig(YConfig* p_pxConfig) { m_pxConfig = p_pxConfig; }

    // Rebuilds the records from the cache or from the help documents.
    void LoadHelp();
    // Long or short text by the setting; no record: "" and the title kept.
    YStr GetToopTipText(const YStr& p_sID, YStr& po_srTitle) const;
    YStr GetToopTipTextLong(const YStr& p_sID, YStr& po_srTitle) const;
    const STooltipRecord* FindRecord(const YStr& p_krId) const;
    const std::vector<STooltipRecord>& GetRecords() const { return m_axRecords; }
    bool LastLoadUsedCache() const { return m_bLastFromCache; }

    // The record of a help item node.
    static STooltipRecord MakeRecord(const Weve::CVemlNode& p_krItem);

    // The table the news messages take titles from: the UI manager's.
    static void SetShared(const CTooltipTable* p_pkTable) { ms_pkShared = p_pkTable; }
    // A localised message from "text id<TAB>argument<TAB>...".
    static YStr GetLocalizedNewstickerMsg(const YStr& p_sMsg);

private:
    void CollectDocuments(const CPropDB::CNode& p_krIndexRoot, std::vector<YStr>& po_rxFiles,
                          uint64_t& po_riNewest) const;
    void Rebuild(const std::vector<YStr>& p_krFiles);
    void AddDocumentRecords(const YStr& p_krFile);
    void IndexRecords();

    std::vector<STooltipRecord> m_axRecords;
    std::unordered_map<std::string, size_t> m_xFirstById;
    YStr m_sDataRoot;
    YStr m_sCacheFolder;
    YConfig* m_pxConfig = nullptr;
    bool m_bLastFromCache = false;

    static const CTooltipTable* ms_pkShared;
};

// The cache's form: version, time, language, then the records; strings in
// the archive's form. Reading refuses damaged or cut data (false) and never
// trusts a count beyond the bytes there.
bool ReadTooltipCacheHead(const uint8_t* p_pkData, size_t p_iSize, STooltipCacheHead& po_rxHead);
bool ReadTooltipCache(const uint8_t* p_pkData, size_t p_iSize, STooltipCacheHead& po_rxHead,
                      std::vector<STooltipRecord>& po_rxRecords);
bool WriteTooltipCacheFile(const YStr& p_krFile, const STooltipCacheHead& p_krHead,
                           const std::vector<STooltipRecord>& p_krRecords);
// The file's bytes after decompression; false when missing or too large.
bool ReadTooltipCacheBytes(const YStr& p_krFile, std::vector<uint8_t>& po_rxBytes);

}  // namespace cln
