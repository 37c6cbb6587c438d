#pragma once
// The log channels scripts write to: "Zem.Client.ZSL.Game." (or
// "...Leveleditor.") and a module name the script chooses. Every new name
// takes a slot of the process's channel table and is saved with the user
// settings, so a run admits a bounded number of them; later modules share
// the mode's own channel with the module in brackets.
#include "yem/yStr.h"

#include <cstdint>
#include <set>
#include <string>

namespace cln {

class CScriptLogChannels
{
public:
    static constexpr int32_t kiMaxChannels = 64;

    // Letters, digits, '.', '_' and '-' stay; anything else becomes '_'.
    static YStr SanitizeModule(const YStr& p_krModule);
    // The channel for the module and the text to write on it: the text as
    // given, or "[module] text" on the mode's own channel once the table
    // of this run is full.
    void Resolve(bool p_bEditor, const YStr& p_krModule, const YStr& p_krText, YStr& po_rsChannel, YStr& po_rsText);
    // Forgets the admitted modules (a new run, tests).
    void Reset() { m_xAdmitted.clear(); }

private:
    std::set<std::string> m_xAdmitted;
};

}  // namespace cln
