/*
 * Streams a path through an archive in a fixed order: version, flags, start, end, position keys,
 * rotation keys. The same DoYArc calls read or write depending on the archive's direction, so a
 * change of order or type here changes the stored form.
 */
#include "zemVisPathKeys.h"

#include "zem/zemVisPath.h"

#include "yem/yArc.h"

namespace ZEM {

void DoVisPathKey(YArc& p_rxArc, CVisualisationPath::PosKey& p_rxKey)
{
    DoYArc(p_rxArc, p_rxKey.m_iTicks);
    DoYArc(p_rxArc, p_rxKey.m_vPos.x);
    DoYArc(p_rxArc, p_rxKey.m_vPos.y);
    DoYArc(p_rxArc, p_rxKey.m_vPos.z);
}

void DoVisPathKey(YArc& p_rxArc, CVisualisationPath::RotKey& p_rxKey)
{
    DoYArc(p_rxArc, p_rxKey.m_iTicks);
    DoYArc(p_rxArc, p_rxKey.m_xRot.x);
    DoYArc(p_rxArc, p_rxKey.m_xRot.y);
    DoYArc(p_rxArc, p_rxKey.m_xRot.z);
    DoYArc(p_rxArc, p_rxKey.m_xRot.w);
}

void CVisualisationPath::DoYArc(YArc& p_rxArc)
{
    if (!p_rxArc.Reading()) {
        // The :: is needed because the member DoYArc hides the free functions of that name.
        uint32_t dwVersion = 1;
        ::DoYArc(p_rxArc, dwVersion);
        ::DoYArc(p_rxArc, m_dwFlags);
        ::DoYArc(p_rxArc, m_fStart);
        ::DoYArc(p_rxArc, m_fEnd);
        DoVisPathKeys(p_rxArc, m_vxPosKeys, false);
        DoVisPathKeys(p_rxArc, m_vxRotKeys, false);
        return;
    }
    // Taken over only when the whole form arrived.
    CVisualisationPath xRead;
    uint32_t dwVersion = 0;
    ::DoYArc(p_rxArc, dwVersion);
    ::DoYArc(p_rxArc, xRead.m_dwFlags);
    ::DoYArc(p_rxArc, xRead.m_fStart);
    ::DoYArc(p_rxArc, xRead.m_fEnd);
    // If the position keys fail, the rotation keys aren't tried, and this path keeps its old
    // content.
    if (DoVisPathKeys(p_rxArc, xRead.m_vxPosKeys, true) && DoVisPathKeys(p_rxArc, xRead.m_vxRotKeys, true)) {
        *this = xRead;
        InvalidateCaches();
    }
}

}  // namespace ZEM
