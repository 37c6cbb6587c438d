#pragma once
// The native types behind the client batch's classes.
#include "clnApp/clnClientMode.h"
#include "clnApp/clnDesktop.h"
#include "clnApp/clnLevelInfoClient.h"
#include "clnApp/clnQuestMgrClient.h"
#include "clnApp/clnUTCmdSender.h"
#include "clnApp/clnUserProfile.h"
#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnClientInventory.h"
#include "clnObjects/clnGfxMgr.h"
#include "clnObjects/clnIdiObjMgrClient.h"
#include "clnGui/clnCardBitmapMgr.h"
#include "clnGui/clnFeedbackFrames.h"
#include "clnGui/clnTribeViewLayoutMgr.h"
#include "clnGui/clnUIMgrScripts.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnActorPreset.h"
#include "clnSeq/clnItemCtrlKinds.h"
#include "clnSeq/clnItemPropView.h"
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqGlobalTrack.h"
#include "clnSeq/clnSeqRuler.h"
#include "clnSeq/clnSeqTrack.h"
#include "clnSeq/clnSeqTrackCtrl.h"
#include "clnSeq/clnSequence.h"
#include "clnObjects/clnEvtInterface.h"
#include "clnObjects/clnObjList.h"
#include "clnObjects/clnObjSelection.h"
#include "clnObjects/clnSkyMgr.h"
#include "clnObjects/clnSubscriptionMgr.h"
#include "clnObjects/clnSystemStats.h"
#include "clnObjects/clnTimeMgr.h"
#include "clnObjects/clnVisFXManager.h"
#include "clnWorld/clnDiplomacyClnMgr.h"
#include "clnWorld/clnEffectMaterialMgr.h"
#include "clnWorld/clnForestClnMgr.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskSelection.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "yem/yFourCC.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemGuidList.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemObjBase.h"
#include "zem/zemPlayerSlotID.h"
#include "zemCmdRecords.h"
// The window rule: a window with a script object is handed out as that object.
#include "wefa/wefaToolkitBind.h"
// The toolkit classes the sequence editor's windows take.
#include "wefa/wefaDragWindow.h"
#include "wefa/wefaTrackElement.h"
// The game's window classes.
#include "bndGameWindowNatives.h"
// The shared batch's lives of its objects (a CObj is handed out as its
// shared part).
#include "bndSharedNatives.h"
#include "bndObjMgrNatives.h"
#include "bndQueryNatives.h"
// Client objects that die before their wrappers.
#include "bndClientLives.h"
#include "bndCameraNatives.h"
#include "bndObjNatives.h"
#include "bndSoundMapNatives.h"

#include <cstdint>

namespace bnd {

// An event class's instance: it carries no state, only the byte its
// constructor and destructor clear.
struct CEvtPlaceholder
{
    uint8_t m_iByte = 0;
};

}  // namespace bnd
