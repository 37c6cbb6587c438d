#pragma once
// Skins: the script-visible vocabulary of colours, fonts, frames and
// backgrounds, the skin interface, and the registry of skins by
// four-character id and device kind.
#include "yem/DynArray.h"
#include "yem/yColor.h"
#include "yem/yFourCC.h"
#include "yem/yRect.h"

#include <cstdint>

namespace Weve {

class CDevAbstraction;
class CPaintContext;

enum EVisColor : int32_t
{
    COL_Background,
    COL_Window,
    COL_BackgroundDisabledEditable,
    COL_BackgroundSelection,
    COL_BackgroundHover,
    COL_BackgroundScrollBar,
    COL_BackgroundScrollBarClicked,
    COL_BackgroundToolTip,
    COL_Line,
    COL_Text,
    COL_TextDisabled,
    COL_TextSelected,
    COL_TextHovered,
    COL_TextLink,
    COL_TextBoxText,
    COL_ButtonText,
    COL_ToolTipText,
    COL_GroupText,
    COL_TitleBar,
    COL_TitleBarRight,
    COL_TitleBarInactive,
    COL_TitleBarInactiveRight,
    COL_TitleBarText,
    COL_TitleBarTextInactive,
    COL_SubTitleText,
    COL_FrameLight,
    COL_FrameMedium,
    COL_FrameShadow,
    COL_FrameDark,
    COL_NumColors
};

enum EVisFont : int32_t
{
    FONT_Normal,
    FONT_Fixed,
    FONT_TextBox,
    FONT_Small,
    FONT_Button,
    FONT_ToolTip,
    FONT_Group,
    FONT_Title,
    FONT_SubTitle,
    FONT_Veml0,
    FONT_Veml1,
    FONT_Veml2,
    FONT_Veml3,
    FONT_Veml4,
    FONT_Veml5,
    FONT_NumFonts
};

enum EVisFrame : int32_t
{
    FT_None = -1,
    FT_ToolTip,
    FT_TextBox,
    FT_BtnUp,
    FT_BtnUpActive,
    FT_BtnUpHovered,
    FT_BtnDown,
    FT_WindowSizable,
    FT_WindowFixed,
    FT_TabCtrl,
    FT_TabActive,
    FT_TabInactive,
    FT_TabEmpty,
    FT_GroupBox,
    FT_Custom1,
    FT_Custom2,
    FT_Custom3,
    FT_Custom3Hovered,
    FT_Custom3Down,
    FT_Custom4,
    FT_Custom5,
    FT_Custom6,
    FT_Custom5Hovered,
    FT_Custom5Down,
    FT_NumFrameTypes
};

enum EVisBackground : int32_t
{
    BG_Normal,
    BG_Button,
    BG_Window,
    BG_DisabledEditable,
    BG_Selection,
    BG_Scrollbar,
    BG_ScrollbarClicked,
    BG_ToolTip,
    BG_TabCtrl,
    BG_Custom1,
    BG_Custom2,
    BG_Custom4,
    BG_Custom5,
    BG_Hover
};

enum EVisCheck : int32_t
{
    CB_Unchecked,
    CB_Checked,
    CB_Default
};

enum EVisArrowButton : int32_t
{
    BT_UpArrow,
    BT_DownArrow,
    BT_LeftArrow,
    BT_RightArrow
};

enum EVisCaptionButton : int32_t
{
    BT_Close,
    BT_Minimize,
    BT_Maximize,
    BT_RestoreSize
};

enum EVisTextState : int32_t
{
    TP_Normal = 0,
    TP_Disabled = 1,
    TP_Selected = 2,
    TP_Hovered = 4
};

// A skin owns the device resources of a look; one instance per device kind.
class CVisualization
{
public:
    static constexpr int32_t kiNumMetrics = 50;

    virtual ~CVisualization() = default;
    virtual const int32_t* GetMetrics() const { return m_aiMetrics; }
    // Where a caption button sits in a window of that width (the second argument is unused).
    virtual YPnt GetCaptionButtonPos(int32_t p_iWidth, int32_t p_iUnused, int32_t p_iButton) const;
    virtual YRct GetFrameInsets(int32_t p_iFrameType) const;
    virtual YColor GetTextColor(int32_t p_iState) const;
    virtual void FillBackground(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iBackground) const;
    CDevAbstraction* GetDevice() const { return m_pxDevice; }
    // Out-of-range indices read as opaque black and are not stored.
    YColor GetColor(int32_t p_iColor) const;
    void SetColor(int32_t p_iColor, const YColor& p_krColor);

protected:
    explicit CVisualization(CDevAbstraction* p_pxDevice);

    int32_t m_aiMetrics[kiNumMetrics] = {};
    YColor m_axColors[COL_NumColors];
    CDevAbstraction* m_pxDevice;
};

// The toolkit's own skin, "PRAC".
class CDefaultVisualization : public CVisualization
{
public:
    explicit CDefaultVisualization(CDevAbstraction* p_pxDevice);
    static CVisualization* Create(CDevAbstraction* p_pxDevice) { return new CDefaultVisualization(p_pxDevice); }
};

using FVisualizationFactory = CVisualization* (*)(CDevAbstraction* p_pxDevice);

class CVisualizationMgr
{
public:
    static constexpr int32_t kiNumDeviceKinds = 3;

    // Made on first use, with the default skin's factory under "PRAC".
    static CVisualizationMgr& Get();

    void Register(FVisualizationFactory p_fnFactory, CFourCC p_xId);
    // Null for an unknown id, a device kind outside 0..2 or a factory that made nothing.
    CVisualization* GetVisualization(CDevAbstraction* p_pxDevice, CFourCC p_xId);

    CVisualizationMgr();
    ~CVisualizationMgr();
    CVisualizationMgr(const CVisualizationMgr&) = delete;
    CVisualizationMgr& operator=(const CVisualizationMgr&) = delete;

private:
    struct SEntry
    {
        CFourCC m_xId;
        CVisualization* m_apxSkins[kiNumDeviceKinds] = {};
        FVisualizationFactory m_fnFactory = nullptr;
    };

    DynArray<SEntry, 16> m_axEntries;
};

}  // namespace Weve
