#pragma once
// Restricts the process to the processors the settings choose for its role.
#include <cstdint>

class YConfig;

namespace ZEM {

constexpr int32_t kiProcessorRoleClient = 1;
constexpr int32_t kiProcessorRoleServer = 2;

// What the assignment reads and changes; a stand-in in tests.
class CProcessorEnv
{
public:
    virtual ~CProcessorEnv() = default;
    // An integer setting, 0 when missing; nothing is created.
    virtual int32_t ReadSetting(const char* p_pkKey) = 0;
    // False when the system refuses the mask; the processors stay as they were.
    virtual bool SetProcessMask(uint32_t p_iMask) = 0;
    virtual void SetIdealProcessor(int32_t p_iProcessor) = 0;
};

// The lowest processor set in both masks, -1 when none is.
int32_t PreferredProcessor(uint32_t p_iEnable, uint32_t p_iPrefer);

// Applies the role's processor mask (taken as unsigned 32 bits); the lowest
// processor also in the preferred mask becomes the calling thread's ideal
// processor. A mask of 0 or another role changes nothing.
void AssignProcessors(int32_t p_iRole, CProcessorEnv& p_rxEnv);
// Over the program's configuration and the running process. (Windows)
void AssignProcessors(int32_t p_iRole);

#if defined(_WIN32)
// The running process with the settings of the configuration.
class CProcessorEnvWin : public CProcessorEnv
{
public:
    explicit CProcessorEnvWin(YConfig& p_rxConfig) : m_rxConfig(p_rxConfig) {}
    int32_t ReadSetting(const char* p_pkKey) override;
    bool SetProcessMask(uint32_t p_iMask) override;
    void SetIdealProcessor(int32_t p_iProcessor) override;

private:
    YConfig& m_rxConfig;
};
#endif

}  // namespace ZEM
