/*
 * Turns a blend spec into a card bitmap. A spec is a level followed by operations, separated by
 * commas or semicolons; an operation is a name and its arguments, separated by blanks.
 * ComposeCanvas clears a canvas of the level's size and runs the operations on it in order, so
 * each works on what the earlier ones left. RunCardOp finds the operation in a table and checks
 * word count and source before calling its function, so the functions use words and cut-out
 * unchecked. ComposeBitmap dithers the result and wraps it in an entry.
 */
#include "clnGui/clnCardBitmapMgr.h"

#include "clnCardLog.h"
#include "clnCardPaint.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstdlib>

namespace cln {

namespace {

constexpr int32_t kiPlaceholderSide = 32;
constexpr uint32_t kiPlaceholderColour = 0xFFFF00FFu;

// One operation token, split into words, with its cut-out when it names one.
struct SOp
{
    // Refers to the caller's word list, which is refilled for the next token, so an SOp must not
    // outlive its operation. Word 0 is the operation's name; where a source is needed, word 1
    // names it.
    const DynArray<YStr>& m_krWords;
    // Its image is set only for operations whose table row asks for a source; the others must not
    // use it.
    card::SPiece m_xPiece;

    int32_t Int(int32_t p_iWord) const { return YTextToInt32(m_krWords[p_iWord].c_str()); }
    // Text that is not a number gives 0 here, not an error.
    float Real(int32_t p_iWord) const { return static_cast<float>(std::atof(m_krWords[p_iWord].c_str())); }
};

using OpFunc = bool (*)(YImage& p_rxCanvas, const SOp& p_krOp);

struct SOpRow
{
    const char* m_pkName;
    // Counts the operation's name too, and must match exactly: "blend" has 3 words for name,
    // source and percentage. It has to cover the highest word index that the function reads.
    int32_t m_iWords;
    bool m_bSource;
    // Whether an unknown source name also logs the token.
    bool m_bLogsSource;
    OpFunc m_pfRun;
};

int32_t PieceWidth(const SOp& p_krOp)
{
    return p_krOp.m_xPiece.m_pkImage->GetWidth();
}

int32_t PieceHeight(const SOp& p_krOp)
{
    return p_krOp.m_xPiece.m_pkImage->GetHeight();
}

bool OpLayer(YImage& p_rxCanvas, const SOp& p_krOp)
{
    // 256 is full opacity, the value that OpBlend reaches at 100 percent.
    card::DrawPiece(p_rxCanvas, p_krOp.m_xPiece, PieceWidth(p_krOp), PieceHeight(p_krOp), 256);
    return true;
}

bool OpBlend(YImage& p_rxCanvas, const SOp& p_krOp)
{
    // Converts percent to a scale of 0 to 256: 50 gives 128, while 150 gives 384 and is cut to
    // 256. The 64-bit product keeps a huge argument from overflowing before the clamp.
    const int64_t iOpacity = std::clamp<int64_t>(static_cast<int64_t>(p_krOp.Int(2)) * 256 / 100, 0, 256);
    card::DrawPiece(p_rxCanvas, p_krOp.m_xPiece, PieceWidth(p_krOp), PieceHeight(p_krOp),
                    static_cast<int32_t>(iOpacity));
    return true;
}

bool OpHSlice(YImage& p_rxCanvas, const SOp& p_krOp)
{
    // The percentage is clamped first and the result rounds down: a piece 75 wide at 50 percent is
    // drawn with width 37. The height stays whole.
    const int64_t iWidth = static_cast<int64_t>(PieceWidth(p_krOp)) * std::clamp(p_krOp.Int(2), 0, 100) / 100;
    card::DrawPiece(p_rxCanvas, p_krOp.m_xPiece, iWidth, PieceHeight(p_krOp), 256);
    return true;
}

bool OpVSlice(YImage& p_rxCanvas, const SOp& p_krOp)
{
    const int64_t iHeight = static_cast<int64_t>(PieceHeight(p_krOp)) * std::clamp(p_krOp.Int(2), 0, 100) / 100;
    card::DrawPiece(p_rxCanvas, p_krOp.m_xPiece, PieceWidth(p_krOp), iHeight, 256);
    return true;
}

bool OpHSliceHP(YImage& p_rxCanvas, const SOp& p_krOp)
{
    // The bar value is passed on unclamped, and null means that the spec gave no colour;
    // OpHSliceBar passes four components instead.
    card::DrawBar(p_rxCanvas, p_krOp.m_xPiece, p_krOp.Int(2), nullptr);
    return true;
}

bool OpHSliceBar(YImage& p_rxCanvas, const SOp& p_krOp)
{
    const int32_t aiColour[4] = {p_krOp.Int(3), p_krOp.Int(4), p_krOp.Int(5), p_krOp.Int(6)};
    card::DrawBar(p_rxCanvas, p_krOp.m_xPiece, p_krOp.Int(2), aiColour);
    return true;
}

bool OpCopyRect(YImage& p_rxCanvas, const SOp& p_krOp)
{
    const YRct xSource(p_krOp.Int(2), p_krOp.Int(3), p_krOp.Int(4), p_krOp.Int(5));
    // May refuse its rectangle; the false result makes RunCardOp log the token and fails the whole
    // spec.
    return card::CopyRect(p_rxCanvas, *p_krOp.m_xPiece.m_pkImage, xSource, p_krOp.Int(6), p_krOp.Int(7));
}

bool OpFill(YImage& p_rxCanvas, const SOp& p_krOp)
{
    return card::FillCanvas(p_rxCanvas, *p_krOp.m_xPiece.m_pkImage, YPnt(p_krOp.Int(2), p_krOp.Int(3)), p_krOp.Int(4),
                            p_krOp.Int(5));
}

bool OpSaturate(YImage& p_rxCanvas, const SOp& p_krOp)
{
    // Operations without a source have their first argument in word 1, where the others have the
    // source name.
    card::Saturate(p_rxCanvas, p_krOp.Int(1));
    return true;
}

bool OpBlur(YImage& p_rxCanvas, const SOp& p_krOp)
{
    card::Blur(p_rxCanvas, p_krOp.Int(1), false);
    return true;
}

bool OpSharpen(YImage& p_rxCanvas, const SOp& p_krOp)
{
    // Sharpening shares its routine with OpBlur; the last argument selects it.
    card::Blur(p_rxCanvas, p_krOp.Int(1), true);
    return true;
}

bool OpMultiply(YImage& p_rxCanvas, const SOp& p_krOp)
{
    const float afFactors[4] = {p_krOp.Real(1), p_krOp.Real(2), p_krOp.Real(3), p_krOp.Real(4)};
    card::Multiply(p_rxCanvas, afFactors);
    return true;
}

bool OpAdd(YImage& p_rxCanvas, const SOp& p_krOp)
{
    const int32_t aiValues[4] = {p_krOp.Int(1), p_krOp.Int(2), p_krOp.Int(3), p_krOp.Int(4)};
    card::Add(p_rxCanvas, aiValues);
    return true;
}

bool OpGamma(YImage& p_rxCanvas, const SOp& p_krOp)
{
    card::Gamma(p_rxCanvas, p_krOp.Real(1));
    return true;
}

// clang-format off
const SOpRow ks_axOps[] = {
    {"layer",     2, true,  true,  &OpLayer},
    {"blend",     3, true,  true,  &OpBlend},
    {"hslice",    3, true,  true,  &OpHSlice},
    {"vslice",    3, true,  true,  &OpVSlice},
    {"hslicehp",  3, true,  true,  &OpHSliceHP},
    {"hslicebar", 7, true,  true,  &OpHSliceBar},
    {"copyrct",   8, true,  false, &OpCopyRect},
    {"fill",      6, true,  true,  &OpFill},
    {"saturate",  2, false, false, &OpSaturate},
    {"blur",      2, false, false, &OpBlur},
    {"sharpen",   2, false, false, &OpSharpen},
    {"multiply",  5, false, false, &OpMultiply},
    {"add",       5, false, false, &OpAdd},
    {"gamma",     2, false, false, &OpGamma},
};
// clang-format on

const SOpRow* FindOp(const YStr& p_krName)
{
    for (const SOpRow& krRow : ks_axOps) {
        if (p_krName == krRow.m_pkName) {
            return &krRow;
        }
    }
    return nullptr;
}

void LogToken(const YStr& p_krToken)
{
    YLogHook::Log(kpkCardChannel, kiLogWarn, "Error in blend spec: '%s'", p_krToken.c_str());
}

// One operation; false when it fails (the token's own line is logged here).
bool RunCardOp(const SCardTables& p_krTables, int32_t p_iLevel, const YStr& p_krToken, const DynArray<YStr>& p_krWords,
               YImage& p_rxCanvas)
{
    // Reads word 0 without a check, so the caller must not pass an empty word list.
    const SOpRow* pkRow = FindOp(p_krWords[0]);
    // The exact word count is what lets the functions index their words: "blend Frame" has 2 words
    // where 3 are needed and is refused here.
    if (pkRow == nullptr || pkRow->m_iWords != p_krWords.NumEntries()) {
        LogToken(p_krToken);
        return false;
    }
    SOp xOp{p_krWords, {}};
    if (pkRow->m_bSource) {
        const int32_t iSource = p_krTables.FindSource(p_krWords[1]);
        if (iSource < 0) {
            // An unknown source fails the operation either way; the flag decides only whether this
            // token gets its own line before ComposeCanvas logs the whole spec.
            if (pkRow->m_bLogsSource) {
                LogToken(p_krToken);
            }
            return false;
        }
        const CBlendSource& krSource = p_krTables.m_vxSources[static_cast<size_t>(iSource)];
        xOp.m_xPiece = card::SPiece{p_krTables.CutOutOf(krSource, p_iLevel), krSource.OffsetAt(p_iLevel)};
        // The source exists but has no cut-out at this level. Stopping here guarantees the
        // functions a non-null image.
        if (xOp.m_xPiece.m_pkImage == nullptr) {
            return false;
        }
    }
    if (!pkRow->m_pfRun(p_rxCanvas, xOp)) {
        // A refused rectangle or size counts as a malformed operation.
        LogToken(p_krToken);
        return false;
    }
    return true;
}

// The canvas size of the level; level -1 takes the first source that has a
// level -1 cut-out.
YPnt CardCanvasSize(const SCardTables& p_krTables, int32_t p_iLevel, const DynArray<YStr>& p_krTokens)
{
    if (p_iLevel >= 0) {
        // This is the largest width and height defined for the level, so it may exceed the
        // cut-outs that this spec uses.
        return p_krTables.m_axLevelSizes[static_cast<size_t>(p_iLevel)];
    }
    DynArray<YStr> vsWords;
    // Token 0 is the level, so the search starts at 1. Operations are not told apart: the second
    // word of each token is tried as a source name.
    for (int32_t i = 1; i < p_krTokens.NumEntries(); ++i) {
        p_krTokens[i].Split(vsWords, " \t", true);
        const int32_t iSource = vsWords.NumEntries() >= 2 ? p_krTables.FindSource(vsWords[1]) : -1;
        const YImage* pkCutOut =
            iSource >= 0 ? p_krTables.CutOutOf(p_krTables.m_vxSources[static_cast<size_t>(iSource)], -1) : nullptr;
        if (pkCutOut != nullptr) {
            return YPnt(pkCutOut->GetWidth(), pkCutOut->GetHeight());
        }
    }
    return YPnt();
}

}  // namespace

// Draws the spec on po_rxCanvas. For "0,layer a,blend b 50" it takes the size of level 0, draws a
// at full opacity and then b at 128 of 256. po_rbFailed is set only when an operation fails, not
// for a bad spec, level or size, so that the caller can tell the cases apart.
bool CCardBitmapMgr::ComposeCanvas(const YStr& p_krSpec, YImage& po_rxCanvas, bool& po_rbFailed) const
{
    po_rbFailed = false;
    DynArray<YStr> vsTokens;
    p_krSpec.Split(vsTokens, ",;", true);
    if (vsTokens.NumEntries() < 2) {
        YLogHook::Log(kpkCardChannel, kiLogWarn, "Invalid blend spec '%s'", p_krSpec.c_str());
        return false;
    }
    const int32_t iLevel = YTextToInt32(vsTokens[0].c_str());
    if (iLevel < kiCardMinLevel || iLevel > kiCardMaxLevel) {
        YLogHook::Log(kpkCardChannel, kiLogWarn, "Invalid level '%s'", vsTokens[0].c_str());
        return false;
    }
    const YPnt xSize = CardCanvasSize(*m_pxTables, iLevel, vsTokens);
    // The size is tested before memory is taken for it. A refusal here logs nothing.
    if (!card::CanvasSizeAllowed(xSize.x, xSize.y) || !po_rxCanvas.Create(xSize.x, xSize.y, 32)) {
        return false;
    }
    // Starts fully transparent, so parts that no operation covers stay invisible.
    po_rxCanvas.FillRect(YRct(0, 0, xSize.x, xSize.y), 0);
    DynArray<YStr> vsWords;
    for (int32_t i = 1; i < vsTokens.NumEntries(); ++i) {
        vsTokens[i].Split(vsWords, " \t", true);
        // A token without words is skipped, which also keeps RunCardOp's access to word 0 valid.
        if (vsWords.NumEntries() > 0 && !RunCardOp(*m_pxTables, iLevel, vsTokens[i], vsWords, po_rxCanvas)) {
            YLogHook::Log(kpkCardChannel, kiLogWarn, "Error in blend spec: '%s'", p_krSpec.c_str());
            po_rbFailed = true;
            return false;
        }
    }
    return true;
}

// Returns a new entry that the caller must take over, or null. GetBlendBitmap stores what it gets,
// so a placeholder is cached like a proper picture, while a null is not.
CCardBitmapEntry* CCardBitmapMgr::ComposeBitmap(const YStr& p_krSpec) const
{
    YImage xCanvas;
    bool bFailed = false;
    if (!ComposeCanvas(p_krSpec, xCanvas, bFailed)) {
        // A failed operation leaves a half-drawn canvas, which is replaced by the placeholder
        // square. A bad spec, level or size gives null instead.
        if (!bFailed || !xCanvas.Create(kiPlaceholderSide, kiPlaceholderSide, 32)) {
            return nullptr;
        }
        xCanvas.FillRect(YRct(0, 0, kiPlaceholderSide, kiPlaceholderSide), kiPlaceholderColour);
    }
    // Dithering comes last, so the operations work on full-precision colours, and it has to
    // precede the copy into the bitmap.
    xCanvas.Dither(4, 4, 4, 4, 2);
    Weve::CBitmapPtr xBitmap(new Weve::CBitmap(xCanvas.GetWidth(), xCanvas.GetHeight(), true));
    if (!xBitmap->CopyFromImage(xCanvas)) {
        return nullptr;
    }
    return new CCardBitmapEntry(p_krSpec, xBitmap);
}

}  // namespace cln
