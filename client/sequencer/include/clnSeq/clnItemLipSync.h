#pragma once
// A lip-sync item makes the actor speak a line: the keys of a lip-sync data
// file (".lsd") drive the mouth, the spoken sound beside it (".mp3") plays
// and the line shows as a subtitle. With "ignore LSD" the item names a
// subtitle key instead of a file and only shows the subtitle.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqSoundTrack.h"
#include "veskLogic/veskLipSyncTiming.h"
#include "yem/yStr.h"

#include <cstdint>
#include <memory>

namespace cln {

enum class ESeqLsdRead
{
    Read,
    CantOpen,
    // Damaged or refused data: the keys are left as they were (logged).
    Refused
};

// Reads a lip-sync data file, plain or gzipped, into the keys.
ESeqLsdRead SeqReadLipSyncFile(const YStr& p_krPath, Vesk::CLipSyncTiming& po_rxData);

}  // namespace cln

class CItemLipSync : public CSeqItem
{
public:
    static constexpr uint32_t kiKindVersion = 3;
    static constexpr const char* kpkChannel = "Zem.Client.ItemLipSync";
    static constexpr const char* kpkShowSubTitlesKey = "Game/GraphicOptions/ShowSequenceSubTitles";
    // A larger drift between the spoken sound and the sequence moves the
    // player.
    static constexpr double kfMaxDrift = 0.15;
    // The sound manager's arguments for the spoken sound.
    static constexpr int32_t kiVolume = 100;
    static constexpr int32_t kiTrack = 6;
    static constexpr int32_t kiPriority = 2;

    CItemLipSync();
    ~CItemLipSync() override;

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackLipSync; }
    SeqItemKind GetKind() const override { return SeqItemKind::LipSync; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    // Drag handles show while "ignore LSD" is set.
    const SeqItemWindowDesc& GetWindowDesc() const override;
    void ApplyToActor(double p_fSequenceStart) override;
    // Reads the data and takes the length from its last key.
    void OnAttached() override;
    void Start(CSequence& p_rxSequence) override;
    void Update(CSequence& p_rxSequence, float p_fTime) override;
    void End(CSequence& p_rxSequence) override;
    void OnPause(CSequence& p_rxSequence) override;
    void OnStop(CSequence& p_rxSequence) override;
    void DoYArc(YArc& p_rxArc) override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    // The path with "/" separators and the base folder removed.
    void SetFile(const YStr& p_krPath);
    const YStr& GetFile() const { return m_sFile; }
    bool GetIgnoreLSD() const { return m_bIgnoreLSD != 0; }
    void SetIgnoreLSD(bool p_bOn);
    const Vesk::CLipSyncTiming& GetLipSyncData() const { return m_xLipSyncData; }
    int32_t GetSample() const { return m_iSample; }

    // "_seq_" and the key, or the file's name in lower case without ".lsd".
    YStr SubTitleKey() const;
    // The spoken sound beside the data file under the base folder; false
    // for a name without ".lsd" or one that leaves the folder.
    bool SoundPath(YStr& po_rsPath) const;

private:
    // True when the keys were read anew.
    bool ReadData();
    void StartSound(CSequence& p_rxSequence, double p_fElapsed);
    void ShowSubTitle() const;
    cln::ISeqSoundTrack* Player();

    int32_t m_iSample = -1;
    uint8_t m_bIgnoreLSD = 0;
    YStr m_sFile;
    Vesk::CLipSyncTiming m_xLipSyncData;
    std::unique_ptr<cln::ISeqSoundTrack> m_pxPlayer;
};

class CItemPropCtrlLipSync : public CItemPropCtrl
{
public:
    CItemPropCtrlLipSync(cln::ISeqItemWindow* p_pxWindow, CItemLipSync& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxLipSync(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 2; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemLipSync& m_rxLipSync;
};
