#pragma once
// The native types behind the client batch's sound classes, the minimap and
// its markers.
#include "clnSound/clnSoundEventMgrClient.h"
#include "clnSound/clnSoundMgrCln.h"
#include "clnWorld/clnMiniMap.h"
#include "clnWorld/clnMiniMapMarker.h"
#include "zsl/zslBindCall.h"

#include <cstdint>

namespace bnd {

// A sound handle as scripts hold it: -1 is no sound.
struct CSoundHandle
{
    int32_t m_iHandle = -1;
};

}  // namespace bnd

// Wrappers of a marker report VM error 4 once the minimap destroyed it.
template <>
struct CZslNativeLife<cln::CMiniMapMarkerInt>
{
    static CClassInstance::CLifePtr Of(const cln::CMiniMapMarkerInt* p_pkMarker)
    {
        return p_pkMarker->m_xScriptLife.Get();
    }
};
