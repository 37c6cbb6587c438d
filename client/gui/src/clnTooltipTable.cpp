// The tooltip records: the help index, the rule that decides between the
// cache and the documents, and the look-ups.
#include "clnGui/clnTooltipTable.h"

#include "clnCardPlatform.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaVemlParser.h"
#include "yem/yConfig.h"
#include "yem/yFileMap.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <memory>
#include <unordered_set>

namespace cln {

const CTooltipTable* CTooltipTable::ms_pkShared = nullptr;

namespace {

// A file whose time cannot be read counts as 0, so it never raises the newest time.
uint64_t TooltipFileTime(const YStr& p_krPath)
{
    uint64_t iTime = 0;
    return CardFileWriteTime(YMapFileName(p_krPath.c_str()).c_str(), iTime) ? iTime : 0;
}

// A node, then its children; the database bounds the depth.
void TooltipWalkIndex(const CPropDB::CNode& p_krNode, std::vector<YStr>& po_rxNames,
                      std::unordered_set<std::string>& p_rxSeen)
{
    // The insert succeeds only the first time a name is met, so each document is listed once, in
    // the order of the index.
    if (p_krNode.Name() == "helpfile" && p_rxSeen.insert(p_krNode.Value().c_str()).second) {
        po_rxNames.push_back(p_krNode.Value());
    }
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        TooltipWalkIndex(*p_krNode.GetChild(i), po_rxNames, p_rxSeen);
    }
}

}  // namespace

CTooltipTable::~CTooltipTable()
{
    // The shared pointer owns nothing; it is cleared only when it points here, so destroying
    // another table leaves it alone.
    if (ms_pkShared == this) {
        ms_pkShared = nullptr;
    }
}

YStr CTooltipTable::GetCachePath() const
{
    // The file name is appended as it is, so the folder has to bring its closing separator.
    return (m_sCacheFolder.IsEmpty() ? CardTempFolder() : m_sCacheFolder) + kpkCacheFile;
}

// Fills the table from the cache when that matches the documents, otherwise from the documents,
// and then writes a new cache. The match needs the newest write time among the index and its
// documents, and the current language. Without a readable index the table stays empty.
void CTooltipTable::LoadHelp()
{
    m_axRecords.clear();
    m_xFirstById.clear();
    m_bLastFromCache = false;
    const YStr sIndex = m_sDataRoot + kpkHelpFolder + "index.txt";
    CPropDB xIndex;
    if (xIndex.Load(sIndex.c_str()).IsFailed()) {
        return;
    }
    uint64_t iNewest = TooltipFileTime(sIndex);
    std::vector<uint8_t> axBytes;
    STooltipCacheHead xCached;
    if (!ReadTooltipCacheBytes(GetCachePath(), axBytes) ||
        !ReadTooltipCacheHead(axBytes.data(), axBytes.size(), xCached)) {
        xCached = STooltipCacheHead();
    }
    std::vector<YStr> asFiles;
    CollectDocuments(*xIndex.GetRoot(), asFiles, iNewest);
    const YStr sLanguage = Weve::CLocalizer::Get().GetCurrentLanguageID();
    // The times must be equal; a newer cache is not enough. If the cache was written for time 100
    // and a document is saved at 120, iNewest is 120, the documents are read again and the new
    // head carries 120.
    if (iNewest == xCached.m_iTime && sLanguage == xCached.m_sLanguage) {
        // Read into a local list and swapped in only on success. A cache that breaks off halfway
        // thus leaves m_axRecords empty, as Rebuild needs it, since that only appends.
        std::vector<STooltipRecord> axRecords;
        if (ReadTooltipCache(axBytes.data(), axBytes.size(), xCached, axRecords)) {
            m_axRecords.swap(axRecords);
            m_bLastFromCache = true;
            IndexRecords();
            return;
        }
        YLogHook::Log(kpkLogChannel, kiLogWarn, "tooltip cache %s damaged: rebuilt", GetCachePath().c_str());
    }
    Rebuild(asFiles);
    STooltipCacheHead xHead;
    xHead.m_iTime = iNewest;
    xHead.m_sLanguage = sLanguage;
    // The result is not looked at: the table is already complete from the documents, with or
    // without a cache file.
    WriteTooltipCacheFile(GetCachePath(), xHead, m_axRecords);
}

// Names come with add-ons: each is confined below the help folder.
void CTooltipTable::CollectDocuments(const CPropDB::CNode& p_krIndexRoot, std::vector<YStr>& po_rxFiles,
                                     uint64_t& po_riNewest) const
{
    std::vector<YStr> asNames;
    std::unordered_set<std::string> xSeen;
    TooltipWalkIndex(p_krIndexRoot, asNames, xSeen);
    const YStr sFolder = m_sDataRoot + kpkHelpFolder;
    for (const YStr& krName : asNames) {
        YStr sPath;
        // A refused name is logged and left out; its time does not count and the other documents
        // are still loaded.
        if (!YConfinePath(sFolder.c_str(), krName.c_str(), sPath)) {
            YLogHook::Log(kpkLogChannel, kiLogWarn, "help file '%s' refused: it leaves %s", krName.c_str(),
                          sFolder.c_str());
            continue;
        }
        // Comes in holding the index's own time and is only ever raised, so a change to the index
        // alone also makes the cache outdated.
        po_riNewest = std::max(po_riNewest, TooltipFileTime(sPath));
        po_rxFiles.push_back(sPath);
    }
}

void CTooltipTable::Rebuild(const std::vector<YStr>& p_krFiles)
{
    for (const YStr& krFile : p_krFiles) {
        AddDocumentRecords(krFile);
    }
    IndexRecords();
}

// Appends the document's help items: first those directly below the root, then those directly
// below each heading. A document that cannot be loaded adds none and does not stop the rebuild.
void CTooltipTable::AddDocumentRecords(const YStr& p_krFile)
{
    Weve::CVemlParser xParser;
    std::unique_ptr<Weve::CVemlDocument> pxDoc(xParser.LoadFile(p_krFile));
    if (pxDoc == nullptr) {
        return;
    }
    auto fAddItems = [this](const Weve::CVemlNode& p_krParent) {
        for (int32_t i = 0; i < p_krParent.NumChildren(); ++i) {
            if (p_krParent.GetChild(i)->GetKind() == Weve::VT_HelpItem) {
                m_axRecords.push_back(MakeRecord(*p_krParent.GetChild(i)));
            }
        }
    };
    fAddItems(pxDoc->GetRoot());
    for (const Weve::CVemlNode* pkHeading : pxDoc->GetHeadings()) {
        fAddItems(*pkHeading);
    }
}

// Must run again after every change to m_axRecords, because the map holds positions in it. emplace
// keeps an existing entry, so the first record of an id wins: with the same id at 3 and 8,
// look-ups find 3.
void CTooltipTable::IndexRecords()
{
    m_xFirstById.clear();
    for (size_t i = 0; i < m_axRecords.size(); ++i) {
        m_xFirstById.emplace(m_axRecords[i].m_sId.c_str(), i);
    }
}

// The result points into m_axRecords and is valid only until the records are loaded again.
const STooltipRecord* CTooltipTable::FindRecord(const YStr& p_krId) const
{
    const auto itFound = m_xFirstById.find(p_krId.c_str());
    return itFound != m_xFirstById.end() ? &m_axRecords[itFound->second] : nullptr;
}

// Gives the long text unless the configuration says otherwise; without a configuration it is the
// long one too. For an unknown id the text is empty and po_srTitle is not touched.
YStr CTooltipTable::GetToopTipText(const YStr& p_sID, YStr& po_srTitle) const
{
    const bool bLong = m_pxConfig == nullptr || m_pxConfig->GetSetB(kpkLongTooltipsKey, true);
    const STooltipRecord* pkRecord = FindRecord(p_sID);
    if (pkRecord == nullptr) {
        return YStr();
    }
    po_srTitle = pkRecord->m_sTitle;
    return bLong ? pkRecord->m_sLong : pkRecord->m_sShort;
}

// Gives the long text whatever the configuration says; an unknown id is treated as in
// GetToopTipText.
YStr CTooltipTable::GetToopTipTextLong(const YStr& p_sID, YStr& po_srTitle) const
{
    const STooltipRecord* pkRecord = FindRecord(p_sID);
    if (pkRecord == nullptr) {
        return YStr();
    }
    po_srTitle = pkRecord->m_sTitle;
    return pkRecord->m_sLong;
}

}  // namespace cln
