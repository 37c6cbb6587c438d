/*
 * A sequence item that, when it starts, has the actor object service release the cloth state of
 * its actor.
 */
#include "clnSeq/clnItemResetCloth.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqActorObj.h"
#include "yem/yArc.h"

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxResetClothWindow = {"ResetCloth", "ResetCloth", 0xFF584839, 0xFF6C9948, false, 22, 12, false};
// clang-format on

}  // namespace

const SeqItemWindowDesc& CItemResetCloth::WindowDesc()
{
    return kxResetClothWindow;
}

const SeqItemWindowDesc& CItemResetCloth::GetWindowDesc() const
{
    return WindowDesc();
}

void CItemResetCloth::Start(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    // The item may have no actor, or one that is not valid; Start then does nothing.
    if (GetActor() != nullptr && GetActor()->IsValid()) {
        cln::SeqActorObj().ReleaseClothState(GetActor()->GetObjHandle());
    }
}

void CItemResetCloth::DoYArc(YArc& p_rxArc)
{
    CSeqItem::DoYArc(p_rxArc);
    // Beyond the base data only a version number is archived, and it must stay after the base part
    // to keep the layout.
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
}

std::unique_ptr<CItemPropCtrl> CItemResetCloth::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlResetCloth>(p_pxWindow, *this);
}
