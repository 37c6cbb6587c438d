#pragma once
// The native types of the game's window classes as scripts see them, and
// the toolkit's member holders their own holders fall back to.
#include "clnGui/clnCard.h"
#include "clnGui/clnCardStack.h"
#include "clnGui/clnCmdBarButton.h"
#include "clnGui/clnCountDownWindow.h"
#include "clnGui/clnFlyoutWnd.h"
#include "clnGui/clnGraphStatic.h"
#include "clnGui/clnNewsTickerHistory.h"
#include "clnGui/clnNewsTickerWindow.h"
#include "clnGui/clnPopUpHelp.h"
#include "clnGui/clnPyramid.h"
#include "clnGui/clnTimerWindow.h"
#include "clnGui/clnTribeViewButton.h"
#include "clnGui/clnUIFloatBox.h"
#include "clnGui/clnUIVemlView.h"
#include "sharedUi/uiAlphaMaskedStaticCtrl.h"
#include "wefa/wefaButton.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaTextFloatBox.h"
#include "wefa/wefaToolkitBind.h"
#include "wefa/wefaVemlView.h"

#include <cstdint>

class CClassInstance;
class CZSLProcess;

CClassInstance* ZslMemberHolder_CWindow(CZSLProcess* p_pxProcess, Weve::CWindow* p_pxSelf, int32_t p_iIndex);
CClassInstance* ZslMemberHolder_CStaticCtrl(CZSLProcess* p_pxProcess, Weve::CStaticCtrl* p_pxSelf, int32_t p_iIndex);
CClassInstance* ZslMemberHolder_CButton(CZSLProcess* p_pxProcess, Weve::CButton* p_pxSelf, int32_t p_iIndex);
CClassInstance* ZslMemberHolder_CPane(CZSLProcess* p_pxProcess, Weve::CPane* p_pxSelf, int32_t p_iIndex);
CClassInstance* ZslMemberHolder_CTextFloatBox(CZSLProcess* p_pxProcess, Weve::CTextFloatBox* p_pxSelf,
                                              int32_t p_iIndex);
CClassInstance* ZslMemberHolder_CVemlView(CZSLProcess* p_pxProcess, Weve::CVemlView* p_pxSelf, int32_t p_iIndex);
// The client batch's, for the game mode's history window.
CClassInstance* ZslMemberHolder_CUIFloatBox(CZSLProcess* p_pxProcess, cln::CUIFloatBox* p_pxSelf, int32_t p_iIndex);

namespace bnd {

// The holder of a window's procedure-reference member; it dies with the window.
CClassInstance* NewWindowProcHolder(CZSLProcess* p_pxProcess, Weve::CWindow* p_pxWindow,
                                    Weve::CCallbackMember& p_rxMember);
// A script's bitmap belongs to its script instance, which may delete it
// while the window still shows it: windows keep a copy.
Weve::CBitmapPtr CopyScriptBitmap(const Weve::CBitmapPtr& p_krBitmap);
// The card's drag window as its script class's own OnDragWindow answers
// (null: no drag); po_rbAsked stays false when the class has none.
Weve::CWindow* AskCardDragWindow(cln::CCard& p_rxCard, bool& po_rbAsked);

}  // namespace bnd
