// The "GAME" skin: its pictures, colours, fonts and metrics, set up from
// settings and fixed picture names.
#include "clnGui/clnGameVisualization.h"

#include "clnGameVisTables.h"
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaVisMetrics.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <new>

namespace cln {

using namespace Weve;

namespace {
// Sets up a skin from a configuration, or from built-in defaults where there is none, and answers
// lookups for its pictures. Create makes the object and runs SetupGame, which fills fonts, colours
// and pictures and then derives the metrics from the loaded pictures. The sources are one object
// shared by the whole process, so they have to be set before Create for a configuration to take
// effect. Lookups give null for a missing or empty picture, and the metrics count such a picture
// as size 0. Fonts come from the device and go back to it through ReleaseFonts.
SGameVisSources& GameVisSources()
{
    // Built on the first call, so code that runs during static initialisation can use it too.
    static SGameVisSources s_xSources;
    return s_xSources;
}

// A missing picture counts as width 0, so FillMetrics needs no null checks of its own.
int32_t GameVisWidth(const CBitmap* p_pxImage)
{
    return p_pxImage != nullptr ? p_pxImage->GetWidth() : 0;
}

int32_t GameVisHeight(const CBitmap* p_pxImage)
{
    return p_pxImage != nullptr ? p_pxImage->GetHeight() : 0;
}
}  // namespace

void CGameVisualization::SetSources(const SGameVisSources& p_krSources)
{
    GameVisSources() = p_krSources;
}

const SGameVisSources& CGameVisualization::GetSources()
{
    return GameVisSources();
}

// Gives null when the memory allocation fails, so the caller has to check. The constructor loads
// nothing; the skin is usable only after SetupGame.
CVisualization* CGameVisualization::Create(CDevAbstraction* p_pxDevice)
{
    CGameVisualization* pxSkin = new (std::nothrow) CGameVisualization(p_pxDevice);
    if (pxSkin != nullptr) {
        pxSkin->SetupGame();
    }
    return pxSkin;
}

CGameVisualization::CGameVisualization(CDevAbstraction* p_pxDevice) : CVisualization(p_pxDevice) {}

CGameVisualization::~CGameVisualization()
{
    ReleaseFonts();
}

void CGameVisualization::ReleaseFonts()
{
    // Each font once, even where two slots hold the same one.
    for (int32_t i = 0; i < FONT_NumFonts; ++i) {
        CFont* pxFont = m_apxFonts[i];
        bool bSeen = false;
        for (int32_t j = 0; j < i && !bSeen; ++j) {
            bSeen = m_apxFonts[j] == pxFont;
        }
        // Holding A, B, A, the third slot finds A in the first and skips it. Null slots and a
        // missing device release nothing.
        if (pxFont != nullptr && !bSeen && m_pxDevice != nullptr) {
            m_pxDevice->ReleaseFont(pxFont);
        }
    }
    // Cleared in a second pass because the first compares each slot with the earlier ones;
    // clearing as it went would hide a duplicate and release it twice. The null slots also make a
    // repeated call harmless.
    for (CFont*& rpxFont : m_apxFonts) {
        rpxFont = nullptr;
    }
}

// Set numbers run on across two arrays: those below FT_NumFrameTypes are frame types, and
// FT_NumFrameTypes itself is place 0 of m_axMoreSets. Numbers outside both ranges give null.
const CBitmapPtr* CGameVisualization::GetSet(int32_t p_iSet) const
{
    if (p_iSet >= 0 && p_iSet < FT_NumFrameTypes) {
        return m_axFrameSets[p_iSet];
    }
    return p_iSet >= FT_NumFrameTypes && p_iSet < SET_Count ? m_axMoreSets[p_iSet - FT_NumFrameTypes] : nullptr;
}

// Gives the writable place for a table row. Nothing is checked here, so the row must name an
// existing set and part, or kiSingle with a valid picture number; a bad set would index a null
// pointer.
CBitmapPtr& CGameVisualization::Slot(int32_t p_iSet, int32_t p_iPart)
{
    if (p_iSet == SGameVisImageRow::kiSingle) {
        return m_axImages[p_iPart];
    }
    return const_cast<CBitmapPtr*>(GetSet(p_iSet))[p_iPart];
}

const CBitmap* CGameVisualization::GetSetPart(int32_t p_iSet, int32_t p_iPart) const
{
    const CBitmapPtr* pxSet = GetSet(p_iSet);
    const CBitmap* pxImage =
        pxSet != nullptr && p_iPart >= 0 && p_iPart < kiFrameParts ? pxSet[p_iPart].Get() : nullptr;
    // A picture without width or height counts as missing, so callers need only test for null.
    return pxImage != nullptr && pxImage->GetWidth() > 0 && pxImage->GetHeight() > 0 ? pxImage : nullptr;
}

const CBitmap* CGameVisualization::GetImage(int32_t p_iImage) const
{
    const CBitmap* pxImage = p_iImage >= 0 && p_iImage < IM_Count ? m_axImages[p_iImage].Get() : nullptr;
    return pxImage != nullptr && pxImage->GetWidth() > 0 && pxImage->GetHeight() > 0 ? pxImage : nullptr;
}

void CGameVisualization::LoadImage(CBitmapPtr& po_rxImage, const YStr& p_krName)
{
    YStr sConfined;
    if (!YConfinePath("", p_krName.c_str(), sConfined)) {
        YLogHook::Log(kpkGameVisChannel, kiLogWarn, "Picture name refused in UI vis: %s", p_krName.c_str());
        // A refused name empties the slot, so an earlier picture does not stay behind under the
        // new setup.
        po_rxImage = CBitmapPtr();
        return;
    }
    po_rxImage.Create(p_krName);
}

void CGameVisualization::SetDefaultColors()
{
    // Colours not set below, such as COL_Line and COL_TextDisabled, stay opaque black.
    for (int32_t i = 0; i < COL_NumColors; ++i) {
        m_axColors[i] = YColor(0xFF000000u);
    }
    const YColor xBrown(60, 21, 0, 255), xWhite(255, 255, 255, 255), xCream(255, 244, 198, 255);
    m_axColors[COL_Background] = YColor(200, 200, 200, 255);
    m_axColors[COL_BackgroundScrollBar] = YColor(230, 230, 230, 255);
    for (int32_t iColor : {COL_BackgroundSelection, COL_BackgroundHover, COL_TextBoxText, COL_TitleBarText,
                           COL_ToolTipText, COL_GroupText}) {
        m_axColors[iColor] = xBrown;
    }
    m_axColors[COL_Text] = m_axColors[COL_ButtonText] = xWhite;
    m_axColors[COL_TextSelected] = m_axColors[COL_TextHovered] = xCream;
}

void CGameVisualization::FillMetrics()
{
    // clang-format off
    static constexpr int32_t kaiFixed[kiNumMetrics] = {
        1, 0, 0, 8, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        10, 17, 17, 10, 0, 0, -1, 0, 0, 1,  0, 0, -1, 0, 4, 5, 7, 30, 7, 7,
        22, 0, 2, 10, 10, 4, 15, 22, 90, 21,
    };
    // clang-format on
    int32_t* const m = m_aiMetrics;
    // The fixed values go in first; the picture sizes below then overwrite their own places, so
    // this loop must not move further down.
    for (int32_t i = 0; i < kiNumMetrics; ++i) {
        m[i] = kaiFixed[i];
    }
    const YRct xBox = GetFrameInsets(FT_TextBox);
    const int32_t iBoxX = xBox.left + xBox.right, iBoxY = xBox.top + xBox.bottom;
    // Writes the width at the given metric and the height at the one after it, so each width
    // metric must be directly followed by its height. A 12 by 10 picture with text box insets of 2
    // on each side gives 16 and 14.
    const auto fnSize = [m](int32_t p_iMetric, const CBitmap* p_pxImage, int32_t p_iAddX, int32_t p_iAddY) {
        m[p_iMetric] = GameVisWidth(p_pxImage) + p_iAddX;
        m[p_iMetric + 1] = GameVisHeight(p_pxImage) + p_iAddY;
    };
    m[VM_CaptionHeight] = GameVisHeight(GetImage(IM_TitleBar));
    m[2] = GameVisWidth(GetSetPart(FT_WindowFixed, 0));
    fnSize(VM_RadioWidth, GetImage(IM_RadioSelected), 0, 0);
    fnSize(VM_SpinWidth, GetImage(IM_SpinUp), iBoxX, iBoxY);
    fnSize(VM_SpinAltWidth, GetImage(IM_SpinLeft), iBoxX, iBoxY);
    fnSize(VM_CaptionButtonWidth, GetImage(IM_Close), iBoxX, iBoxY);
    fnSize(VM_ScrollBarWidth, GetImage(IM_ScrollUp), 0, 0);
    fnSize(16, GetImage(IM_Drop), 0, 0);
    fnSize(VM_ExpandBoxWidth, GetImage(IM_TreePlus), 0, 0);
    const int32_t iPressed = GameVisHeight(GetSetPart(FT_BtnDown, 1));
    // Minimum and maximum get the same value, which pins buttons and edit fields to the height of
    // the pressed button's centre picture.
    for (int32_t iMetric : {VM_ButtonMinHeight, VM_ButtonMaxHeight, VM_EditMinHeight, VM_EditMaxHeight}) {
        m[iMetric] = iPressed;
    }
    m[VM_MenuMargin1] = GameVisWidth(GetImage(IM_ArrowRight)) + 4;
    SetAllWndsTransparent(m[0] != 0);
}

// Overwrites the font slots without releasing what they hold, so ReleaseFonts has to run first.
// Without a device the slots stay as they are.
void CGameVisualization::MakeGameFonts(YConfig* p_pxConfig)
{
    if (m_pxDevice == nullptr) {
        return;
    }
    const bool bUtf8 = CLocalizer::Get().GetCurrentEncodingType() != 0;
    for (int32_t i = 0; i < FONT_NumFonts; ++i) {
        const SGameVisKey& krPreset = kaxGameVisPresets[i];
        // The preset names its own font slot, so the presets need not stand in font order. There
        // must be at least FONT_NumFonts of them.
        CFont*& rpxFont = m_apxFonts[krPreset.m_iTarget];
        // With an encoding type other than 0 the configured presets are ignored. The size is then
        // looked up by font slot, not by the preset's place in its table.
        if (bUtf8) {
            rpxFont = m_pxDevice->CreateFont(kaiGameVisUtf8Sizes[krPreset.m_iTarget], YStr(), 0,
                                             krPreset.m_iTarget == FONT_Fixed, 0, 0);
            continue;
        }
        const YStr sSpec = p_pxConfig != nullptr ? p_pxConfig->GetSetS(krPreset.m_pkKey, krPreset.m_pkDefault)
                                                 : YStr(krPreset.m_pkDefault);
        rpxFont = m_pxDevice->GetFont(sSpec);
    }
}

void CGameVisualization::SetupGame()
{
    YConfig* pxConfig = GetSources().m_pxConfig;
    ReleaseFonts();
    MakeGameFonts(pxConfig);
    SetDefaultColors();
    // The slash is added here, so the setting is given without one: the default makes
    // "sysui/1024/" the prefix of the picture names.
    const YStr sFolder =
        (pxConfig != nullptr ? pxConfig->GetSetS("UI/ControlBitmapPath", "sysui/1024") : YStr("sysui/1024")) + "/";
    for (int32_t i = 0; i < kiGameVisImageRows; ++i) {
        const SGameVisImageRow& krRow = kaxGameVisImages[i];
        // Such a row has no picture for this skin, and its slot is left untouched.
        if (krRow.m_pkGameFile == nullptr) {
            continue;
        }
        // Single pictures from IM_ArrowUp onwards are loaded by their plain name, without the
        // folder. This depends on the order of the picture numbers, so a new one must be put on
        // the right side of IM_ArrowUp.
        const bool bPlain = krRow.m_iSet == SGameVisImageRow::kiSingle && krRow.m_iPart >= IM_ArrowUp;
        LoadImage(Slot(krRow.m_iSet, krRow.m_iPart), bPlain ? YStr(krRow.m_pkGameFile) : sFolder + krRow.m_pkGameFile);
    }
    // Has to come after the loop, since the metrics are measured from the pictures just loaded.
    FillMetrics();
}

}  // namespace cln
