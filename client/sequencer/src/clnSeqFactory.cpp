/*
 * Turns a kind number into a new, default-constructed timeline item and hands its ownership to the
 * caller. Actor items are chosen by a chain of comparisons, global items by a search through a
 * table of kinds and maker functions. Both paths end the same way for a number they do not know: a
 * warning is logged and null comes back, so callers have to test the result.
 */
#include "clnSeq/clnSeqFactory.h"

#include "clnSeq/clnItemAnim.h"
#include "clnSeq/clnItemAnimAct.h"
#include "clnSeq/clnItemAttr.h"
#include "clnSeq/clnItemBeam.h"
#include "clnSeq/clnItemBink.h"
#include "clnSeq/clnItemBmp.h"
#include "clnSeq/clnItemCamEffect.h"
#include "clnSeq/clnItemCamera.h"
#include "clnSeq/clnItemCut.h"
#include "clnSeq/clnItemDayTime.h"
#include "clnSeq/clnItemFaceExpr.h"
#include "clnSeq/clnItemFading.h"
#include "clnSeq/clnItemFlags.h"
#include "clnSeq/clnItemLight.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnItemRotAct.h"
#include "clnSeq/clnItemLipSync.h"
#include "clnSeq/clnItemParticle.h"
#include "clnSeq/clnItemResetCloth.h"
#include "clnSeq/clnItemSound.h"
#include "clnSeq/clnItemText.h"
#include "clnSeq/clnItemTimeFactor.h"
#include "clnSeq/clnItemVisPath.h"
#include "clnSeq/clnItemWalkAct.h"
#include "clnSeq/clnItemWideScreen.h"
#include "clnSeq/clnSeqKinds.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace {

// Gives each item type a function of one common signature, returning the base pointer, so that its
// address fits in the table below. T must derive from CSeqGlobalItem and have a default
// constructor.
template <class T>
std::unique_ptr<CSeqGlobalItem> SeqMakeGlobal()
{
    return std::make_unique<T>();
}

// Pairs a kind with the function that builds it. A new global kind needs just one more row, as the
// lookup walks the whole table.
struct SeqGlobalMaker
{
    SeqGlobalKind m_eKind;
    std::unique_ptr<CSeqGlobalItem> (*m_pfMake)();
};

// The kinds built so far; the others are refused.
constexpr SeqGlobalMaker kaxSeqGlobalMakers[] = {
    {SeqGlobalKind::Camera, &SeqMakeGlobal<CItemCamera>},
    {SeqGlobalKind::CameraEffect, &SeqMakeGlobal<CItemCamEffect>},
    {SeqGlobalKind::DayTime, &SeqMakeGlobal<CItemDayTime>},
    {SeqGlobalKind::Cut, &SeqMakeGlobal<CItemCut>},
    {SeqGlobalKind::Bmp, &SeqMakeGlobal<CItemBmp>},
    {SeqGlobalKind::Fading, &SeqMakeGlobal<CItemFading>},
    {SeqGlobalKind::TimeFactor, &SeqMakeGlobal<CItemTimeFactor>},
    {SeqGlobalKind::WideScreen, &SeqMakeGlobal<CItemWideScreen>},
    {SeqGlobalKind::Bink, &SeqMakeGlobal<CItemBink>},
    {SeqGlobalKind::Sound, &SeqMakeGlobal<CItemSound>},
    {SeqGlobalKind::Text, &SeqMakeGlobal<CItemText>},
    {SeqGlobalKind::Light, &SeqMakeGlobal<CItemLight>},
    {SeqGlobalKind::Particle, &SeqMakeGlobal<CItemParticle>},
};

// The name may be null for a number outside the known kinds; "unknown" stands in because a null
// pointer must not reach a %s format.
void SeqRefuseKind(const char* p_pkTable, int32_t p_iKind, const char* p_pkName)
{
    YLogHook::Log(cln::kpkSeqChannel, kiLogWarn, "%s kind %d (%s) cannot be made", p_pkTable, p_iKind,
                  p_pkName != nullptr ? p_pkName : "unknown");
}

}  // namespace

namespace cln {

// The kind stays a plain integer and the enumerators are cast to it, so a number outside the enum
// simply matches no branch and reaches the refusal at the end.
std::unique_ptr<CSeqItem> NewSeqItem(int32_t p_iKind)
{
    if (p_iKind == static_cast<int32_t>(SeqItemKind::Flags)) {
        return std::make_unique<CItemFlags>();
    }
    if (p_iKind == static_cast<int32_t>(SeqItemKind::Link)) {
        return std::make_unique<CItemLink>();
    }
    if (p_iKind == static_cast<int32_t>(SeqItemKind::Beam)) {
        return std::make_unique<CItemBeam>();
    }
    if (p_iKind == static_cast<int32_t>(SeqItemKind::Anim)) {
        return std::make_unique<CItemAnim>();
    }
    if (p_iKind == static_cast<int32_t>(SeqItemKind::AnimAct)) {
        return std::make_unique<CItemAnimAct>();
    }
    if (p_iKind == static_cast<int32_t>(SeqItemKind::VisPath)) {
        return std::make_unique<CItemVisPath>();
    }
    if (p_iKind == static_cast<int32_t>(SeqItemKind::RotAct)) {
        return std::make_unique<CItemRotAct>();
    }
    if (p_iKind == static_cast<int32_t>(SeqItemKind::WalkAct)) {
        return std::make_unique<CItemWalkAct>();
    }
    if (p_iKind == static_cast<int32_t>(SeqItemKind::Attr)) {
        return std::make_unique<CItemAttr>();
    }
    if (p_iKind == static_cast<int32_t>(SeqItemKind::FaceExpr)) {
        return std::make_unique<CItemFaceExpr>();
    }
    if (p_iKind == static_cast<int32_t>(SeqItemKind::ResetCloth)) {
        return std::make_unique<CItemResetCloth>();
    }
    if (p_iKind == static_cast<int32_t>(SeqItemKind::LipSync)) {
        return std::make_unique<CItemLipSync>();
    }
    SeqRefuseKind("actor item", p_iKind, SeqItemKindName(p_iKind));
    return nullptr;
}

// The first row with the kind wins, so a second row for the same kind would never be used. Order
// has no other effect.
std::unique_ptr<CSeqGlobalItem> NewSeqGlobalItem(int32_t p_iKind)
{
    for (const SeqGlobalMaker& krMaker : kaxSeqGlobalMakers) {
        if (static_cast<int32_t>(krMaker.m_eKind) == p_iKind) {
            return krMaker.m_pfMake();
        }
    }
    SeqRefuseKind("global item", p_iKind, SeqGlobalKindName(p_iKind));
    return nullptr;
}

}  // namespace cln
