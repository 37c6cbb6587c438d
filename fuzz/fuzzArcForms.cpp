// The base library's archive forms: strings, arrays of numbers and of
// strings, string hash tables and images. What a form accepts must write
// back and read again to the same bytes.
#include "tlFuzzInput.h"
#include "yem/DynArrayArc.h"
#include "yem/yImage.h"
#include "yem/yStrHash.h"

#include <cstring>
#include <vector>

namespace {

template <class T>
void ArcFormDo(YArc& p_rxArc, T& p_rxValue)
{
    if constexpr (requires { p_rxValue.DoYArc(p_rxArc); }) {
        p_rxValue.DoYArc(p_rxArc);
    } else {
        DoYArc(p_rxArc, p_rxValue);
    }
}

template <class T>
std::vector<uint8_t> ArcFormWrite(T& p_rxValue)
{
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    ArcFormDo(xArc, p_rxValue);
    xArc.Close();
    return std::vector<uint8_t>(xOut.GetData(), xOut.GetData() + xOut.GetSize());
}

// Reads a value; an accepted one is written, read back and written again.
template <class T>
void ArcFormRoundTrip(const uint8_t* p_pkData, size_t p_iSize)
{
    T xValue{};
    tlfuzz::CArcInput xIn(p_pkData, p_iSize);
    ArcFormDo(xIn.Arc(), xValue);
    if (!xIn.Arc().IsOpen()) {
        return;
    }
    const std::vector<uint8_t> viFirst = ArcFormWrite(xValue);
    T xAgain{};
    tlfuzz::CArcInput xBack(viFirst.data(), viFirst.size());
    ArcFormDo(xBack.Arc(), xAgain);
    if (!xBack.Arc().IsOpen() || ArcFormWrite(xAgain) != viFirst) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iForm = xIn.Byte();
    const uint8_t* pkRest = xIn.Rest();
    const size_t iRest = xIn.RestSize();
    switch (iForm % 5) {
    case 0:
        ArcFormRoundTrip<YStr>(pkRest, iRest);
        break;
    case 1:
        ArcFormRoundTrip<DynArray<int32_t>>(pkRest, iRest);
        break;
    case 2:
        ArcFormRoundTrip<DynArray<YStr>>(pkRest, iRest);
        break;
    case 3:
        ArcFormRoundTrip<YStrIntHash>(pkRest, iRest);
        break;
    default:
        ArcFormRoundTrip<YImage>(pkRest, iRest);
        break;
    }
    return 0;
}
