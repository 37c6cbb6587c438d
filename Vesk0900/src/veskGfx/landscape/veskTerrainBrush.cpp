/*
 * Keeps a grid of floats and a grid of bytes of one size, which serve as a brush over terrain
 * cells. The floats come either from BuildWeights, which runs a square or round falloff through a
 * curve and scales it by the strength, or from imported text. Mirroring and turning treat both
 * grids alike, so they stay in step. The text forms are numbers closed by semicolons after a
 * four-character tag, and the import reads the fields in the order in which the export writes
 * them.
 */
#include "veskGfx/veskTerrainBrush.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Vesk {

namespace {

constexpr double kdBrushPi = 3.14159265358979323846;
// The engine's sine table: 256 entries a turn.
constexpr double kdBrushEntriesPerRadian = 256.0 / (2.0 * kdBrushPi);
// Numbers beyond this are cut before they become integers.
constexpr double kdBrushNumberLimit = 1.0e9;

// The mask wraps the index to one turn, so an index plus 64, a quarter turn, gives the cosine.
float BrushTableSin(int32_t p_iIndex)
{
    return static_cast<float>(std::sin(2.0 * kdBrushPi * static_cast<double>(p_iIndex & 255) / 256.0));
}

// Blanks and line breaks are skipped; digits, then an optional '.' and more
// digits; anything else ends the number. No digits read 0.
double BrushReadNumber(const char* p_pkFirst, const char* p_pkEnd)
{
    // Because blanks are skipped even between digits, "1 2" reads as 12. A minus sign or a second
    // point ends the number, so the result is never negative.
    double dInteger = 0.0;
    double dFraction = 0.0;
    double dScale = 0.1;
    bool bAfterPoint = false;
    for (const char* pkAt = p_pkFirst; pkAt < p_pkEnd; ++pkAt) {
        const char c = *pkAt;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            continue;
        }
        if (c == '.' && !bAfterPoint) {
            bAfterPoint = true;
        } else if (c >= '0' && c <= '9' && !bAfterPoint) {
            // Capped at each digit, so a long run of digits stays at the limit instead of growing
            // without bound.
            dInteger = std::min(dInteger * 10.0 + (c - '0'), kdBrushNumberLimit);
        } else if (c >= '0' && c <= '9') {
            dFraction += (c - '0') * dScale;
            dScale *= 0.1;
        } else {
            break;
        }
    }
    return dInteger + dFraction;
}

// The cut comes before the conversion, since a double too large for int32_t would make it
// undefined. Only an upper limit is needed for numbers from BrushReadNumber.
int32_t BrushTrunc(double p_dValue)
{
    return static_cast<int32_t>(std::min(p_dValue, kdBrushNumberLimit));
}

// The numbers of the pieces after the four-character tag up to the last
// ';'. Width and height lead; the count they ask for (plus p_iExtra), taken
// in 64 bits, must be the count of pieces, compared before anything is
// allocated.
bool BrushReadText(const char* p_pkText, const char* p_pkTag, int32_t p_iExtra, std::vector<double>& po_rvdNumbers)
{
    // Cleared first, so a refused text leaves the list empty.
    po_rvdNumbers.clear();
    if (p_pkText == nullptr || std::strncmp(p_pkText, p_pkTag, 4) != 0) {
        return false;
    }
    const char* pkBody = p_pkText + 4;
    // This first pass only counts the pieces and marks the ends of width and height; text after
    // the last semicolon belongs to no piece.
    int64_t iPieces = 0;
    const char* apkEnds[2] = {nullptr, nullptr};
    for (const char* pkAt = pkBody; *pkAt != '\0'; ++pkAt) {
        if (*pkAt == ';') {
            if (iPieces < 2) {
                apkEnds[iPieces] = pkAt;
            }
            ++iPieces;
        }
    }
    if (iPieces < 2) {
        return false;
    }
    const int64_t iW = BrushTrunc(BrushReadNumber(pkBody, apkEnds[0]));
    const int64_t iH = BrushTrunc(BrushReadNumber(apkEnds[0] + 1, apkEnds[1]));
    // A 2 by 3 height brush has 7 leading numbers, so it needs 6 + 7 = 13 pieces. Past this test
    // callers may index the list by width and height without further checks.
    if (iW < 1 || iW > CTerrainBrush::kiMaxSide || iH < 1 || iH > CTerrainBrush::kiMaxSide ||
        iPieces != iW * iH + p_iExtra) {
        return false;
    }
    po_rvdNumbers.reserve(static_cast<size_t>(iPieces));
    const char* pkPiece = pkBody;
    for (const char* pkAt = pkBody; *pkAt != '\0'; ++pkAt) {
        if (*pkAt == ';') {
            po_rvdNumbers.push_back(BrushReadNumber(pkPiece, pkAt));
            pkPiece = pkAt + 1;
        }
    }
    return true;
}

template <class T>
void BrushMirror(std::vector<T>& p_rvGrid, int32_t p_iW, int32_t p_iH, bool p_bVertical)
{
    for (int32_t i = 0; i < p_iH; ++i) {
        for (int32_t j = 0; j < p_iW; ++j) {
            const int32_t iJ = p_bVertical ? j : p_iW - 1 - j;
            const int32_t iI = p_bVertical ? p_iH - 1 - i : i;
            // Each pair is swapped only from its lower index; otherwise the second visit would
            // swap it back. In a row of 3, column 0 swaps with 2, column 1 stays and column 2 is
            // passed over.
            if (iI * p_iW + iJ > i * p_iW + j) {
                std::swap(p_rvGrid[static_cast<size_t>(i * p_iW + j)], p_rvGrid[static_cast<size_t>(iI * p_iW + iJ)]);
            }
        }
    }
}

// Turn 1: (j, i) to (h - 1 - i, j); 2: (w - 1 - j, h - 1 - i); 3: (i, w - 1 - j).
template <class T>
std::vector<T> BrushRotated(const std::vector<T>& p_krvGrid, int32_t p_iW, int32_t p_iH, int32_t p_iTurns)
{
    std::vector<T> vOut(p_krvGrid.size());
    // A quarter turn exchanges the sides, so the new row length is the old height. In a grid 3
    // wide and 2 high, turn 1 takes (2, 0) to (1, 2), index 2 * 2 + 1 = 5.
    const int32_t iNewW = p_iTurns == 2 ? p_iW : p_iH;
    for (int32_t i = 0; i < p_iH; ++i) {
        for (int32_t j = 0; j < p_iW; ++j) {
            int32_t iJ = p_iH - 1 - i;
            int32_t iI = j;
            if (p_iTurns == 2) {
                iJ = p_iW - 1 - j;
                iI = p_iH - 1 - i;
            } else if (p_iTurns == 3) {
                iJ = i;
                iI = p_iW - 1 - j;
            }
            vOut[static_cast<size_t>(iI * iNewW + iJ)] = p_krvGrid[static_cast<size_t>(i * p_iW + j)];
        }
    }
    return vOut;
}

}  // namespace

CTerrainBrush::CTerrainBrush(int32_t p_iWidth, int32_t p_iHeight)
{
    // Sides are at least 1, so a brush made here always has a cell.
    Resize(std::clamp(p_iWidth, 1, kiMaxSide), std::clamp(p_iHeight, 1, kiMaxSide));
    BuildWeights();
}

// Sets all cells to 0 and keeps nothing of the old content. It does not check the sides; the
// constructor clamps them and the imports test them beforehand.
void CTerrainBrush::Resize(int32_t p_iWidth, int32_t p_iHeight)
{
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    const size_t iCount = static_cast<size_t>(p_iWidth) * static_cast<size_t>(p_iHeight);
    m_vfValues.assign(iCount, 0.0f);
    m_viBytes.assign(iCount, 0);
}

// An unknown shape number, which an imported text can bring in, weighs 0 everywhere.
float CTerrainBrush::GetWeight(int32_t p_iColumn, int32_t p_iRow) const
{
    if (m_iShape == kiShapeSquare) {
        return SquareWeight(p_iColumn, p_iRow);
    }
    return m_iShape == kiShapeRound ? RoundWeight(p_iColumn, p_iRow) : 0.0f;
}

float CTerrainBrush::SquareWeight(int32_t p_iColumn, int32_t p_iRow) const
{
    if (m_iFalloff == 0) {
        return 1.0f;
    }
    const float fCX = static_cast<float>(m_iWidth - 1) * 0.5f;
    const float fCY = static_cast<float>(m_iHeight - 1) * 0.5f;
    const int32_t iDX = static_cast<float>(p_iColumn) < fCX ? p_iColumn : m_iWidth - 1 - p_iColumn;
    const int32_t iDY = static_cast<float>(p_iRow) < fCY ? p_iRow : m_iHeight - 1 - p_iRow;
    // The distance to the nearest edge in cells, divided by the falloff. In a 9 by 9 brush with
    // falloff 4, cell (2, 4) is 2 cells from the edge and gets 0.5; the outermost cells get 0.
    return std::clamp(static_cast<float>(std::min(iDX, iDY)) / static_cast<float>(m_iFalloff), 0.0f, 1.0f);
}

// Compares the squared distance from the centre with an inner and an outer bound for the cell's
// direction. In a 9 by 9 brush with falloff 2, cell (7, 4) has distance 9, inner 4 and outer 16,
// so fT is 5 / 12 and the weight about 0.58.
float CTerrainBrush::RoundWeight(int32_t p_iColumn, int32_t p_iRow) const
{
    const float fCX = static_cast<float>(m_iWidth - 1) * 0.5f;
    const float fCY = static_cast<float>(m_iHeight - 1) * 0.5f;
    const float fDX = std::fabs(static_cast<float>(p_iColumn) - fCX);
    const float fDY = std::fabs(static_cast<float>(p_iRow) - fCY);
    // atan2: the centre (0, 0) has angle 0 instead of the NaN of dy / dx.
    const int32_t iK = static_cast<int32_t>(std::lround(std::atan2(fDY, fDX) * kdBrushEntriesPerRadian));
    const float fS = BrushTableSin(iK);
    const float fC = BrushTableSin(iK + 64);
    const float fF = static_cast<float>(m_iFalloff);
    // The falloff is limited to the half side, so the inner ellipse shrinks to a point at most and
    // never turns negative.
    const float fIX = (fCX - std::min(fF, fCX)) * fC;
    const float fIY = (fCY - std::min(fF, fCY)) * fS;
    const float fInner = fIX * fIX + fIY * fIY;
    const float fOuter = fCX * fC * fCX * fC + fCY * fS * fCY * fS;
    const float fQ = fDX * fDX + fDY * fDY - fInner;
    // Without a soft edge (or one of no width) the ellipse is hard.
    if (m_iFalloff == 0 || !(fOuter > fInner)) {
        return fQ <= 0.0f ? 1.0f : 0.0f;
    }
    const float fT = fQ / (fOuter - fInner);
    return fT < 0.0f ? 1.0f : std::clamp(1.0f - std::min(fT, 1.0f), 0.0f, 1.0f);
}

void CTerrainBrush::BuildWeights()
{
    // An unknown curve leaves the present values untouched.
    if (m_iCurve < 0 || m_iCurve > 2) {
        return;
    }
    for (int32_t i = 0; i < m_iHeight; ++i) {
        for (int32_t j = 0; j < m_iWidth; ++j) {
            const float fX = GetWeight(j, i);
            float fY = fX;
            // A weight of 0.5 becomes 0.75 with curve 0, stays 0.5 with curve 1 and drops to
            // 0.0625 with curve 2. All three keep 0 and 1 in place.
            if (m_iCurve == 0) {
                fY = 1.0f - (1.0f - fX) * (1.0f - fX);
            } else if (m_iCurve == 2) {
                fY = fX * fX * fX * fX;
            }
            SetValue(j, i, fY * m_fStrength);
        }
    }
}

void CTerrainBrush::Mirror(bool p_bVertical)
{
    BrushMirror(m_vfValues, m_iWidth, m_iHeight, p_bVertical);
    BrushMirror(m_viBytes, m_iWidth, m_iHeight, p_bVertical);
}

void CTerrainBrush::Rotate(int32_t p_iTurns)
{
    // The C++ remainder keeps the sign, so 4 is added and the remainder taken again: -1 becomes 3.
    const int32_t iTurns = ((p_iTurns % 4) + 4) % 4;
    if (iTurns == 0) {
        return;
    }
    m_vfValues = BrushRotated(m_vfValues, m_iWidth, m_iHeight, iTurns);
    m_viBytes = BrushRotated(m_viBytes, m_iWidth, m_iHeight, iTurns);
    // The sides are exchanged only after both grids are turned, because BrushRotated needs the old
    // ones.
    if (iTurns != 2) {
        std::swap(m_iWidth, m_iHeight);
    }
}

bool CTerrainBrush::ImportHeightText(const char* p_pkText)
{
    std::vector<double> vdNumbers;
    // The whole text is parsed before any member changes, so a refused text leaves the brush as it
    // was.
    if (!BrushReadText(p_pkText, "SHB;", 7, vdNumbers)) {
        return false;
    }
    Resize(BrushTrunc(vdNumbers[0]), BrushTrunc(vdNumbers[1]));
    m_fFactor = static_cast<float>(vdNumbers[2]);
    m_iShape = BrushTrunc(vdNumbers[3]);
    m_iCurve = BrushTrunc(vdNumbers[4]);
    m_iFalloff = BrushTrunc(vdNumbers[5]);
    m_fStrength = static_cast<float>(vdNumbers[6]);
    // The values are taken as written, row by row after the 7 leading numbers. BuildWeights is not
    // run, as it would replace them.
    for (size_t i = 0; i < m_vfValues.size(); ++i) {
        m_vfValues[i] = static_cast<float>(vdNumbers[7 + i]);
    }
    return true;
}

bool CTerrainBrush::ImportMaterialText(const char* p_pkText)
{
    std::vector<double> vdNumbers;
    if (!BrushReadText(p_pkText, "SMB;", 3, vdNumbers)) {
        return false;
    }
    Resize(BrushTrunc(vdNumbers[0]), BrushTrunc(vdNumbers[1]));
    m_fFactor = static_cast<float>(vdNumbers[2]);
    for (size_t i = 0; i < m_viBytes.size(); ++i) {
        // Only the low 8 bits are kept, so 300 becomes 44.
        m_viBytes[i] = static_cast<uint8_t>(BrushTrunc(vdNumbers[3 + i]) & 0xFF);
    }
    return true;
}

YStr CTerrainBrush::ExportHeightText() const
{
    std::string sText = "SHB;";
    char acLine[128];
    std::snprintf(acLine, sizeof acLine, "%d;%d;%f;\n", m_iWidth, m_iHeight, static_cast<double>(m_fFactor));
    sText += acLine;
    std::snprintf(acLine, sizeof acLine, "%d;%d;%d;%f;\n", m_iShape, m_iCurve, m_iFalloff,
                  static_cast<double>(m_fStrength));
    sText += acLine;
    for (int32_t i = 0; i < m_iHeight; ++i) {
        for (int32_t j = 0; j < m_iWidth; ++j) {
            // Two decimals are written, so a value of 0.123 comes back as 0.12. The padding blanks
            // and the line breaks do no harm, as the number reader skips them.
            std::snprintf(acLine, sizeof acLine, "%5.2f;", static_cast<double>(GetValue(j, i)));
            sText += acLine;
        }
        sText += "\n";
    }
    return YStr(sText.c_str());
}

// Writes the byte grid after 3 leading numbers, the count ImportMaterialText expects; shape,
// curve, falloff and strength are not part of this form.
YStr CTerrainBrush::ExportMaterialText() const
{
    std::string sText = "SMB;";
    char acLine[64];
    std::snprintf(acLine, sizeof acLine, "%d;%d;%f;\n", m_iWidth, m_iHeight, static_cast<double>(m_fFactor));
    sText += acLine;
    for (int32_t i = 0; i < m_iHeight; ++i) {
        for (int32_t j = 0; j < m_iWidth; ++j) {
            std::snprintf(acLine, sizeof acLine, "%i;", static_cast<int>(GetByte(j, i)));
            sText += acLine;
        }
        sText += "\n";
    }
    return YStr(sText.c_str());
}

}  // namespace Vesk
