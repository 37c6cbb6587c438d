#include "wefa/wefaWindowMsg.h"

namespace Weve {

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

}  // namespace Weve
