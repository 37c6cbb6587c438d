#pragma once
// A bitmap item: a picture over the screen for the item's time, still or
// scrolling across it, drawn as one overlay entry of the bitmap filter.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yStr.h"

#include <cstdint>

// Where the picture lies on a screen of the given size.
struct SeqBmpPlace
{
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
};

class CItemBmp : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 1;
    static constexpr float kfDefaultLength = 5.0f;
    static constexpr uint32_t kiMaterialStates = 0x702;
    enum AnimMode : int32_t
    {
        kiStill = 0,
        kiBottomTop,
        kiTopBottom,
        kiLeftRight,
        kiRightLeft,
    };

    CItemBmp();
    // Leaves the overlay it placed.
    ~CItemBmp() override;

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::Bmp; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    void Start(CSequence& p_rxSequence) override;
    // Moves the overlay by the scroll mode; a length of 0 or less has
    // scrolled through.
    void Update(CSequence& p_rxSequence, float p_fTime) override;
    void End(CSequence& p_rxSequence) override;
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    // The name without the base folder; a name outside the data root is
    // refused (logged) and gives no material.
    void SetBitmapFile(const YStr& p_krName);
    const YStr& GetFile() const { return m_sFile; }
    int32_t GetMaterial() const { return m_iMaterial; }
    void SetRect(float p_fLeft, float p_fTop, float p_fRight, float p_fBottom);
    float GetLeft() const { return m_afMargins[0]; }
    float GetTop() const { return m_afMargins[1]; }
    float GetRight() const { return m_afMargins[2]; }
    float GetBottom() const { return m_afMargins[3]; }
    int32_t GetAnimMode() const { return m_eAnimMode; }
    void SetAnimMode(int32_t p_eMode) { m_eAnimMode = p_eMode; }

    // The placing rule (the top margin scales by the width) and the scroll
    // position at progress p.
    SeqBmpPlace Place(int32_t p_iScreenWidth, int32_t p_iScreenHeight) const;
    SeqBmpPlace ScrollAt(double p_fProgress, int32_t p_iScreenWidth, int32_t p_iScreenHeight,
                         const SeqBmpPlace& p_krSize) const;

private:
    static bool ScreenSize(int32_t& po_riWidth, int32_t& po_riHeight);

    int32_t m_iMaterial = -1;
    int32_t m_eAnimMode = kiStill;
    YStr m_sFile;
    float m_afMargins[4] = {};
    bool m_bPlaced = false;
};

// Rows 2-5 the margins, 6 the scroll mode, 7 the picture file.
class CItemPropCtrlBmp : public CItemPropCtrl
{
public:
    CItemPropCtrlBmp(cln::ISeqItemWindow* p_pxWindow, CItemBmp& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxBmp(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 6; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemBmp& m_rxBmp;
};
