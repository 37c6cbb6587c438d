#pragma once
// The scenario's message steps built with the shared game model's own
// command builders, so the peer speaks the real protocol.
#include "tlScenario.h"
#include "yem/yMsgBlock.h"

#include <string>

namespace tlpeer {

inline constexpr size_t kiScenarioMaxFileBytes = size_t{64} << 20;

// Builds the step's message; files it names are taken from p_krDataDir and
// may not leave it. False with the reason in po_rsError.
bool BuildScenarioMsg(const SScenarioStep& p_krStep, const std::string& p_krDataDir, CEvtPointer& po_rxMsg,
                      std::string& po_rsError);

}  // namespace tlpeer
