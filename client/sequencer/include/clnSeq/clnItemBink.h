#pragma once
// A video item plays a video full screen while the sequence runs through
// it: the application's video renderer shows the file from the data's
// video folder and is switched off at the item's end or when playback stops.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yStr.h"

#include <cstdint>

class CItemBink : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;

    // The editor refreshes; then the item leaves its list.
    ~CItemBink() override;

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::Bink; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    // "Video/<file>" replaces a running video at once.
    void Start(CSequence& p_rxSequence) override;
    void End(CSequence& p_rxSequence) override;
    void OnStop(CSequence& p_rxSequence) override;
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    // Only the file part (after the last slash or backslash) is kept.
    void SetFile(const YStr& p_krPath);
    const YStr& GetFile() const { return m_sFile; }
    // What the bar shows: the kind's label until a file is chosen.
    YStr GetBarText() const override;

private:
    void AfterChange() const;

    YStr m_sFile;
    bool m_bChosen = false;
};

// Row 2 the video file.
class CItemPropCtrlBink : public CItemPropCtrl
{
public:
    CItemPropCtrlBink(cln::ISeqItemWindow* p_pxWindow, CItemBink& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxBink(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 1; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemBink& m_rxBink;
};
