/*
 * Reads the table of pre-scaled texture variants and turns a texture name and a detail level into
 * the file name of one variant. Read passes each line to ParseLine, which appends a record;
 * GetVariant finds the record, lets VariantIndex choose a size and builds the name. Sizes keep the
 * order of the line, and the level counts along it: level 0 takes the first, level 1 the last.
 * Dump makes the same choice for every record at five levels and lists the bytes.
 */
#include "veskCore/veskTextureDetail.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Vesk {

namespace {

// Indexed by the format number, so the order must match the word list below and the ranges in
// DetailBytesOf.
const char* const kapkDetailFormatNames[] = {"TGA", "DXT1", "DXT1a", "DXT3", "DXT5"};

int32_t DetailFormatOfWord(const YStr& p_krWord)
{
    static const char* const s_apkWords[] = {"tga", "dxt1", "dxt1a", "dxt3", "dxt5"};
    for (int32_t i = 0; i < 5; ++i) {
        if (p_krWord.CompareNoCase(s_apkWords[i]) == 0) {
            return i;
        }
    }
    // An unknown word counts as format 0, and the variant's file name then ends in ".tga".
    return 0;
}

// strtol, clamped to 32 bits; a word that is no number gives 0.
int32_t DetailSizeOfWord(const YStr& p_krWord)
{
    // Where long has 64 bits, "5000000000" is cut to INT32_MAX below; where it has 32, strtol
    // already stops at the limit.
    long iValue = std::strtol(p_krWord.c_str(), nullptr, 10);
    if (iValue > INT32_MAX) {
        return INT32_MAX;
    }
    if (iValue < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(iValue);
}

// "-atlas:ui" sets the flag and keeps "ui", the part after the seven characters of the prefix. A
// word that matches no option leaves the record as it is.
void DetailApplyOption(CTextureDetail& p_rxRecord, const YStr& p_krWord)
{
    if (p_krWord == "-additive") {
        p_rxRecord.m_iFlags |= CTextureDetail::kiAdditive;
    } else if (p_krWord == "-premultiply") {
        p_rxRecord.m_iFlags |= CTextureDetail::kiPremultiply;
    } else if (p_krWord == "-nomipmap") {
        p_rxRecord.m_iFlags |= CTextureDetail::kiNoMipMap;
    } else if (p_krWord == "-dontchange") {
        p_rxRecord.m_iFlags |= CTextureDetail::kiDontChange;
    } else if (p_krWord.Compare("-atlas:", 7) == 0) {
        p_rxRecord.m_iFlags |= CTextureDetail::kiAtlas;
        p_rxRecord.m_sAtlasName = p_krWord.Mid(7);
    }
}

// Bytes of the variant in 64 bits: a hostile size would overflow 32.
uint64_t DetailBytesOf(int32_t p_iFormat, int32_t p_iSize)
{
    // A negative edge counts as 0. The largest edge, 2147483647, squared and times 4 still lies
    // just below 2^64.
    const uint64_t iEdge = p_iSize < 0 ? 0 : static_cast<uint64_t>(p_iSize);
    const uint64_t iTexels = iEdge * iEdge;
    // An edge of 256 has 65,536 texels: 262,144 bytes for format 0, 32,768 for 1 and 2, 65,536 for
    // 3 and 4. Smaller mip levels are not counted.
    if (p_iFormat == 0) {
        return iTexels * 4;
    }
    return p_iFormat <= 2 ? iTexels / 2 : iTexels;
}

}  // namespace

void CTextureDetailTable::Read(FILE* p_pxFile)
{
    char acLine[128];
    while (std::fgets(acLine, sizeof(acLine), p_pxFile) != nullptr) {
        ParseLine(acLine);
    }
}

bool CTextureDetailTable::ParseLine(const char* p_pkLine)
{
    YStr sLine(p_pkLine);
    const int32_t iComment = sLine.Find('#');
    if (iComment >= 0) {
        sLine = sLine.Left(iComment);
    }
    sLine.TrimLeft();
    sLine.TrimRight();
    DynArray<YStr> vsWords;
    sLine.Split(vsWords, " \t\r\n", true);
    // A name, a format and one option are enough, so a record may end up with no sizes;
    // VariantIndex answers -1 for it.
    if (vsWords.NumEntries() < 3) {
        return false;
    }
    CTextureDetail xRecord;
    xRecord.m_sName = vsWords[0];
    xRecord.m_iFormat = DetailFormatOfWord(vsWords[1]);
    for (int32_t i = 2; i < vsWords.NumEntries(); ++i) {
        // Options and sizes may be mixed. A word such as "-64" is taken as an option, so no
        // negative size is stored; sizes after the sixteenth are dropped.
        if (vsWords[i].GetAt(0) == '-') {
            DetailApplyOption(xRecord, vsWords[i]);
        } else if (xRecord.m_iCount < CTextureDetail::kiMaxSizes) {
            xRecord.m_aiSizes[xRecord.m_iCount++] = DetailSizeOfWord(vsWords[i]);
        }
    }
    m_vxRecords.AddEntry(xRecord);
    return true;
}

const CTextureDetail* CTextureDetailTable::Find(const char* p_pkName) const
{
    for (const CTextureDetail& krRecord : m_vxRecords) {
        // The first record of a name wins. The pointer leads into the record array, so don't keep
        // it across Read or ParseLine, which add to that array.
        if (krRecord.m_sName.CompareNoCase(p_pkName) == 0) {
            return &krRecord;
        }
    }
    return nullptr;
}

int32_t CTextureDetailTable::VariantIndex(const CTextureDetail& p_krRecord, float p_fLevel)
{
    // Without this the clamp below would get an upper bound of -1, under its lower bound, which
    // std::clamp does not allow.
    if (p_krRecord.m_iCount <= 0) {
        return -1;
    }
    const double fLevel = std::isfinite(p_fLevel) ? p_fLevel : 1.0;
    // Halves go to the even neighbour (the default rounding mode).
    double fIndex = std::nearbyint(p_krRecord.m_iCount * fLevel - 0.5);
    // With four sizes, level 0.25 gives 0.5 and index 0, level 0.5 gives 1.5 and index 2, level 1
    // gives 3.5, rounded to 4 and held to 3. The clamp comes before the cast because a huge level
    // would not fit in 32 bits.
    fIndex = std::clamp(fIndex, 0.0, static_cast<double>(p_krRecord.m_iCount - 1));
    return static_cast<int32_t>(fIndex);
}

bool CTextureDetailTable::GetVariant(const char* p_pkName, float p_fLevel, YStr& po_rsFile) const
{
    const CTextureDetail* pkRecord = Find(p_pkName);
    if (pkRecord == nullptr) {
        return false;
    }
    const int32_t iIndex = VariantIndex(*pkRecord, p_fLevel);
    if (iIndex < 0) {
        return false;
    }
    // Name "stone", size 256 and format 1 give "stone_(0256).dds". Four digits are the least:
    // 16384 is written with five.
    po_rsFile = YStr::Create("%s_(%04d)%s", pkRecord->m_sName.c_str(), pkRecord->m_aiSizes[iIndex],
                             pkRecord->m_iFormat != 0 ? ".dds" : ".tga");
    return true;
}

YStr CTextureDetailTable::Dump() const
{
    YStr sText;
    for (int32_t iLevel = 0; iLevel <= 4; ++iLevel) {
        DumpLevel(static_cast<float>(iLevel) * 0.25f, sText);
    }
    return sText;
}

void CTextureDetailTable::DumpLevel(float p_fLevel, YStr& po_rsText) const
{
    struct SDumpRow
    {
        const CTextureDetail* m_pkRecord;
        int32_t m_iSize;
        uint64_t m_iBytes;
    };
    std::vector<SDumpRow> vxRows;
    for (const CTextureDetail& krRecord : m_vxRecords) {
        const int32_t iIndex = VariantIndex(krRecord, p_fLevel);
        // A record without sizes is still listed, with 0 bytes.
        const int32_t iSize = iIndex >= 0 ? krRecord.m_aiSizes[iIndex] : 0;
        vxRows.push_back({&krRecord, iSize, DetailBytesOf(krRecord.m_iFormat, iSize)});
    }
    // Largest first; the stable sort leaves records of equal bytes in table order, so the same
    // table gives the same text.
    std::stable_sort(vxRows.begin(), vxRows.end(),
                     [](const SDumpRow& p_krA, const SDumpRow& p_krB) { return p_krA.m_iBytes > p_krB.m_iBytes; });
    po_rsText += YStr::Create("\n\n-----------------------\n---- Texture LOD %d ----\n-----------------------\n\n",
                              static_cast<int32_t>(p_fLevel * 4.0f));
    // Summed as a double, since a few rows of extreme sizes could wrap a 64-bit integer.
    double fSum = 0.0;
    const int32_t iCount = static_cast<int32_t>(vxRows.size());
    for (int32_t i = 0; i < iCount; ++i) {
        const SDumpRow& krRow = vxRows[static_cast<size_t>(i)];
        const int32_t iFormat = std::clamp(krRow.m_pkRecord->m_iFormat, 0, 4);
        po_rsText += YStr::Create("%3d of %3d: %" PRIu64 " (%d x %d %s) %s\n", i, iCount, krRow.m_iBytes, krRow.m_iSize,
                                  krRow.m_iSize, kapkDetailFormatNames[iFormat], krRow.m_pkRecord->m_sName.c_str());
        fSum += static_cast<double>(krRow.m_iBytes);
    }
    po_rsText += YStr::Create("\n---- Sum: %.3f KB ----\n", fSum / 1024.0);
}

}  // namespace Vesk
