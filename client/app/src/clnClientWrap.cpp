// The process-wide pointers behind the script class "CClientWrap".
#include "clnApp/clnClientWrap.h"

namespace cln {

YStr CClientWrap::ScriptLogChannel(const YStr& p_krModule)
{
    const bool bEditor = ms_pxCurrent != nullptr && ms_pxCurrent->GetModeKind() == CClient::kiKindLevelEditor;
    return YStr(bEditor ? "Zem.Client.ZSL.Leveleditor." : "Zem.Client.ZSL.Game.") + p_krModule;
}

}  // namespace cln
