// The "GAM2" skin: its look from the skin definition file, every missing
// key added with its default.
#include "clnGameVisTables.h"
#include "clnGui/clnCardBitmapMgr.h"
#include "clnGui/clnGameVisualization.h"
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaVisMetrics.h"
#include "yem/yConfig.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPropDB.h"

#include <cctype>
#include <new>

namespace cln {

using namespace Weve;

namespace {
// The key's text; a missing key is added holding the default.
YStr Gam2Value(CPropDB& p_rxDefs, const char* p_pkKey, const YStr& p_krDefault, bool& po_rbAdded)
{
    bool bCreated = false;
    // The call creates a missing node, and bCreated tells that new node from an existing one with
    // empty text, which counts as the file's own value.
    CPropDB::CNode* pxNode = p_rxDefs.FindNode(p_pkKey, true, &bCreated);
    if (pxNode == nullptr) {
        return p_krDefault;
    }
    if (bCreated) {
        p_rxDefs.SetValueS(p_pkKey, p_krDefault);
        // The flag is only set here and never cleared, so one flag can gather the outcome of many
        // lookups.
        po_rbAdded = true;
        return p_krDefault;
    }
    return pxNode->Value();
}

YStr Gam2Setting(const char* p_pkKey, const char* p_pkDefault)
{
    YConfig* pxConfig = CGameVisualization::GetSources().m_pxConfig;
    return pxConfig != nullptr ? pxConfig->GetSetS(p_pkKey, p_pkDefault) : YStr(p_pkDefault);
}

int32_t Gam2Width(const CBitmap* p_pxImage)
{
    return p_pxImage != nullptr ? p_pxImage->GetWidth() : 0;
}

int32_t Gam2Height(const CBitmap* p_pxImage)
{
    return p_pxImage != nullptr ? p_pxImage->GetHeight() : 0;
}

// An empty or blank file is an empty definition: every key takes its default.
bool Gam2Load(CPropDB& p_rxDefs, const YStr& p_krPath)
{
    if (p_rxDefs.Load(p_krPath.c_str()).IsOk()) {
        return true;
    }
    // A blank file may have failed to load, so its raw characters decide. A file that cannot be
    // opened stays a failure.
    FILE* pxFile = yfopen(p_krPath.c_str(), "rb");
    if (pxFile == nullptr) {
        return false;
    }
    bool bBlank = true;
    // Reading ends after the first character that is not white space. An empty file never enters
    // the loop, and bBlank stays true.
    for (int iChar = fgetc(pxFile); iChar != EOF && bBlank; iChar = fgetc(pxFile)) {
        bBlank = std::isspace(iChar) != 0;
    }
    yfclose(pxFile);
    if (bBlank) {
        p_rxDefs.Clear();
    }
    return bBlank;
}

// Added keys are remembered for the write-back.
struct SGam2Defs
{
    CPropDB m_xDB;
    bool m_bAdded = false;

    YStr Get(const char* p_pkKey, const YStr& p_krDefault) { return Gam2Value(m_xDB, p_pkKey, p_krDefault, m_bAdded); }
};
}  // namespace

// Gives null only when the allocation fails. The result of SetupGam2 is not passed on, so a skin
// whose definition file could not be read is returned too.
CVisualization* CGameVisualization2::Create(CDevAbstraction* p_pxDevice)
{
    CGameVisualization2* pxSkin = new (std::nothrow) CGameVisualization2(p_pxDevice);
    if (pxSkin != nullptr) {
        pxSkin->SetupGam2();
    }
    return pxSkin;
}

CGameVisualization2::~CGameVisualization2()
{
    // The font came from the device and must go back to it, so the device has to outlive the skin.
    if (m_pxFallbackFont != nullptr && m_pxDevice != nullptr) {
        m_pxDevice->ReleaseFont(m_pxFallbackFont);
    }
}

CFont* CGameVisualization2::GetFont(int32_t p_iFont) const
{
    CFont* pxFont = CGameVisualization::GetFont(p_iFont);
    if (pxFont != nullptr || p_iFont < 0 || p_iFont >= FONT_NumFonts || m_pxDevice == nullptr) {
        return pxFont;
    }
    // Created at first need and then shared by all valid font ids that have no font of their own.
    // Invalid ids have already left with null above.
    if (m_pxFallbackFont == nullptr) {
        m_pxFallbackFont = m_pxDevice->CreateFont(16, YStr(), 0, false, 0, 0);
    }
    return m_pxFallbackFont;
}

bool CGameVisualization2::SetupGam2()
{
    const YStr sPath = GetSources().m_sRootFolder + Gam2Setting("UI/VisDefs/GAM2", kpkDefaultDefFile);
    YConfig* pxConfig = GetSources().m_pxConfig;
    const bool bSaveBack = pxConfig != nullptr && pxConfig->GetSetB("UI/VisDefs/SaveBack", false);
    SGam2Defs xDefs;
    // None of the skin's colours, fonts or images has been touched yet, so a failed load leaves
    // them as they were.
    if (!Gam2Load(xDefs.m_xDB, sPath)) {
        YLogHook::Log(kpkGameVisChannel, kiLogError, "Can't load UI definition file %s for 'GAM2' visualization",
                      sPath.c_str());
        return false;
    }
    SetDefaultColors();
    const YStr sFolder = Gam2Setting("UI/ControlBitmapPath", "sysui/1024") + "/";
    for (int32_t i = 0; i < COL_NumColors; ++i) {
        const SGameVisKey& krKey = kaxGameVisColors[i];
        // The loop index only walks the table rows, while m_iTarget names the slot, so rows may
        // stand in any order. The table needs COL_NumColors rows.
        m_axColors[krKey.m_iTarget] = ParseColor(xDefs.Get(krKey.m_pkKey, YStr(krKey.m_pkDefault)));
    }
    // The old fonts must be released before the loop overwrites their pointers.
    ReleaseFonts();
    for (int32_t i = 0; i < FONT_NumFonts; ++i) {
        const SGameVisKey& krKey = kaxGameVisFonts[i];
        const YStr sSpec = xDefs.Get(krKey.m_pkKey, YStr(krKey.m_pkDefault));
        m_apxFonts[krKey.m_iTarget] = m_pxDevice != nullptr ? m_pxDevice->GetFont(sSpec) : nullptr;
    }
    for (int32_t i = 0; i < kiGameVisImageRows; ++i) {
        const SGameVisImageRow& krRow = kaxGameVisImages[i];
        // The bitmap folder goes only in front of the default. A value from the definition file is
        // used as it stands, and a row without a key is not looked up at all.
        const YStr sDefault = krRow.m_bFolder ? sFolder + krRow.m_pkDefault : YStr(krRow.m_pkDefault);
        LoadImage(Slot(krRow.m_iSet, krRow.m_iPart),
                  krRow.m_pkKey != nullptr ? xDefs.Get(krRow.m_pkKey, sDefault) : sDefault);
    }
    ReadIcons();
    // Must follow the image loading, because several metrics are picture sizes, and precede the
    // save, because it can add keys.
    ReadMetrics(xDefs.m_xDB, xDefs.m_bAdded);
    // The file is written only when saving back is switched on and at least one key was missing. A
    // failed write is just logged, since the skin is complete by now.
    if (bSaveBack && xDefs.m_bAdded && xDefs.m_xDB.Save(sPath.c_str()).IsFailed()) {
        YLogHook::Log(kpkGameVisChannel, kiLogWarn, "Can't write UI definition file %s back", sPath.c_str());
    }
    return true;
}

void CGameVisualization2::ReadIcons()
{
    static constexpr const char* kapkIcons[4] = {
        "-1, layer messagebox_icon_warn",
        "-1, layer messagebox_icon_info",
        "-1, layer messagebox_icon_question",
        "-1, layer messagebox_icon_exclamation",
    };
    CCardBitmapMgr* pxCards = GetSources().m_pxCards;
    for (int32_t i = 0; i < 4; ++i) {
        // Without a card manager the icons are set to null pointers.
        m_axIcons[i] = pxCards != nullptr ? pxCards->GetBlendBitmap(YStr(kapkIcons[i])).GetBitmap() : CBitmapPtr();
    }
}

void CGameVisualization2::ReadMetrics(CPropDB& p_rxDefs, bool& po_rbAdded)
{
    // Runs before the assignments below so that their values win.
    FillMetrics();
    int32_t* const m = m_aiMetrics;
    // Stored as 0 or 1, whatever other number the file holds.
    m[0] = YTextToInt32(Gam2Value(p_rxDefs, "Metrics/AllWindowsTransparent", YStr("1"), po_rbAdded).c_str()) != 0;
    m[35] = YTextToInt32(Gam2Value(p_rxDefs, "Metrics/Cursor/Width", YStr("5"), po_rbAdded).c_str());
    m[48] = YTextToInt32(Gam2Value(p_rxDefs, "Metrics/Button/StdSize/x", YStr("90"), po_rbAdded).c_str());
    m[49] = YTextToInt32(Gam2Value(p_rxDefs, "Metrics/Button/StdSize/y", YStr("21"), po_rbAdded).c_str());
    // Writes the width to the given metric and the height to the one after it, so each metric
    // passed here needs its height right behind it. A missing picture gives 0 by 0.
    const auto fnSize = [m](int32_t p_iMetric, const CBitmap* p_pxImage) {
        m[p_iMetric] = Gam2Width(p_pxImage);
        m[p_iMetric + 1] = Gam2Height(p_pxImage);
    };
    fnSize(VM_CheckBoxWidth, GetImage(IM_CheckChecked));
    fnSize(VM_SpinWidth, GetImage(IM_SpinUp));
    fnSize(VM_SpinAltWidth, GetImage(IM_SpinLeft));
    fnSize(VM_SliderThumbWidthH, GetImage(IM_SliderKnob));
    m[VM_SliderThumbWidthV] = m[VM_SliderThumbHeightV] = 0;
    m[VM_ButtonMaxHeight] = m[VM_EditMaxHeight] = -1;
    m[VM_SliderTrack] = Gam2Width(GetImage(IM_SliderLeft));
    SetAllWndsTransparent(m[0] != 0);
}

}  // namespace cln
