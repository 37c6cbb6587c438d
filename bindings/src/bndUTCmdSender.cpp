// The natives of the command sender, through which the interface reports the
// player's actions to the game server.
#include "bndClient.zslbind.h"

#include "clnApp/clnClientWrap.h"

// Hands each camera, button, selection and window event from the interface to the command sender
// with its arguments unchanged. The sender comes from the static getter of CClientWrap, and the
// natives use the pointer without a null check, so callers need a valid one first. Nothing is
// stored or filtered here.
CUTCmdSender* ZslNative_CClientWrap_GetUTCmdSender()
{
    return cln::CClientWrap::GetUTCmdSender();
}

void ZslNative_CUTCmdSender_CameraPan(CUTCmdSender* p_pxSelf)
{
    p_pxSelf->CameraPan();
}

void ZslNative_CUTCmdSender_CameraScroll(CUTCmdSender* p_pxSelf, const Vec3& p_kvrDir)
{
    p_pxSelf->CameraScroll(p_kvrDir);
}

void ZslNative_CUTCmdSender_CameraTurn(CUTCmdSender* p_pxSelf)
{
    p_pxSelf->CameraTurn();
}

void ZslNative_CUTCmdSender_CameraZoom(CUTCmdSender* p_pxSelf, float p_fValue)
{
    p_pxSelf->CameraZoom(p_fValue);
}

void ZslNative_CUTCmdSender_OnClickCmdButton(CUTCmdSender* p_pxSelf, const YStr& p_ksrPath)
{
    p_pxSelf->OnClickCmdButton(p_ksrPath);
}

void ZslNative_CUTCmdSender_SelectionChanged(CUTCmdSender* p_pxSelf, const CObjSelection& p_kxrSelection,
                                             bool p_bDragBox, bool p_bPyramid, bool p_bCtrl, bool p_bShift, bool p_bAlt)
{
    p_pxSelf->SelectionChanged(p_kxrSelection, p_bDragBox, p_bPyramid, p_bCtrl, p_bShift, p_bAlt);
}

void ZslNative_CUTCmdSender_WindowClose(CUTCmdSender* p_pxSelf, const YStr& p_ksrWindow)
{
    p_pxSelf->WindowClose(p_ksrWindow);
}

void ZslNative_CUTCmdSender_WindowOpen(CUTCmdSender* p_pxSelf, const YStr& p_ksrWindow)
{
    p_pxSelf->WindowOpen(p_ksrWindow);
}

// Despite its slot this does not delete the sender; it only has it clear what is pending, so the
// pointer still refers to a live object afterwards.
void ZslNative_CUTCmdSender_destructor(CUTCmdSender* p_pxSelf)
{
    p_pxSelf->ClearPending();
}
