/*
 * Passes application requests on to the device wrapper. Without a wrapper, the bool methods return
 * false and the others do nothing. No value is kept here, so a near plane, handler or camera given
 * before the wrapper exists is dropped and must be given again.
 */
#include "veskCore/win/veskDirectGraphics.h"

#include "veskCore/veskCamParams.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

namespace Vesk {

bool CDirectGraphics::ClearTarget(uint32_t p_iColour)
{
    if (m_pxDevice == nullptr) {
        return false;
    }
    // The outcome of Clear isn't passed on: true only says a wrapper was there.
    m_pxDevice->Clear(true, true, p_iColour, 1.0f, false, 0);
    return true;
}

bool CDirectGraphics::CaptureScreen(const char* p_pkFileName)
{
    return m_pxDevice != nullptr && m_pxDevice->CaptureScreen(p_pkFileName);
}

bool CDirectGraphics::FitWindowToMonitor(HWND p_hWnd)
{
    return m_pxDevice != nullptr && m_pxDevice->FitWindowToMonitor(p_hWnd);
}

void CDirectGraphics::SetNearPlane(float p_fDistance)
{
    if (m_pxDevice != nullptr) {
        m_pxDevice->SetNearPlane(p_fDistance);
    }
}

void CDirectGraphics::SetOutOfVideoMemoryHandler(uint8_t (*p_pfHandler)())
{
    if (m_pxDevice != nullptr) {
        m_pxDevice->SetOutOfVideoMemoryHandler(p_pfHandler);
    }
}

void CDirectGraphics::ApplyCamera(const CCameraParams& p_krCamera)
{
    if (m_pxDevice != nullptr) {
        m_pxDevice->ApplyCamera(p_krCamera);
    }
}

}  // namespace Vesk
