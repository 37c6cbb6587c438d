#pragma once
// The text spin control: steps through a list of texts; a typed letter
// jumps to the next text that begins with it.
#include "wefa/wefaSpinCtrl.h"

#include <cstdint>
#include <vector>

namespace Weve {

class CSpinCtrlText : public CSpinCtrl
{
public:
    // The edit field starts empty and read-only.
    CSpinCtrlText();
    explicit CSpinCtrlText(const YPnt& p_krPos);
    ~CSpinCtrlText() override = default;

    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    YStr GetClassDescription() const override { return YStr("CSpinCtrlText Contents = ") + GetText(); }
    // Both announce, also when nothing moved.
    void StepUp() override;
    void StepDown() override;

    int32_t NumItems() const { return static_cast<int32_t>(m_asItems.size()); }
    int32_t AddItem(const YStr& p_krText);
    // Empty outside the list.
    YStr GetItem(int32_t p_iIndex) const;
    // Exact comparison; -1 when none.
    int32_t FindItem(const YStr& p_krText) const;
    // The selected index and the shown text stay as they are.
    int32_t DeleteItem(int32_t p_iIndex);
    int32_t GetSelectedItem() const { return m_iSelected; }
    const YStr& GetText() const { return GetEdit().GetText(); }
    // Clamped to the list; no change message.
    int32_t Select(int32_t p_iIndex);
    // ASCII letters match either case; false for 0 and when only the
    // selected text matches.
    bool SelectNextItemBeginningWithChar(int32_t p_iChar);

private:
    void Build();
    int32_t FindFirstLetter(int32_t p_iFrom, int32_t p_iTo, int32_t p_iUpper) const;

    int32_t m_iSelected = -1;
    std::vector<YStr> m_asItems;
};

}  // namespace Weve
