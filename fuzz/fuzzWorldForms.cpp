// The world's archive forms from maps, saved games and the server: the
// visualisation paths (file and network forms, the part updates), regions
// and sub-regions, the trigger manager (with and without key managers),
// sound events, quests and the animation controller's network form. The first byte picks the form; whatever was read
// is written back and read again.
#include "tlFuzzInput.h"
#include "tlFuzzModel.h"
#include "zem/zemAnimCtrlNet.h"
#include "zem/zemRegionBase.h"
#include "zem/zemVisPath.h"
#include "zem/zemQuest.h"
#include "zem/zemSoundEvent.h"
#include "zem/zemTriggerDescMgr.h"

namespace {

class CWorldFuzzHeights : public ZEM::IVisPathHeights
{
public:
    float GetGroundHeight(float p_fX, float p_fY) const override { return (p_fX - p_fY) * 0.01f; }
    float GetSeaLevel() const override { return 2.0f; }
};

// Writes the object's form and reads it into a fresh one.
template <typename T, typename TDo>
void WorldRewrite(T& p_rxRead, TDo p_fnDo)
{
    CMemChannel xOut;
    YArc xWrite;
    xWrite.OpenWrite(&xOut);
    p_fnDo(p_rxRead, xWrite);
    xWrite.Close();
    tlfuzz::CArcInput xBack(static_cast<const uint8_t*>(xOut.GetData()), static_cast<size_t>(xOut.GetSize()));
    T xAgain;
    p_fnDo(xAgain, xBack.Arc());
}

void WorldVisPath(uint8_t p_iForm, tlfuzz::CArcInput& p_rxIn)
{
    const CWorldFuzzHeights xHeights;
    ZEM::CVisualisationPath xPath;
    switch (p_iForm % 3) {
    case 0:
        xPath.DoYArc(p_rxIn.Arc());
        WorldRewrite(xPath, [](ZEM::CVisualisationPath& p_rx, YArc& p_rxArc) { p_rx.DoYArc(p_rxArc); });
        break;
    case 1:
        xPath.DoYArcNetwork(p_rxIn.Arc(), &xHeights, 10.0);
        WorldRewrite(xPath,
                     [](ZEM::CVisualisationPath& p_rx, YArc& p_rxArc) { p_rx.DoYArcNetwork(p_rxArc, nullptr, 10.0); });
        break;
    default: {
        ZEM::CVisualisationPath::CPartUpdate xUpdate(xPath);
        xUpdate.DoYArcNetwork(p_rxIn.Arc(), 10.0);
        break;
    }
    }
    xPath.FindRotSegment(5.0);
}

void WorldRegion(uint8_t p_iForm, tlfuzz::CArcInput& p_rxIn)
{
    if ((p_iForm & 1) == 0) {
        ZEM::CRegionBase xRegion;
        xRegion.DoYArc(p_rxIn.Arc());
        WorldRewrite(xRegion, [](ZEM::CRegionBase& p_rx, YArc& p_rxArc) { p_rx.DoYArc(p_rxArc); });
        return;
    }
    ZEM::CSubRegion xSub;
    xSub.DoYArc(p_rxIn.Arc());
    WorldRewrite(xSub, [](ZEM::CSubRegion& p_rx, YArc& p_rxArc) { p_rx.DoYArc(p_rxArc); });
}

void WorldTriggers(uint8_t p_iForm, tlfuzz::CArcInput& p_rxIn)
{
    ZEM::CTriggerDescMgr xMgr;
    if ((p_iForm & 1) == 0) {
        xMgr.DoYArc(p_rxIn.Arc());
    } else {
        xMgr.DoYArcWithKeys(p_rxIn.Arc(), p_rxIn.Channel().GetSize());
    }
    CMemChannel xOut;
    YArc xWrite;
    xWrite.OpenWrite(&xOut);
    xMgr.DoYArcWithKeys(xWrite);
}

void WorldSoundEvent(tlfuzz::CArcInput& p_rxIn)
{
    ZEM::CSoundEvent xEvent;
    xEvent.DoYArc(p_rxIn.Arc());
    WorldRewrite(xEvent, [](ZEM::CSoundEvent& p_rx, YArc& p_rxArc) { p_rx.DoYArc(p_rxArc); });
}

void WorldQuest(tlfuzz::CArcInput& p_rxIn)
{
    ZEM::CQuest xQuest;
    xQuest.DoYArc(p_rxIn.Arc());
    WorldRewrite(xQuest, [](ZEM::CQuest& p_rx, YArc& p_rxArc) { p_rx.DoYArc(p_rxArc); });
}

// What was taken writes back and reads again; the server's step then runs.
void WorldAnimCtrl(tlfuzz::CArcInput& p_rxIn)
{
    Vesk::CAnimCtrl xCtrl;
    if (!ZEM::DoAnimCtrlNetwork(p_rxIn.Arc(), xCtrl, 50.0)) {
        return;
    }
    WorldRewrite(xCtrl, [](Vesk::CAnimCtrl& p_rx, YArc& p_rxArc) { ZEM::DoAnimCtrlNetwork(p_rxArc, p_rx, 50.0); });
    ZEM::ValidateAnimCtrl(xCtrl, 60.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iFamily = xIn.Byte();
    const uint8_t iForm = xIn.Byte();
    tlfuzz::CArcInput xArc(xIn.Rest(), xIn.RestSize());
    switch (iFamily % 6) {
    case 0:
        WorldVisPath(iForm, xArc);
        break;
    case 1:
        WorldRegion(iForm, xArc);
        break;
    case 2:
        WorldTriggers(iForm, xArc);
        break;
    case 3:
        WorldSoundEvent(xArc);
        break;
    case 4:
        WorldQuest(xArc);
        break;
    default:
        WorldAnimCtrl(xArc);
        break;
    }
    return 0;
}
