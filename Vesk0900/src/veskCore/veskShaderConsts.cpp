/*
 * Keeps a copy of the shader constant registers and sends the changed ones to the sink before a
 * draw. Init fixes how many registers the device takes and marks everything dirty. The setters all
 * go through Set, which updates the copy and raises dirty bits; Flush passes each register set to
 * Upload, which reads those bits, calls the sink and clears them. Nothing reaches the device
 * between flushes, so several changes to one register cost a single upload.
 */
#include "veskCore/veskShaderConsts.h"

#include "yem/yTweakHub.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

namespace {

constexpr int32_t kiVersion20 = 20;
constexpr int32_t kiPixelFBelow20 = 8;

}  // namespace

// Returned by reference so that the tweak variable can write the mode directly; it applies to all
// caches from their next flush.
int32_t& CShaderConstantCache::UploadMode()
{
    static int32_t s_iMode = kUploadRuns;
    return s_iMode;
}

void CShaderConstantCache::Init(const CShaderDeviceCaps& p_krCaps, IShaderConstantSink* p_pxSink)
{
    m_pxSink = p_pxSink;
    m_iVertexShaderVersion = p_krCaps.m_iVertexShaderVersion;
    m_iPixelShaderVersion = p_krCaps.m_iPixelShaderVersion;
    // Whole blocks of eight only: a block never reaches past the device's
    // last register.
    const uint32_t iMaxVertex = static_cast<uint32_t>(std::max(p_krCaps.m_iMaxVertexShaderConsts, 0));
    // Rounds down to a multiple of eight: a device with 100 registers gets 96, one with fewer than
    // eight gets none. A negative count is treated as 0.
    m_iVertexFCount = std::min(iMaxVertex, kiVertexF) & ~7u;
    if (!p_krCaps.m_bPixelShaders) {
        m_iPixelFCount = 0;
    } else {
        // The cache still accepts all 32 pixel registers below version 2.0, but only the first 8
        // are uploaded.
        m_iPixelFCount = p_krCaps.m_iPixelShaderVersion < kiVersion20 ? kiPixelFBelow20 : kiPixelF;
    }
    Reset();
}

void CShaderConstantCache::Reset()
{
    // Function static, so the tweak is created on the first Reset of any cache and shared by the
    // rest.
    static YTweakInt s_xUploadMode("Shader", "iSetConstType", &UploadMode(), kUploadRuns, kUploadAll, 1);
    Clear(m_xVertexF);
    Clear(m_xVertexI);
    Clear(m_xPixelF);
}

template <class T, uint32_t N>
void CShaderConstantCache::Clear(CRegisterSet<T, N>& p_rxSet)
{
    std::memset(p_rxSet.m_vvxValues, 0, sizeof(p_rxSet.m_vvxValues));
    // All bits set marks every register dirty, so even registers that stay 0 are sent and the
    // device's previous contents cannot show through.
    std::memset(p_rxSet.m_viDirty, 0xFF, sizeof(p_rxSet.m_viDirty));
}

template <class T, uint32_t N>
bool CShaderConstantCache::Set(CRegisterSet<T, N>& p_rxSet, uint32_t p_iStart, const T* p_pkData, uint32_t p_iCount)
{
    // Subtracting instead of adding keeps a huge count from wrapping past the check. With N = 256
    // and start 250, a count of 6 passes and 7 fails.
    if (p_iStart > N || p_iCount > N - p_iStart || (p_pkData == nullptr && p_iCount > 0)) {
        return false;
    }
    for (uint32_t i = 0; i < p_iCount; ++i) {
        T(&rvxRegister)[4] = p_rxSet.m_vvxValues[p_iStart + i];
        const T* pkValues = p_pkData + 4 * i;
        // Bitwise: a register set to what it holds costs no upload.
        if (std::memcmp(rvxRegister, pkValues, sizeof(rvxRegister)) != 0) {
            std::memcpy(rvxRegister, pkValues, sizeof(rvxRegister));
            // Register 13, for example, is bit 5 of byte 1.
            p_rxSet.m_viDirty[(p_iStart + i) / 8] |= uint8_t(1u << ((p_iStart + i) % 8));
        }
    }
    return true;
}

bool CShaderConstantCache::SetVertexF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount)
{
    return Set(m_xVertexF, p_iStart, p_pkData, p_iCount);
}

bool CShaderConstantCache::SetVertexI(uint32_t p_iStart, const int32_t* p_pkData, uint32_t p_iCount)
{
    return Set(m_xVertexI, p_iStart, p_pkData, p_iCount);
}

bool CShaderConstantCache::SetPixelF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount)
{
    return Set(m_xPixelF, p_iStart, p_pkData, p_iCount);
}

template <class T, uint32_t N, class UPLOAD>
void CShaderConstantCache::Upload(CRegisterSet<T, N>& p_rxSet, uint32_t p_iCount, UPLOAD p_xUpload)
{
    // One dirty byte covers one block of eight, so the count has to be a multiple of eight for its
    // last registers to be considered.
    const int32_t iBytes = static_cast<int32_t>(p_iCount / 8);
    if (iBytes > 0) {
        int32_t iFirst = 0;
        while (iFirst < iBytes && p_rxSet.m_viDirty[iFirst] == 0) {
            ++iFirst;
        }
        int32_t iLast = iBytes - 1;
        while (iLast > iFirst && p_rxSet.m_viDirty[iLast] == 0) {
            --iLast;
        }
        // No dirty byte: both end on the last block.
        iFirst = std::min(iFirst, iBytes - 1);
        switch (UploadMode()) {
        case kUploadBlockSpan:
            // Clean registers inside the span are sent too. With nothing dirty, the span is the
            // last block, which is still uploaded.
            p_xUpload(uint32_t(iFirst) * 8, p_rxSet.m_vvxValues[iFirst * 8], uint32_t(iLast - iFirst + 1) * 8);
            break;
        case kUploadAll:
            p_xUpload(0u, p_rxSet.m_vvxValues[0], p_iCount);
            break;
        default: {
            uint32_t iRun = 0;
            // A clean register ends the current run: with 3, 4, 5 and 9 dirty, register 6 triggers
            // an upload of three from 3, and register 10 an upload of one from 9.
            for (uint32_t iReg = uint32_t(iFirst) * 8; iReg <= uint32_t(iLast) * 8 + 7; ++iReg) {
                if ((p_rxSet.m_viDirty[iReg / 8] >> (iReg % 8)) & 1u) {
                    ++iRun;
                    continue;
                }
                if (iRun > 0) {
                    p_xUpload(iReg - iRun, p_rxSet.m_vvxValues[iReg - iRun], iRun);
                    iRun = 0;
                }
            }
            // A run that reaches the end of the last block met no clean register to end it. With
            // iLast = 1 and a run of 2, it starts at 14.
            if (iRun > 0) {
                const uint32_t iStart = uint32_t(iLast) * 8 + 8 - iRun;
                p_xUpload(iStart, p_rxSet.m_vvxValues[iStart], iRun);
            }
            break;
        }
        }
    }
    // Covers the whole set, including registers past p_iCount that were not sent.
    std::memset(p_rxSet.m_viDirty, 0, sizeof(p_rxSet.m_viDirty));
}

// A set skipped here, for want of a sink, a bound shader or a high enough version, keeps its dirty
// bits, so its changes go out with a later flush that does upload it.
void CShaderConstantCache::Flush(bool p_bVertexShaderBound, bool p_bPixelShaderBound)
{
    if (m_pxSink == nullptr) {
        return;
    }
    if (m_iVertexShaderVersion != 0 && p_bVertexShaderBound) {
        Upload(m_xVertexF, m_iVertexFCount, [this](uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount) {
            m_pxSink->UploadVertexF(p_iStart, p_pkData, p_iCount);
        });
        if (m_iVertexShaderVersion >= kiVersion20) {
            Upload(m_xVertexI, kiVertexI, [this](uint32_t p_iStart, const int32_t* p_pkData, uint32_t p_iCount) {
                m_pxSink->UploadVertexI(p_iStart, p_pkData, p_iCount);
            });
        }
    }
    if (m_iPixelShaderVersion != 0 && p_bPixelShaderBound) {
        Upload(m_xPixelF, m_iPixelFCount, [this](uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount) {
            m_pxSink->UploadPixelF(p_iStart, p_pkData, p_iCount);
        });
    }
}

// The getters read the cached copy, which may be ahead of the device until the next flush. Their
// limit is the full set, not the device's count.
const float* CShaderConstantCache::GetVertexF(uint32_t p_iRegister) const
{
    return p_iRegister < kiVertexF ? m_xVertexF.m_vvxValues[p_iRegister] : nullptr;
}

const int32_t* CShaderConstantCache::GetVertexI(uint32_t p_iRegister) const
{
    return p_iRegister < kiVertexI ? m_xVertexI.m_vvxValues[p_iRegister] : nullptr;
}

const float* CShaderConstantCache::GetPixelF(uint32_t p_iRegister) const
{
    return p_iRegister < kiPixelF ? m_xPixelF.m_vvxValues[p_iRegister] : nullptr;
}

bool CShaderConstantCache::IsVertexFDirty(uint32_t p_iRegister) const
{
    return p_iRegister < kiVertexF && ((m_xVertexF.m_viDirty[p_iRegister / 8] >> (p_iRegister % 8)) & 1u) != 0;
}

}  // namespace Vesk
