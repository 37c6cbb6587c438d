#pragma once
// One level apart from its terrain and objects: the level settings, the
// eight player slots, the colour of each owner, a preview picture and the
// tree of generic level data. Serves the level files, the map list, the
// lobby exchange with the servers and the scripts. Subscribers hear
// "VARSCHG" when the settings changed.
#include "yem/DynArray.h"
#include "yem/yEvtSource.h"
#include "yem/yImage.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"
#include "zem/zemColorMap.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemPlayerSlot.h"
#include "zem/zemPlayerSlotID.h"
#include "zsl/zslPropDBLife.h"
#include "zsl/zslScriptLife.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class CQorChannel;
class CUOFFileReader;
class CUOFReadChunk;
class YArc;

namespace ZEM {

extern const char* const kpkLevelInfoChannel;

// The data of a chunk of a level or saved-game file, grown as it arrives so
// that a damaged size costs no more memory than the file really holds.
// False when the data does not arrive whole.
bool ReadUOFChunkData(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk, std::vector<uint8_t>& po_rvData);

// What a point-buy set-up bought for one player.
class CPointBuyResult
{
public:
    struct CChar
    {
        YStr m_sClass;
        int32_t m_iSlotID = 0;
        int32_t m_iFixLevel = 0;
    };
    struct CResource
    {
        YStr m_sType;
        int32_t m_iAmount = 0;
    };

    void AddChar(const YStr& p_krClass, int32_t p_iSlotID, int32_t p_iFixLevel);
    void AddResource(const YStr& p_krType, int32_t p_iAmount);
    int32_t NumChars() const { return m_axChars.NumEntries(); }
    int32_t NumResources() const { return m_axResources.NumEntries(); }
    // False, outputs untouched, outside the list.
    bool GetChar(int32_t p_iIndex, YStr& po_rsClass, int32_t& po_riSlotID, int32_t& po_riFixLevel) const;
    bool GetResource(int32_t p_iIndex, YStr& po_rsType, int32_t& po_riAmount) const;
    // Outside the list these give false and change nothing.
    bool ChangeChar(int32_t p_iIndex, const YStr& p_krClass, int32_t p_iSlotID);
    bool ChangeResource(int32_t p_iIndex, int32_t p_iDelta);
    void Clear();
    // The first character of that slot id, when there is one.
    void RemoveChar(int32_t p_iSlotID);
    // Start and end lines, the counts and one line per entry.
    void Dump() const;

private:
    DynArray<CChar> m_axChars;
    DynArray<CResource> m_axResources;
};

class CLevelInfo : public CEvtSource
{
public:
    static constexpr int32_t kiNumSlots = 8;
    // Streams up to this version carry unused legacy fields.
    static constexpr int32_t kiLegacyVersion = 0x30000;
    // The version of the form exchanged with the servers.
    static constexpr int32_t kiNetVersion = -1;
    static constexpr int32_t kiDefaultCredits = 2000;
    static constexpr int32_t kiDefaultMaxPlayers = 8;

    // What InitPlayerSlot sets.
    static constexpr uint32_t kdwInitName = 1;
    static constexpr uint32_t kdwInitType = 2;
    static constexpr uint32_t kdwInitTribe = 4;
    static constexpr uint32_t kdwInitTeam = 8;
    static constexpr uint32_t kdwInitColor = 16;
    static constexpr uint32_t kdwInitOwner = 32;
    static constexpr uint32_t kdwInitAll = 63;

    // Opens the file beneath a level file for reading; null when it cannot.
    using FileOpenFunc = std::unique_ptr<CQorChannel> (*)(const char* p_pkPath);

    CLevelInfo();
    // Copies take everything but the extra slot and the subscribers.
    CLevelInfo(const CLevelInfo& p_krOther);
    CLevelInfo& operator=(const CLevelInfo& p_krOther);
    ~CLevelInfo() override;

    // "VARSCHG" to every subscriber.
    virtual void NotifyVarsChange();
    // The setting "num_players".
    virtual int32_t GetNumPlayers() const;
    // The level-info stream of the level files, by the archive's version.
    virtual void DoYArc(YArc& p_rxArc);
    virtual void Reset();
    // Reads a level file. False with a log line when it cannot be opened,
    // is no chunk container, or is damaged.
    virtual bool LoadUnified(const YStr& p_krFile);

    // The same on the file's bytes; p_krFile names it and gives the
    // level's identity.
    bool LoadUnifiedFrom(CQorChannel& p_rxFile, const YStr& p_krFile);
    // The form exchanged with the servers (archive version -1).
    void Serialize(YArc& p_rxArc, bool p_bWithPicture);

    // ---- settings ----
    CGameAttribs& GetAttribs() { return m_xSettings; }
    const CGameAttribs& GetAttribs() const { return m_xSettings; }
    void SetNumPlayers(int32_t p_iNumPlayers);
    YStr GetLevelCheckSumme() const;
    YStr GetLevelSetting() const;
    bool GetLockDiplomacy() const;
    void SetLockDiplomacy(bool p_bLockDiplomacy);
    void GetMapSize(int32_t& po_riW, int32_t& po_riH) const;

    // ---- generic data ----
    CPropDB& GetGenericData() { return m_xGenericData.DB(); }
    const CPropDB& GetGenericData() const { return m_xGenericData.DB(); }
    // The same tree as scripts see it: their node wrappers are tied to the
    // nodes' lives, which the level ends before it drops nodes.
    CZslPropDB& GetScriptGenericData() { return m_xGenericData; }
    // Script wrappers of the level's parts report VM error 4 once it is gone.
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }
    bool IsMultiplayer() const;
    bool IsTutorial() const;
    int32_t GetMaxPlayers() const;
    // "Northland", "Savanna", ... by map type number; empty for others.
    static YStr GetMapTypeName(int32_t p_iMapType);

    // ---- slots ----
    // A negative id gives the extra slot; ids from 8 on have no slot.
    CPlayerSlot* GetPlayerSlot(CPlayerSlotID p_xSlotID);
    // Slots 0-7 only.
    CPlayerSlot* GetPlayerSlot(int32_t p_iIndex);
    const CPlayerSlot* GetPlayerSlot(int32_t p_iIndex) const;
    // The first slot whose owner id is p_iOwner; null when none.
    CPlayerSlot* GetOwnerPlayerSlot(int32_t p_iOwner);
    // The team of the owner's slot; -1 for no slot or an owner outside 0-7.
    int32_t GetOwnerTeam(int32_t p_iOwner) const;
    void UpdatePlayerCounts();
    int32_t GetNumHumanPlayers();
    int32_t GetHumanPlayerMask();
    bool IsSaveGame() const { return m_bSaveGame; }
    // Also forgets the human counts.
    void SetSaveGame(bool p_bSaveGame);

    // ---- set-up from the generic data ----
    void InitDefaultValues(bool p_bSetHumanInvalid);
    void InitPlayerSlot(int32_t p_iSlot, uint32_t p_dwFlags, bool p_bSetHumanInvalid);
    void InitColorMap();
    void SetPointBuyResult(int32_t p_iSlot, const YStr& p_krTribe, const CPointBuyResult& p_krResult);

    // ---- colour map and picture ----
    CColorMap& GetColorMap() { return m_xColorMap; }
    const CColorMap& GetColorMap() const { return m_xColorMap; }
    YImage& GetPicture() { return m_xPicture; }
    const YImage& GetPicture() const { return m_xPicture; }
    bool LoadPicFromFile(const YStr& p_krFilename);
    // ".tga" (any case) writes a TGA, anything else a JPEG.
    bool SavePicToFile(const YStr& p_krFilename) const;
    // A lossy form of a picture of at most 65535 x 65535 pixels: 32 bits of
    // size, then 3 bits per pixel byte. Reading refuses bit lists shorter
    // than the size they state.
    static bool PackPreviewBits(YImage& p_rxPicture, YArc& p_rxArc);

    // ---- text forms and dumps ----
    static bool ConvertPropDBToString(CPropDB& p_rxDB, YStr& po_rsText);
    // False, tree emptied, for a damaged text.
    static bool ConvertStringToPropDB(const YStr& p_krText, CPropDB& po_rxDB);
    void DumpPlayerSlots() const;
    void DumpPlayerSlotsToFile(FILE* p_pxFile) const;

    // Where LoadUnified opens files; returns the opener used before. The
    // Windows start-up (ZEM::StartUp) puts the file opener in place.
    static FileOpenFunc SetFileOpener(FileOpenFunc p_pfOpener);
#if defined(_WIN32)
    static bool UseFileOpener();
#endif

private:
    // Steps shared by the file and the server forms.
    void DoYArcBody(YArc& p_rxArc, bool p_bWithPicture);
    static void SkipLegacyHeader(YArc& p_rxArc);
    void FinishLoad(const YStr& p_krFile, bool p_bSavedPlayers);

    CGameAttribs m_xSettings;
    CPlayerSlot m_axSlots[kiNumSlots];
    CPlayerSlot m_xExtraSlot;
    bool m_bSaveGame = false;
    int32_t m_iNumHumanPlayers = -1;
    int32_t m_iHumanPlayerMask = -1;
    CColorMap m_xColorMap;
    YImage m_xPicture;
    CZslPropDB m_xGenericData;
    CZslScriptLife m_xScriptLife;
};

}  // namespace ZEM
