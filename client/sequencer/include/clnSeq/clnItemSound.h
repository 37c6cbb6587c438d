#pragma once
// A sound item plays one sound file when the sequence reaches it: a global
// sample or a positional one at a point of the world. Unless it loops, its
// length follows the sound file's.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

class CItemSound : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;
    // Nothing is written to it yet.
    static constexpr const char* kpkChannel = "Zem.Client.ItemSound";
    static constexpr const char* kpkAudioFolder = "/Data/Base/Audio/";
    enum EType : int32_t
    {
        kiGlobal = 0,
        kiPositional = 1,
    };

    CItemSound();
    // Stops a sound still playing.
    ~CItemSound() override;

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::Sound; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    // Drag handles show while the item loops.
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    // Nothing while a seek positions the list; a stopped sequence leaves a
    // looping sound playing until the item ends.
    void Start(CSequence& p_rxSequence) override;
    void End(CSequence& p_rxSequence) override;
    // A positional item's window marker; null otherwise.
    CObj* GetActorObj() const override;
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    // The file's length by a silent play; 0 for a missing or refused file.
    // Nothing while the item loops.
    void UpdateLength();
    void SetFile(const YStr& p_krFile);
    void SetLoop(bool p_bLoop);
    void SetType(int32_t p_iType);
    // Held to 0..200.
    void SetVolume(int32_t p_iVolume);
    void SetPosition(const Vec3& p_krvPos);
    const YStr& GetFile() const { return m_sFile; }
    bool GetLoop() const { return m_bLoop; }
    int32_t GetType() const { return m_iType; }
    int32_t GetVolume() const { return m_iVolume; }
    const Vec3& GetPosition() const { return m_vPos; }
    int32_t GetSound() const { return m_iSound; }
    // The file's name without its folders, as the bar shows it.
    YStr GetBarText() const override;

    // The game root's audio folder joined with the file; false (nothing to
    // play) when the name leaves the folder or there is no root.
    bool FullPath(YStr& po_rsPath) const;

private:
    void AfterPlace() const;
    void Dirty() const;

    int32_t m_iType = kiGlobal;
    YStr m_sFile;
    int32_t m_iVolume = 100;
    bool m_bLoop = false;
    Vec3 m_vPos{0.0f, 0.0f, 0.0f};
    int32_t m_iSound = -1;
};

// Row 2 the file, 3 the type, 4 the volume, 5 the loop, 6 (positional
// only) the position.
class CItemPropCtrlSound : public CItemPropCtrl
{
public:
    CItemPropCtrlSound(cln::ISeqItemWindow* p_pxWindow, CItemSound& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxSound(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override;
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    // The chooser's full path with the audio folder removed.
    void ChooseFile(const YStr& p_krText);
    bool ChooseType(const YStr& p_krText);

    CItemSound& m_rxSound;
};
