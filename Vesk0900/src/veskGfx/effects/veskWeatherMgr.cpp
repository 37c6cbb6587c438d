/*
 * Keeps blocks of snow or rain cells around the camera and moves them with wind, gravity and a
 * slow sway. OnInit sets up the textures, the turbulence and the blocks; the setters then change
 * type, intensity or wind and recompute what the blocks derive from them. An enabled frame goes
 * through Simulate, which steps the turbulence, lists unoccupied grid spots in view, frees cells
 * that left it, hands spots to free cells and moves the cells in use. Placement has to come before
 * culling, since it stores the eye and side planes that culling reads. Without a view, just
 * turbulence and motion run.
 */
#include "veskGfx/effects/veskWeatherMgr.h"

#include "veskCore/veskClock.h"
#include "veskCore/veskConfig.h"
#include "veskGfx/effects/veskColorTable.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPropDB.h"
#include "yem/yRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vesk {

namespace {

constexpr double kdWeatherPi = 3.14159265358979323846;
// Times the cell size of 64 this is a radius of 45.44. PlaceBlock and Cull share it, so a spot
// accepted by one is not thrown out by the other's side-plane test for the same view.
constexpr float kfVisibleSlack = 0.71f;
// Squared: a used cell nearer than 16 to a grid spot occupies it.
constexpr float kfOccupiedDist2 = 256.0f;
constexpr float kfFarDist2 = CWeatherManager::kfRange * CWeatherManager::kfRange;
constexpr int32_t kiFlakeSpan = 7999;

// The renderers' 256-step sine at the nearest entry.
float WeatherTableSin(float p_fRadians)
{
    if (!std::isfinite(p_fRadians)) {
        return 0.0f;
    }
    // The mask below wraps the index over whole turns, also for negative angles: a quarter turn is
    // entry 64, and index -1 becomes 255.
    const long long iIndex = std::llrint(static_cast<double>(p_fRadians) * 256.0 / (2.0 * kdWeatherPi));
    const int32_t iEntry = static_cast<int32_t>(static_cast<unsigned long long>(iIndex) & 255);
    return static_cast<float>(std::sin(iEntry * 2.0 * kdWeatherPi / 256.0));
}

float WeatherDot(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return p_krvA.x * p_krvB.x + p_krvA.y * p_krvB.y + p_krvA.z * p_krvB.z;
}

Vec3 WeatherSub(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.x - p_krvB.x, p_krvA.y - p_krvB.y, p_krvA.z - p_krvB.z);
}

// Into 0..size; a floating remainder, so a huge step costs no more than a
// small one.
float WeatherWrap(float p_fValue, float p_fSize)
{
    if (!(p_fSize > 0.0f) || !std::isfinite(p_fValue)) {
        return 0.0f;
    }
    float fValue = std::fmod(p_fValue, p_fSize);
    // fmod keeps the sign: with size 64, 130 gives 2, but -10 stays -10 and becomes 54 here.
    if (fValue < 0.0f) {
        fValue += p_fSize;
    }
    return fValue;
}

float WeatherFactor(int32_t p_iKind, float p_fIntensity)
{
    if (p_iKind == WK_Rain) {
        return 0.2f * p_fIntensity;
    }
    const float fA = 0.25f * p_fIntensity;
    return fA + (0.7f * p_fIntensity - fA) * UnitRandom();
}

int32_t WeatherFlakesPerCell(int32_t p_iKind, float p_fIntensity)
{
    int32_t iFlakes = static_cast<int32_t>(p_fIntensity * (p_iKind == WK_Rain ? 600.0f : 400.0f));
    // The cast cuts off fractions: snow at 0.001 gives 0.4 and so 0, raised to 1 so that a faint
    // intensity still has a flake.
    if (p_fIntensity > 0.0f && iFlakes < 1) {
        iFlakes = 1;
    }
    return iFlakes;
}

float WeatherUsableIntensity(float p_fIntensity)
{
    return std::isfinite(p_fIntensity) ? std::clamp(p_fIntensity, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

CWeatherManager::CWeatherManager(std::unique_ptr<CWeatherMgrDevice> p_pxDevice)
    : m_pxDevice(p_pxDevice != nullptr ? std::move(p_pxDevice) : CWeatherMgrDevice::Create())
{
}

CWeatherManager::~CWeatherManager() = default;

void CWeatherManager::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_pxDevice->Bind(this, iRow);
    ReadConfig(nullptr);
    for (int32_t n = 2; n <= 5; ++n) {
        char acName[32];
        std::snprintf(acName, sizeof(acName), "Effects/rain_%02d.tga", n);
        // Files 02 to 05 fill four slots per kind, rain in 4 to 7 and snow in 0 to 3: n = 3 goes
        // to slots 5 and 1.
        m_aiTextures[4 + n - 2] = m_pxDevice->FlakeMaterial(acName);
        std::snprintf(acName, sizeof(acName), "Effects/snow_%02d.tga", n);
        m_aiTextures[n - 2] = m_pxDevice->FlakeMaterial(acName);
    }
    SetState(kiStarted);
    m_vGravity = Vec3(0.0f, 0.0f, -8.0f);
    StartTurbulence();
    m_vWind = Vec3();
    m_iTextureCycle = 0;
    m_vxBlocks.clear();
    Velocities(false);
    m_iKind = WK_Snow;
    Apply(false);
    m_fIntensity = 0.0f;
    Apply(false);
    m_bEnabled = false;
    m_vxBlocks.assign(kiBlocks, SWeatherBlock{});
    for (SWeatherBlock& rxBlock : m_vxBlocks) {
        rxBlock.m_iFlakesPerCell = WeatherFlakesPerCell(m_iKind, m_fIntensity);
        rxBlock.m_vxCells.assign(kiCellsPerBlock, SWeatherCell{});
    }
    // Runs once the blocks exist, because it sets their factor, texture, velocity and, for snow,
    // the random sway columns.
    Apply(true);
}

void CWeatherManager::OnDone()
{
    SetState(0);
    WriteConfig(nullptr);
    m_pxDevice->Unbind();
}

bool CWeatherManager::WriteConfig(CPropDB::CNode* p_pxNode)
{
    if (!CModule::WriteConfig(p_pxNode)) {
        return false;
    }
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode != nullptr) {
        pxNode->SetValueI("Enable", m_bEnabled ? 1 : 0);
    }
    return true;
}

void CWeatherManager::ReadConfig(CPropDB::CNode* p_pxNode)
{
    CModule::ReadConfig(p_pxNode);
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    m_bEnabled = pxNode != nullptr && pxNode->GetValueI("Enable", 0) != 0;
}

void CWeatherManager::OnBeginFrame(CUpdateContext& /*p_rxCtx*/)
{
    if (!m_bEnabled) {
        return;
    }
    const int64_t iNow = GetGameTimeUs();
    // The very first step is 0. No time is recorded while disabled, so the first step after a
    // pause spans the whole pause.
    const float fSeconds = m_iPrevTimeUs < 0 ? 0.0f : static_cast<float>(iNow - m_iPrevTimeUs) * 0.000001f;
    m_iPrevTimeUs = iNow;
    Simulate(fSeconds);
}

void CWeatherManager::Enable(bool p_bOn)
{
    // A Draw value of 0 in the config overrules a request to switch on.
    m_bEnabled = p_bOn && CVeskConfig::GetInt("Config/WeatherManager", "Draw", 1) != 0;
}

void CWeatherManager::SetType(int32_t p_iKind)
{
    m_iKind = p_iKind;
    // Speed and texture change at once, while cells in use keep their flake range until Refill
    // reuses them.
    Apply(false);
}

void CWeatherManager::SetIntensity(float p_fIntensity)
{
    m_fIntensity = WeatherUsableIntensity(p_fIntensity);
    Apply(false);
}

void CWeatherManager::SetWind(const Vec3& p_krvWind)
{
    if (!std::isfinite(p_krvWind.x) || !std::isfinite(p_krvWind.y) || !std::isfinite(p_krvWind.z)) {
        YLogHook::Log(kpkChannel, kiLogWarn, "wind [%g %g %g] ignored", p_krvWind.x, p_krvWind.y, p_krvWind.z);
        return;
    }
    m_vWind = p_krvWind;
    // The factor does not depend on wind, so Apply is not needed; it would also draw new random
    // factors for snow.
    Velocities(false);
}

void CWeatherManager::SetFlakeTexture(int32_t p_iKind, int32_t p_iIndex, const char* p_pkFile)
{
    if (p_iKind != WK_Snow && p_iKind != WK_Rain) {
        return;
    }
    const int32_t iIndex = std::clamp(p_iIndex, 0, 3);
    // Blocks hold a copied material number, so they take up a new texture at the next Apply. Rain
    // with index 2 goes to slot 6.
    m_aiTextures[(p_iKind == WK_Rain ? 4 : 0) + iIndex] = m_pxDevice->FlakeMaterial(p_pkFile);
}

void CWeatherManager::Apply(bool p_bRandomise)
{
    for (SWeatherBlock& rxBlock : m_vxBlocks) {
        rxBlock.m_fFactor = WeatherFactor(m_iKind, m_fIntensity);
        rxBlock.m_iFlakesPerCell = WeatherFlakesPerCell(m_iKind, m_fIntensity);
        // Moves on once per block, so neighbours in the list get different slots. The 16 blocks
        // make four full rounds, so each Apply deals the slots out alike.
        m_iTextureCycle = (m_iTextureCycle + 1) % 4;
        if (m_iKind == WK_Snow || m_iKind == WK_Rain) {
            const int32_t* piSlots = m_aiTextures + (m_iKind == WK_Rain ? 4 : 0);
            rxBlock.m_iTexture = piSlots[m_iTextureCycle] != -1 ? piSlots[m_iTextureCycle] : piSlots[0];
        } else {
            rxBlock.m_iTexture = -1;
        }
    }
    Velocities(p_bRandomise);
}

void CWeatherManager::Velocities(bool p_bRandomise)
{
    for (SWeatherBlock& rxBlock : m_vxBlocks) {
        const float f = rxBlock.m_fFactor;
        if (m_iKind == WK_Rain) {
            // A higher factor means more fall and less wind. At full intensity f is 0.2: wind
            // counts 0.4 and gravity 3.2, so -8 becomes -25.6 along z.
            const float fWind = (1.0f - f) * 0.5f;
            const float fFall = f * 16.0f;
            rxBlock.m_vVelocity =
                Vec3(m_vWind.x * fWind + m_vGravity.x * fFall, m_vWind.y * fWind + m_vGravity.y * fFall,
                     m_vWind.z * fWind + m_vGravity.z * fFall);
            rxBlock.m_iSwayX = rxBlock.m_iSwayY = 0;
            rxBlock.m_fSwayAmplitude = 0.0f;
            continue;
        }
        // For snow a higher factor takes more wind, falls slower and sways less. With f = 0.25
        // gravity -8 gives -10 and the sway amplitude is 12; with f = 0.7 they are -6.4 and 4.8.
        const float fFall = 1.5f - f;
        rxBlock.m_vVelocity = Vec3(m_vWind.x * f + m_vGravity.x * fFall, m_vWind.y * f + m_vGravity.y * fFall,
                                   m_vWind.z * f + m_vGravity.z * fFall);
        rxBlock.m_fSwayAmplitude = (1.0f - f) * 16.0f;
        if (p_bRandomise) {
            // One draw serves both axes: r = 1000 gives column 1000 % 32 = 8 for x and 1000 / 32 =
            // 31 for y.
            const int32_t r = static_cast<int32_t>(g_xRandom.Rand() & 0x7FFFu);
            rxBlock.m_iSwayX = r % kiTurbulence;
            rxBlock.m_iSwayY = (r / kiTurbulence) % kiTurbulence;
        }
    }
}

void CWeatherManager::StartTurbulence()
{
    m_fTurbulenceTime = 0.0f;
    for (float(&rafFrequencies)[3] : m_aafFrequencies) {
        for (float& rfFrequency : rafFrequencies) {
            rfFrequency = 0.1f + UnitRandom() * (2.0f - 0.1f);
        }
    }
}

void CWeatherManager::StepTurbulence(float p_fSeconds)
{
    m_fTurbulenceTime += p_fSeconds;
    for (int32_t i = 0; i < kiTurbulence; ++i) {
        const float* pkfF = m_aafFrequencies[i];
        // The mean of three sines stays within -1 to 1, so a block's amplitude is the most its
        // sway can add to its speed on an axis.
        m_afTurbulence[i] =
            (WeatherTableSin(pkfF[0] * m_fTurbulenceTime) + WeatherTableSin(pkfF[1] * m_fTurbulenceTime) +
             WeatherTableSin(pkfF[2] * m_fTurbulenceTime)) /
            3.0f;
    }
}

void CWeatherManager::Simulate(float p_fSeconds)
{
    // A negative or non-finite step counts as 0, so cells do not move backwards or to invalid
    // positions.
    const float fSeconds = std::isfinite(p_fSeconds) && p_fSeconds > 0.0f ? p_fSeconds : 0.0f;
    StepTurbulence(fSeconds);
    SWeatherView xView;
    if (m_pxDevice->GetView(xView)) {
        Place(xView);
        Cull();
        Refill();
    }
    Move(fSeconds);
}

bool CWeatherManager::IsVisible(const Vec3& p_krvPoint, float p_fRadius) const
{
    const Vec3 vRel = WeatherSub(p_krvPoint, m_vEye);
    for (const Vec3& krvNormal : m_avSideNormals) {
        // The planes pass through the eye with normals pointing outwards, so this rejects a sphere
        // wholly outside one side. Near and far are not tested; Cull checks the range itself.
        if (WeatherDot(vRel, krvNormal) > p_fRadius) {
            return false;
        }
    }
    return true;
}

void CWeatherManager::Place(const SWeatherView& p_krView)
{
    m_vEye = p_krView.m_vEye;
    std::copy(p_krView.m_avSideNormals, p_krView.m_avSideNormals + 4, m_avSideNormals);
    // Starts inverted, so the first of the eight points (four rays, each at two distances)
    // replaces both limits.
    Vec3 vMin(1e30f, 1e30f, 1e30f);
    Vec3 vMax(-1e30f, -1e30f, -1e30f);
    for (const Vec3& krvRay : p_krView.m_avRays) {
        for (const float fDistance : {p_krView.m_fNear, kfRange}) {
            const Vec3 vPoint(m_vEye.x + krvRay.x * fDistance, m_vEye.y + krvRay.y * fDistance,
                              m_vEye.z + krvRay.z * fDistance);
            vMin = Vec3(std::min(vMin.x, vPoint.x), std::min(vMin.y, vPoint.y), std::min(vMin.z, vPoint.z));
            vMax = Vec3(std::max(vMax.x, vPoint.x), std::max(vMax.y, vPoint.y), std::max(vMax.z, vPoint.z));
        }
    }
    for (SWeatherBlock& rxBlock : m_vxBlocks) {
        PlaceBlock(rxBlock, vMin, vMax);
    }
}

void CWeatherManager::PlaceBlock(SWeatherBlock& p_rxBlock, const Vec3& p_krvMin, const Vec3& p_krvMax)
{
    const float s = p_rxBlock.m_vSize.x;
    if (!(s > 0.0f) || !std::isfinite(p_krvMin.x + p_krvMin.y + p_krvMin.z + p_krvMax.x + p_krvMax.y + p_krvMax.z)) {
        return;
    }
    // Both snap to odd multiples of half the cell size, with trunc rounding toward zero: for 64,
    // 100 gives 32 as Low and 96 as High, and -100 gives -96 and -32.
    const auto Low = [s](float p_fValue) { return (std::trunc(p_fValue / s) - 0.5f) * s; };
    const auto High = [s](float p_fValue) { return (std::trunc(p_fValue / s) + 0.5f) * s; };
    // z starts no lower than half a cell, so even a view wholly below 0 gets one layer.
    const Vec3 vLow(Low(p_krvMin.x), Low(p_krvMin.y), std::max(Low(p_krvMin.z), s * 0.5f));
    const Vec3 vHigh(High(p_krvMax.x), High(p_krvMax.y), std::max(High(p_krvMax.z), s * 0.5f));
    // Sized by the last placement's count, read before it is reset. On the first frame both are 0,
    // so spots are just counted and cells get theirs a frame later.
    if (static_cast<int32_t>(p_rxBlock.m_vxCandidates.size()) < p_rxBlock.m_iFound) {
        p_rxBlock.m_vxCandidates.assign(static_cast<size_t>(p_rxBlock.m_iFound), SWeatherCandidate{});
    }
    p_rxBlock.m_iStored = 0;
    p_rxBlock.m_iFound = 0;
    for (SWeatherCell& rxCell : p_rxBlock.m_vxCells) {
        rxCell.m_vEyeOffset = WeatherSub(m_vEye, rxCell.m_vPos);
    }
    const Vec3& krvOff = p_rxBlock.m_vOffset;
    const int32_t iCapacity = static_cast<int32_t>(p_rxBlock.m_vxCandidates.size());
    // The grid is shifted by the block's offset, which Move advances by the same step as its
    // cells, so cells in use stay on grid spots.
    for (float x = vLow.x + krvOff.x; x <= vHigh.x + krvOff.x; x += s) {
        for (float y = vLow.y + krvOff.y; y <= vHigh.y + krvOff.y; y += s) {
            for (float z = vLow.z + krvOff.z; z <= vHigh.z + krvOff.z; z += s) {
                const Vec3 vPoint(x, y, z);
                if (!IsVisible(vPoint, s * kfVisibleSlack)) {
                    continue;
                }
                const bool bOccupied = std::any_of(p_rxBlock.m_vxCells.begin(), p_rxBlock.m_vxCells.end(),
                                                   [&vPoint](const SWeatherCell& c) {
                                                       const Vec3 vD = WeatherSub(c.m_vPos, vPoint);
                                                       return !c.m_bFree && WeatherDot(vD, vD) < kfOccupiedDist2;
                                                   });
                if (bOccupied) {
                    continue;
                }
                if (p_rxBlock.m_iStored < iCapacity) {
                    const Vec3 vD = WeatherSub(vPoint, m_vEye);
                    p_rxBlock.m_vxCandidates[static_cast<size_t>(p_rxBlock.m_iStored++)] = {vPoint, WeatherDot(vD, vD)};
                }
                // Counts spots beyond the capacity too, so the next frame can make room.
                ++p_rxBlock.m_iFound;
            }
        }
    }
    // Sorts the stored part only; entries behind it hold no spot of this frame.
    std::sort(p_rxBlock.m_vxCandidates.begin(), p_rxBlock.m_vxCandidates.begin() + p_rxBlock.m_iStored,
              [](const SWeatherCandidate& a, const SWeatherCandidate& b) { return a.m_fDist2 < b.m_fDist2; });
}

void CWeatherManager::Cull()
{
    for (SWeatherBlock& rxBlock : m_vxBlocks) {
        for (SWeatherCell& rxCell : rxBlock.m_vxCells) {
            if (rxCell.m_bFree) {
                continue;
            }
            const Vec3 vD = WeatherSub(rxCell.m_vPos, m_vEye);
            if (rxCell.m_vPos.z < -rxBlock.m_vSize.z || !IsVisible(rxCell.m_vPos, kfVisibleSlack * rxBlock.m_vSize.x) ||
                WeatherDot(vD, vD) > kfFarDist2) {
                rxCell.m_bFree = true;
            }
        }
    }
}

void CWeatherManager::Refill()
{
    for (SWeatherBlock& rxBlock : m_vxBlocks) {
        int32_t iNext = 1;
        const int32_t n = rxBlock.m_iFlakesPerCell;
        for (SWeatherCell& rxCell : rxBlock.m_vxCells) {
            // Candidates are taken in order of rising distance, so when free cells run short the
            // far spots go without.
            if (iNext >= rxBlock.m_iStored) {
                break;
            }
            if (!rxCell.m_bFree) {
                continue;
            }
            rxCell.m_vPos = rxBlock.m_vxCandidates[static_cast<size_t>(iNext++)].m_vPos;
            rxCell.m_bFree = false;
            rxCell.m_iFlakes = n;
            int32_t iFirst = 0;
            // Guards the remainder against a zero divisor. Rain at full intensity has n = 600 and
            // a factor of 0.2, giving 1359 plus -600 to 599, so a start from 759 to 1958.
            if (n >= 1) {
                const int32_t iRandom = static_cast<int32_t>(g_xRandom.Rand() & 0xFFFFu);
                iFirst = static_cast<int32_t>(static_cast<float>(kiFlakeSpan - 2 * n) * rxBlock.m_fFactor) +
                         iRandom % (2 * n) - n;
            }
            // With n = 1 and a tiny factor the sum can be -1.
            rxCell.m_iFirstFlake = std::max(iFirst, 0);
        }
    }
}

void CWeatherManager::Move(float p_fSeconds)
{
    for (SWeatherBlock& rxBlock : m_vxBlocks) {
        rxBlock.m_vSway = Vec3(m_afTurbulence[rxBlock.m_iSwayX & (kiTurbulence - 1)],
                               m_afTurbulence[rxBlock.m_iSwayY & (kiTurbulence - 1)], 0.0f);
        const float fA = rxBlock.m_fSwayAmplitude;
        const Vec3 vDelta(p_fSeconds * (fA * rxBlock.m_vSway.x + rxBlock.m_vVelocity.x),
                          p_fSeconds * (fA * rxBlock.m_vSway.y + rxBlock.m_vVelocity.y),
                          p_fSeconds * rxBlock.m_vVelocity.z);
        // Wrapping by a whole cell size maps the grid onto itself, so the offset stays small while
        // the cells' own positions run on.
        rxBlock.m_vOffset = Vec3(WeatherWrap(rxBlock.m_vOffset.x + vDelta.x, rxBlock.m_vSize.x),
                                 WeatherWrap(rxBlock.m_vOffset.y + vDelta.y, rxBlock.m_vSize.y),
                                 WeatherWrap(rxBlock.m_vOffset.z + vDelta.z, rxBlock.m_vSize.z));
        for (SWeatherCell& rxCell : rxBlock.m_vxCells) {
            if (!rxCell.m_bFree) {
                rxCell.m_vPos =
                    Vec3(rxCell.m_vPos.x + vDelta.x, rxCell.m_vPos.y + vDelta.y, rxCell.m_vPos.z + vDelta.z);
            }
        }
    }
}

#if !defined(_WIN32)
namespace {

// Without a device: the material manager is reported missing, no camera.
class CWeatherMgrNoDevice : public CWeatherMgrDevice
{
public:
    void Bind(CModule* /*p_pxOwner*/, int32_t /*p_iRow*/) override
    {
        CModuleMgr::ReportMissingModule(CWeatherManager::ClassName(), "Vesk::CDirectGraphics");
        CModuleMgr::ReportStartupText(kpkNeedsMaterials);
    }
    void Unbind() override {}
    // False makes Simulate skip placement, culling and refill, so the manager puts no cell to use.
    bool GetView(SWeatherView& /*po_rxView*/) const override { return false; }
    int32_t FlakeMaterial(const char* /*p_pkFile*/) override { return -1; }
};

}  // namespace

std::unique_ptr<CWeatherMgrDevice> CWeatherMgrDevice::Create()
{
    return std::make_unique<CWeatherMgrNoDevice>();
}
#endif

}  // namespace Vesk
