#pragma once
// The material manager's record of object materials already resolved, by
// bank and definition, and the face through which object descriptions ask
// it for materials. Kept in the render core so that the manager owns it and
// the registry's reset can empty it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vesk {

// What the render core's material manager does for object materials.
class IObjMaterialSource
{
public:
    virtual ~IObjMaterialSource() = default;
    virtual uint16_t FindOrCreateMaterial(const char* p_pkTexture, const char* p_pkTexture2, const char* p_pkTexture3,
                                          uint32_t p_iFlags, uint32_t p_iSecond) = 0;
};

// Resolved ids by bank and definition: plain, additive, pre-multiplied;
// 0xFFFF not yet resolved. Emptied when the registry resets.
class CObjMaterialCache
{
public:
    static constexpr uint16_t kiUnresolved = 0xFFFF;
    enum EForm
    {
        kPlain,
        kAdditive,
        kPremultiplied
    };
    uint16_t& Slot(uint32_t p_iBank, int32_t p_iDef, EForm p_eForm);
    void Reset() { m_vvxBanks.clear(); }
    std::size_t NumBanks() const { return m_vvxBanks.size(); }

private:
    std::vector<std::vector<std::array<uint16_t, 3>>> m_vvxBanks;
};

}  // namespace Vesk
