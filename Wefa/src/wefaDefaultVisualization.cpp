// The default skin's resources: system colours, fonts, images and the
// metrics derived from the image sizes.
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaSysColor.h"

namespace Weve {

namespace {
// Metrics of the default skin with the built-in images.
constexpr int32_t kaiDefVisMetrics[CVisualization::kiNumMetrics] = {
    0, 17, 2,  2, 13, 13, 14, 14, 15, 8, 8, 15, 14, 13, 15, 15, 11, 13, 11, 11, 10, 17, 17, 10, 0,
    0, -1, -1, 1, 1,  0,  0,  -1, -1, 4, 5, 5,  20, 5,  5,  22, 15, 2,  10, 10, 4,  15, 22, 90, 21,
};

// System colour index per COL_ entry; -1 is opaque white.
constexpr int32_t kaiDefVisSysColors[COL_NumColors] = {
    4, 5, 15, 13, 13, 0, 15, 24, 6, 8, 17, 14, 14, 26, 8, 18, 8, 8, 2, 27, 3, 28, 9, 19, -1, 20, 15, 16, 21,
};

// Indexed by IMG_ value: LoadImages hands name i to image slot i, so a new image needs its name at
// the same position as its enum entry.
constexpr const char* kapkDefVisImages[CDefaultVisualization::IMG_Count] = {
    "check.tga",
    "default.tga",
    "btnup.tga",
    "btndown.tga",
    "btnright.tga",
    "btnleft.tga",
    "spinbtnup.tga",
    "spinbtndown.tga",
    "spinbtnright.tga",
    "spinbtnleft.tga",
    "btnclose.tga",
    "btnminimize.tga",
    "btnmaximize.tga",
    "btnrestoresize.tga",
    "btnradioselected.tga",
    "btnradioclear.tga",
    "btnradioselecteddn.tga",
    "btnradiocleardn.tga",
    "btntreeplus.tga",
    "btntreeminus.tga",
};

// Parts per tab set: top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
constexpr const char* kapkDefVisTabCtrl[CVisualization::kiFrameParts] = {
    "tabctrl_topleft.tga",      "",
    "tabctrl_topright.tga",     "tabctrl_centerleft.tga",
    "tabctrl_centercenter.tga", "tabctrl_centerright.tga",
    "tabctrl_bottomleft.tga",   "tabctrl_bottomcenter.tga",
    "tabctrl_bottomright.tga",
};

// Turns a colour table entry into a colour; a negative entry is answered here and never reaches
// the system lookup.
YColor DefVisSysColor(int32_t p_iIndex)
{
    if (p_iIndex < 0) {
        return YColor(0xFFFFFFFFu);
    }
    return WefaSysColor(p_iIndex);
}
}  // namespace

#ifndef _WIN32
uint32_t WefaSysColorRef(int32_t p_iIndex)
{
    // Without the system: a fixed grey scheme with blue captions, as 0x00BBGGRR.
    switch (p_iIndex) {
    case 2:
    case 13:
        // The lowest byte is red: 0x006A240A is red 0x0A, green 0x24, blue 0x6A, a dark blue.
        return 0x006A240Au;
    case 27:
        return 0x00F0CAA6u;
    case 3:
    case 17:
    case 16:
        return 0x00808080u;
    case 28:
        return 0x00C0C0C0u;
    case 5:
    case 9:
    case 14:
    case 20:
        return 0x00FFFFFFu;
    case 24:
        return 0x00E1FFFFu;
    case 26:
        return 0x00CC6600u;
    case 19:
        return 0x00D4D0C8u;
    case 8:
    case 18:
    case 6:
    case 21:
        return 0x00000000u;
    default:
        // Any index without a case lands here: red 0xD4, green 0xD0, blue 0xC8, the light grey of
        // the scheme.
        return 0x00C8D0D4u;
    }
}
#endif

// Fills fonts, colours, images and metrics in that order. Images have to be loaded before
// DeriveMetrics, which reads their sizes.
CDefaultVisualization::CDefaultVisualization(CDevAbstraction* p_pxDevice) : CVisualization(p_pxDevice)
{
    // Fonts come from the device, so none are created when there is no device.
    if (m_pxDevice != nullptr) {
        m_apxFonts[FONT_Normal] = m_pxDevice->CreateFont(14, YStr(), 0, false, 5, 0);
        m_apxFonts[FONT_Fixed] = m_pxDevice->CreateFont(14, YStr(), 0, true, 5, 0);
        m_apxFonts[FONT_SubTitle] = m_pxDevice->CreateFont(24, YStr("Trebuchet MS"), 0, true, 10, 0);
    }
    // The remaining slots are aliases of the normal font, not fonts of their own, which matters
    // when fonts are released.
    for (int32_t i = 0; i < FONT_NumFonts; ++i) {
        if (i != FONT_Fixed && i != FONT_SubTitle) {
            m_apxFonts[i] = m_apxFonts[FONT_Normal];
        }
    }
    for (int32_t i = 0; i < COL_NumColors; ++i) {
        m_axColors[i] = DefVisSysColor(kaiDefVisSysColors[i]);
    }
    LoadImages();
    DeriveMetrics();
}

CDefaultVisualization::~CDefaultVisualization()
{
    // Only the three fonts made here; the other slots share FONT_Normal.
    if (m_pxDevice != nullptr) {
        // Releasing every slot instead would hand the shared normal font back once per alias.
        for (int32_t iFont : {FONT_Normal, FONT_Fixed, FONT_SubTitle}) {
            if (m_apxFonts[iFont] != nullptr) {
                m_pxDevice->ReleaseFont(m_apxFonts[iFont]);
            }
        }
    }
}

// Creates the bitmaps from their file names. Nothing is checked here; GetImage later treats a
// bitmap without a width as absent.
void CDefaultVisualization::LoadImages()
{
    for (int32_t i = 0; i < IMG_Count; ++i) {
        m_axImages[i].Create(YStr(kapkDefVisImages[i]));
    }
    for (int32_t i = 0; i < kiFrameParts; ++i) {
        // Parts with an empty name get no Create call, and their slot stays as it was.
        if (kapkDefVisTabCtrl[i][0] != '\0') {
            m_axFrameSets[FT_TabCtrl][i].Create(YStr(kapkDefVisTabCtrl[i]));
        }
    }
    const char* const apkActive[3] = {"tabctrl_acttab_left.tga", "tabctrl_acttab_center.tga",
                                      "tabctrl_acttab_right.tga"};
    const char* const apkInactive[3] = {"tabctrl_inacttab_left.tga", "tabctrl_inacttab_center.tga",
                                        "tabctrl_inacttab_right.tga"};
    // Tabs use just three parts, so slots 0, 1 and 2 mean left, centre and right here.
    for (int32_t i = 0; i < 3; ++i) {
        m_axFrameSets[FT_TabActive][i].Create(YStr(apkActive[i]));
        m_axFrameSets[FT_TabInactive][i].Create(YStr(apkInactive[i]));
    }
    // Slot 1 is the top part in the nine-part order, and the only one filled for this set.
    m_axFrameSets[FT_TabEmpty][1].Create(YStr("tabctrl_topcenter.tga"));
    const char* const apkIcons[4] = {"iconwarn.tga", "iconinfo.tga", "iconquestion.tga", "iconexcl.tga"};
    for (int32_t i = 0; i < 4; ++i) {
        m_axIcons[i].Create(YStr(apkIcons[i]));
    }
}

// Gives one answer, null, for an index out of range, an unset image and an image without width, so
// callers need a single test.
const CBitmap* CDefaultVisualization::GetImage(int32_t p_iImage) const
{
    if (p_iImage < 0 || p_iImage >= IMG_Count) {
        return nullptr;
    }
    const CBitmap* pxImage = m_axImages[p_iImage].Get();
    return pxImage != nullptr && pxImage->GetWidth() > 0 ? pxImage : nullptr;
}

// Starts from the built-in table, then overwrites the entries whose images are present.
void CDefaultVisualization::DeriveMetrics()
{
    for (int32_t i = 0; i < kiNumMetrics; ++i) {
        m_aiMetrics[i] = kaiDefVisMetrics[i];
    }
    // A missing image leaves the built-in image's value.
    const auto fnSize = [this](int32_t p_iImage, int32_t p_iMetric, int32_t p_iExtraX, int32_t p_iExtraY) {
        const CBitmap* pxImage = GetImage(p_iImage);
        if (pxImage != nullptr) {
            m_aiMetrics[p_iMetric] = pxImage->GetWidth() + p_iExtraX;
            m_aiMetrics[p_iMetric + 1] = pxImage->GetHeight() + p_iExtraY;
        }
    };
    fnSize(IMG_Check, VM_CheckBoxWidth, 4, 4);
    fnSize(IMG_RadioSelected, VM_RadioWidth, 0, 0);
    fnSize(IMG_SpinUp, VM_SpinWidth, 4, 4);
    fnSize(IMG_SpinLeft, VM_SpinAltWidth, 4, 4);
    fnSize(IMG_Close, VM_CaptionButtonWidth, 4, 4);
    fnSize(IMG_BtnUp, VM_ScrollBarWidth, 4, 4);
    // Fills metrics 16 and 17: the width unchanged and the height plus 2.
    fnSize(IMG_BtnDown, 16, 0, 2);
    fnSize(IMG_TreePlus, VM_ExpandBoxWidth, 0, 0);
    // Computed from the table after the image sizes went in, so it follows the button height
    // standing there, built-in or measured.
    m_aiMetrics[VM_CaptionHeight] = m_aiMetrics[VM_CaptionButtonHeight] + 4;
    if (const CBitmap* pxRight = GetImage(IMG_BtnRight)) {
        m_aiMetrics[VM_MenuMargin1] = pxRight->GetWidth() + 4;
    }
}

}  // namespace Weve
