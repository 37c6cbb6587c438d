// The built-in shader programs: their byte code against the D3DX assembler,
// their creation on a device, and what a few of them compute, read back
// from a small render target.
#include "testing/win/tlTestWindow.h"
#include "veskCore/veskBuiltInShaders.h"

#include <d3d9.h>
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vesktest {
// The program texts, generated from the same files as the tables.
extern const char* const g_vpkVertexShaderSource[23];
// Indexed by program id. The tests begin at id 1 and do not read entry 0.
extern const char* const g_vpkPixelShaderSource[25];
}  // namespace vesktest

using namespace Vesk;

namespace {

using AssembleFunc = decltype(&::D3DXAssembleShader);

// Finds the assembler at run time, once, and keeps the answer for later calls. The result is null
// when the library or its export is absent, so the byte code test asserts it first. The library is
// not freed, which keeps the pointer valid.
AssembleFunc GetAssembler()
{
    static const AssembleFunc s_pfAssemble = [] {
        HMODULE hLibrary = LoadLibraryA("d3dx9_28.dll");
        FARPROC pfProc = hLibrary != nullptr ? GetProcAddress(hLibrary, "D3DXAssembleShader") : nullptr;
        return reinterpret_cast<AssembleFunc>(reinterpret_cast<void*>(pfProc));
    }();
    return s_pfAssemble;
}

// D3DX's byte code for a program text, comment tokens left out; empty with
// the assembler's message in po_rsErrors when it fails.
std::vector<uint32_t> AssembleWithD3DX(const char* p_pkText, std::string& po_rsErrors)
{
    std::vector<uint32_t> vTokens;
    LPD3DXBUFFER pxCode = nullptr;
    LPD3DXBUFFER pxErrors = nullptr;
    const HRESULT hResult =
        GetAssembler()(p_pkText, static_cast<UINT>(std::strlen(p_pkText)), nullptr, nullptr, 0, &pxCode, &pxErrors);
    // The message buffer is read and released whatever the result was, since it is separate from
    // the code buffer.
    if (pxErrors != nullptr) {
        po_rsErrors = static_cast<const char*>(pxErrors->GetBufferPointer());
        pxErrors->Release();
    }
    if (SUCCEEDED(hResult) && pxCode != nullptr) {
        const auto* pkTokens = static_cast<const uint32_t*>(pxCode->GetBufferPointer());
        const size_t iCount = pxCode->GetBufferSize() / 4;
        for (size_t i = 0; i < iCount; ++i) {
            // A comment token has 0xFFFE in its low word and its length in tokens in bits 16 to
            // 30. The first token is the version and is kept as it is.
            if (i > 0 && (pkTokens[i] & 0xFFFF) == 0xFFFE && pkTokens[i] != 0x0000FFFF) {
                // With 0x0002FFFE at index 1, i becomes 3 and the loop's own step makes it 4, so
                // the comment token and its two data tokens are skipped.
                i += (pkTokens[i] >> 16) & 0x7FFF;
                continue;
            }
            vTokens.push_back(pkTokens[i]);
        }
    }
    if (pxCode != nullptr) {
        pxCode->Release();
    }
    return vTokens;
}

// One row for the byte code comparison: the stored code, the text it must match, and the version
// token it must begin with.
struct SProgram
{
    std::string m_sName;
    const uint32_t* m_pkCode;
    const char* m_pkText;
    uint32_t m_iVersion;
};

// Every program with the shader model the renderers choose it by.
std::vector<SProgram> AllPrograms()
{
    std::vector<SProgram> vPrograms;
    // These vertex programs are expected as model 1.1 and all others as 2.0. A new 1.1 program
    // must be added here, or the version check fails.
    const std::vector<int32_t> vVs11 = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 18};
    for (int32_t i = 1; i <= kiBuiltInVertexShaders; ++i) {
        const bool bVs11 = std::find(vVs11.begin(), vVs11.end(), i) != vVs11.end();
        // The high word of a version token is 0xFFFE for vertex and 0xFFFF for pixel programs; the
        // low word holds major and minor version, so 0x0200 is 2.0.
        vPrograms.push_back({"vs" + std::to_string(i), GetBuiltInVertexShaderCode(i),
                             vesktest::g_vpkVertexShaderSource[i], bVs11 ? 0xFFFE0101u : 0xFFFE0200u});
    }
    for (int32_t i = 1; i <= kiBuiltInPixelShaders; ++i) {
        vPrograms.push_back({"ps" + std::to_string(i), GetBuiltInPixelShaderCode(i),
                             vesktest::g_vpkPixelShaderSource[i], i == 1 ? 0xFFFF0101u : 0xFFFF0200u});
    }
    return vPrograms;
}

// Takes one 8-bit channel as 0 to 1. In an A8R8G8B8 pixel, red sits at shift 16, green at 8 and
// blue at 0.
float Channel(uint32_t p_iPixel, int32_t p_iShift)
{
    return static_cast<float>((p_iPixel >> p_iShift) & 0xFF) / 255.0f;
}

// Software rendering rounds colours to 8 bits on the way.
::testing::AssertionResult IsColour(uint32_t p_iPixel, float p_fR, float p_fG, float p_fB)
{
    // Three steps of 255 either way still pass. Alpha is not compared.
    const float kfTolerance = 3.0f / 255.0f;
    const float vfGot[3] = {Channel(p_iPixel, 16), Channel(p_iPixel, 8), Channel(p_iPixel, 0)};
    const float vfWant[3] = {p_fR, p_fG, p_fB};
    for (int32_t i = 0; i < 3; ++i) {
        if (std::fabs(vfGot[i] - vfWant[i]) > kfTolerance) {
            return ::testing::AssertionFailure() << "pixel (" << vfGot[0] << ", " << vfGot[1] << ", " << vfGot[2]
                                                 << "), expected (" << p_fR << ", " << p_fG << ", " << p_fB << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Render states are passed as DWORDs, so a float state such as the point size must go in as its
// raw bits; a plain conversion would turn 4.0 into the integer 4.
DWORD FloatBits(float p_fValue)
{
    DWORD iBits;
    std::memcpy(&iBits, &p_fValue, 4);
    return iBits;
}

// One vertex element: four floats of a usage.
struct SElement
{
    // BYTE is also the type of these fields in D3DVERTEXELEMENT9, so Declare can copy them into
    // its braces without narrowing.
    BYTE m_iUsage;
    BYTE m_iIndex;
    float m_vfValue[4];
};

// A device on a 64 x 64 target that draws single vertices through a
// program as a fat point, or a screen-filling quad, and reads pixels back.
class CShaderRig
{
public:
    static constexpr int32_t kiSize = 64;
    // Blue with alpha 0. A pixel that keeps this exact value was not drawn, which is how the alpha
    // test recognises a discard.
    static constexpr uint32_t kiClear = 0x000000FF;

    // A constructor cannot report a test failure, so a missing device only skips the states here;
    // the fixture's SetUp then stops the test.
    CShaderRig() : m_xDevice(kiSize, kiSize)
    {
        if (Dev() != nullptr) {
            Dev()->SetRenderState(D3DRS_ZENABLE, FALSE);
            // Without culling, the order of the quad's corners cannot hide a triangle.
            Dev()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            Dev()->SetRenderState(D3DRS_POINTSIZE, FloatBits(4.0f));
        }
    }
    // The body runs before the members are destroyed, so shaders, declaration and textures are
    // released while the device still exists.
    ~CShaderRig()
    {
        Release(m_pxVertexShader);
        Release(m_pxPixelShader);
        Release(m_pxDecl);
        for (IDirect3DTexture9*& rpxTexture : m_vpxTextures) {
            Release(rpxTexture);
        }
    }
    CShaderRig(const CShaderRig&) = delete;
    CShaderRig& operator=(const CShaderRig&) = delete;

    IDirect3DDevice9* Dev() const { return m_xDevice.Get(); }

    // Drops the last program, then creates and selects the new one. The device holds its own
    // reference to the selected shader, so releasing ours first is allowed. Null code or a failed
    // call gives false; the release has already set the pointer to null, so no stale one is left.
    bool UseVertexShader(const uint32_t* p_pkCode)
    {
        Release(m_pxVertexShader);
        return p_pkCode != nullptr &&
               SUCCEEDED(Dev()->CreateVertexShader(reinterpret_cast<const DWORD*>(p_pkCode), &m_pxVertexShader)) &&
               SUCCEEDED(Dev()->SetVertexShader(m_pxVertexShader));
    }
    bool UsePixelShader(const uint32_t* p_pkCode)
    {
        Release(m_pxPixelShader);
        return p_pkCode != nullptr &&
               SUCCEEDED(Dev()->CreatePixelShader(reinterpret_cast<const DWORD*>(p_pkCode), &m_pxPixelShader)) &&
               SUCCEEDED(Dev()->SetPixelShader(m_pxPixelShader));
    }
    // A helper program of the test's own.
    bool UseOwnVertexShader(const char* p_pkText) { return UseText(p_pkText, true); }
    bool UseOwnPixelShader(const char* p_pkText) { return UseText(p_pkText, false); }

    void SetVS(int32_t p_iRegister, float p_fX, float p_fY, float p_fZ, float p_fW)
    {
        const float vfValue[4] = {p_fX, p_fY, p_fZ, p_fW};
        Dev()->SetVertexShaderConstantF(p_iRegister, vfValue, 1);
    }
    // Integer registers are a bank apart from the float ones: i4, which the lit programs read as
    // their light count, does not touch c4.
    void SetVSInt(int32_t p_iRegister, int32_t p_iX)
    {
        const int vValue[4] = {p_iX, 0, 0, 0};
        Dev()->SetVertexShaderConstantI(p_iRegister, vValue, 1);
    }
    void SetPS(int32_t p_iRegister, float p_fX, float p_fY, float p_fZ, float p_fW)
    {
        const float vfValue[4] = {p_fX, p_fY, p_fZ, p_fW};
        Dev()->SetPixelShaderConstantF(p_iRegister, vfValue, 1);
    }
    // Vertex registers c0-c3 that put every vertex of homogeneous w 1 at the
    // centre of the target whatever its position.
    void CentreEveryVertex()
    {
        // Each row is multiplied with (x, y, z, 1), so clip space gets (0, 0, 0.5, 1): the middle
        // of the target, at half depth.
        SetVS(0, 0, 0, 0, 0);
        SetVS(1, 0, 0, 0, 0);
        SetVS(2, 0, 0, 0, 0.5f);
        SetVS(3, 0, 0, 0, 1);
    }
    // Bone b's three rows at c64 + 3b: identity rotation, translation t.
    void SetBone(int32_t p_iBone, float p_fX, float p_fY, float p_fZ)
    {
        // The fourth value of each row is the translation. Bone 5, for example, fills c79, c80 and
        // c81.
        SetVS(64 + 3 * p_iBone, 1, 0, 0, p_fX);
        SetVS(65 + 3 * p_iBone, 0, 1, 0, p_fY);
        SetVS(66 + 3 * p_iBone, 0, 0, 1, p_fZ);
    }
    // A 1 x 1 A8R8G8B8 texture on sampler 0.
    bool SetTexture(uint32_t p_iArgb) { return SetTexture(0, 1, {p_iArgb}); }
    // A square A8R8G8B8 texture of the given side, rows top down, on a
    // sampler; it lives until the next one on that sampler.
    bool SetTexture(int32_t p_iSampler, int32_t p_iSide, const std::vector<uint32_t>& p_krPixels)
    {
        // There are four slots, so the sampler must be 0 to 3, and the pixel list must hold side x
        // side values.
        IDirect3DTexture9*& rpxTexture = m_vpxTextures[p_iSampler];
        Release(rpxTexture);
        D3DLOCKED_RECT xLock;
        // The order matters: if creating fails, the second half is not evaluated and no null
        // texture is locked.
        if (FAILED(
                Dev()->CreateTexture(p_iSide, p_iSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &rpxTexture, nullptr)) ||
            FAILED(rpxTexture->LockRect(0, &xLock, nullptr, 0))) {
            return false;
        }
        for (int32_t y = 0; y < p_iSide; ++y) {
            // Copied row by row because the pitch of a locked texture may be larger than side x 4
            // bytes.
            std::memcpy(static_cast<uint8_t*>(xLock.pBits) + y * xLock.Pitch, &p_krPixels[y * p_iSide], p_iSide * 4);
        }
        rpxTexture->UnlockRect(0);
        return SUCCEEDED(Dev()->SetTexture(p_iSampler, rpxTexture));
    }

    // Draws one vertex as a point (p_bQuad false) or a quad whose corners
    // take the vertex with the position replaced by the screen corners.
    bool Draw(const std::vector<SElement>& p_krVertex, bool p_bQuad)
    {
        if (!Declare(p_krVertex)) {
            return false;
        }
        // The stride follows from the element list: five elements are 20 floats, or 80 bytes per
        // vertex.
        const size_t iFloats = p_krVertex.size() * 4;
        std::vector<float> vfData;
        // Strip order: bottom left, top left, bottom right, top right, which makes two triangles
        // covering the target.
        const float vfCorners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int32_t iCorner = 0; iCorner < (p_bQuad ? 4 : 1); ++iCorner) {
            for (const SElement& krElement : p_krVertex) {
                vfData.insert(vfData.end(), krElement.m_vfValue, krElement.m_vfValue + 4);
            }
            if (p_bQuad) {
                // Overwrites the first two floats of the vertex, so the position must be the first
                // element when a quad is drawn. Its z and w stay as given.
                vfData[iCorner * iFloats] = vfCorners[iCorner][0];
                vfData[iCorner * iFloats + 1] = vfCorners[iCorner][1];
            }
        }
        // Clearing before each draw keeps the result of an earlier case from passing for this one.
        Dev()->Clear(0, nullptr, D3DCLEAR_TARGET, kiClear, 1.0f, 0);
        bool bDrawn = SUCCEEDED(Dev()->BeginScene());
        if (bDrawn) {
            bDrawn = SUCCEEDED(Dev()->DrawPrimitiveUP(p_bQuad ? D3DPT_TRIANGLESTRIP : D3DPT_POINTLIST, p_bQuad ? 2 : 1,
                                                      vfData.data(), static_cast<UINT>(iFloats * sizeof(float))));
            // The scene is closed whenever it was opened, even if the draw failed, so that the
            // next BeginScene can work.
            Dev()->EndScene();
        }
        return bDrawn;
    }

    // GetRenderTarget adds a reference, which must be released after reading. If it fails, the
    // returned marker differs from the clear colour and so cannot pass for a discarded pixel.
    uint32_t Pixel(int32_t p_iX, int32_t p_iY) const
    {
        IDirect3DSurface9* pxTarget = nullptr;
        if (FAILED(Dev()->GetRenderTarget(0, &pxTarget))) {
            return 0xDEADBEEF;
        }
        const uint32_t iPixel = tltest::ReadSurfacePixel(Dev(), pxTarget, p_iX, p_iY);
        pxTarget->Release();
        return iPixel;
    }
    uint32_t Centre() const { return Pixel(kiSize / 2, kiSize / 2); }

private:
    template <class T>
    static void Release(T*& po_rpxObject)
    {
        // Setting the pointer to null makes a second call harmless, so the Use functions and the
        // destructor can call this without knowing what was created.
        if (po_rpxObject != nullptr) {
            po_rpxObject->Release();
            po_rpxObject = nullptr;
        }
    }

    // Assembles the text at run time, then takes the same path as the built-in code. A text that
    // does not assemble fails the test with the assembler's message and gives false, so the
    // caller's ASSERT ends it.
    bool UseText(const char* p_pkText, bool p_bVertex)
    {
        std::string sErrors;
        const std::vector<uint32_t> vCode = AssembleWithD3DX(p_pkText, sErrors);
        EXPECT_FALSE(vCode.empty()) << sErrors;
        return !vCode.empty() && (p_bVertex ? UseVertexShader(vCode.data()) : UsePixelShader(vCode.data()));
    }

    // Describes the vertex in list order: every element takes 16 bytes, so element i starts at i x
    // 16. Shader inputs are bound by usage and index, which lets callers leave out or reorder
    // elements.
    bool Declare(const std::vector<SElement>& p_krVertex)
    {
        std::vector<D3DVERTEXELEMENT9> vElements;
        for (size_t i = 0; i < p_krVertex.size(); ++i) {
            vElements.push_back({0, static_cast<WORD>(i * 16), D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT,
                                 p_krVertex[i].m_iUsage, p_krVertex[i].m_iIndex});
        }
        // Direct3D takes no element count; this end mark closes the list.
        vElements.push_back(D3DDECL_END());
        Release(m_pxDecl);
        return SUCCEEDED(Dev()->CreateVertexDeclaration(vElements.data(), &m_pxDecl)) &&
               SUCCEEDED(Dev()->SetVertexDeclaration(m_pxDecl));
    }

    tltest::CTestDevice m_xDevice;
    IDirect3DVertexShader9* m_pxVertexShader = nullptr;
    IDirect3DPixelShader9* m_pxPixelShader = nullptr;
    IDirect3DVertexDeclaration9* m_pxDecl = nullptr;
    IDirect3DTexture9* m_vpxTextures[4] = {};
};

// Colour 0 and texture coordinate 1 straight to the target.
const char* const kpkShowDiffuse = "ps_2_0\ndcl v0\nmov oC0, v0\n";
// Writing a texture coordinate out as colour makes a vertex program's result readable as a pixel.
// Values must lie within 0 to 1 to survive the 8-bit target.
const char* const kpkShowTexcoord1 = "ps_2_0\ndcl t1\nmov oC0, t1\n";
// Positions already in clip space; texture coordinates and colours passed on.
const char* const kpkPassVertex =
    "vs_2_0\ndcl_position v0\ndcl_texcoord v1\ndcl_color v2\ndcl_color1 v3\ndcl_texcoord1 v4\n"
    "mov oPos, v0\nmov oT0, v1\nmov oD0, v2\nmov oD1, v3\nmov oT1, v4\n";

// Light-space and world positions in texture coordinates 2 and 3, black
// specular colour.
const char* const kpkShadowVertex =
    "vs_2_0\ndcl_position v0\ndcl_texcoord v1\ndcl_color v2\ndcl_texcoord2 v3\ndcl_texcoord3 v4\n"
    "def c90, 0, 0, 0, 0\nmov oPos, v0\nmov oT0, v1\nmov oD0, v2\nmov oD1, c90\nmov oT2, v3\nmov oT3, v4\n";

// With w 1 the translation part of a matrix applies to the position in full.
SElement Position(float p_fX, float p_fY, float p_fZ)
{
    return {D3DDECLUSAGE_POSITION, 0, {p_fX, p_fY, p_fZ, 1}};
}
SElement Normal(float p_fX, float p_fY, float p_fZ)
{
    return {D3DDECLUSAGE_NORMAL, 0, {p_fX, p_fY, p_fZ, 0}};
}
SElement Colour(float p_fR, float p_fG, float p_fB, float p_fA)
{
    return {D3DDECLUSAGE_COLOR, 0, {p_fR, p_fG, p_fB, p_fA}};
}
SElement Texcoord(BYTE p_iIndex, float p_fX, float p_fY, float p_fZ, float p_fW)
{
    return {D3DDECLUSAGE_TEXCOORD, p_iIndex, {p_fX, p_fY, p_fZ, p_fW}};
}
// Only three weights are given. The fourth bone's share is 1 minus their sum, so (0, 0, 0) gives
// it everything.
SElement Weights(float p_fW0, float p_fW1, float p_fW2)
{
    return {D3DDECLUSAGE_BLENDWEIGHT, 0, {p_fW0, p_fW1, p_fW2, 0}};
}
// Bone indices travel as floats like the other elements, which lets a test pass 2.7 and see that
// it counts as 2.
SElement Indices(float p_fI0, float p_fI1, float p_fI2, float p_fI3)
{
    return {D3DDECLUSAGE_BLENDINDICES, 0, {p_fI0, p_fI1, p_fI2, p_fI3}};
}

// One device for the suite: making one costs seconds under software
// rendering. Each test sets the registers it relies on.
class BuiltinShaders : public ::testing::Test
{
protected:
    // States, registers and textures stay on this shared device from one test to the next, so a
    // test must not count on defaults.
    static void SetUpTestSuite() { ms_pxRig = new CShaderRig(); }
    static void TearDownTestSuite()
    {
        delete ms_pxRig;
        ms_pxRig = nullptr;
    }
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, so the tests can use the device
        // without a check of their own.
        ASSERT_NE(ms_pxRig->Dev(), nullptr);
        // The fog test leaves fog switched on, and in a later test that would tint the colours.
        ms_pxRig->Dev()->SetRenderState(D3DRS_FOGENABLE, FALSE);
    }

    static CShaderRig* ms_pxRig;
};

CShaderRig* BuiltinShaders::ms_pxRig = nullptr;

}  // namespace

TEST_F(BuiltinShaders, EveryProgramEqualsTheD3DXAssemblyOfItsText)
{
    ASSERT_NE(GetAssembler(), nullptr);
    for (const SProgram& krProgram : AllPrograms()) {
        SCOPED_TRACE(krProgram.m_sName);
        // Both pointers are checked before use, because the next lines read through them.
        ASSERT_NE(krProgram.m_pkCode, nullptr);
        ASSERT_NE(krProgram.m_pkText, nullptr);
        EXPECT_EQ(krProgram.m_pkCode[0], krProgram.m_iVersion);
        std::string sErrors;
        const std::vector<uint32_t> vReference = AssembleWithD3DX(krProgram.m_pkText, sErrors);
        ASSERT_FALSE(vReference.empty()) << sErrors;
        // 0x0000FFFF is the end token. Having it last shows that the reference is complete, so the
        // comparison below covers the whole program.
        ASSERT_EQ(vReference.back(), 0x0000FFFFu);
        // Token for token, so ours has no comments and ends where D3DX's does.
        for (size_t i = 0; i < vReference.size(); ++i) {
            // ASSERT stops at the first difference. A table that ends too early differs there, by
            // its end token, so the loop does not run on past it.
            ASSERT_EQ(krProgram.m_pkCode[i], vReference[i]) << "token " << i;
        }
    }
}

TEST_F(BuiltinShaders, EveryProgramCreatesOnADeviceAndIdZeroHasNone)
{
    IDirect3DDevice9* pxDevice = ms_pxRig->Dev();
    for (int32_t i = 1; i <= kiBuiltInVertexShaders; ++i) {
        // Starts as null, so after a failed creation the release below is skipped and the loop
        // goes on to report further programs.
        IDirect3DVertexShader9* pxShader = nullptr;
        EXPECT_EQ(
            pxDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(GetBuiltInVertexShaderCode(i)), &pxShader),
            D3D_OK)
            << "vertex shader " << i;
        if (pxShader != nullptr) {
            pxShader->Release();
        }
    }
    for (int32_t i = 1; i <= kiBuiltInPixelShaders; ++i) {
        IDirect3DPixelShader9* pxShader = nullptr;
        EXPECT_EQ(pxDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(GetBuiltInPixelShaderCode(i)), &pxShader),
                  D3D_OK)
            << "pixel shader " << i;
        if (pxShader != nullptr) {
            pxShader->Release();
        }
    }
    // Id 0 means no program, and the lookup answers null for it.
    EXPECT_EQ(GetBuiltInVertexShaderCode(0), nullptr);
    EXPECT_EQ(GetBuiltInPixelShaderCode(0), nullptr);
}

TEST_F(BuiltinShaders, SkinningBlendsFourBonesByTheIntegerPartOfTheirIndices)
{
    struct SCase
    {
        const char* m_pkName;
        SElement m_xWeights;
        SElement m_xIndices;
        SElement m_xPosition;
        float m_vfWorld[3];
    };
    // World = sum of weighted bones + postTransform (0.1, 0, 0.05).
    const SCase kvCases[] = {
        {"bones 2 and 5 at 0.5 each, the fourth weight 0",
         Weights(0.5f, 0.5f, 0),
         Indices(2, 5, 0, 0),
         Position(0, 0, 0),
         {0.5f, 0.2f, 0.45f}},
        {"index 2.7 selects bone 2", Weights(1, 0, 0), Indices(2.7f, 0, 0, 0), Position(0, 0, 0), {0.3f, 0.4f, 0.65f}},
        {"the fourth bone takes what the three weights leave",
         Weights(0, 0, 0),
         Indices(0, 0, 0, 5),
         Position(0, 0, 0),
         {0.7f, 0.0f, 0.25f}},
        {"the registers are the matrix rows",
         Weights(1, 0, 0),
         Indices(4, 0, 0, 0),
         Position(0.5f, 0.2f, 0.3f),
         {0.4f, 0.6f, 0.45f}},
    };
    CShaderRig& xRig = *ms_pxRig;
    ASSERT_TRUE(xRig.UseVertexShader(GetBuiltInVertexShaderCode(13)));
    ASSERT_TRUE(xRig.UseOwnPixelShader(kpkShowTexcoord1));
    // Pins the point to the centre, so the world position affects only the colour that is read
    // back.
    xRig.CentreEveryVertex();
    // The offset added after blending. In the first case x is 0.5 x 0.2 + 0.5 x 0.6 + 0.1 = 0.5.
    xRig.SetVS(63, 0.1f, 0, 0.05f, 0);
    // Unused indices are 0, so bone 0 gets a large translation: any weight that wrongly reached it
    // would show in all three channels.
    xRig.SetBone(0, 0.9f, 0.9f, 0.9f);
    xRig.SetBone(2, 0.2f, 0.4f, 0.6f);
    // Bone 3 is there to catch rounding. If index 2.7 went up to 3, the result would be (0.9, 0.8,
    // 0.05) and not (0.3, 0.4, 0.65).
    xRig.SetBone(3, 0.8f, 0.8f, 0.0f);
    xRig.SetBone(5, 0.6f, 0.0f, 0.2f);
    // Bone 4 swaps x and y, then moves by 0.1.
    xRig.SetVS(64 + 12, 0, 1, 0, 0.1f);
    // For position (0.5, 0.2, 0.3), x becomes 0.2 + 0.1 and y becomes 0.5 + 0.1. With the offset
    // from c63 the result is (0.4, 0.6, 0.45).
    xRig.SetVS(65 + 12, 1, 0, 0, 0.1f);
    xRig.SetVS(66 + 12, 0, 0, 1, 0.1f);
    for (const SCase& krCase : kvCases) {
        SCOPED_TRACE(krCase.m_pkName);
        ASSERT_TRUE(xRig.Draw({krCase.m_xPosition, krCase.m_xWeights, krCase.m_xIndices, Texcoord(0, 0, 0, 0, 0),
                               Texcoord(1, 0, 0, 0, 0)},
                              false));
        EXPECT_TRUE(IsColour(xRig.Centre(), krCase.m_vfWorld[0], krCase.m_vfWorld[1], krCase.m_vfWorld[2]));
    }
}

TEST_F(BuiltinShaders, LitProgramsAddOnlyTheLightsBelowTheLightCountToTheAmbient)
{
    struct SCase
    {
        int32_t m_iShader;
        bool m_bSkinned;
        bool m_bVertexColour;
    };
    // The flags say which inputs a program reads: bone weights and indices, and a vertex colour
    // that scales the light.
    const SCase kvCases[] = {{6, false, false}, {17, false, true}, {22, false, false}, {12, true, true}};
    CShaderRig& xRig = *ms_pxRig;
    ASSERT_TRUE(xRig.UseOwnPixelShader(kpkShowDiffuse));
    xRig.CentreEveryVertex();
    // An identity bone and a zero offset let the skinned program see the same position and normal
    // as the others, so one expected colour serves all.
    xRig.SetBone(0, 0, 0, 0);
    xRig.SetVS(63, 0, 0, 0, 0);
    xRig.SetVS(5, 0, 0, 5, 1);
    xRig.SetVS(6, 0, 1, 0, 0);
    // Ambient: its blue is clamped to 1.
    xRig.SetVS(7, 0.25f, 0.25f, 1.5f, 1);
    // Light 0, directional from above: diffuse (0.25, 0.5, 0), no specular.
    xRig.SetVS(8, 0.25f, 0.5f, 0, 0);
    // A light takes five registers: light 0 has c8 to c12 and light 1 has c13 to c17, in the same
    // order. Here c9 is the specular colour with its power in w.
    xRig.SetVS(9, 0, 0, 0, 1);
    xRig.SetVS(10, 1, 0, 0, 0);
    // The light sits 10^7 up the z axis, and c12 holds the opposite unit vector, the way its rays
    // travel. The specular test builds the same pair.
    xRig.SetVS(11, 0, 0, 10000000.0f, -2);
    xRig.SetVS(12, 0, 0, -1, 1);
    // Light 1, white from above: seen only if the count were ignored.
    xRig.SetVS(13, 1, 1, 1, 0);
    xRig.SetVS(14, 0, 0, 0, 1);
    xRig.SetVS(15, 1, 0, 0, 0);
    xRig.SetVS(16, 0, 0, 10000000.0f, -2);
    xRig.SetVS(17, 0, 0, -1, 1);
    const float vfVertexColour[3] = {0.5f, 1.0f, 0.5f};
    for (const SCase& krCase : kvCases) {
        SCOPED_TRACE("vertex shader " + std::to_string(krCase.m_iShader));
        ASSERT_TRUE(xRig.UseVertexShader(GetBuiltInVertexShaderCode(krCase.m_iShader)));
        std::vector<SElement> vVertex = {Position(0, 0, 0)};
        if (krCase.m_bSkinned) {
            vVertex.push_back(Weights(1, 0, 0));
            vVertex.push_back(Indices(0, 0, 0, 0));
        }
        vVertex.push_back(Normal(0, 0, 1));
        if (krCase.m_bVertexColour) {
            vVertex.push_back(Colour(vfVertexColour[0], vfVertexColour[1], vfVertexColour[2], 1));
        }
        vVertex.push_back(Texcoord(0, 0, 0, 0, 0));
        if (krCase.m_bSkinned) {
            vVertex.push_back(Texcoord(1, 0, 0, 0, 0));
        }
        // Count 0 must show the ambient alone, and count 1 adds light 0 while light 1 stays out.
        for (int32_t iCount = 0; iCount <= 1; ++iCount) {
            SCOPED_TRACE("light count " + std::to_string(iCount));
            xRig.SetVSInt(4, iCount);
            ASSERT_TRUE(xRig.Draw(vVertex, false));
            // Blue is already held to 1 here, before the vertex colour scales it: 1 x 0.5 gives
            // 0.5, where scaling the raw 1.5 would give 0.75.
            float vfWant[3] = {0.25f, 0.25f, 1.0f};
            if (iCount == 1) {
                // With the light the sum is (0.5, 0.75, 1); scaled by the vertex colour it is
                // (0.25, 0.75, 0.5).
                vfWant[0] += 0.25f;
                vfWant[1] += 0.5f;
            }
            for (int32_t i = 0; i < 3 && krCase.m_bVertexColour; ++i) {
                vfWant[i] *= vfVertexColour[i];
            }
            EXPECT_TRUE(IsColour(xRig.Centre(), vfWant[0], vfWant[1], vfWant[2]));
        }
    }
}

TEST_F(BuiltinShaders, AlphaReferenceDiscardsByTheReferenceInTexcoordZeroW)
{
    struct SCase
    {
        float m_fReference;
        uint8_t m_iAlpha;
        bool m_bDrawn;
    };
    // Alpha 102 is 0.4 and 153 is 0.6, on either side of the reference 0.5. Negative references do
    // not act as mere small numbers: at -5 and -10 alpha 0 is discarded, while at -20 it is drawn.
    const SCase kvCases[] = {
        {0.5f, 102, false}, {0.5f, 153, true},  {0.0f, 0, true},   {-5.0f, 0, false},
        {-5.0f, 51, true},  {-10.0f, 0, false}, {-20.0f, 0, true},
    };
    CShaderRig& xRig = *ms_pxRig;
    ASSERT_TRUE(xRig.UseOwnVertexShader(kpkPassVertex));
    // Shader 10's depth: 1 / (distance 1 to the light + bias 1).
    xRig.SetPS(0, 1, 0, 0, 0);
    // With the light at x 1 and texture coordinate 1 at the origin, the distance is 1, so the
    // depth is 1 / (1 + 1) = 0.5, the grey expected below.
    xRig.SetPS(1, 1, 0, 0, 0);
    for (int32_t iShader : {9, 10}) {
        ASSERT_TRUE(xRig.UsePixelShader(GetBuiltInPixelShaderCode(iShader)));
        for (const SCase& krCase : kvCases) {
            SCOPED_TRACE("pixel shader " + std::to_string(iShader) + ", reference " +
                         std::to_string(krCase.m_fReference) + ", alpha " + std::to_string(krCase.m_iAlpha));
            // One red texel with the alpha under test, so the coordinates do not matter for what
            // is sampled.
            ASSERT_TRUE(xRig.SetTexture((uint32_t(krCase.m_iAlpha) << 24) | 0x00FF0000));
            ASSERT_TRUE(xRig.Draw({Position(0, 0, 0.5f),
                                   Texcoord(0, 0.5f, 0.5f, 0, krCase.m_fReference),
                                   Colour(0.5f, 0.5f, 0.5f, 1),
                                   {D3DDECLUSAGE_COLOR, 1, {0, 0, 0, 0}},
                                   Texcoord(1, 0, 0, 0, 0)},
                                  true));
            const uint32_t iPixel = xRig.Centre();
            if (!krCase.m_bDrawn) {
                // Compared exactly, not within the colour tolerance, because a discarded pixel
                // must keep the clear colour untouched.
                EXPECT_EQ(iPixel, CShaderRig::kiClear);
            } else if (iShader == 9) {
                EXPECT_TRUE(IsColour(iPixel, 1, 0, 0));
            } else {
                EXPECT_TRUE(IsColour(iPixel, 0.5f, 0.5f, 0.5f));
            }
        }
    }
}

TEST_F(BuiltinShaders, ReflectionsClampTheHeightTo16To32AndMirrorIt)
{
    struct SCase
    {
        float m_fHeight;
        // The height, held to 16 to 32, taken from 32: 24 gives 8, and 10 counts as 16 and gives
        // 16.
        float m_fMirrored;
        // The share of the dark colour, (held height - 16) / 16: none at 16, half at 24 and all of
        // it at 32.
        float m_fDark;
    };
    // 40 is reflected like 32, 10 like 16.
    const SCase kvCases[] = {{40, 0, 1}, {32, 0, 1}, {10, 16, 0}, {24, 8, 0.5f}};
    const float vfLight[3] = {0.8f, 0.6f, 0.2f};
    const float vfDark[3] = {0.2f, 0.2f, 1.0f};
    CShaderRig& xRig = *ms_pxRig;
    ASSERT_TRUE(xRig.UseOwnPixelShader(kpkShowDiffuse));
    // Clip x = mirrored height / 32 - 0.5: the height shows as a column.
    xRig.SetVS(0, 0, 0, 1.0f / 32, -0.5f);
    // The zero row drops y, and c0 reads only the height, so the position's x and y of 0.3 and 0.7
    // cannot move the point.
    xRig.SetVS(1, 0, 0, 0, 0);
    xRig.SetVS(2, 0, 0, 0, 0.5f);
    xRig.SetVS(3, 0, 0, 0, 1);
    xRig.SetBone(0, 0, 0, 0);
    xRig.SetVS(63, 0, 0, 0, 0);
    for (int32_t iShader : {9, 19}) {
        ASSERT_TRUE(xRig.UseVertexShader(GetBuiltInVertexShaderCode(iShader)));
        // Shader 9 takes the colours from c11 (light) and c10 (dark), 19 from
        // reflectionLight c6 and reflectionBlack c5.
        const int32_t iLight = iShader == 9 ? 11 : 6;
        // Both programs get the same two colours, only in different registers, so the expected
        // values hold for both.
        const int32_t iDark = iShader == 9 ? 10 : 5;
        xRig.SetVS(iLight, vfLight[0], vfLight[1], vfLight[2], 1);
        xRig.SetVS(iDark, vfDark[0], vfDark[1], vfDark[2], 1);
        for (const SCase& krCase : kvCases) {
            SCOPED_TRACE("vertex shader " + std::to_string(iShader) + ", height " + std::to_string(krCase.m_fHeight));
            std::vector<SElement> vVertex = {Position(0.3f, 0.7f, krCase.m_fHeight)};
            if (iShader == 9) {
                vVertex.push_back(Normal(0, 0, 1));
                vVertex.push_back(Texcoord(0, 0, 0, 0, 0));
            } else {
                vVertex.push_back(Weights(1, 0, 0));
                vVertex.push_back(Indices(0, 0, 0, 0));
            }
            ASSERT_TRUE(xRig.Draw(vVertex, false));
            // Turns clip x into a pixel column, (x + 1) / 2 x 64. Mirrored height 8 gives x -0.25
            // and column 24; 0 gives column 16 and 16 gives column 32.
            const int32_t iColumn = static_cast<int32_t>((krCase.m_fMirrored / 32 + 0.5f) * CShaderRig::kiSize / 2);
            float vfWant[3];
            for (int32_t i = 0; i < 3; ++i) {
                // A blend from light to dark: at half, (0.8, 0.6, 0.2) and (0.2, 0.2, 1.0) give
                // (0.5, 0.4, 0.6).
                vfWant[i] = vfLight[i] + (vfDark[i] - vfLight[i]) * krCase.m_fDark;
            }
            EXPECT_TRUE(IsColour(xRig.Pixel(iColumn, CShaderRig::kiSize / 2), vfWant[0], vfWant[1], vfWant[2]));
        }
    }
}

TEST_F(BuiltinShaders, FogFallsWithTheEyeDistanceByTheFogRegisters)
{
    struct SCase
    {
        int32_t m_iShader;
        std::vector<SElement> m_vVertex;
        // The part of the colour that remains, 1 - slope x distance: 1 - 0.25 x 2 = 0.5 and 1 -
        // 0.25 x 3 = 0.25.
        float m_fFog;
    };
    // The fog colour is red: a fog value f shows as f x colour + (1 - f) x red.
    const std::vector<SCase> kvCases = {
        // fogParm (0.25, 1), eye 2 away: 0.5.
        {6, {Position(0, 0, 0), Normal(0, 0, 1), Texcoord(0, 0, 0, 0, 0)}, 0.5f},
        // Raw c9 (0.25, 1) and c10 3 away: 0.25.
        {4, {Position(0, 0, 0), Texcoord(0, 0, 0, 0, 0), Texcoord(1, 0, 0, 0, 0), Normal(0, 0, 1)}, 0.25f},
        // Fog 1: black stays black.
        {18, {Position(0, 0, 0), Texcoord(0, 0, 0, 0, 0)}, 1.0f},
    };
    CShaderRig& xRig = *ms_pxRig;
    ASSERT_TRUE(xRig.UseOwnPixelShader(kpkShowDiffuse));
    xRig.Dev()->SetRenderState(D3DRS_FOGENABLE, TRUE);
    xRig.Dev()->SetRenderState(D3DRS_FOGCOLOR, 0x00FF0000);
    // With both the table and the vertex mode off, Direct3D uses the fog value the vertex program
    // writes, which is what this test reads.
    xRig.Dev()->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    xRig.Dev()->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    xRig.CentreEveryVertex();
    // Shader 6: no lights, white ambient, eye and fog parameters.
    xRig.SetVSInt(4, 0);
    // With light count 0, shader 6 shows only this ambient. It also leaves c9 to c11, where the
    // lit programs keep light 0, free to hold shader 4's values below.
    xRig.SetVS(7, 1, 1, 1, 1);
    xRig.SetVS(5, 0, 0, 2, 1);
    xRig.SetVS(6, 0.25f, 1, 0, 0);
    // Shader 4: white from c11 x c18, dark lights; fog from c9 and c10.
    xRig.SetVS(9, 0.25f, 1, 0, 0);
    xRig.SetVS(10, 0, 0, 3, 1);
    xRig.SetVS(11, 1, 1, 1, 1);
    xRig.SetVS(18, 1, 1, 1, 1);
    // Fills three groups for eight lights: c19 to c26, every second register from c27 to c41, and
    // c43 to c50.
    for (int32_t k = 0; k < 8; ++k) {
        xRig.SetVS(19 + k, 0, 0, 5, 1);
        xRig.SetVS(27 + 2 * k, 0, 0, 0, 0);
        xRig.SetVS(43 + k, 1, 0, 0, 0);
    }
    for (const SCase& krCase : kvCases) {
        SCOPED_TRACE("vertex shader " + std::to_string(krCase.m_iShader));
        ASSERT_TRUE(xRig.UseVertexShader(GetBuiltInVertexShaderCode(krCase.m_iShader)));
        ASSERT_TRUE(xRig.Draw(krCase.m_vVertex, false));
        // Shader 18 is expected to give black, so any fog value below 1 would show as red.
        const float fColour = krCase.m_iShader == 18 ? 0.0f : 1.0f;
        const float fRest = fColour * krCase.m_fFog;
        // Only red gets the fog's share. For fog 0.5 over white the pixel is (1, 0.5, 0.5), and
        // for 0.25 it is (1, 0.25, 0.25).
        EXPECT_TRUE(IsColour(xRig.Centre(), fRest + (1 - krCase.m_fFog), fRest, fRest));
    }
}

TEST_F(BuiltinShaders, ShadowTapsFlipVAndShadeWhereTheStoredDepthIsAtLeastTheReference)
{
    struct SCase
    {
        int32_t m_iShader;
        // The map row is v = 0.5 - y / 2, so y 0.5 gives 0.25, the middle of the top row, and y
        // -0.5 gives 0.75, the bottom row.
        float m_fLightY;
        float m_fDistance;
        float m_fShadow;
    };
    // The 2 x 2 map stores 1 in its top row and 0 in its bottom row; the
    // reference is 1 / distance. Shader 14 takes one tap, shader 5 four,
    // half a map apart, and averages them.
    const SCase kvCases[] = {
        {14, 0.5f, 2.0f, 1.0f},   // top row (v flipped): 1 >= 0.5, shadowed
        {14, -0.5f, 2.0f, 0.0f},  // bottom row: 0 < 0.5, lit
        {14, 0.5f, 0.5f, 0.0f},   // top row, but 1 < 2: lit
        {5, 0.5f, 2.0f, 0.5f},    // two taps in each row
    };
    const float vfShadow[3] = {0.25f, 0.5f, 0.75f};
    CShaderRig& xRig = *ms_pxRig;
    ASSERT_TRUE(xRig.UseOwnVertexShader(kpkShadowVertex));
    // A white base texture and a white vertex colour leave the shadow as the only thing that can
    // darken the pixel.
    ASSERT_TRUE(xRig.SetTexture(0xFFFFFFFF));
    // The stored depth is the red channel, 255 or 0. The map goes on sampler 2, apart from the
    // base texture on sampler 0.
    ASSERT_TRUE(xRig.SetTexture(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFF000000, 0xFF000000}));
    // The light is at the origin, so the x of texture coordinate 3 is itself the distance.
    xRig.SetPS(0, 0, 0, 0, 0);
    xRig.SetPS(1, 2, 2, 0, 0);
    xRig.SetPS(2, vfShadow[0], vfShadow[1], vfShadow[2], 1);
    for (const SCase& krCase : kvCases) {
        SCOPED_TRACE("pixel shader " + std::to_string(krCase.m_iShader) + ", light y " +
                     std::to_string(krCase.m_fLightY) + ", distance " + std::to_string(krCase.m_fDistance));
        ASSERT_TRUE(xRig.UsePixelShader(GetBuiltInPixelShaderCode(krCase.m_iShader)));
        // Light-space x -0.5 puts the first tap at u 0.25.
        ASSERT_TRUE(xRig.Draw({Position(0, 0, 0.5f), Texcoord(0, 0.5f, 0.5f, 0, 0), Colour(1, 1, 1, 1),
                               Texcoord(2, -0.5f, krCase.m_fLightY, 0, 1), Texcoord(3, krCase.m_fDistance, 0, 0, 1)},
                              true));
        float vfWant[3];
        for (int32_t i = 0; i < 3; ++i) {
            // Goes from white to the shadow colour by the shadowed share: half a shadow gives
            // (0.625, 0.75, 0.875).
            vfWant[i] = 1 + (vfShadow[i] - 1) * krCase.m_fShadow;
        }
        EXPECT_TRUE(IsColour(xRig.Centre(), vfWant[0], vfWant[1], vfWant[2]));
    }
}

TEST_F(BuiltinShaders, SpecularFollowsTheHalfVectorOnlyForLightsInFront)
{
    struct SCase
    {
        const char* m_pkName;
        float m_vfEye[3];
        float m_vfFrom[3];  // unit vector towards the directional light
        float m_fFactor;    // (N . H)^4, 0 when the light is behind
    };
    // Brings (1, 0, -0.1) to length 1, since 1 + 0.01 = 1.01.
    const float kfInvRoot101 = 1.0f / std::sqrt(1.01f);
    // With the eye at 45 degrees the half vector lies 22.5 degrees off the normal, and cos(22.5)^4
    // = 0.72855. In the second case N . H is still about 0.67, whose fourth power is 0.2, so a
    // missing test for lights behind the surface would show.
    const SCase kvCases[] = {
        {"light above, eye at 45 degrees", {5, 0, 5}, {0, 0, 1}, 0.72855f},
        {"light just below the surface", {0, 0, 5}, {kfInvRoot101, 0, -0.1f * kfInvRoot101}, 0.0f},
    };
    // Colour input v1 carries the specular colour, separate from the diffuse colour in v0.
    const char* const kpkShowSpecular = "ps_2_0\ndcl v1\nmov oC0, v1\n";
    CShaderRig& xRig = *ms_pxRig;
    ASSERT_TRUE(xRig.UseOwnPixelShader(kpkShowSpecular));
    xRig.CentreEveryVertex();
    xRig.SetBone(0, 0, 0, 0);
    xRig.SetVS(63, 0, 0, 0, 0);
    xRig.SetVSInt(4, 1);
    // Ambient and the light's diffuse colour are both black, so nothing but the specular term can
    // add light.
    xRig.SetVS(7, 0, 0, 0, 0);
    xRig.SetVS(8, 0, 0, 0, 0);
    // The specular colour differs in each channel, which shows a swapped one; w is the power 4
    // used in the expected factors.
    xRig.SetVS(9, 0.5f, 0.25f, 1.0f, 4);
    xRig.SetVS(10, 1, 0, 0, 0);
    for (int32_t iShader : {22, 12}) {
        ASSERT_TRUE(xRig.UseVertexShader(GetBuiltInVertexShaderCode(iShader)));
        // Shader 12 scales the specular colour by the vertex alpha.
        const bool bSkinned = iShader == 12;
        const float fAlpha = bSkinned ? 0.5f : 1.0f;
        std::vector<SElement> vVertex = {Position(0, 0, 0)};
        if (bSkinned) {
            vVertex.push_back(Weights(1, 0, 0));
            vVertex.push_back(Indices(0, 0, 0, 0));
        }
        vVertex.push_back(Normal(0, 0, 1));
        if (bSkinned) {
            vVertex.push_back(Colour(1, 1, 1, fAlpha));
        }
        vVertex.push_back(Texcoord(0, 0, 0, 0, 0));
        if (bSkinned) {
            vVertex.push_back(Texcoord(1, 0, 0, 0, 0));
        }
        for (const SCase& krCase : kvCases) {
            SCOPED_TRACE("vertex shader " + std::to_string(iShader) + ": " + krCase.m_pkName);
            xRig.SetVS(5, krCase.m_vfEye[0], krCase.m_vfEye[1], krCase.m_vfEye[2], 1);
            const float* pkFrom = krCase.m_vfFrom;
            // The far position and the ray direction are both built from one vector, so they
            // cannot disagree when a case is added.
            xRig.SetVS(11, pkFrom[0] * 1e7f, pkFrom[1] * 1e7f, pkFrom[2] * 1e7f, -2);
            xRig.SetVS(12, -pkFrom[0], -pkFrom[1], -pkFrom[2], 1);
            ASSERT_TRUE(xRig.Draw(vVertex, false));
            // For the first case this gives about (0.36, 0.18, 0.73), and half of that from shader
            // 12 because of the vertex alpha 0.5.
            const float fScale = krCase.m_fFactor * fAlpha;
            EXPECT_TRUE(IsColour(xRig.Centre(), 0.5f * fScale, 0.25f * fScale, fScale));
        }
    }
}
