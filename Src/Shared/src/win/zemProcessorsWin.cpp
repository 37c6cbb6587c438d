/*
 * Applies processor settings from YConfig to the current process and the calling thread.
 */
#include "zem/zemProcessors.h"

#include "yem/yConfig.h"

#include <windows.h>

namespace ZEM {

int32_t CProcessorEnvWin::ReadSetting(const char* p_pkKey)
{
    return m_rxConfig.GetI(p_pkKey, 0);
}

bool CProcessorEnvWin::SetProcessMask(uint32_t p_iMask)
{
    // The mask has 32 bits, so it can name processors 0 to 31.
    return SetProcessAffinityMask(GetCurrentProcess(), static_cast<DWORD_PTR>(p_iMask)) != FALSE;
}

void CProcessorEnvWin::SetIdealProcessor(int32_t p_iProcessor)
{
    SetThreadIdealProcessor(GetCurrentThread(), static_cast<DWORD>(p_iProcessor));
}

void AssignProcessors(int32_t p_iRole)
{
    CProcessorEnvWin xEnv(YConfig::GetGlobal());
    // The second argument selects the overload that takes an environment, so this does not call
    // itself.
    AssignProcessors(p_iRole, xEnv);
}

}  // namespace ZEM
