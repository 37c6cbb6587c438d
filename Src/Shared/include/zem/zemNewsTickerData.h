/*
 * A plain value holder without methods or checks; a fresh one is a system message with sender -1
 * and the default time-out.
 */
#pragma once
// One message for the news ticker, as game messages carry it.
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

namespace ZEM {

enum ENewsTickerType : uint32_t
{
    NTT_Chat = 0,
    NTT_Attack = 1,
    NTT_Economy = 2,
    NTT_Diplomacy = 3,
    NTT_Story = 4,
    NTT_Info = 5,
    NTT_System = 6,
    NTT_DialogScene = 7,
    NTT_Quest_New = 8,
    NTT_Quest_Accomplished = 9,
    NTT_Quest_Unaccomplishable = 10,
    NTT_Gameplay = 11,
};

class CNewsTickerData
{
public:
    // In milliseconds, so 10 seconds.
    static constexpr int32_t kiDefaultTimeOutMs = 10000;

    // Held as a raw number, so values outside ENewsTickerType fit here too.
    uint32_t m_dwNTType = NTT_System;
    int32_t m_iSenderOwner = -1;
    YStr m_sMsg;
    int32_t m_iTimeOut = kiDefaultTimeOutMs;
    Vec3 m_vPos;
    YStr m_sUserData;
};

}  // namespace ZEM
