#pragma once
// What scripts reach of the UI manager (their class CUIMgr): feedback
// frames, popup texts, tooltips, the key state and the macro player's state.
// The UI manager itself draws through Direct3D; this face lets the script
// class be built and tested everywhere.
#include "yem/yColor.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

namespace cln {

class CMiniMap;

class IUIMgrScripts
{
public:
    virtual ~IUIMgrScripts() = default;

    // Codes outside 0..255 answer false.
    static bool KeyIsPressed(int32_t p_iKeyCode);
    static bool KeyWasPressed(int32_t p_iKeyCode);
    virtual bool MakroRunning() const = 0;

    // Feedback frames: each Add gives the frame's id.
    virtual int32_t AddFeedbackButtonToggle(int32_t p_iWindowHandle) = 0;
    virtual int32_t AddFeedbackFrameObj(int32_t p_iObject, const YPnt& p_krAddSize, int32_t p_iWidth, YColor p_xColor1,
                                        YColor p_xColor2) = 0;
    virtual int32_t AddFeedbackFrameScreen(const YRct& p_krFrame, int32_t p_iWidth, YColor p_xColor1,
                                           YColor p_xColor2) = 0;
    virtual int32_t AddFeedbackFrameWorld(const Vec3& p_krvPos, const YPnt& p_krSize, int32_t p_iWidth,
                                          YColor p_xColor1, YColor p_xColor2) = 0;
    virtual void SetFeedbackFrameOwnerData(int32_t p_iId, int32_t p_iOwnerType, int32_t p_iOwnerData) = 0;
    virtual void DelFeedbackFrame(int32_t p_iId) = 0;
    virtual void DelAllFeedbackFrames() = 0;

    virtual bool AddPopupText(const YStr& p_krText, float p_fFadeTime, int32_t p_iX, int32_t p_iY, const YStr& p_krFace,
                              int32_t p_iSize) = 0;
    virtual bool AddPopupText(const YStr& p_krText, float p_fFadeTime, int32_t p_iX, int32_t p_iY) = 0;
    virtual void RemPopupTextNear(int32_t p_iX, int32_t p_iY, int32_t p_iMaxDiff) = 0;

    // The tooltip's text for the id; its title goes into po_rsTitle.
    virtual YStr GetToopTipText(const YStr& p_krID, YStr& po_rsTitle) const = 0;
    virtual YStr GetToopTipTextLong(const YStr& p_krID, YStr& po_rsTitle) const = 0;

    // The minimap window while the UI manager has made one.
    virtual CMiniMap* GetMiniMap() const { return nullptr; }
};

}  // namespace cln
