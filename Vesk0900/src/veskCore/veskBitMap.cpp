/*
 * Stores a grid of on/off cells as one unbroken run of bits in 32-bit words and moves it through
 * an archive in run-length packed form. Every single-cell access passes through one bounds check
 * that turns a coordinate into a word index and a mask, and the rectangle test is built on those
 * single-cell reads. Serialize handles both directions: it exchanges width, height and word count
 * first, then hands over to the packing or the unpacking half. Sizes read from an archive are
 * checked before they reach the map or lead to an allocation.
 */
#include "veskCore/veskBitMap.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yRle.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

namespace Vesk {

namespace {

// The longest run packet, 0x80 + 127 and one byte, gives 127 bytes from 2.
const int64_t kiMaxUnpackPerByte = 64;

}  // namespace

// Takes printf-style arguments and passes them on as a va_list, which has to be closed again
// before returning.
void CBinMap::LogError(const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    YLogHook::LogV("VeskCore.BinMap", kiLogError, p_pkFormat, xArgs);
    va_end(xArgs);
}

int32_t CBinMap::WordsFor(int32_t p_iWidth, int32_t p_iHeight)
{
    if (p_iWidth < 0 || p_iHeight < 0) {
        return -1;
    }
    // Widened before multiplying, so two large int32 sides cannot overflow. Adding 31 rounds up:
    // 33 x 1 cells need (33 + 31) / 32 = 2 words.
    const int64_t iCells = int64_t(p_iWidth) * p_iHeight;
    return iCells <= kiMaxCells ? static_cast<int32_t>((iCells + 31) / 32) : -1;
}

bool CBinMap::Resize(int32_t p_iWidth, int32_t p_iHeight)
{
    const int32_t iWords = WordsFor(p_iWidth, p_iHeight);
    if (iWords < 0) {
        return false;
    }
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    m_viWords.SetArraySize(iWords);
    // Clears every word, whatever SetArraySize leaves in them; old cells are not carried over to
    // the new size.
    std::fill(m_viWords.begin(), m_viWords.end(), 0u);
    return true;
}

bool CBinMap::CellBit(int32_t p_iX, int32_t p_iY, int32_t& po_riWord, uint32_t& po_riMask) const
{
    if (p_iX < 0 || p_iX >= m_iWidth || p_iY < 0 || p_iY >= m_iHeight) {
        return false;
    }
    // Rows follow each other without padding to a word boundary. In a map 40 wide, cell (5, 1) is
    // bit 45, so word 1 and mask 1 << 13.
    const int64_t iBit = int64_t(p_iY) * m_iWidth + p_iX;
    // Size and words are public and are read separately from an archive, so the words can fall
    // short of width x height; this keeps the index inside the array.
    if ((iBit >> 5) >= m_viWords.NumEntries()) {
        return false;
    }
    po_riWord = static_cast<int32_t>(iBit >> 5);
    po_riMask = 1u << (iBit & 31);
    return true;
}

bool CBinMap::GetBit(int32_t p_iX, int32_t p_iY) const
{
    int32_t iWord = 0;
    uint32_t iMask = 0;
    return CellBit(p_iX, p_iY, iWord, iMask) && (m_viWords[iWord] & iMask) != 0;
}

void CBinMap::SetBit(int32_t p_iX, int32_t p_iY, bool p_bValue)
{
    int32_t iWord = 0;
    uint32_t iMask = 0;
    if (CellBit(p_iX, p_iY, iWord, iMask)) {
        m_viWords[iWord] = p_bValue ? (m_viWords[iWord] | iMask) : (m_viWords[iWord] & ~iMask);
    }
}

bool CBinMap::TestRect(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, bool p_bAny) const
{
    // The upper limits are never below the lower ones, as std::clamp requires, and an inverted
    // rectangle shrinks to an empty one instead of being swapped.
    const int32_t iX0 = std::clamp(p_iX0, 0, std::max(m_iWidth, 0));
    const int32_t iY0 = std::clamp(p_iY0, 0, std::max(m_iHeight, 0));
    const int32_t iX1 = std::clamp(p_iX1, iX0, std::max(m_iWidth, iX0));
    const int32_t iY1 = std::clamp(p_iY1, iY0, std::max(m_iHeight, iY0));
    for (int32_t iY = iY0; iY < iY1; ++iY) {
        for (int32_t iX = iX0; iX < iX1; ++iX) {
            // One comparison serves both questions: the first set cell settles "any" with true,
            // the first clear cell settles "all" with false. Running through without a hit gives
            // the opposite answer.
            if (GetBit(iX, iY) == p_bAny) {
                return p_bAny;
            }
        }
    }
    return !p_bAny;
}

// The buffer has room for the worst case of the packing, so every map
// packs; the size the reader needs is in the stream.
void CBinMap::WritePacked(YArc& p_rxArc)
{
    // Up to kiMaxWords the byte count, words x 4, still fits in int32. Beyond it a packed size of
    // 0 is written, so the stream stays readable.
    if (m_viWords.NumEntries() > kiMaxWords) {
        LogError("RLE Pack failed!");
        int32_t iNone = 0;
        DoYArc(p_rxArc, iNone);
        return;
    }
    const int32_t iBytes = m_viWords.NumEntries() * 4;
    int32_t iPacked = RleEncodeBound(iBytes);
    std::vector<uint8_t> viBuffer(static_cast<size_t>(iPacked));
    if (!RleEncode(m_viWords.GetData(), iBytes, viBuffer.data(), iPacked)) {
        LogError("RLE Pack failed!");
        // The size is written before the data, so a failure must set it to 0 here; the reader then
        // expects no bytes to follow.
        iPacked = 0;
    }
    DoYArc(p_rxArc, iPacked);
    p_rxArc.DoData(viBuffer.data(), static_cast<uint32_t>(iPacked));
}

bool CBinMap::ReadPacked(YArc& p_rxArc, int32_t p_iCount)
{
    int32_t iPacked = 0;
    DoYArc(p_rxArc, iPacked);
    if (!p_rxArc.IsOpen() || iPacked < 1) {
        return p_rxArc.IsOpen();
    }
    const int32_t iBytes = p_iCount * 4;
    // Rejects an impossible ratio before the word array is allocated. For example, 100 words are
    // 400 bytes and need at least 7 packed bytes, since 6 x 64 is only 384.
    if (iBytes > int64_t(iPacked) * kiMaxUnpackPerByte) {
        LogError("%d words cannot come from %d packed bytes", p_iCount, iPacked);
        p_rxArc.Drop();
        return false;
    }
    // Grows as bytes arrive, so a damaged size cannot make it huge.
    std::vector<uint8_t> viPacked;
    int32_t iHave = 0;
    while (iHave < iPacked) {
        viPacked.resize(static_cast<size_t>(iHave + YArc::GrowStep(iHave, iPacked, 1)));
        const int32_t iWant = static_cast<int32_t>(viPacked.size()) - iHave;
        if (p_rxArc.DoData(viPacked.data() + iHave, static_cast<uint32_t>(iWant)) < iWant) {
            return false;
        }
        iHave += iWant;
    }
    // The words are touched only once all packed bytes have arrived, so a short read above leaves
    // the old ones in place.
    m_viWords.SetArraySize(p_iCount);
    std::fill(m_viWords.begin(), m_viWords.end(), 0u);
    int32_t iUnpacked = iBytes;
    // The result must fill the words exactly; a clean decode that yields fewer bytes counts as
    // damage too.
    if (!RleDecode(viPacked.data(), iPacked, m_viWords.GetData(), iUnpacked) || iUnpacked != iBytes) {
        LogError("RLE Unpack failed!");
        p_rxArc.Drop();
        return false;
    }
    return true;
}

bool CBinMap::Serialize(YArc& p_rxArc)
{
    // Local copies go through the archive, so sizes that are refused below never reach the map's
    // fields.
    int32_t iWidth = m_iWidth;
    int32_t iHeight = m_iHeight;
    int32_t iCount = m_viWords.NumEntries();
    DoYArc(p_rxArc, iWidth);
    DoYArc(p_rxArc, iHeight);
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        if (iCount > 0) {
            WritePacked(p_rxArc);
        }
        return p_rxArc.IsOpen();
    }
    if (!p_rxArc.Reading()) {
        return false;
    }
    if (WordsFor(iWidth, iHeight) < 0 || iCount < 0 || iCount > kiMaxWords) {
        LogError("Bad map size %d x %d, %d words", iWidth, iHeight, iCount);
        p_rxArc.Drop();
        return false;
    }
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    // A map of no words was written without a packed size.
    return iCount == 0 || ReadPacked(p_rxArc, iCount);
}

YArc& DoYArc(YArc& p_rxArc, CBinMap& p_rxMap)
{
    p_rxMap.Serialize(p_rxArc);
    return p_rxArc;
}

}  // namespace Vesk
