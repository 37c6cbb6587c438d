/*
 * Creates Direct3D 9 vertex and pixel shaders from byte code and ties their lifetime to counted
 * objects. Both classes go through one template, which differs only in the creation call passed to
 * it. CreateBuiltIn looks up the code for an id and hands it to Create. Each destructor first
 * unbinds the object from the device if it is current, then releases the shader.
 */
#include "veskCore/win/veskShader.h"

#include "veskCore/veskBuiltInShaders.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

namespace Vesk {

namespace {

// Releases what the object held, then creates from p_pkCode with p_xCreate.
// Null code or no device fails without reaching Direct3D.
template <class SHADER, class CREATE>
bool CreateShader(CDXGDevice* p_pxDevice, const uint32_t* p_pkCode, SHADER*& po_rpxShader, CDXResult& po_rxResult,
                  const char* p_pkSource, CREATE p_xCreate)
{
    // The old shader goes first, so a failed second Create leaves none, not the earlier one.
    if (po_rpxShader != nullptr) {
        po_rpxShader->Release();
        po_rpxShader = nullptr;
    }
    IDirect3DDevice9* pxD3D = p_pxDevice != nullptr ? p_pxDevice->GetD3DDevice() : nullptr;
    // Preset so that a missing device or null code is reported like a failed Direct3D call.
    HRESULT hResult = D3DERR_INVALIDCALL;
    if (pxD3D != nullptr && p_pkCode != nullptr) {
        hResult = p_xCreate(pxD3D, reinterpret_cast<const DWORD*>(p_pkCode), &po_rpxShader);
    }
    po_rxResult = static_cast<int32_t>(hResult);
    if (po_rxResult.Failed()) {
        po_rpxShader = nullptr;
        po_rxResult.Check(p_pkSource, __LINE__);
    }
    return po_rxResult.Succeeded();
}

}  // namespace

CDXGVertexShader::~CDXGVertexShader()
{
    // A bound object that goes away must not stay the device's current
    // one: a new object at the same address would never be bound.
    if (m_pxDevice != nullptr && m_pxDevice->GetVertexShader() == this) {
        m_pxDevice->ClearVertexShader();
    }
    if (m_pxShader != nullptr) {
        m_pxShader->Release();
    }
    m_xResult = CDXResult();
}

bool CDXGVertexShader::Create(const uint32_t* p_pkCode)
{
    // Stored before creation, so GetCode returns this pointer even after a failure.
    m_pkCode = p_pkCode;
    return CreateShader(m_pxDevice, p_pkCode, m_pxShader, m_xResult, kpkSourceName,
                        [](IDirect3DDevice9* p_pxD3D, const DWORD* p_pkTokens, IDirect3DVertexShader9** po_ppxShader) {
                            return p_pxD3D->CreateVertexShader(p_pkTokens, po_ppxShader);
                        });
}

bool CDXGVertexShader::CreateBuiltIn(int32_t p_iId)
{
    return Create(GetBuiltInVertexShaderCode(p_iId));
}

CDXGPixelShader::~CDXGPixelShader()
{
    // The raw device pointer is used here, so the device must outlive its shader objects.
    if (m_pxDevice != nullptr && m_pxDevice->GetPixelShader() == this) {
        m_pxDevice->ClearPixelShader();
    }
    if (m_pxShader != nullptr) {
        // The shader is a plain COM pointer, so this object's one reference has to be given back
        // by hand.
        m_pxShader->Release();
    }
    m_xResult = CDXResult();
}

bool CDXGPixelShader::Create(const uint32_t* p_pkCode)
{
    m_pkCode = p_pkCode;
    return CreateShader(m_pxDevice, p_pkCode, m_pxShader, m_xResult, kpkSourceName,
                        [](IDirect3DDevice9* p_pxD3D, const DWORD* p_pkTokens, IDirect3DPixelShader9** po_ppxShader) {
                            return p_pxD3D->CreatePixelShader(p_pkTokens, po_ppxShader);
                        });
}

bool CDXGPixelShader::CreateBuiltIn(int32_t p_iId)
{
    return Create(GetBuiltInPixelShaderCode(p_iId));
}

}  // namespace Vesk
