/*
 * Shows a picture on the screen for the duration of a sequence item, either still or scrolling
 * across it. Start registers the picture with the bitmap filter under this item's address, Update
 * moves that entry, and End or the destructor removes it. Place turns the margins, which are
 * fractions of the screen, into pixels, and ScrollAt replaces one coordinate according to the
 * mode. m_bPlaced records that Start has reached the filter, and Update and SetRect leave the
 * filter alone without it.
 */
#include "clnSeq/clnItemBmp.h"

#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqFilters.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxBmpWindow = {
    "Bitmap", "Bmp", 0xff0076a3, 0xff0076a3, true, 5, 12, false,
};
// clang-format on

constexpr const char* kapkBmpModes[] = {"Still", "BottomTop", "TopBottom", "LeftRight", "RightLeft"};
// The index is both the property row and the position in the margin array: left, top, right,
// bottom.
constexpr const char* kapkBmpMarginLabels[] = {"left:", "top:", "right:", "bottom:"};

// Towards zero, held inside the pixel range a screen can have; NaN gives 0.
int32_t SeqPixel(double p_fValue)
{
    // Infinities are caught here as well and give 0 rather than a limit of the range.
    if (!std::isfinite(p_fValue)) {
        return 0;
    }
    // Both limits fit into an int32_t. Without the clamp, converting a larger double would be
    // undefined.
    return static_cast<int32_t>(std::clamp(p_fValue, -1.0e9, 1.0e9));
}

cln::ISeqScreenFilters* SeqFilters()
{
    return cln::SeqScreenFilters();
}

// The filter is asked for on each use and may be null, in which case callers do nothing.
CFXSeqFilterBitmap* SeqBitmapFilter()
{
    cln::ISeqScreenFilters* pxFilters = SeqFilters();
    return pxFilters != nullptr ? pxFilters->GetBitmap() : nullptr;
}

}  // namespace

CItemBmp::CItemBmp()
{
    // The base class is called directly because this class's own SetLength also deals with the
    // control, which has no part in construction.
    CSeqGlobalItem::SetLength(kfDefaultLength, false);
}

CItemBmp::~CItemBmp()
{
    // The filter knows the picture by this item's address, so an entry must not outlive the item.
    if (m_bPlaced) {
        if (CFXSeqFilterBitmap* pxFilter = SeqBitmapFilter()) {
            pxFilter->RemoveBitmap(this, true);
        }
    }
}

const SeqItemWindowDesc& CItemBmp::WindowDesc()
{
    return kxBmpWindow;
}

const SeqItemWindowDesc& CItemBmp::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemBmp::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlBmp>(p_pxWindow, *this);
}

bool CItemBmp::ScreenSize(int32_t& po_riWidth, int32_t& po_riHeight)
{
    // Callers ignore the result, so the sizes start at 0 in case the host leaves them untouched.
    po_riWidth = 0;
    po_riHeight = 0;
    return cln::ISeqHost::Get().GetScreenSize(po_riWidth, po_riHeight);
}

SeqBmpPlace CItemBmp::Place(int32_t p_iScreenWidth, int32_t p_iScreenHeight) const
{
    const double fW = static_cast<double>(p_iScreenWidth);
    const double fH = static_cast<double>(p_iScreenHeight);
    SeqBmpPlace xPlace;
    xPlace.m_iX = SeqPixel(fW * static_cast<double>(m_afMargins[0]));
    xPlace.m_iY = SeqPixel(fW * static_cast<double>(m_afMargins[1]));
    // The right margin is measured from the right edge, not from the left one. On a screen 800
    // wide, left and right margins of 0.25 give x = 200 and a width of 800 - 200 - 200 = 400.
    xPlace.m_iWidth = SeqPixel(fW - fW * static_cast<double>(m_afMargins[2]) - xPlace.m_iX);
    xPlace.m_iHeight = SeqPixel(fH - fH * static_cast<double>(m_afMargins[3]) - xPlace.m_iY);
    return xPlace;
}

// The way covered is the screen plus the picture, so the picture starts just outside one edge and
// ends just outside the other. For a picture 100 high on a screen 600 high, BottomTop gives y =
// 600 at progress 0, 250 at 0.5 and -100 at 1. The other coordinate keeps its place from the
// margins, and in still mode both do.
SeqBmpPlace CItemBmp::ScrollAt(double p_fProgress, int32_t p_iScreenWidth, int32_t p_iScreenHeight,
                               const SeqBmpPlace& p_krSize) const
{
    const SeqBmpPlace xHome = Place(p_iScreenWidth, p_iScreenHeight);
    SeqBmpPlace xAt = p_krSize;
    xAt.m_iX = xHome.m_iX;
    xAt.m_iY = xHome.m_iY;
    const double fAcrossH = p_fProgress * (static_cast<double>(p_iScreenHeight) + p_krSize.m_iHeight);
    const double fAcrossW = p_fProgress * (static_cast<double>(p_iScreenWidth) + p_krSize.m_iWidth);
    switch (m_eAnimMode) {
    case kiBottomTop:
        xAt.m_iY = p_iScreenHeight - SeqPixel(fAcrossH);
        break;
    case kiTopBottom:
        xAt.m_iY = SeqPixel(fAcrossH) - p_krSize.m_iHeight;
        break;
    case kiLeftRight:
        xAt.m_iX = SeqPixel(fAcrossW) - p_krSize.m_iWidth;
        break;
    case kiRightLeft:
        xAt.m_iX = p_iScreenWidth - SeqPixel(fAcrossW);
        break;
    default:
        break;
    }
    return xAt;
}

void CItemBmp::Start(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    CFXSeqFilterBitmap* pxFilter = SeqBitmapFilter();
    if (pxFilter == nullptr) {
        return;
    }
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    (void)ScreenSize(iWidth, iHeight);
    const SeqBmpPlace xPlace = Place(iWidth, iHeight);
    (void)pxFilter->AddBitmap(this, m_iMaterial, xPlace.m_iWidth, xPlace.m_iHeight, xPlace.m_iX, xPlace.m_iY);
    // The result of AddBitmap is not kept; Update and SetRect look the entry up again and cope if
    // it is not there.
    m_bPlaced = true;
}

void CItemBmp::Update(CSequence& p_rxSequence, float p_fTime)
{
    (void)p_rxSequence;
    CFXSeqFilterBitmap* pxFilter = m_bPlaced ? SeqBitmapFilter() : nullptr;
    SeqBitmapEntry* pxEntry = pxFilter != nullptr ? pxFilter->FindBitmap(this) : nullptr;
    if (pxEntry == nullptr) {
        return;
    }
    // Times before the start count as progress 0. There is no upper limit, so a late update moves
    // a scrolling picture further past the edge.
    const double fElapsed = std::max(0.0, static_cast<double>(p_fTime) - static_cast<double>(GetStart()));
    // An item starting at 2 s with a length of 4 s has progress 0.25 at 3 s. A length of 0 counts
    // as finished, which avoids a division by zero.
    const double fProgress = GetLength() > 0.0f ? fElapsed / static_cast<double>(GetLength()) : 1.0;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    (void)ScreenSize(iWidth, iHeight);
    SeqBmpPlace xSize;
    // The size is taken from the entry, so scrolling changes just the position.
    xSize.m_iWidth = pxEntry->m_iWidth;
    xSize.m_iHeight = pxEntry->m_iHeight;
    const SeqBmpPlace xAt = ScrollAt(fProgress, iWidth, iHeight, xSize);
    pxEntry->m_iX = xAt.m_iX;
    pxEntry->m_iY = xAt.m_iY;
}

void CItemBmp::End(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    if (CFXSeqFilterBitmap* pxFilter = SeqBitmapFilter()) {
        pxFilter->RemoveBitmap(this, true);
    }
    // Clearing this keeps a later Update from searching for the entry and the destructor from
    // removing it a second time.
    m_bPlaced = false;
}

void CItemBmp::SetStart(float p_fStart, bool p_bClamp)
{
    CSeqGlobalItem::SetStart(p_fStart, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
        GetCtrl()->RedrawTrack();
    }
}

void CItemBmp::SetLength(float p_fLength, bool p_bClamp)
{
    // An unchanged length is dropped before the base class or the control is involved, whereas
    // SetStart redraws each time.
    if (p_fLength == GetLength()) {
        return;
    }
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
        GetCtrl()->RedrawTrack();
    }
}

void CItemBmp::SetRect(float p_fLeft, float p_fTop, float p_fRight, float p_fBottom)
{
    m_afMargins[0] = p_fLeft;
    m_afMargins[1] = p_fTop;
    m_afMargins[2] = p_fRight;
    m_afMargins[3] = p_fBottom;
    // The margins are stored in any case, but the entry on screen is adjusted just while the
    // picture is placed. A scrolling picture sits at its margins until the next Update moves it
    // again.
    CFXSeqFilterBitmap* pxFilter = m_bPlaced ? SeqBitmapFilter() : nullptr;
    if (SeqBitmapEntry* pxEntry = pxFilter != nullptr ? pxFilter->FindBitmap(this) : nullptr) {
        int32_t iWidth = 0;
        int32_t iHeight = 0;
        (void)ScreenSize(iWidth, iHeight);
        const SeqBmpPlace xPlace = Place(iWidth, iHeight);
        pxEntry->m_iX = xPlace.m_iX;
        pxEntry->m_iY = xPlace.m_iY;
        pxEntry->m_iWidth = xPlace.m_iWidth;
        pxEntry->m_iHeight = xPlace.m_iHeight;
    }
}

void CItemBmp::SetBitmapFile(const YStr& p_krName)
{
    const YStr sBase = cln::ISeqHost::Get().GetDataRoot();
    m_sFile = p_krName;
    // The stored name is kept relative to the root: with the root D:/game, D:/game/Data/a.dds
    // becomes /Data/a.dds. An empty root has nothing to strip.
    if (!sBase.IsEmpty()) {
        m_sFile.Replace(sBase.c_str(), "");
    }
    // The material is reset before the checks, so an empty or refused name does not leave the
    // previous picture in use. A refused name itself stays in m_sFile.
    m_iMaterial = -1;
    YStr sConfined;
    if (m_sFile.IsEmpty()) {
        return;
    }
    // Names are joined to the root: "/Data/..." lies below it.
    const char* pkRelative = m_sFile.c_str();
    while (*pkRelative == '/' || *pkRelative == '\\') {
        ++pkRelative;
    }
    if (!YConfinePath(sBase.c_str(), pkRelative, sConfined)) {
        YLogHook::Log(cln::kpkSeqChannel, kiLogError, "bitmap file name refused: '%s'", m_sFile.c_str());
        return;
    }
    m_iMaterial = cln::ISeqHost::Get().GetPictureMaterial(m_sFile);
}

void CItemBmp::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_eAnimMode);
    ::DoYArc(p_rxArc, m_sFile);
    // Version 0 records hold two other values where the margins now stand. They are read and
    // discarded to keep the archive in step, and the margins keep their present values.
    if (iVersion == 0) {
        uint32_t aiDropped[2] = {};
        ::DoYArc(::DoYArc(p_rxArc, aiDropped[0]), aiDropped[1]);
    } else {
        for (float& rfMargin : m_afMargins) {
            ::DoYArc(p_rxArc, rfMargin);
        }
    }
    // The material is not archived, so it is looked up from the name after a read, provided the
    // archive is still open.
    if (p_rxArc.Reading() && p_rxArc.IsOpen()) {
        SetBitmapFile(m_sFile);
    }
}

PropRowDesc CItemPropCtrlBmp::GetKindRow(int32_t p_iRow)
{
    PropRowDesc xRow;
    if (p_iRow < 4) {
        const float afMargins[] = {m_rxBmp.GetLeft(), m_rxBmp.GetTop(), m_rxBmp.GetRight(), m_rxBmp.GetBottom()};
        xRow.m_iKind = kiPropReal;
        xRow.m_sLabel = kapkBmpMarginLabels[p_iRow];
        xRow.m_sChoices = YStr::Create("%.2f\t%.2f\t%.2f", 0.0, 1.0, 0.01);
        xRow.m_sValue = YStr::Create("%.2f", static_cast<double>(afMargins[p_iRow]));
    } else if (p_iRow == 4) {
        const int32_t iMode = m_rxBmp.GetAnimMode();
        xRow.m_iKind = kiPropText;
        xRow.m_sLabel = "anim mode: ";
        // These names must match kapkBmpModes, since SetKindRow finds the mode by comparing the
        // text with that table.
        xRow.m_sChoices = "&nosort\tStill\tBottomTop\tTopBottom\tLeftRight\tRightLeft";
        // The mode is archived without a range check, so a number outside the table is shown as
        // Still instead of indexing past its end.
        xRow.m_sValue =
            iMode >= 0 && iMode < static_cast<int32_t>(std::size(kapkBmpModes)) ? kapkBmpModes[iMode] : kapkBmpModes[0];
    } else {
        xRow.m_iKind = kiPropFile;
        xRow.m_sChoices = cln::ISeqHost::Get().GetDataRoot();
        xRow.m_sValue = "DDS Images,*.dds";
    }
    return xRow;
}

bool CItemPropCtrlBmp::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    if (p_iRow < 4) {
        // SetRect takes all four margins at once, so the other three are read back and passed on
        // unchanged.
        float afMargins[] = {m_rxBmp.GetLeft(), m_rxBmp.GetTop(), m_rxBmp.GetRight(), m_rxBmp.GetBottom()};
        afMargins[p_iRow] = static_cast<float>(cln::PropTextReal(p_krText));
        m_rxBmp.SetRect(afMargins[0], afMargins[1], afMargins[2], afMargins[3]);
        return false;
    }
    if (p_iRow == 4) {
        // The search starts at 1 because Still is already the default, which also covers text that
        // matches no mode.
        int32_t iMode = CItemBmp::kiStill;
        for (int32_t i = 1; i < static_cast<int32_t>(std::size(kapkBmpModes)); ++i) {
            iMode = p_krText == YStr(kapkBmpModes[i]) ? i : iMode;
        }
        m_rxBmp.SetAnimMode(iMode);
        return false;
    }
    m_rxBmp.SetBitmapFile(p_krText);
    return true;
}
