#pragma once
// IMsgReceiver: a message channel owned by a manager that the router hands
// messages to by tag.
#include "yem/yMsgBlock.h"

class CConnection;

namespace cln {

class IMsgReceiver
{
public:
    virtual ~IMsgReceiver() = default;

    virtual bool HandleMsg(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) = 0;
};

}  // namespace cln
