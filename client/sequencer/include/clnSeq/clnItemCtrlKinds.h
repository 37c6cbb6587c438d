#pragma once
// The item windows of the kinds, one class per kind from the kind's window
// descriptor, and the look-up that makes the window a drag kind or an
// element asks for.
#include "clnSeq/clnItemAnim.h"
#include "clnSeq/clnItemAnimAct.h"
#include "clnSeq/clnItemAttr.h"
#include "clnSeq/clnItemBeam.h"
#include "clnSeq/clnItemBink.h"
#include "clnSeq/clnItemBmp.h"
#include "clnSeq/clnItemCamEffect.h"
#include "clnSeq/clnItemCamera.h"
#include "clnSeq/clnItemCtrl.h"
#include "clnSeq/clnItemCtrlMarkers.h"
#include "clnSeq/clnItemCut.h"
#include "clnSeq/clnItemDayTime.h"
#include "clnSeq/clnItemFaceExpr.h"
#include "clnSeq/clnItemFading.h"
#include "clnSeq/clnItemFlags.h"
#include "clnSeq/clnItemLight.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnItemLipSync.h"
#include "clnSeq/clnItemParticle.h"
#include "clnSeq/clnItemResetCloth.h"
#include "clnSeq/clnItemRotAct.h"
#include "clnSeq/clnItemSound.h"
#include "clnSeq/clnItemText.h"
#include "clnSeq/clnItemTimeFactor.h"
#include "clnSeq/clnItemVisPath.h"
#include "clnSeq/clnItemWalkAct.h"
#include "clnSeq/clnItemWideScreen.h"

template <class TItem>
class CItemCtrlOf : public CItemCtrl
{
public:
    CItemCtrlOf() : CItemCtrl(TItem::WindowDesc()) {}
    CItemCtrl* NewOfKind() const override { return new CItemCtrlOf<TItem>(); }
};

using CItemCtrlAnim = CItemCtrlOf<CItemAnim>;
using CItemCtrlAnimAct = CItemCtrlOf<CItemAnimAct>;
using CItemCtrlAttr = CItemCtrlOf<CItemAttr>;
using CItemCtrlBeam = CItemCtrlOf<CItemBeam>;
using CItemCtrlBink = CItemCtrlOf<CItemBink>;
using CItemCtrlBmp = CItemCtrlOf<CItemBmp>;
using CItemCtrlCamEffect = CItemCtrlOf<CItemCamEffect>;
using CItemCtrlCamera = CItemCtrlOf<CItemCamera>;
using CItemCtrlCut = CItemCtrlOf<CItemCut>;
using CItemCtrlDayTime = CItemCtrlOf<CItemDayTime>;
using CItemCtrlFaceExpr = CItemCtrlOf<CItemFaceExpr>;
using CItemCtrlFading = CItemCtrlOf<CItemFading>;
using CItemCtrlFlags = CItemCtrlOf<CItemFlags>;
using CItemCtrlLight = CItemCtrlOf<CItemLight>;
using CItemCtrlLink = CItemCtrlOf<CItemLink>;
using CItemCtrlLipSync = CItemCtrlOf<CItemLipSync>;
using CItemCtrlParticle = CItemCtrlOf<CItemParticle>;
using CItemCtrlResetCloth = CItemCtrlOf<CItemResetCloth>;
using CItemCtrlRotAct = CItemCtrlOf<CItemRotAct>;
using CItemCtrlSound = CItemCtrlOf<CItemSound>;
using CItemCtrlText = CItemCtrlOf<CItemText>;
using CItemCtrlTimeFactor = CItemCtrlOf<CItemTimeFactor>;
using CItemCtrlVisPath = CItemCtrlOf<CItemVisPath>;
using CItemCtrlWalkAct = CItemCtrlOf<CItemWalkAct>;
using CItemCtrlWideScreen = CItemCtrlOf<CItemWideScreen>;

namespace cln {

// A new window of the kind with that drag kind text ("Anim", "Camera",
// ...); null (logged) for a text no kind has.
CItemCtrl* NewItemCtrl(const YStr& p_krDragKind);
// A new window for the element's kind, bound to it (SetCtrl).
CItemCtrl* NewItemCtrlFor(CSeqTrackElement& p_rxElement);

// An element of the kind with that drag kind text: actor kinds as actor
// items, the others as global items; null (logged) when the text names no
// kind or the kind is not built.
std::unique_ptr<CSeqItem> NewSeqItemOfDragKind(const YStr& p_krDragKind);
std::unique_ptr<CSeqGlobalItem> NewSeqGlobalItemOfDragKind(const YStr& p_krDragKind);

}  // namespace cln
