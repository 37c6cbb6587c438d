/*
 * Takes two kinds of sequence editor answer and passes each to the actor item it concerns, found
 * by GUID and kind. A result of false means the message wasn't used: another command, an
 * unreadable body or no matching item.
 */
#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yMsgBlock.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdTable.h"
#include "zem/zemCmdWorld.h"

bool CSequence::OnSeqEdMessage(const CMsgBlock& p_krBlock)
{
    const int16_t iCommand = ZEM::GetCmdNumber(p_krBlock);
    if (iCommand != ZEM::kiSSeqEdWalkResult && iCommand != ZEM::kiSSeqEdItemResult) {
        return false;
    }
    // The item's GUID comes first; the item itself reads the rest.
    CGuid xItem;
    double fStart = 0.0;
    // Both callbacks read nothing, as this first pass over the block only needs the GUID to find
    // the item.
    const auto xSkip = [](YArc&) {};
    const bool bRead = iCommand == ZEM::kiSSeqEdWalkResult ? ZEM::ReadSSeqEd1(p_krBlock, xItem, fStart, xSkip, xSkip)
                                                           : ZEM::ReadSSeqEd3(p_krBlock, xItem, fStart, xSkip, xSkip);
    if (!bRead) {
        YLogHook::Log(cln::kpkSeqChannel, kiLogWarn, "SSeqEd %d: answer unreadable, dropped", iCommand);
        return false;
    }
    const SeqItemKind eKind = iCommand == ZEM::kiSSeqEdWalkResult ? SeqItemKind::RotAct : SeqItemKind::WalkAct;
    CSeqItem* pxItem = FindActorItem(xItem, eKind);
    if (pxItem == nullptr) {
        return false;
    }
    pxItem->TakeServerMotion(p_krBlock);
    return true;
}

CSeqItem* CSequence::FindActorItem(const CGuid& p_krGuid, SeqItemKind p_eKind) const
{
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        for (int32_t i = 0; i < krpxActor->NumItems(); ++i) {
            CSeqItem* pxItem = krpxActor->GetItem(i);
            // Kind and GUID must both match; the first hit in actor order wins, and null means no
            // actor holds such an item.
            if (pxItem->GetKind() == p_eKind && pxItem->GetGuid() == p_krGuid) {
                return pxItem;
            }
        }
    }
    return nullptr;
}
