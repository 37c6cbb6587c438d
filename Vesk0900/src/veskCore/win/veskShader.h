#pragma once
// Shader objects: counted holders of one Direct3D vertex or pixel shader
// made from byte code, mostly the engine's built-in programs. The device
// hands out empty ones (CDXGDevice::CreateVertexShaderObject and
// CreatePixelShaderObject) and binds them; Direct3D shaders are no pool
// resources, so they survive device resets.
//
// For the shader assembler: CreateBuiltIn(id) reads the tables declared in
// veskCore/veskBuiltInShaders.h (g_vpkBuiltInVertexShaderCode and
// g_vpkBuiltInPixelShaderCode, defined in the generated
// veskBuiltInShaders.cpp); id 0 or an id outside them creates from null
// code and fails.
#include "veskCore/veskDXResult.h"

#include "yem/yRefPtr.h"

#include <d3d9.h>

#include <cstdint>

namespace Vesk {

class CDXGDevice;

class CDXGVertexShader : public YRefCounted
{
public:
    static constexpr const char* kpkSourceName = "veskDXGVertexShader";

    explicit CDXGVertexShader(CDXGDevice* p_pxDevice) : m_pxDevice(p_pxDevice) {}
    // Releases the Direct3D shader.
    ~CDXGVertexShader() override;
    CDXGVertexShader(const CDXGVertexShader&) = delete;
    CDXGVertexShader& operator=(const CDXGVertexShader&) = delete;

    // Keeps the code pointer (not owned). On failure the Direct3D shader
    // stays null and the result keeps the failure ("DxErr" line).
    bool Create(const uint32_t* p_pkCode);
    bool CreateBuiltIn(int32_t p_iId);

    // Null until created.
    IDirect3DVertexShader9* GetD3DShader() const { return m_pxShader; }
    CDXGDevice* GetDevice() const { return m_pxDevice; }
    const uint32_t* GetCode() const { return m_pkCode; }
    const CDXResult& GetResult() const { return m_xResult; }

private:
    IDirect3DVertexShader9* m_pxShader = nullptr;
    CDXGDevice* m_pxDevice;
    const uint32_t* m_pkCode = nullptr;
    CDXResult m_xResult;
};

class CDXGPixelShader : public YRefCounted
{
public:
    static constexpr const char* kpkSourceName = "veskDXGPixelShader";

    explicit CDXGPixelShader(CDXGDevice* p_pxDevice) : m_pxDevice(p_pxDevice) {}
    ~CDXGPixelShader() override;
    CDXGPixelShader(const CDXGPixelShader&) = delete;
    CDXGPixelShader& operator=(const CDXGPixelShader&) = delete;

    bool Create(const uint32_t* p_pkCode);
    bool CreateBuiltIn(int32_t p_iId);

    IDirect3DPixelShader9* GetD3DShader() const { return m_pxShader; }
    CDXGDevice* GetDevice() const { return m_pxDevice; }
    const uint32_t* GetCode() const { return m_pkCode; }
    const CDXResult& GetResult() const { return m_xResult; }

private:
    IDirect3DPixelShader9* m_pxShader = nullptr;
    CDXGDevice* m_pxDevice;
    const uint32_t* m_pkCode = nullptr;
    CDXResult m_xResult;
};

}  // namespace Vesk
