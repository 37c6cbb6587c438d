/*
 * Holds a rectangular piece of terrain as blocks, each with 256 height samples, 64 tile words, 64
 * cell classes and, optionally, one forest flag. The arrays share one layout, blocks row-major and
 * entries row-major within a block, so the getters, turning and mirroring use the same index
 * arithmetic. SetSize allocates the arrays together, and Rotate and Mirror send each of them
 * through one remapping helper. Serialize writes or reads the whole, and reading fills a scratch
 * template first, so that a damaged stream leaves the current content alone. An empty forest array
 * means that there are no flags.
 */
#include "veskGfx/veskScapeTemplate.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <utility>

namespace Vesk {

namespace {

// A count, then that many elements; the count must be the one the size
// asks for, and the elements are grown in the archive's steps so a stream
// that ends early costs little.
template <class T>
bool TemplateReadCounted(YArc& p_rxArc, int64_t p_iWanted, std::vector<T>& po_rvData)
{
    // Starts at -1, so a count that was never read cannot match a wanted size, which is zero or
    // more.
    int32_t iCount = -1;
    DoYArc(p_rxArc, iCount);
    if (!p_rxArc.IsOpen() || iCount != p_iWanted) {
        return false;
    }
    po_rvData.clear();
    int32_t iDone = 0;
    while (iDone < iCount && p_rxArc.IsOpen()) {
        // Each pass enlarges the vector by one step and reads into the new tail, so memory grows
        // only as long as the archive stays open.
        const int32_t iStep = YArc::GrowStep(iDone, iCount, sizeof(T));
        po_rvData.resize(static_cast<size_t>(iDone) + static_cast<size_t>(iStep));
        p_rxArc.DoData(po_rvData.data() + iDone, static_cast<uint32_t>(iStep * sizeof(T)));
        iDone += iStep;
    }
    return p_rxArc.IsOpen();
}

// Counterpart of TemplateReadCounted: a 32-bit count, then the elements as raw memory.
template <class T>
void TemplateWriteCounted(YArc& p_rxArc, std::vector<T>& p_rvData)
{
    int32_t iCount = static_cast<int32_t>(p_rvData.size());
    DoYArc(p_rxArc, iCount);
    p_rxArc.DoData(p_rvData.data(), static_cast<uint32_t>(p_rvData.size() * sizeof(T)));
}

// Moves every block of a w x h array of blocks of `side` x `side` entries:
// block (x, y) and entry (c, r) go where the map sends them.
template <class T, class M>
std::vector<T> TemplateRemap(const std::vector<T>& p_krvData, int32_t p_iW, int32_t p_iH, int32_t p_iSide,
                             int32_t p_iNewW, M p_xMap)
{
    // The map must be one-to-one, or some entries would stay zero and others be overwritten. Only
    // the new width is needed, since row-major indices do not depend on the height.
    std::vector<T> vOut(p_krvData.size());
    const size_t iPerBlock = static_cast<size_t>(p_iSide * p_iSide);
    for (int32_t y = 0; y < p_iH; ++y) {
        for (int32_t x = 0; x < p_iW; ++x) {
            for (int32_t r = 0; r < p_iSide; ++r) {
                for (int32_t c = 0; c < p_iSide; ++c) {
                    // Goes in as the source position and is rewritten in place by the map. With
                    // width 2 and side 8, block (1, 0), entry (2, 1) is read from 64 + 10 = 74.
                    int32_t aiTo[4] = {x, y, c, r};
                    p_xMap(aiTo, p_iW, p_iH, p_iSide);
                    const size_t iFrom =
                        static_cast<size_t>(y * p_iW + x) * iPerBlock + static_cast<size_t>(r * p_iSide + c);
                    const size_t iTo = static_cast<size_t>(aiTo[1] * p_iNewW + aiTo[0]) * iPerBlock +
                                       static_cast<size_t>(aiTo[3] * p_iSide + aiTo[2]);
                    vOut[iTo] = p_krvData[iFrom];
                }
            }
        }
    }
    return vOut;
}

// (x, y, c, r) of one quarter turn clockwise.
void TemplateTurn(int32_t* p_piAt, int32_t, int32_t p_iH, int32_t p_iSide)
{
    // The copy is needed because the slots are overwritten while their old values are still to be
    // read. In a template 3 wide and 2 high, block (0, 0) goes to (1, 0) and block (2, 1) to (0,
    // 2); within a block of side 8, entry (0, 0) goes to (7, 0).
    const int32_t aiFrom[4] = {p_piAt[0], p_piAt[1], p_piAt[2], p_piAt[3]};
    p_piAt[0] = p_iH - 1 - aiFrom[1];
    p_piAt[1] = aiFrom[0];
    p_piAt[2] = p_iSide - 1 - aiFrom[3];
    p_piAt[3] = aiFrom[2];
}

}  // namespace

float CScapeTemplate::GetSampleHeight(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const
{
    if (!InBlock(p_iBlockX, p_iBlockY) || p_iColumn < 0 || p_iColumn > 15 || p_iRow < 0 || p_iRow > 15) {
        return CTerrain::kfOutsideHeight;
    }
    const size_t iIndex =
        static_cast<size_t>(p_iBlockY * m_iWidth + p_iBlockX) * 256 + static_cast<size_t>(p_iRow * 16 + p_iColumn);
    // The low 15 bits are the height in steps of 1/128: 2048 gives 16, and the largest value is
    // just under 256. The top bit is masked off.
    return static_cast<float>(m_viSamples[iIndex] & 0x7FFF) / 128.0f;
}

uint16_t CScapeTemplate::GetTile(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const
{
    if (!InBlock(p_iBlockX, p_iBlockY) || p_iColumn < 0 || p_iColumn > 7 || p_iRow < 0 || p_iRow > 7) {
        return CTerrain::kiTileNotComputed;
    }
    return m_viTiles[static_cast<size_t>(p_iBlockY * m_iWidth + p_iBlockX) * 64 +
                     static_cast<size_t>(p_iRow * 8 + p_iColumn)];
}

// A refused size changes nothing. An accepted one discards the old content and zeroes all arrays,
// forest flags included, so a sized template that is not empty has flags.
bool CScapeTemplate::SetSize(int32_t p_iWidth, int32_t p_iHeight)
{
    if (p_iWidth < 0 || p_iWidth > kiMaxBlocks || p_iHeight < 0 || p_iHeight > kiMaxBlocks) {
        return false;
    }
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    const size_t iBlocks = static_cast<size_t>(p_iWidth) * static_cast<size_t>(p_iHeight);
    m_viTiles.assign(iBlocks * 64, 0);
    m_viSamples.assign(iBlocks * 256, 0);
    m_viClasses.assign(iBlocks * 64, 0);
    m_viForest.assign(iBlocks, 0);
    return true;
}

void CScapeTemplate::Clear()
{
    m_iWidth = m_iHeight = 0;
    m_viTiles = {};
    m_viSamples = {};
    m_viClasses = {};
    m_viForest = {};
}

// The old size must stay in place until all arrays are remapped, so the swap comes last.
void CScapeTemplate::Rotate()
{
    const int32_t iNewW = m_iHeight;
    m_viSamples = TemplateRemap(m_viSamples, m_iWidth, m_iHeight, 16, iNewW, TemplateTurn);
    m_viTiles = TemplateRemap(m_viTiles, m_iWidth, m_iHeight, 8, iNewW, TemplateTurn);
    m_viClasses = TemplateRemap(m_viClasses, m_iWidth, m_iHeight, 8, iNewW, TemplateTurn);
    // Without flags there is nothing to move, and the remap would index an empty vector. Side 1
    // turns the blocks only.
    if (!m_viForest.empty()) {
        m_viForest = TemplateRemap(m_viForest, m_iWidth, m_iHeight, 1, iNewW, TemplateTurn);
    }
    std::swap(m_iWidth, m_iHeight);
}

void CScapeTemplate::Mirror(bool p_bVertical)
{
    // Block and entry are both flipped; flipping blocks alone would leave each block's inside
    // unmirrored. Vertically, in a template 2 blocks high, sample row 0 of block row 0 goes to row
    // 15 of block row 1.
    const auto xFlip = [p_bVertical](int32_t* p_piAt, int32_t p_iW, int32_t p_iH, int32_t p_iSide) {
        if (p_bVertical) {
            p_piAt[1] = p_iH - 1 - p_piAt[1];
            p_piAt[3] = p_iSide - 1 - p_piAt[3];
        } else {
            p_piAt[0] = p_iW - 1 - p_piAt[0];
            p_piAt[2] = p_iSide - 1 - p_piAt[2];
        }
    };
    m_viSamples = TemplateRemap(m_viSamples, m_iWidth, m_iHeight, 16, m_iWidth, xFlip);
    m_viTiles = TemplateRemap(m_viTiles, m_iWidth, m_iHeight, 8, m_iWidth, xFlip);
    m_viClasses = TemplateRemap(m_viClasses, m_iWidth, m_iHeight, 8, m_iWidth, xFlip);
    if (!m_viForest.empty()) {
        m_viForest = TemplateRemap(m_viForest, m_iWidth, m_iHeight, 1, m_iWidth, xFlip);
    }
}

// An archive that is neither writing nor reading gives false.
bool CScapeTemplate::Serialize(YArc& p_rxArc)
{
    if (p_rxArc.Writing()) {
        Write(p_rxArc);
        return p_rxArc.IsOpen();
    }
    return p_rxArc.Reading() && Read(p_rxArc);
}

void CScapeTemplate::Write(YArc& p_rxArc)
{
    // Without forest flags the stream is of version 0, which has none.
    int32_t iVersion = m_viForest.empty() ? 0 : kiVersion;
    DoYArc(p_rxArc, iVersion);
    // The order of header and arrays must match the one in Read.
    DoYArc(p_rxArc, m_iWidth);
    DoYArc(p_rxArc, m_iHeight);
    TemplateWriteCounted(p_rxArc, m_viSamples);
    TemplateWriteCounted(p_rxArc, m_viClasses);
    TemplateWriteCounted(p_rxArc, m_viTiles);
    if (iVersion >= 1) {
        TemplateWriteCounted(p_rxArc, m_viForest);
    }
}

bool CScapeTemplate::Read(YArc& p_rxArc)
{
    int32_t aiHead[3] = {-1, -1, -1};
    for (int32_t& riValue : aiHead) {
        DoYArc(p_rxArc, riValue);
    }
    CScapeTemplate xScratch;
    // Computed before the size is checked; in 64 bits the product of two 32-bit values cannot
    // overflow.
    const int64_t iBlocks = static_cast<int64_t>(aiHead[1]) * aiHead[2];
    const char* pkFault = nullptr;
    // Each condition runs only if those before it passed, so the chain also fixes the order in
    // which the stream is read.
    if (!p_rxArc.IsOpen()) {
        pkFault = "stream ends in the header";
    } else if (!xScratch.SetSize(aiHead[1], aiHead[2])) {
        pkFault = "size outside 0..128 blocks";
    } else if (!TemplateReadCounted(p_rxArc, 256 * iBlocks, xScratch.m_viSamples)) {
        pkFault = "samples damaged";
    } else if (!TemplateReadCounted(p_rxArc, 64 * iBlocks, xScratch.m_viClasses)) {
        pkFault = "cell classes damaged";
    } else if (!TemplateReadCounted(p_rxArc, 64 * iBlocks, xScratch.m_viTiles)) {
        pkFault = "tile words damaged";
    } else if (aiHead[0] < 1) {
        // SetSize has filled in zero flags; clearing them records that the stream had none, and
        // writing again gives version 0.
        xScratch.m_viForest.clear();
    } else if (!TemplateReadCounted(p_rxArc, iBlocks, xScratch.m_viForest)) {
        pkFault = "forest flags damaged";
    }
    if (pkFault != nullptr) {
        YLogHook::Log(CTerrain::kpkLogChannel, kiLogError, "template: %s; template kept", pkFault);
        return false;
    }
    *this = std::move(xScratch);
    return true;
}

bool CScapeTemplate::IsWhole() const
{
    const size_t iBlocks = static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight);
    return m_viSamples.size() == 256 * iBlocks && m_viClasses.size() == 64 * iBlocks &&
           m_viTiles.size() == 64 * iBlocks && (m_viForest.empty() || m_viForest.size() == iBlocks);
}

bool CScapeTemplate::operator==(const CScapeTemplate& p_krOther) const
{
    // A template without flags differs from one whose flags are all zero.
    return m_iWidth == p_krOther.m_iWidth && m_iHeight == p_krOther.m_iHeight && m_viTiles == p_krOther.m_viTiles &&
           m_viSamples == p_krOther.m_viSamples && m_viClasses == p_krOther.m_viClasses &&
           m_viForest == p_krOther.m_viForest;
}

}  // namespace Vesk
