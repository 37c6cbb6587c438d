#pragma once
// The scape manager's replies go the way of every game command.
#include "clnApp/clnGameCmdHandler.h"
#include "clnObjects/clnScapeMgrCln.h"

namespace cln {

class CScapeHostSender final : public IScapeCmdSender
{
public:
    explicit CScapeHostSender(IGameCmdHost& p_rxHost) : m_rxHost(p_rxHost) {}
    bool SendToServer(const CEvtPointer& p_krMsg) override { return m_rxHost.SendToServer(p_krMsg); }

private:
    IGameCmdHost& m_rxHost;
};

}  // namespace cln
