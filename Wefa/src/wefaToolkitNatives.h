#pragma once
// What the toolkit's generated script classes need: the native classes
// behind them and the event blocks of Msg.
#include "wefa/wefaAccelerator.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBoxLayout.h"
#include "wefa/wefaItemData.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaToolkitBind.h"
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaZslWindow.h"
#include "yem/yMsgBlock.h"
