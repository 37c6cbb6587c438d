/*
 * Connects each command channel with its table row and with an event tag made from the row's text,
 * and finds the channel again from a tag. Lookups by channel index the arrays directly, so the
 * rows must follow the order of the enum, which is checked at compile time. The tags are made
 * together once and then reused.
 */
#include "zem/zemCmdChannels.h"

#include <array>

namespace ZEM {

namespace {

// A new channel needs its row at the position of its enum value, and kiCmdChannelCount has to grow
// with it.
constexpr std::array<CCmdChannelInfo, kiCmdChannelCount> kxChannels = {{
    {ECmdChannel::SConnect, "SConnect", ECmdPeer::GameServer},
    {ECmdChannel::SGameCmd, "SGameCmd", ECmdPeer::GameServer},
    {ECmdChannel::SGObjCmd, "SGObjCmd", ECmdPeer::GameServer},
    {ECmdChannel::SIObjCmd, "SIObjCmd", ECmdPeer::GameServer},
    {ECmdChannel::SScapCmd, "SScapCmd", ECmdPeer::GameServer},
    {ECmdChannel::SFrstCmd, "SFrstCmd", ECmdPeer::GameServer},
    {ECmdChannel::SRegions, "SRegions", ECmdPeer::GameServer},
    {ECmdChannel::SFOW, "SFOW", ECmdPeer::GameServer},
    {ECmdChannel::SSeqEd, "SSeqEd", ECmdPeer::GameServer},
    {ECmdChannel::SUnTT, "SUnTT", ECmdPeer::GameServer},
    {ECmdChannel::SSound, "SSound", ECmdPeer::GameServer},
    {ECmdChannel::SAtmo, "SAtmo", ECmdPeer::GameServer},
    {ECmdChannel::LLaunch, "LLaunch", ECmdPeer::LocalData},
    {ECmdChannel::LSetting, "LSetting", ECmdPeer::LocalData},
    {ECmdChannel::LConnect, "LConnect", ECmdPeer::LocalData},
}};

constexpr bool RowsInEnumOrder()
{
    for (int32_t i = 0; i < kiCmdChannelCount; ++i) {
        // Swapping the first two rows would already fail at index 0 and stop the build.
        if (static_cast<int32_t>(kxChannels[i].m_eChannel) != i) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInEnumOrder(), "the table is indexed by ECmdChannel");

// Built on first use (the first builder of any channel); thread-safe by the
// language's rule for function-local statics.
const std::array<CEvtClass, kiCmdChannelCount>& Tags()
{
    static const std::array<CEvtClass, kiCmdChannelCount> s_xTags = [] {
        std::array<CEvtClass, kiCmdChannelCount> xTags;
        for (int32_t i = 0; i < kiCmdChannelCount; ++i) {
            xTags[i] = CEvtClass::MakeChannelTag(kxChannels[i].m_pkTag);
        }
        return xTags;
    }();
    return s_xTags;
}

}  // namespace

const CCmdChannelInfo& GetCmdChannelInfo(ECmdChannel p_eChannel)
{
    // The index isn't checked, so the argument must be a real channel and not a number cast from
    // outside.
    return kxChannels[static_cast<size_t>(p_eChannel)];
}

CEvtClass GetCmdChannelTag(ECmdChannel p_eChannel)
{
    return Tags()[static_cast<size_t>(p_eChannel)];
}

CEvtClass GetSGObjCmdTag()
{
    return GetCmdChannelTag(ECmdChannel::SGObjCmd);
}

bool FindCmdChannel(CEvtClass p_xTag, ECmdChannel& po_reChannel)
{
    // For an unknown tag the output argument stays untouched, so callers must look at the result
    // first.
    for (int32_t i = 0; i < kiCmdChannelCount; ++i) {
        if (Tags()[i] == p_xTag) {
            po_reChannel = kxChannels[i].m_eChannel;
            return true;
        }
    }
    return false;
}

}  // namespace ZEM
