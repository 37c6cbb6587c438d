#pragma once
// The fifteen channels that command messages travel on, one table for every
// builder, reader and receiver. A tag's first letter names the peer.
#include "yem/yEvtClass.h"

#include <cstdint>

namespace ZEM {

enum class ECmdPeer : uint8_t
{
    GameServer,  // tags beginning "S"
    LocalData,   // tags beginning "L"
};

enum class ECmdChannel : int32_t
{
    SConnect,  // link housekeeping: client id, hello, mode, shutdown
    SGameCmd,  // game flow, players, chat, settings, statistics
    SGObjCmd,  // game objects
    SIObjCmd,  // triggers
    SScapCmd,  // terrain
    SFrstCmd,  // forest
    SRegions,
    SFOW,      // fog of war
    SSeqEd,    // sequence editor
    SUnTT,     // tutorial and UI hints
    SSound,    // sound event table
    SAtmo,     // atmosphere sound
    LLaunch,   // server start and join
    LSetting,  // settings and user profiles
    LConnect,  // local link control
};

constexpr int32_t kiCmdChannelCount = 15;

struct CCmdChannelInfo
{
    ECmdChannel m_eChannel;
    const char* m_pkTag;
    ECmdPeer m_ePeer;
};

// Rows in ECmdChannel order.
const CCmdChannelInfo& GetCmdChannelInfo(ECmdChannel p_eChannel);

// The channel's 8-byte tag, built once from its literal and then copied.
CEvtClass GetCmdChannelTag(ECmdChannel p_eChannel);
CEvtClass GetSGObjCmdTag();

// The channel of a tag, compared as two 32-bit words; false for a tag that
// names none of the fifteen.
bool FindCmdChannel(CEvtClass p_xTag, ECmdChannel& po_reChannel);

}  // namespace ZEM
