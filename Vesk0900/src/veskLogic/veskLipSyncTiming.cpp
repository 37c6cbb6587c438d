/*
 * Stores and loads timed phoneme weights through an archive, with the same DoYArc methods serving
 * both directions. Checks run only when reading: phonemes out of range are removed, and a bad unit
 * rate or a failed archive empties the whole timing, so no half-read data remains.
 */
#include "veskLogic/veskLipSyncTiming.h"

#include "veskLogic/veskLipSyncDesc.h"
#include "yem/DynArrayArc.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Vesk {

void CLipSyncTiming::SKey::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_iPhoneme);
    ::DoYArc(p_rxArc, m_fWeight);
}

void CLipSyncTiming::SEntry::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_iTime);
    ::DoYArc(p_rxArc, m_vxKeys);
    if (!p_rxArc.Reading()) {
        return;
    }
    // Keys of phonemes the description has no entry for are dropped.
    int32_t iKept = 0;
    // Compacts in place: iKept never passes i, so no unread key is overwritten. If the second of
    // three keys is dropped, the third moves to index 1.
    for (int32_t i = 0; i < m_vxKeys.NumEntries(); ++i) {
        const SKey xKey = m_vxKeys[i];
        if (xKey.m_iPhoneme >= 0 && xKey.m_iPhoneme < LipSyncDesc::kiNumPhonemes) {
            m_vxKeys[iKept++] = xKey;
        }
    }
    m_vxKeys.SetArraySize(iKept);
}

void CLipSyncTiming::Clear()
{
    m_iUnitsPerSecond = 0;
    m_vxEntries.Clear();
}

void CLipSyncTiming::DoYArc(YArc& p_rxArc)
{
    p_rxArc.SetVersion(0);
    const bool bReading = p_rxArc.Reading();
    ::DoYArc(p_rxArc, m_iUnitsPerSecond);
    if (bReading && m_iUnitsPerSecond <= 0) {
        YLogHook::Log("VeskLogic.AudioTiming", kiLogWarn, "Lip-sync timing refused: %d units per second",
                      m_iUnitsPerSecond);
        p_rxArc.Drop();
    }
    ::DoYArc(p_rxArc, m_vxEntries);
    if (bReading && !p_rxArc.IsOpen()) {
        // A bad unit rate has already been logged above, so only other failures are reported here.
        if (m_iUnitsPerSecond > 0) {
            YLogHook::Log("VeskLogic.AudioTiming", kiLogWarn, "Lip-sync timing refused: the form is damaged");
        }
        Clear();
    }
}

}  // namespace Vesk
