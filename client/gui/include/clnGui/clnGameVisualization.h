#pragma once
// The game's skins: "GAME" builds its look from settings and fixed picture
// names, "GAM2" from a skin definition file. Both draw alike.
#include "wefa/wefaVisualization.h"
#include "yem/yStr.h"

#include <cstdint>

class YConfig;
class CPropDB;

namespace cln {

class CCardBitmapMgr;

inline constexpr const char* kpkGameVisChannel = "GameVisualization";

// What the factories need beyond the device; the UI manager sets it before
// registering them.
struct SGameVisSources
{
    // Settings under "UI/"; without them every setting has its default.
    YConfig* m_pxConfig = nullptr;
    // The application's root folder, put before "UI/VisDefs/GAM2".
    YStr m_sRootFolder;
    // The message-box icons of "GAM2"; without it they stay empty.
    CCardBitmapMgr* m_pxCards = nullptr;
};

class CGameVisualization : public Weve::CVisualization
{
public:
    // Frame sets after the frame types' own.
    enum EExtraSet : int32_t
    {
        SET_TextBoxDisabled = Weve::FT_NumFrameTypes,
        SET_ButtonDisabled,
        SET_KnobV,  // top, centre, bottom in the places 0, 3, 6
        SET_KnobH,  // left, centre, right in the places 0, 1, 2
        SET_GroupTitle,
        SET_Count
    };
    // The single pictures.
    enum EImage : int32_t
    {
        IM_ScrollUp,  // each arrow: normal, pressed, hover
        IM_ScrollUpPressed,
        IM_ScrollUpHover,
        IM_ScrollDown,
        IM_ScrollDownPressed,
        IM_ScrollDownHover,
        IM_ScrollRight,
        IM_ScrollRightPressed,
        IM_ScrollRightHover,
        IM_ScrollLeft,
        IM_ScrollLeftPressed,
        IM_ScrollLeftHover,
        IM_RailV,
        IM_RailH,
        IM_SliderLeft,
        IM_SliderRight,
        IM_SliderBarLeft,
        IM_SliderBarRight,
        IM_SliderKnob,
        IM_TitleBar,
        IM_Drop,
        IM_DropPressed,
        IM_DropHover,
        IM_CheckChecked,
        IM_CheckCheckedPressed,
        IM_CheckCheckedDisabled,
        IM_CheckUnchecked,
        IM_CheckUncheckedPressed,
        IM_CheckUncheckedDisabled,
        IM_ArrowUp,  // the twenty images, loaded by plain name
        IM_ArrowDown,
        IM_ArrowRight,
        IM_ArrowLeft,
        IM_SpinUp,
        IM_SpinDown,
        IM_SpinRight,
        IM_SpinLeft,
        IM_Close,
        IM_Minimize,
        IM_Maximize,
        IM_RestoreSize,
        IM_RadioSelected,
        IM_RadioSelectedDisabled,
        IM_RadioClear,
        IM_RadioClearDisabled,
        IM_RadioSelectedPressed,
        IM_RadioClearPressed,
        IM_TreePlus,
        IM_TreeMinus,
        IM_Count
    };

    static void SetSources(const SGameVisSources& p_krSources);
    static const SGameVisSources& GetSources();

    // "r,g,b[,a]": decimal numbers with anything else between them; signs
    // are not read and each component ends in 0..255. Fewer than three
    // numbers are warned about.
    static YColor ParseColor(const YStr& p_krSpec);

    // The "GAME" factory: the skin with the GAME set-up run.
    static Weve::CVisualization* Create(Weve::CDevAbstraction* p_pxDevice);

    explicit CGameVisualization(Weve::CDevAbstraction* p_pxDevice);
    ~CGameVisualization() override;
    CGameVisualization(const CGameVisualization&) = delete;
    CGameVisualization& operator=(const CGameVisualization&) = delete;

    void SetupGame();

    // Sets 0..SET_Count - 1; null outside.
    const Weve::CBitmapPtr* GetSet(int32_t p_iSet) const;
    const Weve::CBitmap* GetImage(int32_t p_iImage) const;
    const Weve::CBitmap* GetSetPart(int32_t p_iSet, int32_t p_iPart) const;

    YRct GetFrameInsets(int32_t p_iFrameType) const override;
    YPnt GetCaptionButtonPos(int32_t p_iWidth, int32_t p_iUnused, int32_t p_iButton) const override;
    void FillBackground(Weve::CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iBackground) const override;
    void DrawFrame(Weve::CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iType,
                   int32_t p_iDisabled) const override;
    void DrawText(Weve::CPaintContext& p_rxContext, int32_t p_iFont, const YPnt& p_krPnt, const YStr& p_krText,
                  int32_t p_iFlags) const override;
    void DrawTextAligned(Weve::CPaintContext& p_rxContext, int32_t p_iFont, const YRct& p_krRect, int32_t p_iAlign,
                         const YStr& p_krText, int32_t p_iFlags) const override;
    void DrawCaption(Weve::CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iWidth, const YStr& p_krText,
                     bool p_bActive) const override;
    void DrawTextCursor(Weve::CPaintContext& p_rxContext, int32_t p_iFont, const YPnt& p_krPnt) const override;
    // The int argument is "pressed".
    void DrawCheckBox(Weve::CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iMark, bool p_bDisabled,
                      int32_t p_iPressed) const override;
    // The int argument is "disabled".
    void DrawRadioButton(Weve::CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bSelected, bool p_bPressed,
                         int32_t p_iDisabled) const override;
    void DrawScrollButton(Weve::CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iArrow,
                          int32_t p_iFrame) const override;
    void DrawSpinButton(Weve::CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iArrow,
                        int32_t p_iFrame) const override;
    void DrawCaptionButton(Weve::CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iButton,
                           int32_t p_iFrame) const override;
    void DrawDropButton(Weve::CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iFrame) const override;
    void DrawTreeExpander(Weve::CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bCollapsed) const override;
    void DrawSubmenuArrow(Weve::CPaintContext& p_rxContext, const YRct& p_krRect) const override;
    void DrawScrollThumb(Weve::CPaintContext& p_rxContext, const YRct& p_krRect) const override;
    // The game's slider pictures are horizontal only: a vertical slider shows nothing.
    void DrawSliderThumb(Weve::CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bVertical, int32_t p_iUnused,
                         bool p_bPressed) const override;
    void DrawSliderTrack(Weve::CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iKnobX,
                         bool p_bVertical) const override;
    void DrawMenuSeparator(Weve::CPaintContext& p_rxContext, const YRct& p_krRect) const override;
    void DrawGroupBox(Weve::CPaintContext& p_rxContext, const YRct& p_krRect, const YStr& p_krCaption) const override;

protected:
    // The colour defaults of both skins.
    void SetDefaultColors();
    // The metrics both skins share; GAM2 then changes its own.
    void FillMetrics();
    Weve::CBitmapPtr& Slot(int32_t p_iSet, int32_t p_iPart);
    // Loads a picture; a name that would leave the UI folder is refused with
    // one log line and leaves the picture empty.
    static void LoadImage(Weve::CBitmapPtr& po_rxImage, const YStr& p_krName);
    void ReleaseFonts();

    static constexpr int32_t kiMoreSets =
        static_cast<int32_t>(SET_Count) - static_cast<int32_t>(Weve::FT_NumFrameTypes);

    Weve::CBitmapPtr m_axMoreSets[kiMoreSets][kiFrameParts];
    Weve::CBitmapPtr m_axImages[IM_Count];

private:
    void MakeGameFonts(YConfig* p_pxConfig);
    void DrawSetFrame(Weve::CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iSet) const;
    void TileSetCentre(Weve::CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iSet, bool p_bInside) const;
    void DrawImage(Weve::CPaintContext& p_rxContext, const YPnt& p_krPnt, int32_t p_iImage) const;
};

class CGameVisualization2 : public CGameVisualization
{
public:
    static constexpr const char* kpkDefaultDefFile = "/Data/Base/UI/VisDef_GAM2.vis";

    // The "GAM2" factory: the skin with the GAM2 set-up run.
    static Weve::CVisualization* Create(Weve::CDevAbstraction* p_pxDevice);

    explicit CGameVisualization2(Weve::CDevAbstraction* p_pxDevice) : CGameVisualization(p_pxDevice) {}
    ~CGameVisualization2() override;

    // False when the definition file could not be loaded.
    bool SetupGam2();
    // A font the definition gave none for is answered by one default font.
    Weve::CFont* GetFont(int32_t p_iFont) const override;

private:
    void ReadIcons();
    // Keys the file lacks are added and po_rbAdded set.
    void ReadMetrics(CPropDB& p_rxDefs, bool& po_rbAdded);

    mutable Weve::CFont* m_pxFallbackFont = nullptr;
};

}  // namespace cln
