/*
 * Records rendered frames while a capture is running, driven by OnEndFrame. In screenshot mode the
 * device writes one numbered file per frame. In sequence mode the render target is copied into one
 * of two system-memory textures, while the copy from the frame before is encoded and appended to
 * an open file. StartCapture must succeed first; StopCapture, also reached through shutdown,
 * device reset and destruction, releases the textures and closes the file.
 */
#include "veskCore/win/veskDXGCapture.h"

#include "veskCore/veskClock.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <utility>

namespace Vesk {

CDXGCapture::~CDXGCapture()
{
    StopCapture();
}

void CDXGCapture::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xDevice.BindRequired(iRow, this, ClassName());
    SetState(kiStarted);
}

void CDXGCapture::OnDone()
{
    StopCapture();
    SetState(0);
}

// The copies are created in the size and format of the render target and then reused, so they must
// not outlast a reset that may change either. Nothing here resumes the capture afterwards.
void CDXGCapture::OnResetBegin()
{
    StopCapture();
}

void CDXGCapture::OnEndFrame(CUpdateContext&)
{
    CaptureFrame();
}

bool CDXGCapture::WriteConfig(CPropDB::CNode* /*p_pxNode*/)
{
    return true;
}

// Ends a running capture before checking anything, so a refused call stops it as well. The mode is
// set last: until the name is accepted and any file is open, the object stays stopped and
// CaptureFrame does nothing.
bool CDXGCapture::StartCapture(const char* p_pkName, int32_t p_iMode)
{
    StopCapture();
    m_iFrameCounter = 0;
    m_iRefusedFrames = 0;
    m_bRefusalLogged = false;
    if (p_iMode != kiScreenshots && p_iMode != kiSequence) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Capture mode %d unknown; not started", p_iMode);
        return false;
    }
    // The name later serves as a format for the frame number, so "shot%04d.bmp" gives shot0000.bmp
    // for frame 0. A pattern with other conversions would read arguments that are not passed.
    if (!CaptureNameIsSafe(p_pkName)) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Capture name \"%s\" needs exactly one integer conversion",
                      p_pkName != nullptr ? p_pkName : "(null)");
        return false;
    }
    m_sName = p_pkName;
    if (p_iMode == kiSequence) {
        // A sequence is one file, so its pattern is filled in once, with 0.
        const YStr sFile = CaptureFormatName(p_pkName, 0);
        if (!m_xArc.OpenWrite(sFile, 0)) {
            YLogHook::Log(kpkLogChannel, kiLogWarn, "Capture file %s cannot be written", sFile.c_str());
            return false;
        }
        // The encoder is kept when a capture stops and reused by the next one.
        if (m_pxEncoder == nullptr) {
            m_pxEncoder = std::make_unique<CCaptureEncoder>();
        }
    }
    m_iMode = p_iMode;
    return true;
}

void CDXGCapture::ReleaseTextures()
{
    for (IDirect3DTexture9** ppxTexture : {&m_pxTextureA, &m_pxTextureB}) {
        if (*ppxTexture != nullptr) {
            (*ppxTexture)->Release();
            *ppxTexture = nullptr;
        }
    }
    m_bValidA = m_bValidB = false;
}

// A frame copied but not yet encoded is dropped here, so three successful sequence frames leave at
// most two records.
void CDXGCapture::StopCapture()
{
    if (m_iMode == kiStopped) {
        return;
    }
    ReleaseTextures();
    if (m_xArc.IsOpen()) {
        m_xArc.Close();
    }
    m_iMode = kiStopped;
}

void CDXGCapture::CaptureFrame()
{
    if (m_iMode == kiScreenshots) {
        if (m_xDevice.Get() != nullptr) {
            m_xDevice->CaptureScreen(CaptureFormatName(m_sName.c_str(), m_iFrameCounter).c_str());
        }
        // Advances even without a device, so file numbers follow engine frames and may have gaps.
        ++m_iFrameCounter;
    } else if (m_iMode == kiSequence && m_xArc.IsOpen()) {
        CaptureSequenceFrame();
    }
}

// After the swap, B holds the previous frame and A is free for the current one. The first call
// only fills A, as B is not valid yet; the second encodes frame one as number 0. Reading a copy
// one frame late gives the GPU time to finish it, where locking it at once could stall.
void CDXGCapture::CaptureSequenceFrame()
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (pxDevice == nullptr || pxDevice->GetD3DDevice() == nullptr) {
        return;
    }
    std::swap(m_pxTextureA, m_pxTextureB);
    std::swap(m_bValidA, m_bValidB);
    IDirect3DSurface9* pxTarget = nullptr;
    if (pxDevice->GetRenderTarget(0, pxTarget).Failed() || pxTarget == nullptr) {
        return;
    }
    D3DSURFACE_DESC xDesc = {};
    const bool bRead = SUCCEEDED(pxTarget->GetDesc(&xDesc)) && ReadBack(pxDevice->GetD3DDevice(), pxTarget, xDesc);
    // GetRenderTarget added a reference, which must be dropped before any of the returns below.
    pxTarget->Release();
    if (!bRead || m_pxTextureB == nullptr || !m_bValidB) {
        return;
    }
    EncodeOlderFrame(xDesc);
    ++m_iFrameCounter;
    m_bValidB = false;
}

// Creates whichever copies are missing, then reads the target into A. A failed read only marks A
// invalid and still returns true, so the older frame in B is encoded all the same.
bool CDXGCapture::ReadBack(IDirect3DDevice9* p_pxDevice, IDirect3DSurface9* p_pxTarget, const D3DSURFACE_DESC& p_krDesc)
{
    for (IDirect3DTexture9** ppxTexture : {&m_pxTextureA, &m_pxTextureB}) {
        if (*ppxTexture == nullptr &&
            FAILED(p_pxDevice->CreateTexture(p_krDesc.Width, p_krDesc.Height, 1, 0, p_krDesc.Format, D3DPOOL_SYSTEMMEM,
                                             ppxTexture, nullptr))) {
            *ppxTexture = nullptr;
            return false;
        }
    }
    IDirect3DSurface9* pxCopy = nullptr;
    if (FAILED(m_pxTextureA->GetSurfaceLevel(0, &pxCopy))) {
        return false;
    }
    m_bValidA = SUCCEEDED(p_pxDevice->GetRenderTargetData(p_pxTarget, pxCopy));
    pxCopy->Release();
    return true;
}

void CDXGCapture::EncodeOlderFrame(const D3DSURFACE_DESC& p_krDesc)
{
    CCaptureHeader xHeader;
    xHeader.m_iWidth = static_cast<int32_t>(p_krDesc.Width);
    xHeader.m_iHeight = static_cast<int32_t>(p_krDesc.Height);
    xHeader.m_iBitsPerPixel = GetFormatMasks(static_cast<uint32_t>(p_krDesc.Format), xHeader.m_iRedMask,
                                             xHeader.m_iGreenMask, xHeader.m_iBlueMask, xHeader.m_iAlphaMask);
    if (xHeader.m_iBitsPerPixel <= 0) {
        NoteRefused("its format has no pixel layout");
        return;
    }
    // The file header goes in once, ahead of the first record.
    if (m_iFrameCounter == 0) {
        DoCaptureHeader(m_xArc, xHeader);
    }
    D3DLOCKED_RECT xLocked = {};
    if (FAILED(m_pxTextureB->LockRect(0, &xLocked, nullptr, D3DLOCK_READONLY))) {
        NoteRefused("its copy cannot be locked");
        return;
    }
    const CCaptureEncoder::EResult eResult =
        m_pxEncoder->Encode(static_cast<const uint8_t*>(xLocked.pBits), xLocked.Pitch, xHeader.m_iWidth,
                            xHeader.m_iHeight, xHeader.m_iBitsPerPixel);
    // The encoder's output lies in its own buffers, so the texture can be unlocked before the file
    // is written.
    m_pxTextureB->UnlockRect(0);
    if (eResult == CCaptureEncoder::ER_Encoded) {
        WriteCaptureRecord(m_xArc, m_iFrameCounter, GetGameTimeSec(), m_pxEncoder->Encoded(),
                           m_pxEncoder->EncodedLength());
    } else {
        NoteRefused(eResult == CCaptureEncoder::ER_TooLarge ? "it is larger than the work buffers"
                                                            : "the encoder needs more room than 7680000 bytes");
    }
}

// Counts every refusal but logs only the first of a capture: fifty refused frames give a count of
// 50 and one line. StartCapture rearms both.
void CDXGCapture::NoteRefused(const char* p_pkWhy)
{
    ++m_iRefusedFrames;
    if (!m_bRefusalLogged) {
        m_bRefusalLogged = true;
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Frame %d not captured: %s", m_iFrameCounter, p_pkWhy);
    }
}

}  // namespace Vesk
