// The preview picture: files, the compact bit form of the map list, and the
// printable text form of the generic data.
#include "qor/qorMemChannel.h"
#include "yem/y6Bit.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yRandom.h"
#include "zem/zemLog.h"
#include "zem/zemLevelInfo.h"

#include <algorithm>
#include <vector>

namespace ZEM {

namespace {

constexpr int32_t kiMaxPreviewSide = 0xFFFF;
constexpr int32_t kiSizeBits = 32;
// Four channels of 3 bits each.
constexpr int32_t kiBitsPerPixel = 12;
constexpr int32_t kiCodeStep = 36;
constexpr int32_t kiJpegQuality = 90;
constexpr size_t kiReadWords = 0x4000;

// Bit i of the list is bit i mod 32 of word i / 32.
class CBitList
{
public:
    std::vector<uint32_t> m_viWords;
    int64_t m_iCount = 0;

    void Put(int64_t p_iPos, uint32_t p_dwValue, int32_t p_iBits)
    {
        for (int32_t i = 0; i < p_iBits; ++i) {
            if (((p_dwValue >> i) & 1u) != 0) {
                // Bits are only ever set, so the words must exist and be zero beforehand. Three
                // bits at position 30 fill bits 30 and 31 of word 0 and bit 0 of word 1.
                m_viWords[static_cast<size_t>((p_iPos + i) / 32)] |= 1u << ((p_iPos + i) % 32);
            }
        }
    }
    uint32_t Get(int64_t p_iPos, int32_t p_iBits) const
    {
        uint32_t dwValue = 0;
        for (int32_t i = 0; i < p_iBits; ++i) {
            const int64_t iBit = p_iPos + i;
            // Positions at or past m_iCount read as zero, but every word below that count which is
            // asked for must already be loaded.
            if (iBit < m_iCount && ((m_viWords[static_cast<size_t>(iBit / 32)] >> (iBit % 32)) & 1u) != 0) {
                dwValue |= 1u << i;
            }
        }
        return dwValue;
    }
};

int64_t PreviewBitCount(int64_t p_iPixels)
{
    return kiSizeBits + kiBitsPerPixel * p_iPixels;
}

bool WritePreview(const YImage& p_krPicture, YArc& p_rxArc)
{
    // Conversion happens on a copy, so the caller's picture keeps its pixel format.
    YImage xPicture(p_krPicture);
    if (xPicture.GetBytesPerPixel() != 4 && !xPicture.ConvertFormat(0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u)) {
        return false;
    }
    const int32_t iWidth = xPicture.GetWidth();
    const int32_t iHeight = xPicture.GetHeight();
    const int64_t iPixels = xPicture.GetPixels() != nullptr ? static_cast<int64_t>(iWidth) * iHeight : 0;
    CBitList xBits;
    xBits.m_iCount = PreviewBitCount(iPixels);
    // The count travels as a signed 32-bit number, which allows 178956967 pixels at most; it is
    // worked out in 64 bits so that this test sees the true value.
    if (iWidth > kiMaxPreviewSide || iHeight > kiMaxPreviewSide || xBits.m_iCount > INT32_MAX) {
        LogPrint(kpkLevelInfoChannel, kiLogWarn, "Preview of %dx%d pixels is too large to pack", iWidth, iHeight);
        return false;
    }
    xBits.m_viWords.assign(static_cast<size_t>((xBits.m_iCount + 31) / 32), 0u);
    xBits.Put(0, static_cast<uint32_t>(iWidth), 16);
    xBits.Put(16, static_cast<uint32_t>(iHeight), 16);
    const uint8_t* pkPixels = xPicture.GetPixels();
    int32_t iRunning = 0;
    int64_t iPos = kiSizeBits;
    // The channels are stored as four whole planes, one after another. iRunning carries over from
    // one plane to the next, and ReadPreview does the same.
    for (int32_t c = 0; c < 4; ++c) {
        for (int64_t p = 0; p < iPixels; ++p, iPos += 3) {
            // The noise spreads the rounding error. A value of 200 becomes level 5 for noise 0 to
            // 15 and level 6 for 16 to 31, averaging near 198 once decoded. Packing the same
            // picture twice can thus give different bits, and each call advances g_xRandom.
            const int32_t iNoise = static_cast<int32_t>(g_xRandom.Rand() & 31u);
            // Each step is the distance from the level the reader has reached, not from the true
            // previous sample, so a clamped jump is caught up later. From 0 to level 5 the step is
            // 4, stored as 7; if level 5 follows, the step is 1, stored as 4.
            const int32_t iStep = std::clamp((pkPixels[p * 4 + c] + iNoise) / kiCodeStep - iRunning, -3, 4);
            iRunning += iStep;
            xBits.Put(iPos, static_cast<uint32_t>(iStep + 3), 3);
        }
    }
    int32_t iCount = static_cast<int32_t>(xBits.m_iCount);
    ::DoYArc(p_rxArc, iCount);
    p_rxArc.DoData(xBits.m_viWords.data(), static_cast<uint32_t>(xBits.m_viWords.size() * 4));
    return p_rxArc.IsOpen();
}

// Grows with the words that really arrive.
bool ReadWords(YArc& p_rxArc, size_t p_iWords, std::vector<uint32_t>& po_rviWords)
{
    while (po_rviWords.size() < p_iWords) {
        const size_t iAt = po_rviWords.size();
        const size_t iTake = std::min(kiReadWords, p_iWords - iAt);
        // Each round adds at most kiReadWords words, and words already present are kept, so a
        // second call carries on where the first stopped.
        po_rviWords.resize(iAt + iTake);
        const uint32_t iBytes = static_cast<uint32_t>(iTake * 4);
        if (p_rxArc.DoData(po_rviWords.data() + iAt, iBytes) != static_cast<int32_t>(iBytes)) {
            return false;
        }
    }
    return true;
}

bool ReadPreview(YImage& po_rxPicture, YArc& p_rxArc)
{
    CBitList xBits;
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, iCount);
    // Just the first word is fetched here, because the picture size in it is needed to judge the
    // claimed bit count.
    if (!p_rxArc.IsOpen() || iCount < kiSizeBits || !ReadWords(p_rxArc, 1, xBits.m_viWords)) {
        LogPrint(kpkLevelInfoChannel, kiLogWarn, "Preview bits: %d bits hold no picture size", iCount);
        p_rxArc.Drop();
        return false;
    }
    xBits.m_iCount = iCount;
    const int32_t iWidth = static_cast<int32_t>(xBits.Get(0, 16));
    const int32_t iHeight = static_cast<int32_t>(xBits.Get(16, 16));
    const int64_t iPixels = static_cast<int64_t>(iWidth) * iHeight;
    // Rounds up without adding 31 first, which could overflow near the top of the range: 50 bits
    // take 2 words.
    const size_t iWords = static_cast<size_t>(iCount / 32 + (iCount % 32 != 0 ? 1 : 0));
    // Surplus bits are accepted and their words are read as well, leaving the archive at the end
    // of the list.
    if (PreviewBitCount(iPixels) > iCount || !ReadWords(p_rxArc, iWords, xBits.m_viWords)) {
        LogPrint(kpkLevelInfoChannel, kiLogWarn, "Preview bits: %d bits are too few for %dx%d pixels", iCount, iWidth,
                 iHeight);
        p_rxArc.Drop();
        return false;
    }
    po_rxPicture.Free();
    if (iPixels == 0 || !po_rxPicture.Create(iWidth, iHeight, 32)) {
        // A picture without pixels is a valid result and leaves po_rxPicture freed; a failed
        // Create returns false.
        return iPixels == 0;
    }
    uint8_t* pPixels = po_rxPicture.GetPixels();
    int32_t iRunning = 0;
    int64_t iPos = kiSizeBits;
    for (int32_t c = 0; c < 4; ++c) {
        for (int64_t p = 0; p < iPixels; ++p, iPos += 3) {
            iRunning += static_cast<int32_t>(xBits.Get(iPos, 3)) - 3;
            // Levels written by WritePreview lie between 0 and 7, so the largest byte is 252.
            // Other data can run outside that range, and the cast then keeps the low eight bits.
            pPixels[p * 4 + c] = static_cast<uint8_t>(iRunning * kiCodeStep);
        }
    }
    return true;
}

}  // namespace

bool CLevelInfo::PackPreviewBits(YImage& p_rxPicture, YArc& p_rxArc)
{
    // p_rxPicture is the source when the archive is writing and is overwritten otherwise.
    return p_rxArc.Writing() ? WritePreview(p_rxPicture, p_rxArc) : ReadPreview(p_rxPicture, p_rxArc);
}

bool CLevelInfo::LoadPicFromFile(const YStr& p_krFilename)
{
    return m_xPicture.Load(p_krFilename.c_str());
}

bool CLevelInfo::SavePicToFile(const YStr& p_krFilename) const
{
    // The extension is compared in lower case, so "MAP.TGA" also selects TGA; any other name is
    // saved as JPEG.
    if (p_krFilename.Right(4).ToLower() == ".tga") {
        return m_xPicture.SaveTGA(p_krFilename.c_str());
    }
    return m_xPicture.SaveJPEG(p_krFilename.c_str(), kiJpegQuality);
}

bool CLevelInfo::ConvertPropDBToString(CPropDB& p_rxDB, YStr& po_rsText)
{
    CMemChannel xMemory;
    YArc xArc;
    xArc.OpenWrite(&xMemory);
    p_rxDB.DoYArc(xArc);
    // Asked before Close, while the answer still tells whether the tree was written without the
    // archive dropping out.
    const bool bWritten = xArc.IsOpen();
    xArc.Close();
    po_rsText = bWritten ? Encode6Bit(xMemory.GetData(), xMemory.GetSize()) : YStr();
    return bWritten && !po_rsText.IsEmpty();
}

bool CLevelInfo::ConvertStringToPropDB(const YStr& p_krText, CPropDB& po_rxDB)
{
    const int32_t iLength = Decode6BitHeader(p_krText.c_str());
    // Four characters carry three bytes: a longer count is not in the text.
    if (iLength < 0 || iLength > p_krText.GetLength()) {
        LogPrint(kpkLevelInfoChannel, kiLogWarn, "Generic data text holds no data");
        po_rxDB.Clear();
        return false;
    }
    // The spare bytes also keep the buffer from being empty when the header announces a length of
    // zero.
    std::vector<uint8_t> vData(static_cast<size_t>(iLength) + 4);
    const bool bDecoded = Decode6Bit(p_krText.c_str(), vData.data(), static_cast<int32_t>(vData.size())) == iLength;
    CMemChannel xMemory;
    xMemory.SetData(iLength, vData.data());
    YArc xArc;
    xArc.OpenRead(&xMemory);
    po_rxDB.DoYArc(xArc);
    // The tree is filled before the decoded length is judged, so a mismatch or a closed archive
    // has to clear it again. Whatever po_rxDB held before the call is lost on failure.
    if (!bDecoded || !xArc.IsOpen()) {
        LogPrint(kpkLevelInfoChannel, kiLogWarn, "Generic data text is damaged");
        po_rxDB.Clear();
        return false;
    }
    return true;
}

}  // namespace ZEM
