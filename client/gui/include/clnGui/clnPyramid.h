#pragma once
// The card pyramid: centred rows of card slots over a background picture,
// a basket beside each row for cards without a slot, hit tests against
// slots and rows, and the mapping of rows to levels. Slots and baskets hold
// cards by handle, so a card destroyed elsewhere leaves its place empty.
#include "clnGui/clnCardStack.h"
#include "wefa/wefaBitmap.h"

#include <cstdint>
#include <vector>

namespace cln {

class CPyramid : public CCardStack
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Server.Pyramid";
    static constexpr int32_t kiBasketStep = 4;
    static constexpr int32_t kiMaxSlotsPerRow = 1024;
    // Background pixels below this alpha let mouse messages through.
    static constexpr int32_t kiOpaqueAlpha = 200;
    static bool TakesMouseAt(int32_t p_iAlpha) { return p_iAlpha >= kiOpaqueAlpha; }

    enum ELayoutState : int32_t
    {
        kiLayoutNone,
        kiLayoutDefining,
        kiLayoutDefined
    };

    struct SSlot
    {
        YRct m_xRect;
        Weve::CWindowHandle m_iCard = 0;
    };
    struct SRow
    {
        int32_t m_iWidth = 0;
        Weve::CBitmapPtr m_xSlotBitmap;
        std::vector<SSlot> m_axSlots;
        int32_t m_iSpaceToBasket = 0;
        int32_t m_iSuggestedY = -1;
        YRct m_xRect;
    };
    struct SBasket
    {
        YPnt m_xPos{0, 0};
        std::vector<Weve::CWindowHandle> m_aiCards;
    };

    CPyramid();
    ~CPyramid() override;

    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void RemoveCard(CCard* p_pxCard) override;
    YStr GetClassDescription() const override { return "CPyramid"; }

    // Layout definition.
    void BeginLayoutDefinition(const Weve::CBitmapPtr& p_krBackground, int32_t p_iTopLine, int32_t p_iBottomLine,
                               int32_t p_iCenterCol);
    void LayoutAddRow(const YStr& p_krSlotBmp, int32_t p_iRowWidth, int32_t p_iNumSlots, int32_t p_iSpaceToBasket,
                      int32_t p_iSuggestedY);
    void EndLayoutDefinition();
    int32_t GetLayoutState() const { return m_iLayoutState; }

    // Cards.
    bool MoveToSlot(CCard* p_pxCard, int32_t p_iRow, int32_t p_iSlot);
    void AutoDistributeBaskets();
    void ArrangeRow(int32_t p_iRow);
    void ArrangeBasket(int32_t p_iBasket);
    void Clear();

    // Searches and hit tests; points in window coordinates.
    bool FindCard(const CCard* p_pkCard, int32_t& po_riRow, int32_t& po_riSlot) const;
    bool FindCardInBaskets(const CCard* p_pkCard, int32_t& po_riBasket) const;
    int32_t FindFreeSlot(int32_t p_iRow) const;
    CCard* GetCard(int32_t p_iRow, int32_t p_iSlot) const;
    bool GetClosestSlot(const YPnt& p_krPoint, int32_t& po_riRow, int32_t& po_riSlot, bool p_bEmptySlotsOnly) const;
    bool GetSlotHit(const YPnt& p_krPoint, int32_t& po_riRow, int32_t& po_riSlot) const;
    bool GetRowHit(const YPnt& p_krPoint, int32_t& po_riRow) const;
    YRct GetSlotRectAbs(int32_t p_iRow, int32_t p_iSlot) const;
    YRct GetRowRectAbs(int32_t p_iRow) const;
    int32_t NumRows() const { return static_cast<int32_t>(m_axRows.size()); }
    int32_t NumSlots(int32_t p_iRow) const;
    // Live cards of a basket, in order.
    std::vector<CCard*> GetBasketCards(int32_t p_iBasket) const;
    const SRow* GetRow(int32_t p_iRow) const { return ValidRow(p_iRow) ? &m_axRows[p_iRow] : nullptr; }
    YPnt GetBasketPos(int32_t p_iBasket) const;

    // Levels.
    int32_t GetLevelForRow(int32_t p_iRow) const;
    int32_t GetRowForLevel(int32_t p_iLevel) const { return GetLevelForRow(p_iLevel); }
    static int32_t GetRowForLevel2(int32_t p_iLevel);
    static int32_t GetLevelForRow2(int32_t p_iRow);

    // Where the background lies in the window.
    YPnt GetBackgroundOffset() const;
    const Weve::CBitmapPtr& GetBackground() const { return m_xBackground; }

private:
    bool ValidRow(int32_t p_iRow) const { return p_iRow >= 0 && p_iRow < NumRows(); }
    bool ValidSlot(int32_t p_iRow, int32_t p_iSlot) const
    {
        return ValidRow(p_iRow) && p_iSlot >= 0 && p_iSlot < NumSlots(p_iRow);
    }
    static CCard* LiveCard(Weve::CWindowHandle p_iCard);
    YRct BackgroundToAbs(const YRct& p_krRect) const;
    void LayoutRows();
    void PaintSlotPictures();
    void PlaceInSlot(CCard* p_pxCard, int32_t p_iRow, int32_t p_iSlot);
    void PlaceInBasket(int32_t p_iBasket);
    void AppendToBasket(CCard* p_pxCard, int32_t p_iBasket);
    bool TakeFromBasket(const CCard* p_pkCard, int32_t p_iBasket);
    int32_t FirstRowWithFreeSlot(int32_t p_iFrom) const;
    void RaiseAll(const std::vector<Weve::CWindowHandle>& p_kraiCards) const;

    Weve::CBitmapPtr m_xBackground;
    int32_t m_iTopLine = 0;
    int32_t m_iBottomLine = 0;
    int32_t m_iCenterCol = 0;
    std::vector<SRow> m_axRows;
    std::vector<SBasket> m_axBaskets;
    int32_t m_iLayoutState = kiLayoutNone;
};

// A window that outlines a rectangle in a colour, to mark a slot or row.
class CPyramidFrame : public Weve::CWindow
{
public:
    CPyramidFrame();
    ~CPyramidFrame() override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CPyramidFrame"; }

    YColor GetColor() const { return m_xColor; }
    void SetColor(const YColor& p_krColor) { m_xColor = p_krColor; }
    const YRct& GetFrameRect() const { return m_xRect; }
    void SetRect(const YRct& p_krRect);

private:
    YColor m_xColor{0xFF000000u};
    YRct m_xRect{0, 0, 0, 0};
};

}  // namespace cln
