/*
 * Declares how widgets are drawn without tying them to one look. Callers pass small integer
 * indices for colours, fonts, frames and states to a CVisualization, which looks them up in its
 * own tables and draws into the paint context it is given. A skin is bound to one device from
 * construction, and its tables and text colour override are shared by everything drawn through it.
 * CVisualizationMgr maps an id and a device kind to a skin, using a registered factory to make
 * one. CDefaultVisualization is the built-in look and adds its own set of button images.
 */
#pragma once
// Skins: the script-visible vocabulary of colours, fonts, frames and
// backgrounds, the skin interface, and the registry of skins by
// four-character id and device kind.
#include "wefa/wefaBitmap.h"
#include "yem/DynArray.h"
#include "yem/yColor.h"
#include "yem/yFourCC.h"
#include "yem/yRect.h"

#include <cstdint>

namespace Weve {

// Only pointers and references to these three appear below, so declaring them is enough and
// including this header does not pull in the device or font code.
class CDevAbstraction;
class CPaintContext;
class CFont;

// COL_NumColors sizes CVisualization::m_axColors, so a new colour goes before it. Inserting one in
// the middle shifts the number of each later entry, which matters to scripts or data that hold the
// plain number.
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

// Indexes m_apxFonts, whose length is FONT_NumFonts. The six FONT_Veml entries are consecutive, so
// level n is FONT_Veml0 + n for n from 0 to 5; keep them together.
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

// Indexes the first dimension of m_axFrameSets, except FT_None, which is -1 and must be ruled out
// before any lookup. State variants are not at a fixed distance from their base: FT_Custom3Hovered
// is FT_Custom3 + 1, but FT_Custom6 sits after FT_Custom5, so FT_Custom5Hovered is FT_Custom5 + 2.
// Use the names rather than arithmetic.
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

// Numbered independently of EVisColor and EVisFrame, so a value cannot be passed on as a colour or
// frame index: BG_Window is 2 while COL_Window is 1. There is no BG_Custom3, so the custom entries
// do not line up with the FT_Custom ones either.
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

// These enumerators share the BT_ prefix and the namespace with EVisCaptionButton and with
// EBackgroundType in wefaWindow.h, so a new name must be unique across the three. The values
// overlap (BT_UpArrow and BT_Close are both 0), and since the drawing methods take int32_t, the
// compiler does not catch a mix-up.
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

// The message-box images, in the skin's order.
enum EVisMsgBoxImage : int32_t
{
    MBI_Warning,
    MBI_Info,
    MBI_Question,
    MBI_Exclamation,
    MBI_Count
};

// Each state is a separate bit, so one integer can carry several: disabled and hovered is 1 | 4 =
// 5. TP_Normal is the absence of them all and has to be tested with ==, because masking with 0
// always gives 0.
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
    // Length of the metrics record. The highest named index is VM_MenuButtonExtra at 46, so 47 to
    // 49 have no name in EVisMetric.
    static constexpr int32_t kiNumMetrics = 50;
    static constexpr int32_t kiFrameSets = FT_NumFrameTypes;
    static constexpr int32_t kiFrameParts = 9;

    // Factories return skins as CVisualization pointers, so deletion through the base has to reach
    // the derived destructor.
    virtual ~CVisualization() = default;
    // Hands out the skin's own array, not a copy: the pointer is good only while the skin lives,
    // and valid indices run from 0 to kiNumMetrics - 1.
    virtual const int32_t* GetMetrics() const { return m_aiMetrics; }
    // Where a caption button sits in a window of that width (the second argument is unused).
    virtual YPnt GetCaptionButtonPos(int32_t p_iWidth, int32_t p_iUnused, int32_t p_iButton) const;
    virtual YRct GetFrameInsets(int32_t p_iFrameType) const;
    virtual YColor GetTextColor(int32_t p_iState) const;
    virtual void FillBackground(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iBackground) const;
    virtual CFont* GetFont(int32_t p_iFont) const;
    virtual int32_t GetTextWidth(CDevAbstraction* p_pxDevice, int32_t p_iFont, const YStr& p_krText) const;
    virtual void SetupTextShadow(CPaintContext& p_rxContext, int32_t p_iFont) const;
    // The drawing methods with empty bodies are optional: a skin that does not override one draws
    // nothing for that element, with no error to show for it.
    virtual void DrawFrame(CPaintContext&, const YRct&, int32_t, int32_t) const {}
    virtual void DrawText(CPaintContext&, int32_t, const YPnt&, const YStr&, int32_t) const {}
    virtual void DrawTextAligned(CPaintContext& p_rxContext, int32_t p_iFont, const YRct& p_krRect, int32_t p_iAlign,
                                 const YStr& p_krText, int32_t p_iFlags) const;
    virtual void DrawCaption(CPaintContext&, const YPnt&, int32_t, const YStr&, bool) const {}
    virtual void DrawTextCursor(CPaintContext& p_rxContext, int32_t p_iFont, const YPnt& p_krPnt) const;
    // The arguments after the position are the EVisCheck mark, the disabled flag and a value the
    // default skin ignores. Since bool and int32_t convert silently, swapped arguments still
    // compile.
    virtual void DrawCheckBox(CPaintContext&, const YPnt&, int32_t, bool, int32_t) const {}
    virtual void DrawRadioButton(CPaintContext&, const YPnt&, bool, bool, int32_t) const {}
    virtual void DrawScrollButton(CPaintContext&, const YPnt&, int32_t, int32_t) const {}
    virtual void DrawSpinButton(CPaintContext&, const YPnt&, int32_t, int32_t) const {}
    virtual void DrawCaptionButton(CPaintContext&, const YPnt&, int32_t, int32_t) const {}
    virtual void DrawDropButton(CPaintContext&, const YRct&, int32_t) const {}
    virtual void DrawTreeExpander(CPaintContext&, const YPnt&, bool) const {}
    virtual void DrawPanel(CPaintContext&, const YRct&, int32_t) const {}
    virtual void DrawSubmenuArrow(CPaintContext&, const YRct&) const {}
    // The scroll bar's thumb; skins without one draw nothing.
    virtual void DrawScrollThumb(CPaintContext&, const YRct&) const {}
    virtual void DrawSliderThumb(CPaintContext&, const YPnt&, bool, int32_t, bool) const {}
    virtual void DrawDivider(CPaintContext& p_rxContext, const YRct& p_krRect, const YColor& p_krColor,
                             bool p_bVertical) const;
    virtual void DrawMenuSeparator(CPaintContext& p_rxContext, const YRct& p_krRect) const;
    virtual void DrawGroupBox(CPaintContext& p_rxContext, const YRct& p_krRect, const YStr& p_krCaption) const;
    virtual void DrawSliderTrack(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iUnused,
                                 bool p_bVertical) const;
    virtual int32_t GetKerning(int32_t p_iFont, uint32_t p_iFirst, uint32_t p_iSecond) const;
    virtual void DrawBitmap(CPaintContext& p_rxContext, const YPnt& p_krPnt, const CBitmap* p_pxBitmap,
                            bool p_bBlend) const;
    // The override belongs to the skin, not to the paint context, so it outlasts a single paint.
    // Pair it with ClearTextColorOverride, or it stays in force for other users of the same skin.
    virtual void SetTextColorOverride(const YColor& p_krColor);
    // Lowers only the flag; the colour stays in m_xTextColorOverride. The flag alone therefore
    // tells whether an override is active.
    virtual void ClearTextColorOverride() { m_bTextColorOverride = false; }
    // Top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right; missing parts are skipped.
    virtual void DrawImageFrame(CPaintContext& p_rxContext, const YRct& p_krRect, const CBitmapPtr* p_pxSet) const;
    virtual void TileBitmap(CPaintContext& p_rxContext, const YRct& p_krRect, const CBitmap* p_pxBitmap) const;
    // Cell height, ascent and descent of the font; zeros for a font that has none.
    void GetFontMetrics(int32_t p_iFont, int32_t& po_riCell, int32_t& po_riAscent, int32_t& po_riDescent) const;
    CDevAbstraction* GetDevice() const { return m_pxDevice; }
    // A skin whose windows are all see-through: window backgrounds are not drawn.
    bool GetAllWndsTransparent() const { return m_bAllWndsTransparent; }
    // Changes only the skin's own flag. It repaints nothing and does not touch the
    // WF_AllWndsTransparent bit that each window keeps for itself.
    void SetAllWndsTransparent(bool p_bOn) { m_bAllWndsTransparent = p_bOn; }
    // An empty reference for an index outside EVisMsgBoxImage.
    const CBitmapPtr& GetMessageBoxImage(int32_t p_iImage) const;
    // Out-of-range indices read as opaque black and are not stored.
    YColor GetColor(int32_t p_iColor) const;
    void SetColor(int32_t p_iColor, const YColor& p_krColor);

protected:
    // Protected, so a skin can only be made through a derived class. It must set m_pxDevice, which
    // has no initializer of its own.
    explicit CVisualization(CDevAbstraction* p_pxDevice);

    // Null until the skin fills them in. These are raw pointers and the base destructor is
    // defaulted, so a derived skin that owns its fonts has to release them itself.
    CFont* m_apxFonts[FONT_NumFonts] = {};
    int32_t m_aiMetrics[kiNumMetrics] = {};
    YColor m_xTextColorOverride{0xFF000000u};
    bool m_bTextColorOverride = false;
    bool m_bAllWndsTransparent = false;
    YColor m_axColors[COL_NumColors];
    CBitmapPtr m_axIcons[MBI_Count];
    CDevAbstraction* m_pxDevice;
    // One row of nine parts per frame type, in the order DrawImageFrame expects:
    // m_axFrameSets[FT_TextBox][4] is the centre of the text box frame. A row is passed as a bare
    // pointer without a length, so it must keep all kiFrameParts entries, with missing parts left
    // empty.
    CBitmapPtr m_axFrameSets[kiFrameSets][kiFrameParts];
};

// The toolkit's own skin, "PRAC".
class CDefaultVisualization : public CVisualization
{
public:
    // The button images, by their file names.
    enum EImage : int32_t
    {
        // The marks are one below their EVisCheck values: CB_Checked (1) goes with IMG_Check (0)
        // and CB_Default (2) with IMG_Default (1). CB_Unchecked has no image.
        IMG_Check,
        IMG_Default,
        // Right comes before left here, the reverse of EVisArrowButton. Adding the arrow to
        // IMG_BtnUp would therefore turn BT_LeftArrow (2) into 2 + 2 = 4, which is IMG_BtnRight.
        // The spin images below have the same order.
        IMG_BtnUp,
        IMG_BtnDown,
        IMG_BtnRight,
        IMG_BtnLeft,
        IMG_SpinUp,
        IMG_SpinDown,
        IMG_SpinRight,
        IMG_SpinLeft,
        // These four follow the order of EVisCaptionButton, so IMG_Close plus the button gives its
        // image: BT_Maximize (2) gives 10 + 2 = 12, IMG_Maximize. Reordering either enum breaks
        // that match.
        IMG_Close,
        IMG_Minimize,
        IMG_Maximize,
        IMG_RestoreSize,
        IMG_RadioSelected,
        IMG_RadioClear,
        IMG_RadioSelectedDown,
        IMG_RadioClearDown,
        IMG_TreePlus,
        IMG_TreeMinus,
        IMG_Count
    };

    explicit CDefaultVisualization(CDevAbstraction* p_pxDevice);
    ~CDefaultVisualization() override;
    // Has the signature of FVisualizationFactory, so it can be registered as it stands. The skin
    // comes from new, and whoever receives the pointer is responsible for deleting it.
    static CVisualization* Create(CDevAbstraction* p_pxDevice) { return new CDefaultVisualization(p_pxDevice); }

    // The overrides from here on cover each drawing method that is empty in the base except
    // DrawScrollThumb, so this skin draws no scroll bar thumb.
    void DrawFrame(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iType, int32_t p_iUnused) const override;
    void DrawText(CPaintContext& p_rxContext, int32_t p_iFont, const YPnt& p_krPnt, const YStr& p_krText,
                  int32_t p_iFlags) const override;
    void DrawCaption(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iWidth, const YStr& p_krText,
                     bool p_bActive) const override;
    void DrawCheckBox(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iMark, bool p_bDisabled,
                      int32_t p_iUnused) const override;
    void DrawRadioButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bSelected, bool p_bPressed,
                         int32_t p_iUnused) const override;
    void DrawScrollButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iArrow,
                          int32_t p_iFrame) const override;
    void DrawSpinButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iArrow,
                        int32_t p_iFrame) const override;
    void DrawCaptionButton(CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iButton,
                           int32_t p_iFrame) const override;
    void DrawDropButton(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iFrame) const override;
    void DrawTreeExpander(CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bCollapsed) const override;
    void DrawPanel(CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iUnused) const override;
    void DrawSubmenuArrow(CPaintContext& p_rxContext, const YRct& p_krRect) const override;
    void DrawSliderThumb(CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bVertical, int32_t p_iUnused,
                         bool p_bPressed) const override;
    const CBitmap* GetImage(int32_t p_iImage) const;

private:
    // Frame, then the inside of the frame filled.
    void DrawButtonFace(CPaintContext& p_rxContext, const YRct& p_krBox, int32_t p_iFrame) const;
    // The button face, then the image two pixels in.
    void DrawImageButton(CPaintContext& p_rxContext, const YRct& p_krBox, int32_t p_iFrame,
                         const CBitmap* p_pxImage) const;
    void LoadImages();
    void DeriveMetrics();

    CBitmapPtr m_axImages[IMG_Count];
};

using FVisualizationFactory = CVisualization* (*)(CDevAbstraction* p_pxDevice);

// Each entry joins an id and its factory to one skin slot per device kind, so windows with the
// same id on the same kind of device can share a skin.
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
    // Entries hold raw skin pointers, so a copied manager would refer to the same skins as the
    // original, with no way to tell which of the two owns them.
    CVisualizationMgr(const CVisualizationMgr&) = delete;
    CVisualizationMgr& operator=(const CVisualizationMgr&) = delete;

private:
    struct SEntry
    {
        CFourCC m_xId;
        // Indexed by device kind, 0 to 2; null means no skin has been made for that kind yet.
        CVisualization* m_apxSkins[kiNumDeviceKinds] = {};
        FVisualizationFactory m_fnFactory = nullptr;
    };

    DynArray<SEntry, 16> m_axEntries;
};

}  // namespace Weve
