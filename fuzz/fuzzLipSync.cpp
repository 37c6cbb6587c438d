// Lip-sync timing archives and "LipSyncSetup" nodes. The input: a mode byte,
// then the data. Even modes read the bytes as a timing archive, write what
// was accepted and read it again, which must give the same bytes; odd modes
// read them as property-database text and build a line's face tracks from
// the description read.
#include "tlFuzzInput.h"
#include "veskLogic/veskAnimCtrl.h"
#include "veskLogic/veskFaceAnimBuilder.h"
#include "veskLogic/veskLipSyncDesc.h"
#include "veskLogic/veskLipSyncTiming.h"
#include "yem/yPropDB.h"

#include <vector>

namespace {

// A 3 s line at 2 s whose expression changes every 0.7 s through all of
// them and none.
class CFuzzAnalyzer : public Vesk::CFaceAnalyzer
{
public:
    double GetStartTime() override { return 2.0; }
    float GetLength() override { return 3.0f; }
    int32_t GetExpressionAt(double p_fTime) override { return static_cast<int32_t>(p_fTime / 0.7) % 10 - 1; }
};

class CFuzzAnimSet : public Vesk::IFaceAnimSet
{
public:
    int32_t NumAnims() const override { return m_iCount; }
    bool AddAnim(const Vesk::CGFXAnimBinding*) override { return ++m_iCount > 0; }

    int32_t m_iCount = 0;
};

std::vector<uint8_t> LipSyncWrite(Vesk::CLipSyncTiming& p_rxTiming)
{
    std::vector<uint8_t> viBytes;
    CMemChannel xChannel;
    YArc xArc;
    xArc.OpenWrite(&xChannel);
    p_rxTiming.DoYArc(xArc);
    xArc.Close();
    const uint8_t* pkData = xChannel.GetData();
    return std::vector<uint8_t>(pkData, pkData + xChannel.GetSize());
}

void FuzzTiming(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CArcInput xIn(p_pkData, p_iSize);
    Vesk::CLipSyncTiming xTiming;
    xTiming.DoYArc(xIn.Arc());
    if (!xIn.Arc().IsOpen()) {
        if (xTiming.m_iUnitsPerSecond != 0 || xTiming.m_vxEntries.NumEntries() != 0) {
            __builtin_trap();  // a refused form leaves the timing empty
        }
        return;
    }
    const std::vector<uint8_t> viFirst = LipSyncWrite(xTiming);
    tlfuzz::CArcInput xAgain(viFirst.data(), viFirst.size());
    Vesk::CLipSyncTiming xRead;
    xRead.DoYArc(xAgain.Arc());
    if (!xAgain.Arc().IsOpen() || LipSyncWrite(xRead) != viFirst) {
        __builtin_trap();
    }
    Vesk::LipSyncDesc xDesc;
    for (int32_t i = 0; i < Vesk::LipSyncDesc::kiNumPhonemes; i += 3) {
        xDesc.m_axPhonemes[i].m_iFrame = i;
    }
    CFuzzAnalyzer xAnalyzer;
    CFuzzAnimSet xSet;
    Vesk::CAnimCtrl xCtrl;
    Vesk::CFaceAnimBuilder(&xDesc, &xAnalyzer).BuildLipSync(xCtrl, xSet, nullptr, xRead, 0.5f);
}

void FuzzSetup(const tlfuzz::CInput& p_krIn)
{
    CPropDB xDB;
    if (!xDB.LoadFromString(p_krIn.RestText().c_str()).IsOk()) {
        return;
    }
    Vesk::LipSyncDesc xDesc;
    xDesc.ReadPropDB(*xDB.GetRoot());
    CFuzzAnalyzer xAnalyzer;
    CFuzzAnimSet xSet;
    Vesk::CAnimCtrl xCtrl;
    Vesk::CFaceAnimBuilder xBuilder(&xDesc, &xAnalyzer);
    xBuilder.BuildExpressions(xCtrl, xSet, nullptr);
    xBuilder.BuildRandoms(xCtrl, xSet, nullptr);
    if (xSet.m_iCount != xCtrl.GetBlendTrackCount()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    if ((xIn.Byte() & 1) == 0) {
        FuzzTiming(xIn.Rest(), xIn.RestSize());
    } else {
        FuzzSetup(xIn);
    }
    return 0;
}
