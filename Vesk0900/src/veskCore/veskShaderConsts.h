#pragma once
// The shader constant cache: renderers set float and integer constants
// between draws; the cache compares them register by register and uploads
// only what changed, once per draw call. The device's upload calls go
// through a sink, so the cache itself needs no Direct3D.
#include <cstdint>

namespace Vesk {

// Where the uploads go: the device's SetVertexShaderConstantF/I and
// SetPixelShaderConstantF. Failures are the device's; the cache ignores them.
class IShaderConstantSink
{
public:
    virtual ~IShaderConstantSink() = default;
    virtual void UploadVertexF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount) = 0;
    virtual void UploadVertexI(uint32_t p_iStart, const int32_t* p_pkData, uint32_t p_iCount) = 0;
    virtual void UploadPixelF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount) = 0;
};

// What the cache needs to know of the device (versions are major * 10 + minor).
struct CShaderDeviceCaps
{
    int32_t m_iVertexShaderVersion = 0;
    int32_t m_iPixelShaderVersion = 0;
    bool m_bPixelShaders = false;
    int32_t m_iMaxVertexShaderConsts = 0;
};

class CShaderConstantCache
{
public:
    static constexpr uint32_t kiVertexF = 256;
    static constexpr uint32_t kiVertexI = 16;
    static constexpr uint32_t kiPixelF = 32;

    // How registers reach the device; the tweak "iSetConstType" of module
    // "Shader" chooses, 0 by default.
    enum EUploadMode : int32_t
    {
        // One call per run of changed registers.
        kUploadRuns = 0,
        // One call from the first to the last changed block of eight.
        kUploadBlockSpan = 1,
        // One call for every register.
        kUploadAll = 2,
    };

    // Remembers the sink (not owned) and the counts, then Reset.
    void Init(const CShaderDeviceCaps& p_krCaps, IShaderConstantSink* p_pxSink);
    // Every register 0 and dirty: the next flush uploads them all.
    void Reset();

    // Copy p_iCount registers of four values from p_iStart; a register turns
    // dirty when any of its values changed. False, with nothing copied,
    // when the range leaves the register set or the data is null.
    bool SetVertexF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount);
    bool SetVertexI(uint32_t p_iStart, const int32_t* p_pkData, uint32_t p_iCount);
    bool SetPixelF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount);

    // Right before a draw: the vertex registers when vertex shaders exist
    // and one is bound (integers from version 2.0), the pixel registers
    // likewise.
    void Flush(bool p_bVertexShaderBound, bool p_bPixelShaderBound);

    uint32_t GetVertexFCount() const { return m_iVertexFCount; }
    uint32_t GetPixelFCount() const { return m_iPixelFCount; }
    // Null outside the register sets.
    const float* GetVertexF(uint32_t p_iRegister) const;
    const int32_t* GetVertexI(uint32_t p_iRegister) const;
    const float* GetPixelF(uint32_t p_iRegister) const;
    bool IsVertexFDirty(uint32_t p_iRegister) const;

    // The process's upload mode (the tweak variable); values outside 0..2
    // upload as mode 0.
    static int32_t& UploadMode();

private:
    // One register set: n registers of four 32-bit values, one dirty bit
    // each, grouped in bytes of eight registers.
    template <class T, uint32_t N>
    struct CRegisterSet
    {
        T m_vvxValues[N][4];
        uint8_t m_viDirty[N / 8];
    };

    template <class T, uint32_t N>
    static bool Set(CRegisterSet<T, N>& p_rxSet, uint32_t p_iStart, const T* p_pkData, uint32_t p_iCount);
    template <class T, uint32_t N>
    static void Clear(CRegisterSet<T, N>& p_rxSet);
    // Calls p_xUpload(start, first value, count) for what the mode sends
    // of the first p_iCount registers, then clears all dirty bits.
    template <class T, uint32_t N, class UPLOAD>
    static void Upload(CRegisterSet<T, N>& p_rxSet, uint32_t p_iCount, UPLOAD p_xUpload);

    CRegisterSet<float, kiVertexF> m_xVertexF;
    CRegisterSet<int32_t, kiVertexI> m_xVertexI;
    CRegisterSet<float, kiPixelF> m_xPixelF;
    uint32_t m_iVertexFCount = 0;
    uint32_t m_iPixelFCount = 0;
    int32_t m_iVertexShaderVersion = 0;
    int32_t m_iPixelShaderVersion = 0;
    IShaderConstantSink* m_pxSink = nullptr;
};

}  // namespace Vesk
