#include "clnWorld/clnEffectSound.h"

#include "clnSound/clnSoundEventMgrClient.h"
#include "clnWorldLog.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace cln {

bool CEffectSoundEvents::Play3DSound(const YStr& p_krName, const Vec3& p_krvPos)
{
    if (!CSoundEventMgrClient::Exists()) {
        if (!m_bAbsentLogged) {
            m_bAbsentLogged = true;
            YLogHook::Log(kpkEffectChannel, kiLogInfo, "absent: the sound events (effect sounds are not played)");
        }
        return false;
    }
    // A missing effect sound is common and not worth a warning.
    return CSoundEventMgrClient::Get().Play3DSound(p_krName, p_krvPos, false) != -1;
}

}  // namespace cln
