#pragma once
// The UI message ids and the two payload words a UI message carries.
#include "yem/yEvtClass.h"
#include "yem/yMsgBlock.h"

#include <cstdint>

namespace Weve {

// Modifier set in the low byte of word B.
constexpr uint8_t kiModShift = 1;
constexpr uint8_t kiModControl = 2;
constexpr uint8_t kiModAlt = 4;

// clang-format off
#define WEFA_UI_MESSAGES(X)                                                                      \
    X(sTimer) X(sWAct) X(sWDeAct) X(sWActI) X(sWDeActI) X(sWSize) X(sChWSize) X(sWChPos)         \
    X(sWChPrnt) X(sWScroll) X(sWDevChg) X(sWVisChg) X(sWPaint) X(sCharKey) X(sCtrlKey) X(sPotAcc) \
    X(sKeyDown) X(sKeyUp) X(sMMove) X(sMLDown) X(sMRDown) X(sMMDown) X(sMLUp) X(sMRUp) X(sMMUp)   \
    X(sMLDbl) X(sMRDbl) X(sMMDbl) X(sMWheel) X(sMEnter) X(sMLeave) X(sAAct) X(sADeAct)            \
    X(sBtnClik) X(sBtnRClk) X(sBtnDClk) X(sBtnDown) X(sBtnMEnt) X(sBtnMLev) X(sCkBxChn)          \
    X(sTBtnChn) X(sTBtnClr) X(sRBtnChn) X(sRBtnClr) X(sSBChang) X(sBSWChn) X(sSlChn)             \
    X(sSpinChn) X(sEditChn) X(sEditUpd) X(sCut) X(sCopy) X(sPaste) X(sListChn) X(sLLBDClk)       \
    X(sLRBDwn) X(sDLChn) X(sFDC) X(sTreeSel) X(sTreeExp) X(sTLBDClk) X(sTChgNd) X(sTRBDwn)       \
    X(sFrmSize) X(sLSDOpSa) X(sCtxBtnC) X(sDestroy)
// clang-format on

namespace UIMsg {
#define WEFA_DECLARE_UI_MESSAGE(p_Name) inline const CEvtClass p_Name{#p_Name};
WEFA_UI_MESSAGES(WEFA_DECLARE_UI_MESSAGE)
#undef WEFA_DECLARE_UI_MESSAGE
// The slider family sends under a second constant of the same text.
inline const CEvtClass sSlChnAlt{"sSlChn"};
}  // namespace UIMsg

// The ten button and move messages that the capture list redirects.
bool WefaIsMouseMessage(CEvtClass p_xId);
bool WefaIsButtonUpMessage(CEvtClass p_xId);

// A 32-byte UI message with its two payload words.
CEvtPointer WefaMakeMessage(CEvtClass p_xId, int32_t p_iWordA, int32_t p_iWordB);
// A control event: the two words and, at payload byte 8, the handle of the
// window that sent it.
CEvtPointer WefaMakeSenderMessage(CEvtClass p_xId, uint32_t p_iSender, int32_t p_iWordA, int32_t p_iWordB);
// 0 for a message that carries no sender.
uint32_t WefaSender(const CEvtPointer& p_krMsg);

inline int32_t WefaWordA(const CEvtPointer& p_krMsg)
{
    return p_krMsg->GetInt32A();
}
inline int32_t WefaWordB(const CEvtPointer& p_krMsg)
{
    return p_krMsg->GetInt32B();
}

// Word A of a mouse message: x in the low signed 16 bits, y in the high.
inline int32_t WefaPackPos(int32_t p_iX, int32_t p_iY)
{
    return static_cast<int32_t>((static_cast<uint32_t>(p_iY) << 16) | (static_cast<uint32_t>(p_iX) & 0xFFFFu));
}
inline int32_t WefaPosX(int32_t p_iWord)
{
    return static_cast<int16_t>(p_iWord & 0xFFFF);
}
inline int32_t WefaPosY(int32_t p_iWord)
{
    return static_cast<int16_t>((static_cast<uint32_t>(p_iWord) >> 16) & 0xFFFF);
}

}  // namespace Weve
