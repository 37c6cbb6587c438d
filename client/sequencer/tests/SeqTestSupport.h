#pragma once
// The sequencer's test bench: a host whose mode, regions, weather, screen
// filters and time manager record what the sequencer asks of them, an
// object manager with its test objects, and items of any kind and mask.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjSelection.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqSoundTrack.h"
#include "clnSeq/clnSequence.h"
#include "veskCore/veskClock.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"
#include "zem/zemRegionBase.h"
#include "yem/yMsgBlock.h"
#include "zem/zemTimeMgrBase.h"

#include <cstring>
#include <string>
#include <vector>

namespace seqtest {

class SeqClockSource : public Vesk::IClockSource
{
public:
    int64_t ReadTimestampUs() override { return 1; }
    uint32_t ReadTimeMs() override { return 100000; }
    uint64_t ReadCycles() override { return 0; }
    void SleepMs(uint32_t) override {}
    void Print(const char*) override {}
};

// Game time is the test's; SetTime moves it.
class SeqTimeMgr : public ZEM::CTimeMgrBase
{
public:
    using ZEM::CTimeMgrBase::CTimeMgrBase;
    double GetTime() const override { return m_fNow; }
    bool SetTime(double p_fTime) override
    {
        m_fNow = p_fTime;
        ++m_iSetTimes;
        return true;
    }
    double m_fNow = 0.0;
    int32_t m_iSetTimes = 0;
};

struct SeqMode : cln::ISeqMode
{
    int32_t GetModeKind() const override { return m_iKind; }
    void SetSequence(CSequence* p_pxSequence) override { m_pxSequence = p_pxSequence; }
    CSequence* GetSequence() const override { return m_pxSequence; }
    void SetSeqTrackCtrl(CSeqTrackCtrl* p_pxCtrl) override { m_pxCtrl = p_pxCtrl; }
    CSeqTrackCtrl* GetSeqTrackCtrl() const override { return m_pxCtrl; }
    void SetSeqEdItemCtrl(ZEM::IDesktopSeqEdItemCtrl* p_pxWindow) override { m_pxSeqEdItem = p_pxWindow; }
    CObjSelection* GetModeSelection() override { return m_bHasSelection ? &m_xSelection : nullptr; }
    int32_t m_iKind = cln::IModeView::kiKindLevelEditor;
    CObjSelection m_xSelection;
    bool m_bHasSelection = true;
    ZEM::IDesktopSeqEdItemCtrl* m_pxSeqEdItem = nullptr;
    CSequence* m_pxSequence = nullptr;
    CSeqTrackCtrl* m_pxCtrl = nullptr;
};

// Every call as a line of the journal.
struct SeqJournal
{
    void Note(const std::string& p_krLine) { m_vsLines.push_back(p_krLine); }
    std::vector<std::string> m_vsLines;
};

struct SeqRegions : cln::ISeqRegions
{
    explicit SeqRegions(SeqJournal& p_rxJournal) : m_rxJournal(p_rxJournal) {}
    void CreateRegion(const YStr& p_krName, const CGuid& p_krGuid, uint32_t p_dwFlags) override
    {
        ZEM::CRegionBase xRegion;
        xRegion.SetName(p_krName);
        xRegion.SetGUID(p_krGuid);
        m_vxRegions.push_back(xRegion);
        m_rxJournal.Note("region+ " + std::string(p_krName.c_str()) + " " + std::to_string(p_dwFlags));
    }
    bool HasRegion(const CGuid& p_krGuid) const override
    {
        return const_cast<SeqRegions*>(this)->FindRegion(p_krGuid) != nullptr;
    }
    void DeleteRegion(const CGuid& p_krGuid) override
    {
        std::erase_if(m_vxRegions,
                      [&](const ZEM::CRegionBase& p_krRegion) { return p_krRegion.GetGUID() == p_krGuid; });
        m_rxJournal.Note("region-");
    }
    ZEM::CRegionBase* FindRegion(const CGuid& p_krGuid) override
    {
        for (ZEM::CRegionBase& rxRegion : m_vxRegions) {
            if (rxRegion.GetGUID() == p_krGuid) {
                return &rxRegion;
            }
        }
        return nullptr;
    }
    void AddRegion(const ZEM::CRegionBase& p_krRegion) override
    {
        m_vxRegions.push_back(p_krRegion);
        m_rxJournal.Note("region read");
    }
    std::vector<YStr> GetRegionNames() const override
    {
        std::vector<YStr> vsNames;
        for (const ZEM::CRegionBase& krRegion : m_vxRegions) {
            vsNames.push_back(YStr(krRegion.GetName()));
        }
        return vsNames;
    }
    SeqJournal& m_rxJournal;
    std::vector<ZEM::CRegionBase> m_vxRegions;
};

struct SeqWeather : cln::ISeqWeather
{
    explicit SeqWeather(SeqJournal& p_rxJournal) : m_rxJournal(p_rxJournal) {}
    void Enable(bool p_bOn) override
    {
        m_bOn = p_bOn;
        m_rxJournal.Note(p_bOn ? "weather on" : "weather off");
    }
    bool IsEnabled() const override { return m_bOn; }
    void SetType(int32_t p_iType) override
    {
        m_iType = p_iType;
        m_rxJournal.Note("weather type " + std::to_string(p_iType));
    }
    int32_t GetType() const override { return m_iType; }
    void SetIntensity(int32_t p_iIntensity) override
    {
        m_iIntensity = p_iIntensity;
        m_rxJournal.Note("weather intensity " + std::to_string(p_iIntensity));
    }
    int32_t GetIntensity() const override { return m_iIntensity; }
    SeqJournal& m_rxJournal;
    bool m_bOn = false;
    int32_t m_iType = 0;
    int32_t m_iIntensity = 0;
};

struct SeqFilters : cln::ISeqScreenFilters
{
    explicit SeqFilters(SeqJournal& p_rxJournal) : m_rxJournal(p_rxJournal) {}
    void ResetWideScreen() override { m_rxJournal.Note("bars reset"); }
    void ClearBitmapOverlay() override { m_rxJournal.Note("overlay clear"); }
    void EnableBitmapOverlay(bool p_bOn) override { m_rxJournal.Note(p_bOn ? "overlay on" : "overlay off"); }
    SeqJournal& m_rxJournal;
};

struct SeqEditor : cln::ISeqEditor
{
    CSequence* GetSequence() const override { return m_pxSequence; }
    bool IsEditMode() const override { return m_bEditMode; }
    bool IsCameraMode() const override { return m_bCameraMode; }
    void Refresh() override { ++m_iRefreshes; }
    void RefreshButtons() override { ++m_iButtonRefreshes; }
    void RefreshRulerKeys() override { ++m_iKeyRefreshes; }
    void RedrawRuler() override {}
    CSequence* m_pxSequence = nullptr;
    bool m_bEditMode = false;
    bool m_bCameraMode = false;
    int32_t m_iRefreshes = 0;
    int32_t m_iButtonRefreshes = 0;
    int32_t m_iKeyRefreshes = 0;
};

// A track window that notes what its element asks of it.
struct SeqWindow : cln::ISeqItemWindow
{
    explicit SeqWindow(SeqJournal& p_rxJournal, cln::ISeqEditor* p_pxEditor = nullptr)
        : m_rxJournal(p_rxJournal), m_pxEditor(p_pxEditor)
    {
    }
    void SetElement(CSeqTrackElement* p_pxElement) override
    {
        m_pxElement = p_pxElement;
        m_rxJournal.Note(p_pxElement != nullptr ? "link" : "unlink");
    }
    void Refresh() override { m_rxJournal.Note("refresh"); }
    void Replace() override { m_rxJournal.Note("replace"); }
    void RedrawTrack() override { m_rxJournal.Note("track"); }
    cln::ISeqEditor* GetEditor() const override { return m_pxEditor; }
    SeqJournal& m_rxJournal;
    cln::ISeqEditor* m_pxEditor;
    CSeqTrackElement* m_pxElement = nullptr;
};

// A sound track that notes every call in its host's journal.
struct SeqSoundTrack : cln::ISeqSoundTrack
{
    explicit SeqSoundTrack(SeqJournal& p_rxJournal) : m_rxJournal(p_rxJournal) {}
    void Init() override { m_rxJournal.Note("track init"); }
    bool Open(const YStr& p_krPath) override
    {
        m_bOpen = true;
        m_rxJournal.Note("track open " + std::string(p_krPath.c_str()));
        return true;
    }
    bool IsOpen() const override { return m_bOpen; }
    void Rewind() override { m_rxJournal.Note("track rewind"); }
    void SetPosition(double p_fSeconds) override
    {
        m_fPosition = p_fSeconds;
        m_rxJournal.Note("track at " + std::to_string(p_fSeconds));
    }
    double GetPosition() override { return m_fPosition; }
    bool IsPlaying() override { return m_bPlaying; }
    void Play() override
    {
        m_bPlaying = true;
        m_rxJournal.Note("track play");
    }
    void Pause() override
    {
        m_bPlaying = false;
        m_rxJournal.Note("track pause");
    }
    void Stop() override
    {
        m_bPlaying = false;
        m_rxJournal.Note("track stop");
    }
    SeqJournal& m_rxJournal;
    bool m_bOpen = false;
    bool m_bPlaying = false;
    double m_fPosition = 0.0;
};

// Installs itself as the host and a counting GUID source while it lives.
class SeqHost : public cln::ISeqHost
{
public:
    SeqHost()
    {
        cln::ISeqHost::Set(this);
        m_pfOldSource = cln::SetSeqGuidSource(&NextGuid);
    }
    ~SeqHost() override
    {
        cln::ISeqHost::Set(nullptr);
        cln::SetSeqGuidSource(m_pfOldSource);
    }
    SeqHost(const SeqHost&) = delete;
    SeqHost& operator=(const SeqHost&) = delete;

    cln::ISeqMode* GetMode() override { return m_bHasMode ? &m_xMode : nullptr; }
    ZEM::CTimeMgrBase* GetTimeMgr() override { return &m_xTime; }
    Vesk::CGameTimeSync* GetTimeSync() override { return &m_xSync; }
    cln::ISeqRegions* GetRegions() override { return &m_xRegions; }
    cln::ISeqWeather* GetWeather() override { return &m_xWeather; }
    cln::ISeqScreenFilters* GetScreenFilters() override { return &m_xFilters; }
    std::unique_ptr<cln::ISeqSoundTrack> NewSoundTrack() override
    {
        return std::make_unique<SeqSoundTrack>(m_xSoundJournal);
    }
    YStr GetDataRoot() override { return m_sDataRoot; }
    bool StartCapture(const YStr& p_krPath, int32_t p_iMode) override
    {
        m_xSoundJournal.Note("capture " + std::string(p_krPath.c_str()) + " " + std::to_string(p_iMode));
        return true;
    }
    void StopCapture() override { m_xSoundJournal.Note("capture stop"); }
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    const ZEM::IVisPathHeights* GetTerrainHeights() override { return m_pkHeights; }

    static bool NextGuid(CGuid& po_rxGuid)
    {
        static uint32_t s_iNext = 0;
        uint8_t aiBytes[CGuid::kiBytes] = {0x7E, 0x57};
        ++s_iNext;
        std::memcpy(aiBytes + 4, &s_iNext, sizeof s_iNext);
        po_rxGuid.SetBytes(aiBytes);
        return true;
    }

    SeqClockSource m_xSource;
    Vesk::CClock m_xClock{m_xSource, Vesk::CClockSettings()};
    Vesk::CScaledClock m_xEngineClock;
    Vesk::CGameClock m_xGameClock{m_xClock, m_xEngineClock};
    Vesk::CGameTimeSync m_xSync{&m_xGameClock};
    SeqTimeMgr m_xTime{m_xGameClock, m_xSync};
    SeqMode m_xMode;
    bool m_bHasMode = true;
    SeqJournal m_xJournal;
    SeqRegions m_xRegions{m_xJournal};
    SeqWeather m_xWeather{m_xJournal};
    SeqFilters m_xFilters{m_xJournal};
    // The sound track's and the capture module's calls.
    SeqJournal m_xSoundJournal;
    YStr m_sDataRoot;
    // The messages sent to the game server, and the terrain the answers
    // are placed on (none by default).
    std::vector<CEvtPointer> m_vxSent;
    const ZEM::IVisPathHeights* m_pkHeights = nullptr;
    cln::SeqGuidSource m_pfOldSource = nullptr;
};

// An actor item of any kind and track mask.
class TestItem : public CSeqItem
{
public:
    TestItem(SeqItemKind p_eKind, uint32_t p_dwMask, float p_fStart, float p_fLength)
        : m_eKind(p_eKind), m_dwMask(p_dwMask)
    {
        SetStart(p_fStart, false);
        SetLength(p_fLength, false);
    }
    uint32_t GetTrackMask() const override { return m_dwMask; }
    SeqItemKind GetKind() const override { return m_eKind; }
    void ApplyToActor(double) override {}
    const SeqItemWindowDesc& GetWindowDesc() const override { return ms_xDesc; }
    void OnAttached() override
    {
        ++m_iAttached;
        CSeqItem::OnAttached();
    }

    static constexpr SeqItemWindowDesc ms_xDesc = {"Test", "Test", 0, 0, true, 0, 8, false};
    SeqItemKind m_eKind;
    uint32_t m_dwMask;
    int32_t m_iAttached = 0;
};

// A global item of any kind (Camera items for the camera track).
class TestGlobalItem : public CSeqGlobalItem
{
public:
    TestGlobalItem(SeqGlobalKind p_eKind, float p_fStart) : m_eKind(p_eKind) { SetStart(p_fStart, false); }
    SeqGlobalKind GetKind() const override { return m_eKind; }
    const SeqItemWindowDesc& GetWindowDesc() const override { return TestItem::ms_xDesc; }
    SeqGlobalKind m_eKind;
};

// The host, an object manager and a sequence made at a game time.
struct SeqBench
{
    explicit SeqBench(double p_fGameTime = 0.0)
    {
        m_xHost.m_xTime.m_fNow = p_fGameTime;
        m_pxSequence = std::make_unique<CSequence>(p_fGameTime);
    }

    // A registered object with a GUID of its own.
    objtest::TestObj* AddObj(const char* p_pkName)
    {
        auto* pxObj = new objtest::TestObj(objtest::TypeCode("CHTR"));
        pxObj->SetGuid(cln::SeqNewGuid());
        pxObj->SetName(YStr(p_pkName));
        m_xObjMgr.AddObj(pxObj);
        return pxObj;
    }

    SeqHost m_xHost;
    objtest::ObjServices m_xServices;
    CObjMgr m_xObjMgr{m_xServices};
    std::unique_ptr<CSequence> m_pxSequence;
};

}  // namespace seqtest
