#pragma once
// What the toolkit's generated script classes need: the native classes
// behind them and the event blocks of Msg.
#include "wefa/wefaAccelerator.h"
#include "wefa/wefaBarScrollWindow.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBoxLayout.h"
#include "wefa/wefaButton.h"
#include "wefa/wefaCheckBox.h"
#include "wefa/wefaDialogWindow.h"
#include "wefa/wefaDropButton.h"
#include "wefa/wefaDirTree.h"
#include "wefa/wefaDragWindow.h"
#include "wefa/wefaGroupBox.h"
#include "wefa/wefaItemData.h"
#include "wefa/wefaLine.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaRadioButton.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaToggleButton.h"
#include "wefa/wefaToolkitBind.h"
#include "wefa/wefaTrackBar.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaTrackElement.h"
#include "wefa/wefaTrackTree.h"
#include "wefa/wefaTransparentWindow.h"
#include "wefa/wefaTreeCtrl.h"
#include "wefa/wefaTreeCtrl2.h"
#include "wefa/wefaVemlView.h"
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaZslWindow.h"
#include "yem/yMsgBlock.h"
#include "zsl/zslPropDBLife.h"

// Whether a script may name this resource file (a name below the resource
// folder or a registry tree scripts may read); a refusal logs a line.
bool WefaScriptResFileAllowed(const char* p_pkMethod, const YStr& p_krName);
