#pragma once
// The 14- and 18-byte key records that the archive form and the network
// form's rotation keys share.
#include "zem/zemLog.h"
#include "zem/zemVisPath.h"

#include "yem/yArc.h"
#include "yem/yLog.h"

namespace ZEM {

inline constexpr const char* kpkVisPathChannel = "Zem.Shared.VisualizationPath";

void DoVisPathKey(YArc& p_rxArc, CVisualisationPath::PosKey& p_rxKey);
void DoVisPathKey(YArc& p_rxArc, CVisualisationPath::RotKey& p_rxKey);

// A u32 count, then the keys. Reading refuses a count above
// CVisualisationPath::kiMaxReadKeys and grows the array only as the keys
// arrive, so a damaged count costs no more than the bytes that are there.
// The direction is the caller's, fixed before the form began. True when
// the archive is still open at the end.
template <class K>
bool DoVisPathKeys(YArc& p_rxArc, DynArray<K>& p_rxKeys, bool p_bReading)
{
    uint32_t dwCount = static_cast<uint32_t>(p_rxKeys.NumEntries());
    ::DoYArc(p_rxArc, dwCount);
    if (!p_bReading) {
        for (K& rxKey : p_rxKeys) {
            DoVisPathKey(p_rxArc, rxKey);
        }
        return p_rxArc.IsOpen();
    }
    if (!p_rxArc.IsOpen() || dwCount > static_cast<uint32_t>(CVisualisationPath::kiMaxReadKeys)) {
        LogPrint(kpkVisPathChannel, kiLogError, "vis path: key count %u refused", dwCount);
        p_rxArc.Drop();
        return false;
    }
    const int32_t iCount = static_cast<int32_t>(dwCount);
    p_rxKeys.Clear();
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        if (i == p_rxKeys.NumEntries()) {
            p_rxKeys.NewEntries(YArc::GrowStep(i, iCount, sizeof(K)));
        }
        DoVisPathKey(p_rxArc, p_rxKeys[i]);
    }
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    p_rxKeys.SetArraySize(iCount);
    return true;
}

}  // namespace ZEM
