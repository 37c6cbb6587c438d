/*
 * Reads a face's lip sync settings from a property tree, and answers its questions about start
 * time, length and expression by passing them to the actor and its sequence.
 */
#include "clnSeq/clnActorFace.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSequence.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

void CActorFace::ReadSetup(const CPropDB& p_krSettings)
{
    const CPropDB::CNode* pkRoot = p_krSettings.GetRoot();
    const CPropDB::CNode* pkSetup = pkRoot != nullptr ? pkRoot->Find(YStr("LipSyncSetup")) : nullptr;
    // A missing root and a missing setup node end alike: the error is logged and m_xDesc keeps
    // what it had.
    if (pkSetup == nullptr) {
        YLogHook::Log(cln::kpkSeqActorChannel, kiLogError, "invalid setup node: 'LipSyncSetup'");
        return;
    }
    m_xDesc.ReadPropDB(*pkSetup);
}

double CActorFace::GetStartTime()
{
    return m_pkActor->GetSequence()->GetStartTime();
}

float CActorFace::GetLength()
{
    return static_cast<float>(m_pkActor->GetSequence()->GetLength());
}

int32_t CActorFace::GetExpressionAt(double p_fTime)
{
    return m_pkActor->GetExpressionAt(p_fTime);
}
