#pragma once
// CAtmoSoundMgrClient: the ambient sound bed of the landscape and the looping
// sounds of objects. The bed follows the ground class under the listener
// (terrain block material, or forest), its height above ground and the
// game clock's time-of-day window, from the atmosphere set the server names
// on "SAtmo"; objects with sound attributes are emitters, of which the ten
// nearest audible ones play. It also tells the script music manager when the
// listener enters or leaves a "music:" region.
#include "clnWorld/clnAtmoEmitterGrid.h"
#include "clnWorld/clnAtmoEntry.h"
#include "clnWorld/clnAtmoWorld.h"

#include "yem/yEvtQueue.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CEvtSource;
class CRegionMgrClient;
class YConfig;

namespace cln {

// The settings of "Sound/Atmo".
struct SAtmoSettings
{
    float m_fHeightBreak = 12.0f;
    int32_t m_iFadeSpeed = 3;
    int32_t m_iFadeDelay = 2000;
    int32_t m_iFadeDelayHeight = -1;
};

class CAtmoSoundMgrClient
{
public:
    static constexpr int32_t kiClasses = 9;
    static constexpr int32_t kiForestClass = 8;
    static constexpr int32_t kiWaterClass = 1;
    static constexpr int32_t kiEntries = 2 * 2 * kiClasses;
    static constexpr int32_t kiChannels = 10;
    static constexpr int32_t kiBuckets = 256;
    static constexpr float kfPickHeight = 20.0f;
    static constexpr const char* kpkFolder = "/Data/Base/Audio/AtmoTemplates/";
    static constexpr const char* kpkSinkName = "EventSink_CAtmoSoundMgr_TerrainChanges";

    struct SChannel
    {
        int32_t m_iHandle = -1;
        int32_t m_iEmitter = -1;
        int32_t m_iVolume = 100;
    };
    struct SAmbient
    {
        int32_t m_iHandle = -1;
        int32_t m_iEntry = -1;
        int32_t m_iVolume = 100;
    };

    CAtmoSoundMgrClient();
    ~CAtmoSoundMgrClient();
    CAtmoSoundMgrClient(const CAtmoSoundMgrClient&) = delete;
    CAtmoSoundMgrClient& operator=(const CAtmoSoundMgrClient&) = delete;

    // Null members: the manager is silent and reads nothing of them.
    void SetWorld(IAtmoWorld* p_pxWorld) { m_pxWorld = p_pxWorld; }
    void SetSound(IAtmoSound* p_pxSound) { m_pxSound = p_pxSound; }
    void SetMusic(IAtmoMusic* p_pxMusic) { m_pxMusic = p_pxMusic; }
    void SetRegions(const CRegionMgrClient* p_pkRegions) { m_pkRegions = p_pkRegions; }
    void SetDataRoot(const YStr& p_krRoot) { m_sDataRoot = p_krRoot; }

    // Subscribes the terrain sink to the source (null: none) and reads the
    // settings (null: the set-up defaults).
    void Init(CEvtSource* p_pxTerrainEvents, const YConfig* p_pkConfig);
    // Lets go of the terrain's source; again harmless.
    void Unsubscribe();
    const SAtmoSettings& GetSettings() const { return m_xSettings; }
    void SetSettings(const SAtmoSettings& p_krSettings) { m_xSettings = p_krSettings; }
    void SetAutoUpdate(bool p_bOn) { m_bAutoUpdate = p_bOn; }

    // "SAtmo": 0 clears (false), 1 loads the named set (true), others false.
    bool HandleAtmoMsg(const CEvtPointer& p_krMsg);
    void ClearAtmos();
    // A name that leaves the folder clears and logs.
    void LoadAtmos(const YStr& p_krName);
    const YStr& GetAtmoName() const { return m_sAtmoName; }

    // Emitters by object id.
    void OnObjAdded(int32_t p_iObjId, const Vec3& p_krvPos, const Vec3& p_krvDir, const AtmoValueReader& p_krRead);
    void OnObjDeleted(int32_t p_iObjId);
    void Clear();
    bool OnTerrainEvent(const CEvtPointer& p_krEvent);

    void Tick();
    // The level editor's drawing of emitters and listener.
    void DrawDebug(IAtmoDebugDraw& p_rxDraw);
    void SetDisplayVolumes(bool p_bOn) { m_bDisplayVolumes = p_bOn; }
    bool GetDisplayVolumes() const { return m_bDisplayVolumes; }
    void SetDisplayListener(bool p_bOn) { m_bDisplayListener = p_bOn; }
    bool GetDisplayListener() const { return m_bDisplayListener; }

    // For tests and the level editor.
    const CAtmoSoundEntry& GetEntry(int32_t p_iIndex) const { return m_axEntries[static_cast<size_t>(p_iIndex)]; }
    const SAmbient& GetCurrent() const { return m_xCurrent; }
    const SAmbient& GetFading() const { return m_xFading; }
    bool IsFading() const { return m_bFading; }
    const SChannel& GetChannel(int32_t p_iIndex) const { return m_axChannels[static_cast<size_t>(p_iIndex)]; }
    int32_t NumEmitters() const;
    const YStr& GetMusicRegion() const { return m_sMusicRegion; }
    // The ground class of a world position: forest above density 0.5, else
    // the block's predominant material.
    int32_t GetClassAt(float p_fX, float p_fY);

private:
    int32_t FindEmitter(int32_t p_iObjId) const;
    void StopChannelsOf(int32_t p_iEmitter);
    void StopAmbient(SAmbient& p_rxSound);
    void OnMapLoaded();
    void ReloadIfChanged();
    bool ListenerState(Vec3& po_rvListener, int32_t& po_riClass, bool& po_rbHigh, bool& po_rbWindow);
    void UpdateMusic(const Vec3& p_krvListener);
    void ChooseEntry(int32_t p_iClass, bool p_bHigh, bool p_bWindow);
    void SwitchTo(int32_t p_iEntry, int32_t p_iClass);
    void TickEvents();
    void TickFade(int64_t p_iElapsed);
    void TickEmitters(const Vec3& p_krvListener, bool p_bWindow);
    void StartEmitter(int32_t p_iEmitter);

    IAtmoWorld* m_pxWorld = nullptr;
    IAtmoSound* m_pxSound = nullptr;
    IAtmoMusic* m_pxMusic = nullptr;
    const CRegionMgrClient* m_pkRegions = nullptr;
    CEvtSource* m_pxTerrainEvents = nullptr;
    std::unique_ptr<CEvtSink> m_pxSink;
    YStr m_sDataRoot;
    YStr m_sAtmoName;
    YStr m_sAtmoPath;

    std::array<CAtmoSoundEntry, kiEntries> m_axEntries;
    std::vector<int32_t> m_aviBuckets[kiBuckets];
    std::vector<std::unique_ptr<CAtmoEmitter>> m_vpxEmitters;
    CAtmoEmitterGrid m_xGrid;
    std::array<SChannel, kiChannels> m_axChannels;
    std::vector<int32_t> m_viCandidates;

    SAmbient m_xCurrent;
    SAmbient m_xFading;
    int32_t m_iCurrentClass = -1;
    int32_t m_iPending = -1;
    int64_t m_iSwitchTime = 0;
    bool m_bFading = false;
    float m_fFadeLevel = 0.0f;
    int64_t m_iNow = 0;
    int64_t m_iLastTick = -1;

    int32_t m_iMapWidth = 0;
    int32_t m_iMapHeight = 0;
    int32_t m_iBlocksX = 0;
    int32_t m_iBlocksY = 0;
    std::vector<uint8_t> m_viMaterials;

    SAtmoSettings m_xSettings;
    bool m_bAutoUpdate = false;
    YStr m_sMusicRegion;
    bool m_bDisplayVolumes = false;
    bool m_bDisplayListener = false;
};

}  // namespace cln
