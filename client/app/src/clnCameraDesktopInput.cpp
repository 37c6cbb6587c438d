#include "clnApp/clnCameraDesktopInput.h"

#include "wefa/wefaWindow.h"

namespace ZEM {

bool CameraDesktopHovered(const Weve::CWindow* p_pkHovered, const Weve::CWindow* p_pkDesktop)
{
    if (p_pkHovered == nullptr) {
        return false;
    }
    if (p_pkHovered == p_pkDesktop) {
        return true;
    }
    const uint32_t iFlags = p_pkHovered->GetFlags();
    const bool bTakesHits = (iFlags & Weve::WF_MsgHitTest) != 0;
    const bool bDisabled = (iFlags & (Weve::WF_Disabled | Weve::WF_ParentDisabled)) != 0;
    return !(bTakesHits && !bDisabled);
}

}  // namespace ZEM
