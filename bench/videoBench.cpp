// 300 frames of 1024 x 768 decoded through the video layer and copied into
// the background renderer's 12 tiles, against inflating the same frames with
// zlib alone, same run.
#include "benchHarness.h"
#include "clnApp/clnBinkPlayback.h"
#include "clnApp/clnVideoStream.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kiVbW = 1024;
constexpr uint32_t kiVbH = 768;
constexpr uint32_t kiVbFrames = 300;

void VbPutU32(std::vector<uint8_t>& po_rv, uint32_t p_iValue)
{
    for (int i = 0; i < 4; ++i) {
        po_rv.push_back(static_cast<uint8_t>(p_iValue >> (8 * i)));
    }
}

// A moving gradient, so zlib has real work.
std::vector<uint8_t> VbMakeVideo(std::vector<std::vector<uint8_t>>& po_rvPacked)
{
    std::vector<uint8_t> v = {'T', 'L', 'V', 'D', 1, 0, 0, 0};
    for (uint32_t iField : {kiVbW, kiVbH, kiVbFrames, 30u}) {
        VbPutU32(v, iField);
    }
    std::vector<uint8_t> vRaw(kiVbW * kiVbH * 4);
    for (uint32_t f = 0; f < kiVbFrames; ++f) {
        for (uint32_t i = 0; i < kiVbW * kiVbH; ++i) {
            const uint32_t x = i % kiVbW, y = i / kiVbW;
            vRaw[i * 4 + 0] = static_cast<uint8_t>(x + f);
            vRaw[i * 4 + 1] = static_cast<uint8_t>(y / 2);
            vRaw[i * 4 + 2] = static_cast<uint8_t>((x ^ y) >> 3);
            vRaw[i * 4 + 3] = 255;
        }
        uLongf iLen = compressBound(static_cast<uLong>(vRaw.size()));
        std::vector<uint8_t> vPacked(iLen);
        compress2(vPacked.data(), &iLen, vRaw.data(), static_cast<uLong>(vRaw.size()), 1);
        vPacked.resize(iLen);
        VbPutU32(v, static_cast<uint32_t>(iLen));
        v.insert(v.end(), vPacked.begin(), vPacked.end());
        po_rvPacked.push_back(std::move(vPacked));
    }
    return v;
}

}  // namespace

int main()
{
    std::vector<std::vector<uint8_t>> vvPacked;
    // The stream takes the encoded video over before the clock runs: only
    // the decode and the tile copy are timed, as in the renderer's frame.
    cln::CVideoStream xVideo;
    if (!xVideo.OpenBytes(VbMakeVideo(vvPacked))) {
        return 1;
    }
    std::vector<std::vector<uint8_t>> vvTiles(cln::kiBinkTileCount,
                                              std::vector<uint8_t>(cln::kiBinkTileSide * cln::kiBinkTileSide * 4));
    std::vector<uint8_t> vFrame(kiVbW * kiVbH * 4);
    // One pass each: the stream plays its 300 frames once.
    bench::Report(
        "video decode + tile copy", "zlib inflate", 1,
        [&] {
            for (uint32_t f = 0; f < kiVbFrames; ++f) {
                xVideo.DoFrame();
                uint32_t iTile = 0;
                for (uint32_t y = 0; y < kiVbH; y += cln::kiBinkTileSide) {
                    for (uint32_t x = 0; x < kiVbW; x += cln::kiBinkTileSide, ++iTile) {
                        xVideo.CopyToBufferRect(vvTiles[iTile].data(), cln::kiBinkTileSide * 4, cln::kiBinkTileSide, x,
                                                y, cln::kiBinkTileSide, cln::kiBinkTileSide);
                    }
                }
                xVideo.NextFrame();
            }
            bench::Keep(vvTiles[11][5]);
        },
        [&] {
            for (const std::vector<uint8_t>& vPacked : vvPacked) {
                uLongf iLen = static_cast<uLongf>(vFrame.size());
                uncompress(vFrame.data(), &iLen, vPacked.data(), static_cast<uLong>(vPacked.size()));
            }
            bench::Keep(vFrame[5]);
        });
    return 0;
}
