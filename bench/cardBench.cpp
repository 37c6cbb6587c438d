// Card bitmaps: composing "layer a, blend b 50, hslicehp c 60" on a 128 x 128
// canvas against three passes of a plain alpha-blend loop over the same
// pixels, and a GetBlendBitmap hit among 2,000 cached texts against
// std::unordered_map<std::string, int>::find, measured in the same run.
#include "benchHarness.h"
#include "clnGui/clnCardBitmapMgr.h"
#include "yem/yStartUp.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Measures two costs of the card bitmap manager: composing a three-step text into a new canvas,
// and asking for a bitmap whose text was already requested. The pictures are generated, saved as
// TGA files in a temporary folder and defined as blend sources, which both measurements then draw
// on. CardBenchSources therefore has to run first, as LookupBench also reads its a.tga. The folder
// is deleted once both are done.
constexpr int kiCardBenchRounds = 7;
constexpr int32_t kiCardSide = 128;
constexpr int32_t kiCardComposes = 200;
constexpr int32_t kiCardTexts = 2000;
constexpr int32_t kiCardLookups = 200000;

// Fills a 32-bit picture from the seed by wrapping unsigned multiplication, so a seed gives the
// same pixels in every run. The OR sets the top bit of each value, which on a little-endian
// machine keeps the fourth byte, used as alpha by PlainBlend, between 128 and 255. No pixel is
// fully transparent.
YImage CardBenchPicture(uint32_t p_iSeed)
{
    YImage xImage;
    xImage.Create(kiCardSide, kiCardSide, 32);
    for (int32_t i = 0; i < kiCardSide * kiCardSide; ++i) {
        const uint32_t iValue = (p_iSeed * static_cast<uint32_t>(i + 7) * 2654435761u) | 0x80000000u;
        std::memcpy(xImage.GetPixels() + i * 4, &iValue, 4);
    }
    return xImage;
}

void CardBenchSources(cln::CCardBitmapMgr& p_rxMgr, const std::string& p_krFolder)
{
    p_rxMgr.SetBasePath(YStr(p_krFolder.c_str()));
    const char* const kapkNames[] = {"a", "b", "c"};
    for (uint32_t i = 0; i < 3; ++i) {
        const std::string sFile = std::string(kapkNames[i]) + ".tga";
        // Seeds 3, 4 and 5 go to a, b and c; ComposeBench relies on b having seed 4.
        CardBenchPicture(i + 3).SaveTGA((p_krFolder + "/" + sFile).c_str());
        p_rxMgr.AllocBlendSource(YStr(kapkNames[i]));
        p_rxMgr.DefineBlendSource(YStr(kapkNames[i]), 0, YStr(sFile.c_str()), YRct(0, 0, kiCardSide, kiCardSide),
                                  YPnt());
    }
}

// The reference: u = opacity x alpha / 256 and the three-channel mix.
void PlainBlend(uint8_t* p_pTarget, const uint8_t* p_pkSource, int32_t p_iPixels, int32_t p_iOpacity)
{
    for (int32_t i = 0; i < p_iPixels * 4; i += 4) {
        // With opacity 128 and alpha 200, iU is 25600 / 256 = 100. A target of 0 and a source of
        // 255 then give 25500 / 256, cut to 99. An opacity of at most 256 keeps 256 - iU positive,
        // so the mix stays within a byte.
        const int32_t iU = p_iOpacity * p_pkSource[i + 3] / 256;
        for (int32_t c = 0; c < 3; ++c) {
            p_pTarget[i + c] = static_cast<uint8_t>((p_pTarget[i + c] * (256 - iU) + p_pkSource[i + c] * iU) / 256);
        }
        // Alpha isn't mixed: the larger of iU and the old value stays, so repeated passes can't
        // lower it.
        p_pTarget[i + 3] = static_cast<uint8_t>(iU > p_pTarget[i + 3] ? iU : p_pTarget[i + 3]);
    }
}

void ComposeBench(cln::CCardBitmapMgr& p_rxMgr)
{
    const YStr sSpec("0, layer a, blend b 50, hslicehp c 60");
    // The same pixels as source b, used for all three reference passes.
    const YImage xSource = CardBenchPicture(4);
    std::vector<uint8_t> vTarget(static_cast<size_t>(kiCardSide) * kiCardSide * 4);
    bench::Report(
        "compose 3 ops on 128x128", "3 blend loops", kiCardBenchRounds,
        [&] {
            for (int32_t i = 0; i < kiCardComposes; ++i) {
                YImage xCanvas;
                bool bFailed = false;
                p_rxMgr.ComposeCanvas(sSpec, xCanvas, bFailed);
                // i stays below 200, well inside the 128 x 128 x 4 = 65536 bytes.
                bench::Keep(xCanvas.GetPixels()[i]);
            }
        },
        [&] {
            for (int32_t i = 0; i < kiCardComposes; ++i) {
                // Cleared for each repetition, to match the new canvas on the other side.
                std::fill(vTarget.begin(), vTarget.end(), 0);
                for (int32_t iPass = 0; iPass < 3; ++iPass) {
                    PlainBlend(vTarget.data(), xSource.GetPixels(), kiCardSide * kiCardSide, 128 + iPass);
                }
                bench::Keep(vTarget[static_cast<size_t>(i)]);
            }
        });
}

void LookupBench(cln::CCardBitmapMgr& p_rxMgr)
{
    std::vector<YStr> vsTexts;
    std::vector<std::string> vsKeys;
    std::unordered_map<std::string, int> xMap;
    for (int32_t i = 0; i < kiCardTexts; ++i) {
        char acText[64];
        // The pair (i % 101, i / 101) differs for each i, so all 2,000 texts are distinct and the
        // map gets 2,000 entries. For i = 1999 the numbers are 80 and 19.
        std::snprintf(acText, sizeof acText, "1, layer t, blend t %d, hslicehp t %d", i % 101, i / 101);
        vsTexts.emplace_back(acText);
        vsKeys.emplace_back(acText);
        xMap.emplace(acText, i);
    }
    // A 2 x 2 source keeps the 2,000 compositions cheap.
    p_rxMgr.AllocBlendSource(YStr("t"));
    p_rxMgr.DefineBlendSource(YStr("t"), 1, YStr("a.tga"), YRct(0, 0, 2, 2), YPnt());
    // An untimed pass over all the texts, so that the timed loop asks only for texts requested
    // before.
    for (const YStr& krText : vsTexts) {
        bench::Keep(p_rxMgr.GetBlendBitmap(krText).IsNull() ? 0 : 1);
    }
    bench::Report(
        "GetBlendBitmap hit of 2000", "unordered_map::find", kiCardBenchRounds,
        [&] {
            for (int32_t i = 0; i < kiCardLookups; ++i) {
                // Walks the texts in order and wraps round, so 200,000 lookups make 100 passes
                // over the 2,000 texts.
                const cln::CCardBitmap xCard = p_rxMgr.GetBlendBitmap(vsTexts[static_cast<size_t>(i % kiCardTexts)]);
                bench::Keep(xCard.IsNull() ? 0 : 1);
            }
        },
        [&] {
            for (int32_t i = 0; i < kiCardLookups; ++i) {
                const auto xFound = xMap.find(vsKeys[static_cast<size_t>(i % kiCardTexts)]);
                bench::Keep(xFound != xMap.end() ? xFound->second : 0);
            }
        });
}

}  // namespace

int main()
{
    YStartUp();
    const std::filesystem::path xFolder = std::filesystem::temp_directory_path() / "tl_card_bench";
    std::filesystem::create_directories(xFolder);
    cln::CCardBitmapMgr xMgr;
    CardBenchSources(xMgr, xFolder.string());
    ComposeBench(xMgr);
    LookupBench(xMgr);
    std::error_code xError;
    // The overload with an error code reports a failed removal there instead of throwing, and the
    // result isn't needed.
    std::filesystem::remove_all(xFolder, xError);
    return 0;
}
