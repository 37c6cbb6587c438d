/*
 * Sorts messages into mouse and other kinds, and builds messages of two integer words, with a
 * sender behind them if wanted; writer and reader of the sender share one offset.
 */
#include "wefa/wefaWindowMsg.h"

#include <cstring>

namespace Weve {

// A class listed here must carry a position in word A, since FindMessageTarget unpacks one for the
// hit test.
bool WefaIsMouseMessage(CEvtClass p_xId)
{
    using namespace UIMsg;
    return p_xId == sMMove || p_xId == sMLDown || p_xId == sMRDown || p_xId == sMMDown || p_xId == sMLUp ||
           p_xId == sMRUp || p_xId == sMMUp || p_xId == sMLDbl || p_xId == sMRDbl || p_xId == sMMDbl;
}

bool WefaIsButtonUpMessage(CEvtClass p_xId)
{
    return p_xId == UIMsg::sMLUp || p_xId == UIMsg::sMRUp || p_xId == UIMsg::sMMUp;
}

CEvtPointer WefaMakeMessage(CEvtClass p_xId, int32_t p_iWordA, int32_t p_iWordB)
{
    return CEvtPointer(AllocMessageInts(p_xId, p_iWordA, p_iWordB, 0));
}

namespace {
// The sender follows two words of 4 bytes, at payload bytes 8 to 11.
constexpr uint32_t kiSenderOffset = 8;
}

CEvtPointer WefaMakeSenderMessage(CEvtClass p_xId, uint32_t p_iSender, int32_t p_iWordA, int32_t p_iWordB)
{
    CEvtPointer xMsg(AllocMessage(p_xId, CMsgBlock::kiHeaderBytes + kiSenderOffset + sizeof(uint32_t), 0));
    if (xMsg) {
        xMsg->SetInt(0, p_iWordA);
        xMsg->SetInt(1, p_iWordB);
        std::memcpy(xMsg->GetPayload() + kiSenderOffset, &p_iSender, sizeof(p_iSender));
    }
    return xMsg;
}

uint32_t WefaSender(const CEvtPointer& p_krMsg)
{
    uint32_t iSender = 0;
    // A null message, or one too short to hold a sender, gives 0.
    if (p_krMsg && p_krMsg->GetPayloadSize() >= kiSenderOffset + sizeof(iSender)) {
        std::memcpy(&iSender, p_krMsg->GetPayload() + kiSenderOffset, sizeof(iSender));
    }
    return iSender;
}

}  // namespace Weve
