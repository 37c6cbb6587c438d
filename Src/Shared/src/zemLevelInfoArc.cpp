/*
 * Loads and stores level information through archives, and reads it out of chunked level files.
 * LoadUnified gets a channel from the installed opener, LoadUnifiedFrom stacks a block channel and
 * a chunk reader on it, copies the levelinfo chunk into memory and runs DoYArc over that copy.
 * FinishLoad then sets the values that depend on the file itself. The opener is shared by all
 * CLevelInfo objects and must be set before LoadUnified can succeed.
 */
#include "qor/qorMemChannel.h"
#include "qor/qorPackedFile.h"
#include "qor/qorUOFReader.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemLevelInfo.h"

#include <vector>

namespace ZEM {

namespace {

constexpr uint32_t kiLevelBlockSize = 0x40000;
constexpr int32_t kiReadPiece = 0x10000;

CLevelInfo::FileOpenFunc s_pfFileOpener = nullptr;

// Routes the block file's own messages to the level channel.
class CLevelFileChannel final : public CPackedBlockChannel
{
public:
    CLevelFileChannel() : CPackedBlockChannel(kiLevelBlockSize) {}

protected:
    void ReportLine(const char* p_pkLine) override { LogPrint(kpkLevelInfoChannel, kiLogWarn, "%s", p_pkLine); }
    void ReportFatal(const char* p_pkText, const char*, int32_t) override
    {
        LogPrint(kpkLevelInfoChannel, kiLogError, "%s", p_pkText);
    }
};

const char* const kpkCredits = "credits";
const char* const kpkCheckSumme = "CheckSumme";
const char* const kpkLevelInfoTag = "LInf";
const char* const kpkPlayersTag = "Plyr";

}  // namespace

bool ReadUOFChunkData(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk, std::vector<uint8_t>& po_rvData)
{
    po_rvData.clear();
    CQorChannel* pxChannel = p_rxReader.GetChannel();
    if (pxChannel == nullptr || !p_rxChunk.SeekToData()) {
        // With no channel or a failed seek, the result is still success if the chunk has no data
        // to read.
        return p_rxChunk.GetDataSize() == 0;
    }
    uint32_t iLeft = p_rxChunk.GetDataSize();
    while (iLeft > 0) {
        // Reading in pieces means a false size in a damaged file costs at most one piece more than
        // the data present. A chunk of 150000 bytes is read as 65536, 65536 and 18928.
        const int32_t iWant = iLeft < static_cast<uint32_t>(kiReadPiece) ? static_cast<int32_t>(iLeft) : kiReadPiece;
        const size_t iAt = po_rvData.size();
        po_rvData.resize(iAt + static_cast<size_t>(iWant));
        if (pxChannel->Read(po_rvData.data() + iAt, iWant) != iWant) {
            // The buffer has already grown by the full piece, so its size does not show how much
            // arrived; go by the result.
            return false;
        }
        iLeft -= static_cast<uint32_t>(iWant);
    }
    return true;
}

CLevelInfo::FileOpenFunc CLevelInfo::SetFileOpener(FileOpenFunc p_pfOpener)
{
    const FileOpenFunc pfOld = s_pfFileOpener;
    s_pfFileOpener = p_pfOpener;
    // Returning the former opener lets a caller put it back afterwards.
    return pfOld;
}

void CLevelInfo::SkipLegacyHeader(YArc& p_rxArc)
{
    int32_t iUnused = 0;
    // Archives of exactly this version carry one more integer than older ones. All header values
    // are read just to move past them.
    if (p_rxArc.GetVersion() == kiLegacyVersion) {
        ::DoYArc(p_rxArc, iUnused);
    }
    ::DoYArc(p_rxArc, iUnused);
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, iCount);
    if (iCount < 0) {
        LogPrint(kpkLevelInfoChannel, kiLogWarn, "Levelinfo: negative legacy string count %d", iCount);
        p_rxArc.Drop();
    }
    // A negative count never enters the loop, and the Reading() test stops a huge count once the
    // archive is no longer reading.
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        YStr sUnused;
        ::DoYArc(p_rxArc, sUnused);
    }
}

void CLevelInfo::DoYArc(YArc& p_rxArc)
{
    if (p_rxArc.Reading() && p_rxArc.GetVersion() <= kiLegacyVersion) {
        SkipLegacyHeader(p_rxArc);
    }
    DoYArcBody(p_rxArc, true);
}

void CLevelInfo::Serialize(YArc& p_rxArc, bool p_bWithPicture)
{
    // Fixing the version here, and going straight to the body, keeps the legacy header out of this
    // path.
    p_rxArc.SetVersion(kiNetVersion);
    DoYArcBody(p_rxArc, p_bWithPicture);
}

void CLevelInfo::DoYArcBody(YArc& p_rxArc, bool p_bWithPicture)
{
    // The order of these calls is the stored format for both directions. Nothing in the data tells
    // whether a picture follows, so reader and writer must agree on p_bWithPicture.
    m_xSettings.DoYArc(p_rxArc);
    m_xColorMap.DoYArc(p_rxArc);
    for (CPlayerSlot& rxSlot : m_axSlots) {
        rxSlot.DoYArc(p_rxArc);
    }
    ::DoYArc(p_rxArc, m_bSaveGame);
    if (p_bWithPicture) {
        m_xPicture.DoYArc(p_rxArc);
    }
    if (p_rxArc.Reading()) {
        // Done before the read below alters the tree, and not needed when writing, which leaves
        // the nodes in place.
        CZslNodeLives::EndBelow(m_xGenericData.DB().GetRoot());
    }
    m_xGenericData.DB().DoYArc(p_rxArc);
}

bool CLevelInfo::LoadUnified(const YStr& p_krFile)
{
    std::unique_ptr<CQorChannel> pxFile = s_pfFileOpener != nullptr ? s_pfFileOpener(p_krFile.c_str()) : nullptr;
    if (pxFile == nullptr || !pxFile->IsOpen()) {
        LogPrint(kpkLevelInfoChannel, kiLogWarn, "Can't open %s for reading.", p_krFile.c_str());
        return false;
    }
    const bool bLoaded = LoadUnifiedFrom(*pxFile, p_krFile);
    pxFile->Close();
    return bLoaded;
}

bool CLevelInfo::LoadUnifiedFrom(CQorChannel& p_rxFile, const YStr& p_krFile)
{
    CLevelFileChannel xBlocks;
    if (!xBlocks.OpenRead(&p_rxFile, p_krFile.c_str())) {
        LogPrint(kpkLevelInfoChannel, kiLogWarn, "Can't open %s for reading.", p_krFile.c_str());
        return false;
    }
    CUOFFileReader xReader(&xBlocks, CUOFFileReader::kiFull, true);
    CUOFReadChunk* pxRoot = xReader.GetRoot();
    if (pxRoot == nullptr) {
        LogPrint(kpkLevelInfoChannel, kiLogError, "Load Unified: %s failed", p_krFile.c_str());
        return false;
    }
    m_xSettings.Clear();
    // Set before the chunk is read, so a file without levelinfo still ends up with default
    // credits.
    m_xSettings.SetValue(kpkCredits, kiDefaultCredits);
    bool bIntact = true;
    CUOFReadChunk* pxInfo = pxRoot->FindSubChunk(CFourCC(kpkLevelInfoTag));
    if (pxInfo == nullptr) {
        LogPrint(kpkLevelInfoChannel, kiLogError, "Levelfile did not contain levelinfo");
    } else {
        std::vector<uint8_t> vData;
        bIntact = ReadUOFChunkData(xReader, *pxInfo, vData);
        CMemChannel xData;
        // vData is declared before xData and xArc and therefore outlives both, whether or not the
        // channel copies the bytes.
        xData.SetData(static_cast<int32_t>(vData.size()), vData.data());
        YArc xArc;
        xArc.OpenRead(&xData);
        xArc.SetVersion(pxInfo->GetVersion());
        DoYArc(xArc);
        // A short chunk is still parsed, so after a false result this object may hold partly
        // loaded values.
        bIntact = bIntact && xArc.IsOpen();
        if (!bIntact) {
            LogPrint(kpkLevelInfoChannel, kiLogError, "Levelinfo of %s is damaged", p_krFile.c_str());
        }
    }
    FinishLoad(p_krFile, pxRoot->FindSubChunk(CFourCC(kpkPlayersTag)) != nullptr);
    xReader.Close();
    // Fetched after the last chunk access and before the block channel closes, so errors met
    // during the whole load count.
    const bool bFileIntact = xBlocks.GetError().IsEmpty();
    xBlocks.Close();
    return bIntact && bFileIntact;
}

void CLevelInfo::FinishLoad(const YStr& p_krFile, bool p_bSavedPlayers)
{
    // For "maps/Foo.lev" this stores "Foo.lev". It precedes ResetChanges so that the load itself
    // is not left marked as a change.
    m_xSettings.SetValue(kpkCheckSumme, p_krFile.Mid(p_krFile.FindRev('/') + 1));
    m_xSettings.ResetChanges();
    m_bSaveGame = false;
    for (CPlayerSlot& rxSlot : m_axSlots) {
        // The flag read from the archive is replaced: a level is a save game if the file has a
        // players chunk and at least one slot has a name.
        m_bSaveGame = m_bSaveGame || (p_bSavedPlayers && !rxSlot.GetName().IsEmpty());
        rxSlot.SetName(rxSlot.GetName());
        rxSlot.ResetChanges();
    }
}

}  // namespace ZEM
