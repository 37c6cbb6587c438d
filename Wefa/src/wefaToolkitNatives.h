#pragma once
// What the toolkit's generated script classes need: the native classes
// behind them and the event blocks of Msg.
#include "wefa/wefaAccelerator.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBoxLayout.h"
#include "wefa/wefaDialogWindow.h"
#include "wefa/wefaEdit.h"
#include "wefa/wefaEdit2.h"
#include "wefa/wefaGroupBox.h"
#include "wefa/wefaItemData.h"
#include "wefa/wefaLine.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaScriptView.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaToolkitBind.h"
#include "wefa/wefaTransparentWindow.h"
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaZslWindow.h"
#include "yem/yMsgBlock.h"

// Whether a script may name this resource file (a name below the resource
// folder or a registry tree scripts may read); a refusal logs a line.
bool WefaScriptResFileAllowed(const char* p_pkMethod, const YStr& p_krName);
