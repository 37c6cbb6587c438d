#pragma once
// What the shared batch's generated classes need: the native classes behind
// them.
#include "veskLogic/veskAnimCtrl.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskTechTree.h"
#include "veskLogic/veskTechTreeDef.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "zsl/zslBindCall.h"
#include "zem/zemAttribs.h"
#include "zem/zemChangeTracker.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemGameBase.h"
#include "zem/zemGuidList.h"
#include "zem/zemHndlList.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemMsgRecords.h"
#include "zem/zemObjBase.h"
#include "bndSharedPlayer.h"
#include "zem/zemSimpleAttribs.h"
#include "zem/zemTimeMgrBase.h"

// The static-only classes make no native object.
struct CBndNoNative
{};

// A script's CSettings object: the methods work on the configuration alone.
struct CBndSettings
{};

// Wrappers of a deleted game object report VM error 4.
template <>
struct CZslNativeLife<ZEM::CObjBase>
{
    static CClassInstance::CLifePtr Of(const ZEM::CObjBase* p_pkObj) { return p_pkObj->GetScriptLife(); }
};

// Wrappers of a player slot report VM error 4 once its level information is
// gone.
template <>
struct CZslNativeLife<ZEM::CPlayerSlot>
{
    static CClassInstance::CLifePtr Of(const ZEM::CPlayerSlot* p_pkSlot) { return p_pkSlot->GetScriptLife(); }
};
