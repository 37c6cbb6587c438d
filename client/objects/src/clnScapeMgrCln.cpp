/*
 * Keeps the client's terrain in step with the server. Scape messages are dispatched back to the
 * handlers here, which load a map from a packed file or a temporary copy, read one that arrives as
 * an archive, or apply brushes and noise settings to the landscape's terrain. A map that loads
 * runs the setting step and is then acknowledged; one that does not is reported by name as
 * missing. Replies go through the sender, so SetSender has to come before the first message that
 * needs one.
 */
#include "clnObjects/clnScapeMgrCln.h"

#include "qor/qorMemChannel.h"
#include "qor/qorPackedFile.h"
#include "qor/qorUOFReader.h"
#include "veskCore/veskConfig.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemCmdGame.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace cln {

namespace {

// The folders begin and end with a slash because they are placed directly between the data root
// and a name.
constexpr const char* kpkScapeMgrMapsFolder = "/Data/Base/Maps/";
constexpr const char* kpkScapeMgrBrushFolder = "/Data/Base/Texture/Scape/ObjBrush/";
constexpr const char* kpkScapeMgrTableFolder = "/Data/Base/Texture/Scape/";

// The text after the last dot behind the last separator is "zla".
bool ScapeMgrIsPackedMap(const YStr& p_krName)
{
    const char* pkName = p_krName.c_str();
    // The later of the two kinds of separator counts, so that a dot in a folder name is not
    // mistaken for an extension: "maps.zla/x" is not a packed map.
    const char* pkSlash = std::max(std::strrchr(pkName, '/'), std::strrchr(pkName, '\\'));
    const char* pkDot = std::strrchr(pkSlash != nullptr ? pkSlash : pkName, '.');
    // The comparison is case-sensitive; a name ending in ".ZLA" is treated as a temporary file.
    return pkDot != nullptr && std::strcmp(pkDot + 1, "zla") == 0;
}

// Maps are packed-block files; their messages go to the scape channel.
class CScapeMgrMapChannel final : public CPackedBlockChannel
{
public:
    CScapeMgrMapChannel() : CPackedBlockChannel(CScapeMgrCln::kiMapBlockSize) {}

protected:
    void ReportLine(const char* p_pkLine) override { ZEM::LogPrint(kpkScapeMgrChannel, kiLogWarn, "%s", p_pkLine); }
    void ReportFatal(const char* p_pkText, const char*, int32_t) override
    {
        ZEM::LogPrint(kpkScapeMgrChannel, kiLogError, "%s", p_pkText);
    }
};

}  // namespace

CScapeMgrCln::CScapeMgrCln(IScapeLandscape& p_rxLandscape, const SPaths& p_krPaths, SettingStep p_xStep,
                           CEvtSource* p_pxScapeEvents)
    : m_rxLandscape(p_rxLandscape),
      m_xPaths(p_krPaths),
      m_xStep(std::move(p_xStep)),
      m_xQuery(p_rxLandscape.GetTerrain()),
      m_pxScapeEvents(p_pxScapeEvents),
      m_xScapeSink("EventSink_CScapeMgrCln_Scape",
                   [this](const CEvtPointer& p_krEvent) { return OnScapeEvent(p_krEvent); }),
      m_xTerrainSink("EventSink_CScapeMgrCln_TerrainChanges",
                     [this](const CEvtPointer& p_krEvent) { return OnTerrainEvent(p_krEvent); })
{
    if (m_pxScapeEvents == nullptr || !m_pxScapeEvents->Subscribe(&m_xScapeSink)) {
        // Null also records that there is no subscription, so the destructor does not try to end
        // one.
        m_pxScapeEvents = nullptr;
        ZEM::LogPrint(kpkScapeMgrChannel, kiLogError,
                      "ERROR: CLIENT: ScapeMgrCln couldn't subscribe for scape change events");
    }
    if (!m_rxLandscape.GetTerrain().GetEventSource().Subscribe(&m_xTerrainSink)) {
        ZEM::LogPrint(kpkScapeMgrChannel, kiLogError,
                      "ERROR: CLIENT: ScapeMgrCln couldn't subscribe for terrain change events");
    }
    m_xQuery.SetView(m_rxLandscape.GetQueryView());
    m_xQuery.SetModeKind(cln::IModeView::kiKindGame);
    m_xQuery.GetGrid().SetGridType(0);
}

// Both sinks call lambdas that hold this object's pointer, so they must leave their sources before
// the object is gone.
CScapeMgrCln::~CScapeMgrCln()
{
    if (m_pxScapeEvents != nullptr) {
        m_pxScapeEvents->Unsubscribe(&m_xScapeSink);
    }
    m_rxLandscape.GetTerrain().GetEventSource().Unsubscribe(&m_xTerrainSink);
}

// The table path is set only after the modules have been added; if that fails, the landscape's
// path is left alone.
bool CScapeMgrCln::RegisterLandscape(IScapeLandscape& p_rxLandscape)
{
    if (!p_rxLandscape.AddModules()) {
        return false;
    }
    p_rxLandscape.SetTablePath("Scape");
    return true;
}

// The manager and its query share one sender, kept here as a plain pointer. It has to stay alive
// until it is replaced; null is allowed and makes Send drop its messages.
void CScapeMgrCln::SetSender(IScapeCmdSender* p_pxSender)
{
    m_pxSender = p_pxSender;
    m_xQuery.SetSender(p_pxSender);
}

bool CScapeMgrCln::OnScapeEvent(const CEvtPointer&)
{
    return false;
}

// Changes nothing; the result just tells whether the event was a map being loaded or closed.
bool CScapeMgrCln::OnTerrainEvent(const CEvtPointer& p_krEvent)
{
    return p_krEvent.IsValid() &&
           (p_krEvent->HasTag(Vesk::CTerrain::EvtMapLoaded()) || p_krEvent->HasTag(Vesk::CTerrain::EvtMapClosed()));
}

bool CScapeMgrCln::HandleScapeCmd(CConnection&, const CEvtPointer& p_krMsg)
{
    return HandleScapeMsg(p_krMsg);
}

bool CScapeMgrCln::HandleScapeMsg(const CEvtPointer& p_krMsg)
{
    // The dispatcher gets this object as its handler, so the matching method below runs before the
    // call returns.
    return p_krMsg.IsValid() && ZEM::DispatchScapeCmd(*p_krMsg, *this);
}

int32_t CScapeMgrCln::GetWidth() const
{
    return m_xQuery.GetMapWidth();
}

int32_t CScapeMgrCln::GetHeight() const
{
    return m_xQuery.GetMapHeight();
}

// Empties the terrain but puts its setting index back afterwards. The index is written to the
// terrain directly, so the setting step does not run.
void CScapeMgrCln::ResetTerrain()
{
    Vesk::CTerrain& rxTerrain = m_rxLandscape.GetTerrain();
    const int32_t iSetting = rxTerrain.GetSettingIndex();
    rxTerrain.Clear();
    rxTerrain.SetSettingIndex(iSetting);
}

// Picks the texture table for a setting and a detail level from 1 to 5. An empty name is still
// handed to the landscape, but the table path and the loaded table stay as they are.
void SelectScapeTextureTable(IScapeLandscape& p_rxLandscape, const YStr& p_krDataRoot, const YStr& p_krName)
{
    p_rxLandscape.SetSettingName(p_krName);
    if (p_krName.IsEmpty()) {
        return;
    }
    p_rxLandscape.SetTablePath("Scape/" + p_krName);
    // Zero, which is also the default when nothing is configured, means that the level is derived
    // from the landscape's texture detail. A detail of 0 gives 1, 0.5 gives 0.5 * 4.9 + 1 = 3.45
    // and so 3, and 1 gives 5.9, which is clamped to 5. Clamping before the cast keeps large
    // values within the integer's range.
    int32_t iLevel = Vesk::CVeskConfig::GetInt("Scape", "DetailLevel", 0);
    if (iLevel == 0) {
        const float fDetail = p_rxLandscape.GetTextureDetail();
        // A detail factor that is not finite counts as the lowest.
        iLevel = std::isfinite(fDetail) ? static_cast<int32_t>(std::clamp(fDetail * 4.9f + 1.0f, 1.0f, 5.0f)) : 1;
    }
    // This matters for configured levels: 9 becomes 5 and a negative one becomes 1.
    iLevel = std::clamp(iLevel, 1, 5);
    p_rxLandscape.LoadTable(p_krDataRoot + kpkScapeMgrTableFolder + p_krName +
                            YStr::Create("/ScapeTexture%d.dat", iLevel));
}

// The step runs only when the index differs from the old one, which is why the old one is read
// before it is overwritten.
void CScapeMgrCln::SetTerrainSetting(int32_t p_iIndex)
{
    Vesk::CTerrain& rxTerrain = m_rxLandscape.GetTerrain();
    const int32_t iOld = rxTerrain.GetSettingIndex();
    rxTerrain.SetSettingIndex(p_iIndex);
    if (iOld != p_iIndex) {
        ZEM::LogPrint(kpkScapeMgrChannel, kiLogWarn, "Terrain switch: %s",
                      ZEM::CLevelInfo::GetMapTypeName(p_iIndex).c_str());
        RunSettingStep();
    }
}

int32_t CScapeMgrCln::GetTerrainSetting() const
{
    return m_xQuery.GetTerrainSetting();
}

// A null sink is refused with false and does not reach the event source.
bool CScapeMgrCln::SubscribeTerrainChanges(CEvtSink* p_pxSink)
{
    return p_pxSink != nullptr && m_rxLandscape.GetTerrain().GetEventSource().Subscribe(p_pxSink);
}

bool CScapeMgrCln::UnsubscribeTerrainChanges(CEvtSink* p_pxSink)
{
    return p_pxSink != nullptr && m_rxLandscape.GetTerrain().GetEventSource().Unsubscribe(p_pxSink);
}

CEvtSource* CScapeMgrCln::GetTerrainEvents()
{
    return &m_rxLandscape.GetTerrain().GetEventSource();
}

// The file's ending selects the loader. Either way the server gets an answer: the acknowledgement
// from Loaded, or the name sent back as missing.
void CScapeMgrCln::OnLoadTerrain(const YStr& p_ksLevelFile)
{
    const bool bLoaded =
        ScapeMgrIsPackedMap(p_ksLevelFile) ? LoadPackedMap(p_ksLevelFile) : LoadTempFile(p_ksLevelFile);
    if (bLoaded) {
        Loaded();
    } else {
        SendMissing(p_ksLevelFile);
    }
}

bool CScapeMgrCln::LoadPackedMap(const YStr& p_krName)
{
    YStr sPath;
    if (!ZEM::MakeCmdFilePath((m_xPaths.m_sDataRoot + kpkScapeMgrMapsFolder).c_str(), p_krName, sPath)) {
        return false;
    }
    // With no opener set the file counts as one that cannot be opened.
    std::unique_ptr<CQorChannel> pxFile = m_xOpenMap ? m_xOpenMap(sPath.c_str()) : nullptr;
    if (pxFile == nullptr || !pxFile->IsOpen()) {
        ZEM::LogPrint(kpkScapeMgrChannel, kiLogWarn, "Can't open %s for reading.", sPath.c_str());
        return false;
    }
    // The result is kept so that the file is closed whether or not the chunk could be read.
    const bool bRead = ReadTerrChunk(*pxFile, sPath);
    pxFile->Close();
    return bRead;
}

// Unwraps the map layer by layer: the packed blocks are read as a chunk file, its "Terr" chunk is
// copied into memory, and the terrain reads itself from an archive over those bytes. A missing
// chunk or unreadable data returns false before the terrain is touched.
bool CScapeMgrCln::ReadTerrChunk(CQorChannel& p_rxFile, const YStr& p_krPath)
{
    CScapeMgrMapChannel xBlocks;
    if (!xBlocks.OpenRead(&p_rxFile, p_krPath.c_str())) {
        ZEM::LogPrint(kpkScapeMgrChannel, kiLogWarn, "Can't open %s for reading.", p_krPath.c_str());
        return false;
    }
    CUOFFileReader xReader(&xBlocks, CUOFFileReader::kiFull, true);
    CUOFReadChunk* pxRoot = xReader.GetRoot();
    CUOFReadChunk* pxTerr = pxRoot != nullptr ? pxRoot->FindSubChunk(CFourCC("Terr")) : nullptr;
    std::vector<uint8_t> viData;
    if (pxTerr == nullptr || !ZEM::ReadUOFChunkData(xReader, *pxTerr, viData)) {
        return false;
    }
    CMemChannel xData;
    // The bytes outlive the channel and the archive that read them, because locals are destroyed
    // in reverse order of declaration.
    xData.SetData(static_cast<int32_t>(viData.size()), viData.data());
    YArc xArc;
    xArc.OpenRead(&xData);
    const bool bRead = m_rxLandscape.GetTerrain().Serialize(xArc);
    xArc.Close();
    return bRead;
}

// A temporary file is a bare terrain archive, as OnTerrainData writes it, without the packed
// blocks and chunks of a map file.
bool CScapeMgrCln::LoadTempFile(const YStr& p_krName)
{
    YStr sPath;
    if (!ZEM::MakeCmdFilePath(m_xPaths.m_sTempFolder.c_str(), p_krName, sPath)) {
        return false;
    }
    YArc xArc;
    if (!xArc.OpenRead(sPath)) {
        return false;
    }
    const bool bRead = m_rxLandscape.GetTerrain().Serialize(xArc);
    xArc.Close();
    return bRead;
}

void CScapeMgrCln::SerializeTerrain(YArc& p_rxArc)
{
    // A refused terrain keeps the old map; dropping the archive fails the
    // read, which answers the server through OnTerrainRefused.
    if (!m_rxLandscape.GetTerrain().Serialize(p_rxArc)) {
        p_rxArc.Drop();
    }
}

// The terrain has already been read when this runs; what remains is to store a copy and answer the
// server. A name that gives no valid path is reported as missing and gets no acknowledgement.
void CScapeMgrCln::OnTerrainData(const YStr& p_ksLevelFile)
{
    YStr sPath;
    if (!ZEM::MakeCmdFilePath(m_xPaths.m_sTempFolder.c_str(), p_ksLevelFile, sPath)) {
        SendMissing(p_ksLevelFile);
        return;
    }
    // The temporary copy is a cache: a file that cannot be written is no
    // failure of the terrain.
    YArc xArc;
    if (xArc.OpenWrite(sPath)) {
        // The same Serialize that reads a map writes it here, because the archive was opened for
        // writing. Unless the name ends in ".zla", OnLoadTerrain looks for this copy when the name
        // comes up again.
        m_rxLandscape.GetTerrain().Serialize(xArc);
        xArc.Close();
    }
    const Vesk::CTerrain& krTerrain = m_rxLandscape.GetTerrain();
    ZEM::LogPrint(kpkScapeMgrChannel, kiLogInfo, "terrain received: %s, %d x %d blocks", p_ksLevelFile.c_str(),
                  static_cast<int>(krTerrain.GetBlocksX()), static_cast<int>(krTerrain.GetBlocksY()));
    Loaded();
}

void CScapeMgrCln::OnTerrainRefused(const YStr& p_ksLevelFile)
{
    SendMissing(p_ksLevelFile);
}

void CScapeMgrCln::OnAdaptTerrain(const ZEM::CAdaptTerrainMsg& p_krAdapt)
{
    YStr sPath;
    // The message names the brush without its extension. If no path can be made from it, the
    // change is dropped without a reply.
    if (!ZEM::MakeCmdFilePath((m_xPaths.m_sDataRoot + kpkScapeMgrBrushFolder).c_str(), p_krAdapt.m_sBrush + ".tga",
                              sPath)) {
        return;
    }
    m_rxLandscape.GetTerrain().AdaptTerrain(sPath.c_str(), p_krAdapt.m_vPos, p_krAdapt.m_vSecond,
                                            p_krAdapt.m_iFlag != 0);
}

// Takes over the map name, the setting index and the noise parameters of all terrain classes in
// one go. An index out of range is logged but still stored, and the noise parameters are applied
// all the same.
void CScapeMgrCln::OnTerrainSettings(const ZEM::CTerrainSettingsMsg& p_krSettings)
{
    Vesk::CTerrain& rxTerrain = m_rxLandscape.GetTerrain();
    rxTerrain.SetMapName(p_krSettings.m_sMapName);
    if (p_krSettings.m_iSetting < 0 || p_krSettings.m_iSetting >= kiSettings) {
        ZEM::LogPrint(kpkScapeMgrChannel, kiLogWarn, "terrain setting %d outside 0..8: no setting to apply",
                      p_krSettings.m_iSetting);
    }
    rxTerrain.SetSettingIndex(p_krSettings.m_iSetting);
    Vesk::STerrainNoiseParams axParams[Vesk::CTerrain::kiClasses];
    // Ties the local array to the message: eight records of 16 bytes are 128 bytes. If either side
    // changes size, the build stops here instead of the loop reading wrong offsets.
    static_assert(sizeof(axParams) == ZEM::CTerrainSettingsMsg::kiRecordBytes, "eight 16-byte records");
    for (int32_t i = 0; i < Vesk::CTerrain::kiClasses; ++i) {
        // Record i starts at byte 16 * i, so record 2 has its four fields at bytes 32, 36, 40 and
        // 44. They are copied with memcpy because a byte buffer promises no alignment for wider
        // types. The buffer must hold all the records, as its size is not checked here.
        const uint8_t* pkRecord = p_krSettings.m_viRecords.data() + 16 * i;
        std::memcpy(&axParams[i].m_iOctaves, pkRecord, 4);
        std::memcpy(&axParams[i].m_fPersistence, pkRecord + 4, 4);
        std::memcpy(&axParams[i].m_fScaleX, pkRecord + 8, 4);
        std::memcpy(&axParams[i].m_fScaleY, pkRecord + 12, 4);
    }
    rxTerrain.SetClassNoiseParams(axParams);
    // Unlike in SetTerrainSetting, the step runs even if the index is the same as before.
    RunSettingStep();
}

void CScapeMgrCln::SerializeBitMap(YArc&)
{
    // The free-point map's packed form comes with the bit map class; until
    // then the command is taken and its payload left unread.
    if (!m_bBitMapLogged) {
        m_bBitMapLogged = true;
        ZEM::LogPrint(kpkScapeMgrChannel, kiLogInfo, "SScapCmd 16: bit map form absent, free-point map kept");
    }
}

// The setting step comes first, so it has finished by the time the acknowledgement is sent.
void CScapeMgrCln::Loaded()
{
    RunSettingStep();
    CEvtPointer xAck;
    if (ZEM::BuildSScapCmd9(xAck)) {
        Send(xAck);
    }
}

// Passes on the name of the terrain's current setting. Nothing happens if the index has no name or
// no step was given.
void CScapeMgrCln::RunSettingStep()
{
    const YStr sName = ZEM::CLevelInfo::GetMapTypeName(m_rxLandscape.GetTerrain().GetSettingIndex());
    if (!sName.IsEmpty() && m_xStep) {
        m_xStep(sName);
    }
}

// Without a sender the message is dropped silently, and the handlers carry on as if it had been
// sent.
void CScapeMgrCln::Send(const CEvtPointer& p_krMsg)
{
    if (m_pxSender != nullptr) {
        m_pxSender->SendToServer(p_krMsg);
    }
}

// Sends the name back just as it was received, not the local path made from it.
void CScapeMgrCln::SendMissing(const YStr& p_krName)
{
    CEvtPointer xMissing;
    if (ZEM::BuildSScapCmd2(xMissing, p_krName)) {
        Send(xMissing);
    }
}

}  // namespace cln
