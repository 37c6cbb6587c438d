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
#include "clnApp/clnUserProfile.h"
#include "zem/zemAttribs.h"
#include "zem/zemClassNode.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemObjClassMgrBase.h"
#include "zem/zemObjPlaceChecker.h"
#include "zem/zemSoundEventMgr.h"
#include "zemScapeBrush.h"
#include "zemUOFNodes.h"
#include "zemWallMap.h"
#include "zem/zemChangeTracker.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemGameBase.h"
#include "zem/zemGuidList.h"
#include "zem/zemHndlList.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemMsgRecords.h"
#include "zem/zemObjBase.h"
#include "zem/zemQuest.h"
#include "zem/zemRegionBase.h"
#include "bndSharedPlayer.h"
#include "zem/zemSimpleAttribs.h"
#include "zem/zemStatisticRecords.h"
#include "zem/zemNewsTickerData.h"
#include "zem/zemTimeMgrBase.h"
#include "zem/zemTriggerDescMgr.h"

// The static-only classes make no native object.
struct CBndNoNative
{};

// An effect request as scripts fill it: the effect class and its
// parameters. No native call takes one yet.
struct CBndEffectInfo
{
    YStr m_sEffectClass;
    ZEM::CSimpleAttribs m_xAttribs;
};

// A class node's child array.
using CBndNodeArray = DynArray<ZEM::CClassNode*>;

// A script's CSettings object: the methods work on the configuration alone.
struct CBndSettings
{};

// Wrappers of a deleted game object report VM error 4.
template <>
struct CZslNativeLife<ZEM::CObjBase>
{
    static CClassInstance::CLifePtr Of(const ZEM::CObjBase* p_pkObj) { return p_pkObj->GetScriptLife(); }
};

// Wrappers of a spirit report VM error 4 once the spirit is gone.
template <>
struct CZslNativeLife<ZEM::CSpiritBase>
{
    static CClassInstance::CLifePtr Of(const ZEM::CSpiritBase* p_pkSpirit) { return p_pkSpirit->m_xScriptLife.Get(); }
};

// Wrappers of a player slot report VM error 4 once its level information is
// gone.
template <>
struct CZslNativeLife<ZEM::CPlayerSlot>
{
    static CClassInstance::CLifePtr Of(const ZEM::CPlayerSlot* p_pkSlot) { return p_pkSlot->GetScriptLife(); }
};

// Wrappers of a region or a region tree node report VM error 4 once it is
// gone (a sub-region's wrapper is tied to its region's sub-region life).
template <>
struct CZslNativeLife<ZEM::CRegionBase>
{
    static CClassInstance::CLifePtr Of(const ZEM::CRegionBase* p_pkRegion) { return p_pkRegion->GetScriptLife(); }
};
template <>
struct CZslNativeLife<ZEM::CRegionBase::TNodeData>
{
    static CClassInstance::CLifePtr Of(const ZEM::CRegionBase::TNodeData* p_pkNode)
    {
        return p_pkNode->m_xScriptLife.Get();
    }
};

// Wrappers of a quest report VM error 4 once its manager dropped it.
template <>
struct CZslNativeLife<ZEM::CQuest>
{
    static CClassInstance::CLifePtr Of(const ZEM::CQuest* p_pkQuest) { return p_pkQuest->GetScriptLife(); }
};

// Wrappers of a user profile report VM error 4 once its list deleted it.
template <>
struct CZslNativeLife<cln::CUserProfile>
{
    static CClassInstance::CLifePtr Of(const cln::CUserProfile* p_pkProfile) { return p_pkProfile->GetScriptLife(); }
};

// Wrappers of a trigger, one of its items or a trigger folder report VM
// error 4 once it is deleted.
template <>
struct CZslNativeLife<ZEM::CTriggerDesc>
{
    static CClassInstance::CLifePtr Of(const ZEM::CTriggerDesc* p_pkTrigger)
    {
        return p_pkTrigger->m_xScriptLife.Get();
    }
};
template <>
struct CZslNativeLife<ZEM::CTriggerRecord>
{
    static CClassInstance::CLifePtr Of(const ZEM::CTriggerRecord* p_pkItem) { return p_pkItem->m_xScriptLife.Get(); }
};
template <>
struct CZslNativeLife<ZEM::CTriggerNode>
{
    static CClassInstance::CLifePtr Of(const ZEM::CTriggerNode* p_pkNode) { return p_pkNode->m_xScriptLife.Get(); }
};

// Wrappers of a chunk node report VM error 4 once its parent or its file
// context destroyed it.
template <>
struct CZslNativeLife<ZEM::CUOFWriterNode>
{
    static CClassInstance::CLifePtr Of(const ZEM::CUOFWriterNode* p_pkNode) { return p_pkNode->m_xScriptLife.Get(); }
};
template <>
struct CZslNativeLife<ZEM::CUOFReaderNode>
{
    static CClassInstance::CLifePtr Of(const ZEM::CUOFReaderNode* p_pkNode) { return p_pkNode->m_xScriptLife.Get(); }
};
