// Writes then reads a 64 MB packed-block stream (256 KB blocks, zlib level
// 7) and prints its time divided by that of plain zlib packing and
// inflating the same blocks in the same run. The file lives in a memory
// channel, so the disk does not blur the comparison.
#include "benchHarness.h"
#include "qor/qorMemChannel.h"
#include "qor/qorPackedFile.h"
#include "yem/yStartUp.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

const size_t kiPayloadBytes = 64u << 20;
const size_t kiBlockBytes = CPackedBlockChannel::kiDefaultBlockSize;

// Level-like data: words and numbers, packing to about a third.
std::vector<uint8_t> MakePayload()
{
    static const char* const kapkWords[] = {"tile ", "grass ", "stone ", "water ", "road ", "tree ", "house "};
    std::mt19937 xGen(11);
    std::string sText;
    sText.reserve(kiPayloadBytes + 64);
    while (sText.size() < kiPayloadBytes) {
        sText += kapkWords[xGen() % 7];
        sText += std::to_string(xGen() % 1000);
        sText += ' ';
    }
    return std::vector<uint8_t>(sText.begin(), sText.begin() + static_cast<std::ptrdiff_t>(kiPayloadBytes));
}

void WriteStream(const std::vector<uint8_t>& p_krPayload, CMemChannel& po_rxFile)
{
    // Room for the whole file up front: growing in the memory channel's
    // 1 KB steps would dominate the time on heaps whose realloc copies.
    po_rxFile.SetSize(static_cast<int32_t>(p_krPayload.size() + (1u << 20)));
    po_rxFile.Seek(0);
    CPackedBlockChannel xOut;
    xOut.OpenWrite(&po_rxFile);
    xOut.Write(p_krPayload.data(), static_cast<int32_t>(p_krPayload.size()));
    xOut.Close();
    po_rxFile.SetSize(po_rxFile.Tell());
}

std::vector<std::vector<uint8_t>> PackBlocks(const std::vector<uint8_t>& p_krPayload)
{
    std::vector<std::vector<uint8_t>> vvBlocks;
    for (size_t i = 0; i < p_krPayload.size(); i += kiBlockBytes) {
        const uLong iLen = static_cast<uLong>(std::min(kiBlockBytes, p_krPayload.size() - i));
        uLongf iPacked = compressBound(iLen);
        std::vector<uint8_t> vBlock(iPacked);
        compress2(vBlock.data(), &iPacked, p_krPayload.data() + i, iLen, 7);
        vBlock.resize(iPacked);
        vvBlocks.push_back(std::move(vBlock));
    }
    return vvBlocks;
}

}  // namespace

int main()
{
    YStartUp();
    std::printf("time of the packed-block channel / time of zlib on the same blocks (lower is better)\n");
    const std::vector<uint8_t> vPayload = MakePayload();
    CMemChannel xFile;
    std::vector<std::vector<uint8_t>> vvBlocks;

    const double fOurWrite = bench::BestSeconds(3, [&] { WriteStream(vPayload, xFile); });
    const double fZlibWrite = bench::BestSeconds(3, [&] { vvBlocks = PackBlocks(vPayload); });
    bench::PrintRatio("write 64 MB", "zlib", fOurWrite, fZlibWrite);

    std::vector<uint8_t> vRead(vPayload.size());
    const double fOurRead = bench::BestSeconds(5, [&] {
        CPackedBlockChannel xIn;
        xIn.OpenRead(&xFile, "bench");
        bench::Keep(xIn.Read(vRead.data(), static_cast<int32_t>(vRead.size())));
    });
    const bool bSame = vRead == vPayload;
    const double fZlibRead = bench::BestSeconds(5, [&] {
        size_t iOffset = 0;
        for (const std::vector<uint8_t>& rkBlock : vvBlocks) {
            uLongf iLen = static_cast<uLongf>(std::min(kiBlockBytes, vRead.size() - iOffset));
            uncompress(vRead.data() + iOffset, &iLen, rkBlock.data(), static_cast<uLong>(rkBlock.size()));
            iOffset += iLen;
        }
        bench::Keep(static_cast<long long>(iOffset));
    });
    bench::PrintRatio("read 64 MB", "zlib", fOurRead, fZlibRead);
    std::printf("file %d bytes, read back %s\n", xFile.GetSize(), bSame ? "intact" : "DIFFERENT");
    return bSame ? 0 : 1;
}
