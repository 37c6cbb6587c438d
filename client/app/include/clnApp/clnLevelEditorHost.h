#pragma once
// What the level editor's script natives ("CLevelEditorWrap") reach of the
// application: the managers it owns, its data root and the switch back to
// the game mode. The application sets the one host at start-up; without a
// host the natives answer neutral values.
#include "yem/yStr.h"

namespace ZEM {
class CObjClassMgrBase;
}

namespace cln {

class CIdiObjMgrClient;

class ILevelEditorHost
{
public:
    virtual ~ILevelEditorHost() = default;

    virtual CIdiObjMgrClient* GetScriptIdiObjMgr() { return nullptr; }
    virtual ZEM::CObjClassMgrBase* GetScriptObjClassMgr() { return nullptr; }
    // The folder the data tree lies in ("/Data/..." follows).
    virtual YStr GetBaseFolder() const { return YStr(); }
    // A request: the next frame tick leaves the editor for the game mode.
    virtual void RequestGameMode() {}

    static void SetHost(ILevelEditorHost* p_pxHost) { ms_pxHost = p_pxHost; }
    static ILevelEditorHost* GetHost() { return ms_pxHost; }

private:
    static inline ILevelEditorHost* ms_pxHost = nullptr;
};

}  // namespace cln
