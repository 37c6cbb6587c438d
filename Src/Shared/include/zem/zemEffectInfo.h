#pragma once
// CEffectInfo: one effect description: the effect script class to start,
// the animation and frame it belongs to, and its parameters. Graphic-set
// files carry them as effect records (CGfxObjDef).
#include "yem/yStr.h"
#include "zem/zemGfxMgrBase.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ZEM {

struct CEffectInfo
{
    // The graphic-set index in the high 16 bits, the entry in the low 16.
    int32_t m_iAnimID = 0;
    uint16_t m_wEventIndex = 0;
    YStr m_sEffectClass;
    int32_t m_iFrame = 0;
    std::vector<std::pair<YStr, YStr>> m_axParams;

    static CEffectInfo FromGfxRecord(const CGfxObjDef& p_krRecord)
    {
        CEffectInfo xInfo;
        xInfo.m_iAnimID = p_krRecord.m_iValueA;
        xInfo.m_wEventIndex = static_cast<uint16_t>(p_krRecord.m_iValueB);
        xInfo.m_sEffectClass = p_krRecord.m_sText;
        xInfo.m_iFrame = p_krRecord.m_iValueC;
        xInfo.m_axParams = p_krRecord.m_axAttribs;
        return xInfo;
    }
};

}  // namespace ZEM
