#pragma once
// CScapeMgrCln: the client's front for the landscape. It takes the server's
// "SScapCmd" commands (which map to load, terrain data, terrain settings),
// loads the terrain into the application's landscape, switches the terrain
// setting and answers the server; it registers the landscape's modules at
// start-up and carries the terrain queries (CScapeQuery). The game mode owns
// one; the landscape and its modules belong to the application.
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnScapeQuery.h"
#include "zemCmdScapeHandler.h"

#include "qor/qorChannel.h"
#include "yem/yEvtQueue.h"
#include "yem/yEvtSource.h"
#include "yem/yStr.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace cln {

// The application's landscape object as the scape manager drives it: the
// terrain, the texture pages and the terrain renderer (through the query
// view), with the name of the setting whose table is selected.
class IScapeLandscape
{
public:
    virtual ~IScapeLandscape() = default;

    virtual Vesk::CTerrain& GetTerrain() = 0;
    // Culling, terrain and texture pages to the global list, the renderer to
    // the scene pass; false at the first that cannot be added.
    virtual bool AddModules() = 0;
    virtual void SetTablePath(const YStr& p_krFolder) = 0;
    virtual void LoadTable(const YStr& p_krPath) = 0;
    // The engine's texture detail factor, 0..1.
    virtual float GetTextureDetail() const = 0;
    virtual void SetSettingName(const YStr& p_krName) = 0;
    // The renderer's side of the queries; null without a renderer.
    virtual IScapeQueryView* GetQueryView() = 0;
};

// Selects the texture table of a terrain setting name in the landscape:
// "Scape/<name>" and its "ScapeTexture<L>.dat" below the data root, the
// level L from "Vesk/Scape/DetailLevel" or else the texture detail, 1..5.
// An empty name only clears the landscape's setting name.
void SelectScapeTextureTable(IScapeLandscape& p_rxLandscape, const YStr& p_krDataRoot, const YStr& p_krName);

// A sink that hands every event to one function.
class CScapeEvtSink final : public CEvtSink
{
public:
    using Handler = std::function<bool(const CEvtPointer&)>;

    CScapeEvtSink(const char* p_pkName, Handler p_xHandler) : m_pkName(p_pkName), m_xHandler(std::move(p_xHandler)) {}
    bool OnPush(const CEvtPointer& p_krEvent) override { return m_xHandler && m_xHandler(p_krEvent); }
    const char* GetName() const override { return m_pkName; }

private:
    const char* m_pkName;
    Handler m_xHandler;
};

class CScapeMgrCln : public IScapeMgr, public ZEM::IScapeCmdHandler
{
public:
    static constexpr int32_t kiSettings = 9;
    static constexpr uint32_t kiMapBlockSize = 0x40000;
    // Opens a file for reading; null or a closed channel when it cannot.
    using FileOpener = std::function<std::unique_ptr<CQorChannel>(const char*)>;
    // The application's terrain-setting step, with the setting's name.
    using SettingStep = std::function<void(const YStr&)>;

    struct SPaths
    {
        YStr m_sDataRoot;
        YStr m_sTempFolder;  // ends with its separator
    };

    // p_pxScapeEvents: the application's scape change events (null: none).
    CScapeMgrCln(IScapeLandscape& p_rxLandscape, const SPaths& p_krPaths, SettingStep p_xStep,
                 CEvtSource* p_pxScapeEvents);
    ~CScapeMgrCln() override;
    CScapeMgrCln(const CScapeMgrCln&) = delete;
    CScapeMgrCln& operator=(const CScapeMgrCln&) = delete;

    // The application's start-up registration; then the texture table path
    // "Scape". False at the first module that cannot be added.
    static bool RegisterLandscape(IScapeLandscape& p_rxLandscape);
    // The server link; null: nothing is sent.
    void SetSender(IScapeCmdSender* p_pxSender);
    void SetMapOpener(FileOpener p_xOpener) { m_xOpenMap = std::move(p_xOpener); }

    // The virtual slots of the design.
    virtual float GetHeight(float p_fX, float p_fY) const { return m_xQuery.GetHeight(p_fX, p_fY, false); }
    virtual float GetSeaLevel() const { return m_xQuery.GetSeaLevel(); }
    // The per-frame update: the feedback pings.
    void Update() override { m_xQuery.UpdatePings(); }
    virtual bool OnScapeEvent(const CEvtPointer& p_krEvent);
    virtual bool OnTerrainEvent(const CEvtPointer& p_krEvent);

    // IScapeMgr.
    bool HandleScapeCmd(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override;
    // False for commands it does not take.
    bool HandleScapeMsg(const CEvtPointer& p_krMsg);
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    // Clear map: the terrain is emptied, its setting index kept.
    void ResetTerrain() override;

    void SelectTextureTable(const YStr& p_krName)
    {
        SelectScapeTextureTable(m_rxLandscape, m_xPaths.m_sDataRoot, p_krName);
    }
    void SetTerrainSetting(int32_t p_iIndex);
    int32_t GetTerrainSetting() const;
    bool SubscribeTerrainChanges(CEvtSink* p_pxSink);
    bool UnsubscribeTerrainChanges(CEvtSink* p_pxSink);
    CEvtSource* GetTerrainEvents() override;
    CScapeQuery& GetQuery() { return m_xQuery; }

    // ZEM::IScapeCmdHandler.
    void OnLoadTerrain(const YStr& p_ksLevelFile) override;
    void SerializeTerrain(YArc& p_rxArc) override;
    void OnTerrainData(const YStr& p_ksLevelFile) override;
    void OnTerrainRefused(const YStr& p_ksLevelFile) override;
    void OnAdaptTerrain(const ZEM::CAdaptTerrainMsg& p_krAdapt) override;
    void OnTerrainSettings(const ZEM::CTerrainSettingsMsg& p_krSettings) override;
    void SerializeBitMap(YArc& p_rxArc) override;
    void OnBitMap() override {}

protected:
    // The editor's terrain manager sends its edits over the same link.
    IScapeCmdSender* GetSender() const { return m_pxSender; }
    IScapeLandscape& GetLandscape() { return m_rxLandscape; }

private:
    // A loaded or received terrain: the setting step, then command 9.
    void Loaded();
    bool LoadPackedMap(const YStr& p_krName);
    bool LoadTempFile(const YStr& p_krName);
    bool ReadTerrChunk(CQorChannel& p_rxFile, const YStr& p_krPath);
    void RunSettingStep();
    void Send(const CEvtPointer& p_krMsg);
    void SendMissing(const YStr& p_krName);

    IScapeLandscape& m_rxLandscape;
    SPaths m_xPaths;
    SettingStep m_xStep;
    FileOpener m_xOpenMap;
    IScapeCmdSender* m_pxSender = nullptr;
    CScapeQuery m_xQuery;
    CEvtSource* m_pxScapeEvents;
    CScapeEvtSink m_xScapeSink;
    CScapeEvtSink m_xTerrainSink;
    bool m_bBitMapLogged = false;
};

}  // namespace cln
