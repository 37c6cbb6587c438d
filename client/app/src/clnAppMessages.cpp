#include "clnAppMessages.h"

#include "yem/yArc.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"

#include <algorithm>
#include <cstdint>

namespace cln {

namespace {

constexpr int16_t kiAppMsgSGameCmd29 = 29;
constexpr int16_t kiAppMsgSGameCmd31 = 31;
constexpr int32_t kiAppMsgMaxTextChars = 255;

bool AppMsgNoArgs(CEvtPointer& po_rxOut, ZEM::ECmdChannel p_eChannel, int16_t p_iCmd)
{
    return ZEM::BuildCmdNoArgs(po_rxOut, ZEM::GetCmdChannelTag(p_eChannel), p_iCmd);
}

}  // namespace

bool BuildLSetting1(CEvtPointer& po_rxOut)
{
    return AppMsgNoArgs(po_rxOut, ZEM::ECmdChannel::LSetting, 1);
}

bool BuildLLaunch4(CEvtPointer& po_rxOut)
{
    return AppMsgNoArgs(po_rxOut, ZEM::ECmdChannel::LLaunch, 4);
}

bool BuildLLaunch3(CEvtPointer& po_rxOut)
{
    return AppMsgNoArgs(po_rxOut, ZEM::ECmdChannel::LLaunch, 3);
}

bool BuildLConnect4(CEvtPointer& po_rxOut)
{
    return AppMsgNoArgs(po_rxOut, ZEM::ECmdChannel::LConnect, 4);
}

bool BuildSGameCmd29(CEvtPointer& po_rxOut)
{
    return AppMsgNoArgs(po_rxOut, ZEM::ECmdChannel::SGameCmd, kiAppMsgSGameCmd29);
}

bool BuildSGameCmd31(CEvtPointer& po_rxOut, const YStr& p_krText)
{
    const int32_t iChars = std::min(p_krText.GetLength(), kiAppMsgMaxTextChars);
    return ZEM::BuildCmd(po_rxOut, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), kiAppMsgSGameCmd31,
                         [&](YArc& p_rxArc) {
                             uint8_t iLength = static_cast<uint8_t>(iChars);
                             DoYArc(p_rxArc, iLength);
                             // A writing archive only reads the characters.
                             p_rxArc.DoData(const_cast<char*>(p_krText.c_str()), static_cast<uint32_t>(iChars));
                             char cZero = 0;
                             p_rxArc.DoData(&cZero, 1);
                         });
}

CEvtClass GetTagSScapCmd()
{
    return ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SScapCmd);
}

CEvtClass GetTagSFrstCmd()
{
    return ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SFrstCmd);
}

CEvtClass GetTagSSound()
{
    return ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SSound);
}

CEvtClass GetTagSFOW()
{
    return ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SFOW);
}

CEvtClass GetTagSSeqEd()
{
    return ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SSeqEd);
}

CEvtClass GetTagSUnTT()
{
    return ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SUnTT);
}

CEvtClass GetTagLLaunch()
{
    return ZEM::GetCmdChannelTag(ZEM::ECmdChannel::LLaunch);
}

CEvtClass GetTagLSetting()
{
    return ZEM::GetCmdChannelTag(ZEM::ECmdChannel::LSetting);
}

}  // namespace cln
