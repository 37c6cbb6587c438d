/*
 * Builds a drop list from three windows held by value inside a fourth: the text field, the drop
 * button and the pop-up. The pop-up holds the entries, their data and the selection, so the list's
 * item queries are plain calls into it, whether it is open or closed. The field and the pop-up
 * each keep a pointer back to the list; the button has none. The button records whether it is
 * shown and the pop-up whether it is open, and the list asks them instead of keeping copies.
 */
#pragma once
// The drop-down list: an edit field showing the chosen entry, a drop button
// and a pop-up list box that opens below the field. Every change of the
// shown text goes to the parent as "sDLChn" and to scripts as OnChange.
#include "wefa/wefaButton.h"
#include "wefa/wefaCallback.h"
#include "wefa/wefaEdit.h"
#include "wefa/wefaList.h"

#include <cstdint>

namespace Weve {

class CDropList;

// The edit field: a press opens or closes the pop-up while it is read-only.
class CDropListEdit : public CEdit
{
public:
    // The list passes its own this from a member initializer, before it is fully built, so the
    // pointer may be stored here but not used.
    explicit CDropListEdit(CDropList* p_pxOwner) : m_pxOwner(p_pxOwner) {}
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;

private:
    // Not owned. The field is itself a member of the list, so the list outlives it.
    CDropList* m_pxOwner;
};

class CDropListButton : public CBasicButton
{
public:
    CDropListButton();
    void Paint(CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CDropListButton"; }
    // Only records the flag; repainting or laying out again is up to the caller.
    void SetShown(bool p_bShown) { m_bShown = p_bShown; }
    bool IsShown() const { return m_bShown; }
    void PlayClick() { PlayClickSound(); }
    void PlayFail() { PlayFailSound(); }

private:
    bool m_bShown = true;
};

// The pop-up list; -2 as the selection before opening means none to restore.
class CDropListPopup : public CList
{
public:
    static constexpr int32_t kiNoRestore = -2;

    explicit CDropListPopup(CDropList* p_pxOwner);
    YStr GetClassDescription() const override { return "CDropListPopup"; }
    bool OnDeactivate() override;
    bool OnCharacterKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool OnControlKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool OnLButtonUp(const YPnt& p_krAbs, uint8_t p_iMods) override;

    bool IsListShown() const { return m_bListShown; }
    // Writes the flag and nothing else. CDropList::IsListShown answers from it, so code that shows
    // or hides the window must keep it in step.
    void SetListShown(bool p_bShown) { m_bListShown = p_bShown; }
    int32_t GetSelectionBefore() const { return m_iSelectionBefore; }
    void SetSelectionBefore(int32_t p_iIndex) { m_iSelectionBefore = p_iIndex; }
    bool IsMadeTopLevel() const { return m_bTopLevel; }
    void MarkTopLevel() { m_bTopLevel = true; }
    using CList::EndDrag;
    using CList::HorzBarHeight;

private:
    CDropList* m_pxOwner;
    bool m_bListShown = false;
    int32_t m_iSelectionBefore = kiNoRestore;
    // Starts false, and MarkTopLevel can only set it; there is no setter that clears it again.
    bool m_bTopLevel = false;
};

class CDropList : public CWindow
{
public:
    // The script class's OnChange and OnShowList.
    static constexpr int32_t kiSlotOnChange = 145;
    static constexpr int32_t kiSlotOnShowList = 146;
    static constexpr int32_t kiDefaultMaxPopUpHeight = 200;

    CDropList();
    explicit CDropList(const YPnt& p_krPos);
    ~CDropList() override;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    void AutoSize(bool p_bMayShrink) override;
    void SetText(const YStr& p_krText) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool GetActive() const override;
    bool OnActivate() override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return YStr("CDropList Content = ") + m_xEdit.GetText(); }
    virtual void ShowList();
    virtual bool OnChange() { return true; }
    virtual bool OnShowList() { return true; }
    virtual bool FireOnChange();
    virtual bool FireOnShowList();

    // The other overloads end here, passing a null data pointer or an empty bitmap for what the
    // caller left out: AddItem("A") becomes AddItem("A", nullptr, {}).
    int32_t AddItem(const YStr& p_krText, CItemData* p_pxData, const CBitmapPtr& p_krBitmap);
    int32_t AddItem(const YStr& p_krText, CItemData* p_pxData) { return AddItem(p_krText, p_pxData, {}); }
    int32_t AddItem(const YStr& p_krText, const CBitmapPtr& p_krBitmap)
    {
        return AddItem(p_krText, nullptr, p_krBitmap);
    }
    int32_t AddItem(const YStr& p_krText) { return AddItem(p_krText, nullptr, {}); }
    int32_t Select(int32_t p_iIndex);
    int32_t DeleteItem(int32_t p_iIndex);
    void Clear();
    void QSort();
    void SetAllowAnyText(bool p_bAllow);
    bool GetAllowAnyText() const { return m_bAllowAnyText; }
    void ShowButton(bool p_bShown);
    bool IsButtonShown() const { return m_xButton.IsShown(); }
    // Stored as given; an open pop-up is not resized by this call.
    void SetMaxPopUpListHeight(int32_t p_iHeight) { m_iMaxPopUpHeight = p_iHeight; }
    int32_t GetMaxPopUpListHeight() const { return m_iMaxPopUpHeight; }
    int32_t NumItems() const { return m_xPopup.NumItems(); }
    YStr GetItem(int32_t p_iIndex) const { return m_xPopup.GetItem(p_iIndex); }
    int32_t FindItem(const YStr& p_krText) const { return m_xPopup.FindItem(p_krText); }
    CItemData* GetItemData(int32_t p_iIndex) const { return m_xPopup.GetItemData(p_iIndex); }
    void SetItemData(int32_t p_iIndex, CItemData* p_pxData) { m_xPopup.SetItemData(p_iIndex, p_pxData); }
    int32_t GetSelectedItem() const { return m_xPopup.GetSelectedItem(); }
    YStr GetSelectedItemAsString() const { return m_xPopup.GetSelectedItemAsString(); }
    // Ends a drag in the pop-up and hides it.
    void HideList();
    // The same with the drop button's click sound.
    void CloseList();
    bool IsListShown() const { return m_xPopup.IsListShown(); }

    CDropListEdit& GetEdit() { return m_xEdit; }
    const CDropListEdit& GetEdit() const { return m_xEdit; }
    CDropListButton& GetButton() { return m_xButton; }
    const CDropListButton& GetButton() const { return m_xButton; }
    // The live pop-up, still owned by the list. Entries changed through it bypass CDropList's own
    // AddItem, DeleteItem and Clear.
    CDropListPopup& GetPopup() { return m_xPopup; }
    const CDropListPopup& GetPopup() const { return m_xPopup; }

    CCallbackMember m_xOnChange;
    CCallbackMember m_xOnShowList;

private:
    void Build();
    void RelayoutPopup();
    void PlacePopup();
    void OnEditChanged();
    bool OnTypedCharacter(int32_t p_iKey);

    // Built in this order after the CWindow base and destroyed in reverse before it: pop-up,
    // button, field. The list's destructor body can therefore still use all three.
    CDropListEdit m_xEdit{this};
    CDropListButton m_xButton;
    CDropListPopup m_xPopup{this};
    bool m_bAllowAnyText = false;
    int32_t m_iMaxPopUpHeight = kiDefaultMaxPopUpHeight;
    bool m_bUpdating = false;
};

}  // namespace Weve
