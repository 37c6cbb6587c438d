#include "zemQuest.h"

namespace ZEM {

CGuid CQuest::NewGuid()
{
    CGuid xGuid;
    if (!xGuid.Generate()) {
        return CGuid();
    }
    return xGuid;
}

CQuest* CQuestMgr::NewQuestRef()
{
    return NewQuestRef(CQuest::NewGuid());
}

}  // namespace ZEM
