// The card-bitmap manager's outside data: definition texts over two
// generated pictures, cache bytes, and blend specifications over a fixed
// source set. The first byte picks the mode. A definition pass that
// succeeds writes a cache, which must read back with the same names, keys,
// cut-out pixels and level sizes; an accepted cache must survive a write and
// a read unchanged.
#include "clnGui/clnCardBitmapMgr.h"
#include "qor/qorMemChannel.h"
#include "tlFuzzInput.h"
#include "yem/yArc.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The pixels depend only on the arguments, so every run draws the same picture. The multiplier and
// the seeds used here, 3 and 5, are odd, so the product modulo 2^32 differs for each i: the 3072
// pixels of the 64 x 48 picture are all distinct.
YImage FuzzCardPicture(int32_t p_iWidth, int32_t p_iHeight, uint32_t p_iSeed)
{
    YImage xImage;
    xImage.Create(p_iWidth, p_iHeight, 32);
    for (int32_t i = 0; i < p_iWidth * p_iHeight; ++i) {
        // The arithmetic is unsigned so that it may wrap; i + 1 keeps the first pixel from being
        // zero.
        const uint32_t iValue = p_iSeed * static_cast<uint32_t>(i + 1) * 2654435761u;
        std::memcpy(xImage.GetPixels() + i * 4, &iValue, 4);
    }
    return xImage;
}

// The pictures are made on the first call only, and both are saved before any caller gets the
// path. JPEG is lossy, so b.jpg need not hold the generated values.
const std::string& FuzzCardFolder()
{
    static const std::string s_sFolder = [] {
        FuzzCardPicture(64, 48, 3).SaveTGA((tlfuzz::ScratchFolder() + "/a.tga").c_str());
        FuzzCardPicture(16, 8, 5).SaveJPEG((tlfuzz::ScratchFolder() + "/b.jpg").c_str(), 80);
        return tlfuzz::ScratchFolder() + "/";
    }();
    return s_sFolder;
}

// Walks both tables in step, so the order of iteration counts too: the same entries in another
// order compare as different.
bool SameHash(const YStrHash<int32_t>& p_krA, const YStrHash<int32_t>& p_krB)
{
    YStrHashPos xA, xB;
    const YStrHashEntry<int32_t>* pkA = nullptr;
    const YStrHashEntry<int32_t>* pkB = nullptr;
    while (p_krA.NextEntry(xA, pkA)) {
        // The entry of B is fetched first in the condition; if B has run out, the rest is skipped
        // and pkB is not followed.
        if (!p_krB.NextEntry(xB, pkB) || pkA->m_sKey.Compare(pkB->m_sKey.c_str()) != 0 ||
            pkA->m_xValue != pkB->m_xValue) {
            return false;
        }
    }
    // A has ended here, so B must end as well; otherwise a B with extra entries after A's would
    // pass.
    return !p_krB.NextEntry(xB, pkB);
}

bool SameTables(const cln::SCardTables& p_krA, const cln::SCardTables& p_krB)
{
    // Equal counts are settled first because the loop below indexes both cut-out lists with one
    // index. Of the sources only the number is compared.
    if (!SameHash(p_krA.m_xNames, p_krB.m_xNames) || !SameHash(p_krA.m_xCutOutKeys, p_krB.m_xCutOutKeys) ||
        p_krA.m_vxCutOuts.size() != p_krB.m_vxCutOuts.size() || p_krA.m_vxSources.size() != p_krB.m_vxSources.size()) {
        return false;
    }
    for (size_t i = 0; i < p_krA.m_vxCutOuts.size(); ++i) {
        const YImage& krA = p_krA.m_vxCutOuts[i];
        const YImage& krB = p_krB.m_vxCutOuts[i];
        // An image without bytes skips memcmp, which must not be given a null pointer.
        if (krA.GetWidth() != krB.GetWidth() || krA.GetHeight() != krB.GetHeight() ||
            (krA.GetByteSize() > 0 && std::memcmp(krA.GetPixels(), krB.GetPixels(), krA.GetByteSize()) != 0)) {
            return false;
        }
    }
    for (size_t i = 0; i < p_krA.m_axLevelSizes.size(); ++i) {
        if (p_krA.m_axLevelSizes[i].x != p_krB.m_axLevelSizes[i].x ||
            p_krA.m_axLevelSizes[i].y != p_krB.m_axLevelSizes[i].y) {
            return false;
        }
    }
    return true;
}

void FuzzCardDefinitions(tlfuzz::CInput& p_rxIn)
{
    tlfuzz::WriteScratchFile("All_def.txt", p_rxIn.Rest(), p_rxIn.RestSize());
    cln::CCardBitmapMgr xMgr;
    xMgr.SetBasePath(YStr(FuzzCardFolder().c_str()));
    xMgr.SetCacheFolder(YStr(FuzzCardFolder().c_str()));
    // A cache left by an earlier input goes first, so the file read back below must come from this
    // pass.
    std::remove(xMgr.GetCachePath().c_str());
    if (!xMgr.LoadBlendSourcesFromDefFile(YStr("All_def.txt"))) {
        return;
    }
    std::vector<uint8_t> vBytes;
    YStr sPath;
    uint64_t iTime = 0;
    cln::SCardTables xRead;
    // The steps run in order and stop at the first failure: fetch the file, parse it, compare with
    // the manager's tables. Path and time are read but not compared.
    if (!cln::ReadCardCacheBytes(xMgr.GetCachePath(), vBytes) ||
        !cln::ReadCardCache(vBytes.data(), vBytes.size(), sPath, iTime, xRead) ||
        !SameTables(xRead, xMgr.GetTables())) {
        __builtin_trap();
    }
}

void FuzzCardCache(tlfuzz::CInput& p_rxIn)
{
    YStr sPath;
    uint64_t iTime = 0;
    cln::SCardTables xFirst;
    // Refusing the bytes is a valid outcome; only accepted ones have to survive the round trip.
    if (!cln::ReadCardCache(p_rxIn.Rest(), p_rxIn.RestSize(), sPath, iTime, xFirst)) {
        return;
    }
    CMemChannel xChannel;
    YArc xArc;
    xArc.OpenWrite(&xChannel);
    cln::WriteCardCache(xArc, sPath, iTime, xFirst);
    xArc.Close();
    cln::SCardTables xSecond;
    YStr sPath2;
    uint64_t iTime2 = 0;
    // The comparison is of values, not of bytes: time, path and tables must match.
    if (!cln::ReadCardCache(xChannel.GetData(), static_cast<size_t>(xChannel.GetSize()), sPath2, iTime2, xSecond) ||
        iTime2 != iTime || sPath2.Compare(sPath.c_str()) != 0 || !SameTables(xFirst, xSecond)) {
        __builtin_trap();
    }
}

// A manager per input: composed results are kept for its life.
void FuzzCardSources(cln::CCardBitmapMgr& p_rxMgr)
{
    p_rxMgr.SetBasePath(YStr(FuzzCardFolder().c_str()));
    p_rxMgr.AllocBlendSource(YStr("a"));
    p_rxMgr.AllocBlendSource(YStr("b"));
    // The rectangles lie within their pictures, 64 x 48 for a.tga and 16 x 8 for b.jpg, while the
    // first offset is negative on purpose of reaching left of the origin.
    p_rxMgr.DefineBlendSource(YStr("a"), 0, YStr("a.tga"), YRct(0, 0, 32, 24), YPnt(-3, 2));
    p_rxMgr.DefineBlendSource(YStr("a"), -1, YStr("a.tga"), YRct(8, 8, 40, 40), YPnt());
    p_rxMgr.DefineBlendSource(YStr("b"), 0, YStr("b.jpg"), YRct(0, 0, 16, 8), YPnt(20, 4));
    p_rxMgr.DefineBlendSource(YStr("b"), 1, YStr("a.tga"), YRct(0, 0, 64, 48), YPnt());
}

// A fill beyond this many pixels is left to the unit tests: the filters
// after it would take seconds per input.
bool FuzzCardSpecSmall(const std::string& p_krSpec)
{
    DynArray<YStr> vsTokens, vsWords;
    YStr(p_krSpec.c_str()).Split(vsTokens, ",;", true);
    for (const YStr& krToken : vsTokens) {
        krToken.Split(vsWords, " \t", true);
        // Each fill is judged alone by its fifth and sixth words: 256 by 256 gives 65536 and
        // passes, 257 by 256 gives 65792 and does not. One factor is widened first so the product
        // cannot overflow 32 bits.
        if (vsWords.NumEntries() == 6 && vsWords[0] == "fill" &&
            static_cast<int64_t>(YTextToInt32(vsWords[4].c_str())) * YTextToInt32(vsWords[5].c_str()) > 65536) {
            return false;
        }
    }
    return true;
}

void FuzzCardSpec(tlfuzz::CInput& p_rxIn)
{
    const std::string sSpec = p_rxIn.RestText();
    // The calls below take c_str(), which would end at an embedded zero byte and test a shorter
    // text than the input.
    if (sSpec.find('\0') != std::string::npos || !FuzzCardSpecSmall(sSpec)) {
        return;
    }
    cln::CCardBitmapMgr xMgr;
    FuzzCardSources(xMgr);
    YImage xCanvas;
    bool bFailed = false;
    // A refused specification is fine, but a composed one must have a positive size and pixels.
    if (xMgr.ComposeCanvas(YStr(sSpec.c_str()), xCanvas, bFailed) &&
        (xCanvas.GetWidth() <= 0 || xCanvas.GetHeight() <= 0 || xCanvas.GetPixels() == nullptr)) {
        __builtin_trap();
    }
    // The same text goes through the card path as well: a null card is allowed, a card without a
    // bitmap is not.
    const cln::CCardBitmap xCard = xMgr.GetBlendBitmap(YStr(sSpec.c_str()));
    if (!xCard.IsNull() && xCard.GetBitmap().IsNull()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    // Byte() takes the mode off the input, so the helpers' Rest() starts after it. A first byte of
    // 4 leaves 1 and tests the cache.
    switch (xIn.Byte() % 3) {
    case 0:
        FuzzCardDefinitions(xIn);
        break;
    case 1:
        FuzzCardCache(xIn);
        break;
    default:
        FuzzCardSpec(xIn);
        break;
    }
    return 0;
}
