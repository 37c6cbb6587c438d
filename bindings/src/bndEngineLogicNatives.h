#pragma once
// What the engine logic batch's generated classes need: the native classes
// behind them.
#include "veskCore/veskConfig.h"
#include "veskCore/veskSelection.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskTechTree.h"
#include "veskLogic/veskTechTreeDef.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "yem/yArc.h"
#include "zsl/zslIntrospection.h"
