#pragma once
// The context menu: a pop-up of command entries in columns, opened at the
// pointer; a click on an entry posts its command id to the owner window
// and closes the menu, a right click closes it and sends nothing.
#include "wefa/wefaButton.h"

#include <cstdint>
#include <vector>

namespace Weve {

class CContextMenu : public CWindow
{
public:
    static constexpr int32_t kiRowHeight = 20;
    static constexpr int32_t kiMinColumnWidth = 30;
    static constexpr int32_t kiTextMargin = 20;
    // More entries than windows the manager can hold are refused.
    static constexpr int32_t kiMaxItems = 65535;

    explicit CContextMenu(CWindowHandle p_iOwner);
    ~CContextMenu() override;

    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    // The entry buttons draw themselves.
    void Paint(CPaintContext&) override {}
    YStr GetClassDescription() const override { return "CContextMenu"; }

    // False (and a log line) beyond kiMaxItems entries.
    bool AddItem(const YStr& p_krName, int32_t p_iCommand);
    // Builds the entry buttons and opens the menu modal at the pointer;
    // without a desktop, device or skin the menu destroys itself.
    void Show();
    int32_t NumItems() const { return static_cast<int32_t>(m_axItems.size()); }
    CWindowHandle GetOwner() const { return m_iOwner; }

private:
    struct SItem
    {
        YStr m_sName;
        int32_t m_iCommand = 0;
    };

    int32_t BuildColumns(const CVisualization& p_krSkin, CDevAbstraction* p_pxDevice, int32_t p_iRows);

    CWindowHandle m_iOwner = 0;
    std::vector<SItem> m_axItems;
};

class CContextMenuItem : public CButton
{
public:
    // The menu is the entry's parent: the events go there.
    CContextMenuItem(int32_t p_iCommand, const YStr& p_krCaption);
    ~CContextMenuItem() override = default;

    bool OnClick() override;
    bool OnRightClick() override;
    YStr GetClassDescription() const override { return "CContextMenuItem"; }
    int32_t GetCommand() const { return m_iCommand; }

private:
    uint16_t m_iCommand;
};

}  // namespace Weve
