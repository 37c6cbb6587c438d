/*
 * Fills the list of levels in a folder, with texts and preview pictures, and keeps the result in a
 * cache file so that unchanged levels need not be opened again. Fill lists the files with their
 * write times and accepts the cache only if it fits them and the preview size. Otherwise Rebuild
 * reads each level through ReadMapInfo and the cache is written anew. A cache that cannot be read
 * or written costs time but not the list. Reading passes from the packed file through the piece
 * reader into a second archive.
 */
#include "clnAppLog.h"
#include "clnApp/clnMapInfoList.h"
#include "yem/qorStream.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yRect.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cln {

namespace {

constexpr int32_t kiMapInfoReadPiece = 0x10000;
// Reads at least this large skip the piece buffer.
constexpr int32_t kiMapInfoDirectRead = 0x1000;

// The packed cache file unpacked piece by piece into one reused buffer:
// field-sized reads from the packed file cost more than the whole listing,
// and unpacking all of it at once costs a fresh block of memory the size of
// the cache on every listing.
class CMapInfoCacheReader final : public CQorStream
{
public:
    // Keeps only a reference, so the archive has to stay open and outlive the reader.
    explicit CMapInfoCacheReader(YArc& p_rxFile) : m_rxFile(p_rxFile), m_viPiece(kiMapInfoReadPiece) {}

    bool IsOpen() const override { return true; }
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return false; }
    int32_t Write(const void*, int32_t) override { return 0; }
    // Serves buffered bytes first, then either reads directly or refills. With 100 bytes left, a
    // request for 5000 copies those 100 and reads the other 4900 straight into the target; a
    // request for 3000 copies 100, refills, and copies 2900. Fewer bytes than asked for come back
    // only at the end of the data.
    int32_t Read(void* po_pTarget, int32_t p_iCount) override
    {
        auto* pTarget = static_cast<uint8_t*>(po_pTarget);
        int32_t iDone = 0;
        while (iDone < p_iCount) {
            // Pixel blocks and the like go straight to their place.
            if (m_iAt == m_iHave && !m_bEnd && p_iCount - iDone >= kiMapInfoDirectRead) {
                // Allowed only once the piece buffer is used up, since its bytes come earlier in
                // the stream.
                const int32_t iGot = m_rxFile.DoData(pTarget + iDone, static_cast<uint32_t>(p_iCount - iDone));
                // A short read marks the end, and later calls then return 0 without asking the
                // file again.
                m_bEnd = iDone + iGot < p_iCount;
                return iDone + iGot;
            }
            if (m_iAt == m_iHave && !Refill()) {
                break;
            }
            const int32_t iTake = std::min(p_iCount - iDone, m_iHave - m_iAt);
            std::memcpy(pTarget + iDone, m_viPiece.data() + m_iAt, static_cast<size_t>(iTake));
            m_iAt += iTake;
            iDone += iTake;
        }
        return iDone;
    }

private:
    bool Refill()
    {
        if (m_bEnd) {
            return false;
        }
        m_iHave = m_rxFile.DoData(m_viPiece.data(), kiMapInfoReadPiece);
        m_iAt = 0;
        // Only a short piece marks the end. Data of exactly 65536 bytes fills one piece and needs
        // a second refill, which gets 0 bytes and returns false.
        m_bEnd = m_iHave < kiMapInfoReadPiece;
        return m_iHave > 0;
    }

    YArc& m_rxFile;
    std::vector<uint8_t> m_viPiece;
    // The bytes from m_iAt up to m_iHave are unpacked but not yet handed out; when the two are
    // equal the buffer is used up.
    int32_t m_iAt = 0;
    int32_t m_iHave = 0;
    bool m_bEnd = false;
};

YStr MapInfoBaseText(CPropDB& p_rxData, const char* p_pkKey)
{
    return p_rxData.GetValueS((YStr("Base/") + p_pkKey).c_str(), YStr());
}

// A width or height of 0 or less takes the picture's own. The source is copied because
// ConvertFormat changes it in place.
bool MapInfoPreview(const YImage& p_krPicture, int32_t p_iWidth, int32_t p_iHeight, YImage& po_rxPreview)
{
    YImage xSource = p_krPicture;
    if (!xSource.ConvertFormat(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)) {
        return false;
    }
    const int32_t iWidth = p_iWidth > 0 ? p_iWidth : xSource.GetWidth();
    const int32_t iHeight = p_iHeight > 0 ? p_iHeight : xSource.GetHeight();
    if (!po_rxPreview.Create(iWidth, iHeight, 32)) {
        return false;
    }
    return xSource.Scale(po_rxPreview, YRct(0, 0, xSource.GetWidth(), xSource.GetHeight()),
                         YRct(0, 0, iWidth, iHeight));
}

}  // namespace

// Returns false only when the level cannot be loaded. A preview that fails is logged, and the
// entry still counts as read.
bool ReadMapInfo(const YStr& p_krFile, uint64_t p_iWriteTime, int32_t p_iPreviewWidth, int32_t p_iPreviewHeight,
                 CMapInfo& po_rxInfo)
{
    if (!po_rxInfo.m_xLevelInfo.LoadUnified(p_krFile)) {
        return false;
    }
    CPropDB& rxData = po_rxInfo.m_xLevelInfo.GetGenericData();
    po_rxInfo.m_sFile = p_krFile;
    po_rxInfo.m_iLastWriteTime = p_iWriteTime;
    po_rxInfo.m_sMapName = MapInfoBaseText(rxData, "LevelName");
    po_rxInfo.m_sMapType = MapInfoBaseText(rxData, "MapType");
    po_rxInfo.m_sDescription = MapInfoBaseText(rxData, "Description");
    po_rxInfo.m_sGameType = MapInfoBaseText(rxData, "GameType");
    po_rxInfo.m_iMaxPlayers = rxData.GetValueI("Base/MaxPlayers", 0);
    const CPropDB::CNode* pkPlayed = rxData.FindNode("Base/PlayedTime", false);
    po_rxInfo.m_fPlayedTime = pkPlayed != nullptr ? pkPlayed->ValueR() : 0.0;
    const YImage& krPicture = po_rxInfo.m_xLevelInfo.GetPicture();
    if (krPicture.GetPixels() != nullptr && krPicture.GetPixelCount() > 0 &&
        !MapInfoPreview(krPicture, p_iPreviewWidth, p_iPreviewHeight, po_rxInfo.m_xPreview)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Map list: no preview for %s", p_krFile.c_str());
        // Frees what a failed attempt may have left, so the entry has no preview rather than a
        // broken one.
        po_rxInfo.m_xPreview.Free();
    }
    return true;
}

void CMapInfoList::Fill(IMapInfoFiles& p_rxFiles, const YStr& p_krFolder, int32_t p_iPreviewWidth,
                        int32_t p_iPreviewHeight)
{
    // The cache name and the listing both come from the normalised folder, so spellings that
    // normalise alike share one cache.
    const YStr sFolder = NormaliseFolder(p_krFolder);
    const YStr sCacheFile = p_rxFiles.GetCacheFile(CacheName(sFolder));
    DynArray<YStr> asFiles;
    p_rxFiles.ListLevels(sFolder + "/", asFiles);
    std::vector<uint64_t> viTimes;
    viTimes.reserve(static_cast<size_t>(asFiles.NumEntries()));
    for (const YStr& krFile : asFiles) {
        // viTimes runs parallel to asFiles; IsValidFor and Rebuild rely on equal indices.
        viTimes.push_back(p_rxFiles.GetWriteTime(krFile));
    }
    if (!sCacheFile.IsEmpty() && ReadCache(sCacheFile, asFiles.NumEntries()) &&
        IsValidFor(asFiles, viTimes, p_iPreviewWidth, p_iPreviewHeight)) {
        return;
    }
    // Set again here because reading an unfitting cache may have replaced these values. They must
    // be in place before Rebuild, which makes previews at this size.
    m_iVersion = kiVersion;
    m_iPreviewWidth = p_iPreviewWidth;
    m_iPreviewHeight = p_iPreviewHeight;
    Rebuild(asFiles, viTimes);
    if (!sCacheFile.IsEmpty()) {
        WriteCache(sCacheFile);
    }
}

void CMapInfoList::Rebuild(const DynArray<YStr>& p_krasFiles, const std::vector<uint64_t>& p_krviTimes)
{
    // Also removes entries that a rejected cache may have left in the list.
    m_vpxEntries.clear();
    for (int32_t i = 0; i < p_krasFiles.NumEntries(); ++i) {
        auto pxEntry = std::make_unique<CMapInfo>();
        // A level that cannot be read is left out, so entry indices need not match file indices.
        if (ReadMapInfo(p_krasFiles[i], p_krviTimes[static_cast<size_t>(i)], m_iPreviewWidth, m_iPreviewHeight,
                        *pxEntry)) {
            m_vpxEntries.push_back(std::move(pxEntry));
        }
    }
}

bool CMapInfoList::ReadCache(const YStr& p_krCacheFile, int32_t p_iExpectCount)
{
    YArc xFile;
    if (!xFile.OpenRead(p_krCacheFile)) {
        return false;
    }
    CMapInfoCacheReader xReader(xFile);
    YArc xArc;
    const bool bRead = xArc.OpenRead(&xReader) && DoYArc(xArc, p_iExpectCount);
    // Closed before xFile, because xArc reads from it through xReader.
    xArc.Close();
    xFile.Close();
    if (!bRead) {
        ZEM::LogPrint(kpkAppChannel, kiLogInfo, "Map list: cache %s not usable, rebuilt", p_krCacheFile.c_str());
    }
    return bRead;
}

void CMapInfoList::WriteCache(const YStr& p_krCacheFile)
{
    YArc xArc;
    if (!xArc.OpenWrite(p_krCacheFile)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Map list: can't write cache %s", p_krCacheFile.c_str());
        return;
    }
    const bool bWritten = DoYArc(xArc);
    // Close stands first in the condition so that it runs even when writing has already failed.
    if (xArc.Close() != 0 || !bWritten) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Map list: cache %s not written whole", p_krCacheFile.c_str());
    }
}

}  // namespace cln
