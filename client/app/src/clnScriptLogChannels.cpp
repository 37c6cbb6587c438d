// The bounded set of script log channels.
#include "clnApp/clnScriptLogChannels.h"

namespace cln {

namespace {

// Tests single bytes, so a character of several bytes becomes several underscores in
// SanitizeModule.
bool ScriptLogNameChar(char p_cChar)
{
    return (p_cChar >= 'a' && p_cChar <= 'z') || (p_cChar >= 'A' && p_cChar <= 'Z') ||
           (p_cChar >= '0' && p_cChar <= '9') || p_cChar == '.' || p_cChar == '_' || p_cChar == '-';
}

}  // namespace

YStr CScriptLogChannels::SanitizeModule(const YStr& p_krModule)
{
    std::string sName(p_krModule.c_str());
    for (char& rcChar : sName) {
        if (!ScriptLogNameChar(rcChar)) {
            rcChar = '_';
        }
    }
    return YStr(sName.c_str());
}

// Gives each module its own channel until kiMaxChannels are admitted. In the game, module
// "ui/main" gets "Zem.Client.ZSL.Game.ui_main".
void CScriptLogChannels::Resolve(bool p_bEditor, const YStr& p_krModule, const YStr& p_krText, YStr& po_rsChannel,
                                 YStr& po_rsText)
{
    const YStr sBase(p_bEditor ? "Zem.Client.ZSL.Leveleditor" : "Zem.Client.ZSL.Game");
    const YStr sModule = SanitizeModule(p_krModule);
    const YStr sChannel = sBase + "." + sModule;
    const std::string sKey(sChannel.c_str());
    const bool bKnown = m_xAdmitted.count(sKey) != 0;
    // A channel admitted earlier keeps working when the set is full; only new names are turned
    // away.
    if (bKnown || static_cast<int32_t>(m_xAdmitted.size()) < kiMaxChannels) {
        if (!bKnown) {
            m_xAdmitted.insert(sKey);
        }
        po_rsChannel = sChannel;
        po_rsText = p_krText;
        return;
    }
    // The overflow shares the base channel, with the module in front of the text: "[ui_main]
    // text".
    po_rsChannel = sBase;
    po_rsText = YStr("[") + sModule + "] " + p_krText;
}

}  // namespace cln
