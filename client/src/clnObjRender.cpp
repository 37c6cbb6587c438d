// CObjMgr::Render: the manager's frame render.
#include "clnObjMgr.h"

void CObjMgr::Render()
{
}
