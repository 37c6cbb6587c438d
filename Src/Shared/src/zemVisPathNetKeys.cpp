/*
 * Packs and unpacks single position keys for the network's bit block, either in full or as small
 * steps from a running reference. Writer and reader must handle the same fields in the same order
 * with the same p_bFull and p_bSendZ, and each side carries its reference from one key to the
 * next.
 */
#include "zemVisPathNet.h"

#include <cmath>
#include <limits>

namespace ZEM {

namespace {

constexpr int32_t kiVisNetDiffBits = 8;
// The lowest step is -127 * 0.2 = -25.4 units, which is why longer steps are split before sending.
constexpr int32_t kiVisNetDiffMin = -127;
constexpr float kfVisNetDiffStep = 0.2f;

}  // namespace

bool VisNetSendsZ(uint32_t p_dwFlags)
{
    // On these paths the reader works out z itself from the ground height or the sea level, see
    // ApplyNetHeights.
    return (p_dwFlags & (VPF_ON_GROUND | VPF_ABOVE_SEA)) == 0;
}

int32_t VisNetToInt(float p_fValue, bool p_bRound)
{
    const float fValue = p_bRound ? std::nearbyint(p_fValue) : std::trunc(p_fValue);
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also ends
    // up here.
    if (!(fValue >= -2147483648.0f)) {
        return std::numeric_limits<int32_t>::min();
    }
    // 2147483648 is exact as a float while the largest int32 is not, so the limit is tested with
    // >=.
    if (fValue >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(fValue);
}

void WriteVisNetKey(CFixPacker& p_rxPacker, const CVisualisationPath::PosKey& p_krKey, uint16_t p_iBaseTicks,
                    bool p_bFull, bool p_bSendZ, Vec3& p_rvReference)
{
    uint16_t iTicks = static_cast<uint16_t>(p_krKey.m_iTicks - p_iBaseTicks);
    p_rxPacker.Raw(&iTicks, 16, __LINE__);
    if (p_bFull) {
        p_rvReference = p_krKey.m_vPos;
        p_rxPacker.Raw(&p_rvReference.x, 32, __LINE__);
        p_rxPacker.Raw(&p_rvReference.y, 32, __LINE__);
        if (p_bSendZ) {
            p_rxPacker.Raw(&p_rvReference.z, 32, __LINE__);
        }
        return;
    }
    Vec3 vDiff(p_krKey.m_vPos.x - p_rvReference.x, p_krKey.m_vPos.y - p_rvReference.y,
               p_krKey.m_vPos.z - p_rvReference.z);
    p_rxPacker.Float(vDiff.x, kiVisNetDiffMin, kiVisNetDiffBits, kfVisNetDiffStep, __LINE__, "vDiff.x");
    p_rxPacker.Float(vDiff.y, kiVisNetDiffMin, kiVisNetDiffBits, kfVisNetDiffStep, __LINE__, "vDiff.y");
    // The reference moves by the packed difference, not to the true position. What rounding left
    // over is thus part of the next difference and does not add up along the path.
    p_rvReference.x += vDiff.x;
    p_rvReference.y += vDiff.y;
    if (p_bSendZ) {
        p_rxPacker.Float(vDiff.z, kiVisNetDiffMin, kiVisNetDiffBits, kfVisNetDiffStep, __LINE__, "vDiff.z");
        p_rvReference.z += vDiff.z;
    }
}

void ReadVisNetKey(CFixPacker& p_rxPacker, CVisualisationPath::PosKey& po_rxKey, bool p_bFull, bool p_bSendZ,
                   Vec3& p_rvReference)
{
    p_rxPacker.Raw(&po_rxKey.m_iTicks, 16, __LINE__);
    if (p_bFull) {
        p_rvReference = Vec3();
        p_rxPacker.Raw(&p_rvReference.x, 32, __LINE__);
        p_rxPacker.Raw(&p_rvReference.y, 32, __LINE__);
        if (p_bSendZ) {
            p_rxPacker.Raw(&p_rvReference.z, 32, __LINE__);
        }
    } else {
        Vec3 vDiff;
        p_rxPacker.Float(vDiff.x, kiVisNetDiffMin, kiVisNetDiffBits, kfVisNetDiffStep, __LINE__, "vDiff.x");
        p_rxPacker.Float(vDiff.y, kiVisNetDiffMin, kiVisNetDiffBits, kfVisNetDiffStep, __LINE__, "vDiff.y");
        if (p_bSendZ) {
            p_rxPacker.Float(vDiff.z, kiVisNetDiffMin, kiVisNetDiffBits, kfVisNetDiffStep, __LINE__, "vDiff.z");
        }
        p_rvReference = Vec3(p_rvReference.x + vDiff.x, p_rvReference.y + vDiff.y, p_rvReference.z + vDiff.z);
    }
    // The key takes the rebuilt reference, which then serves as the base for the next difference.
    po_rxKey.m_vPos = p_rvReference;
}

}  // namespace ZEM
