// The beam check of a body read from a file: a path of two position keys
// one frame apart is a jump, and becomes a beam item a frame later.
#include "clnObjects/clnModeView.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemBeam.h"
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSeqPathKeys.h"
#include "yem/yConfig.h"
#include "zem/zemVisPath.h"

namespace {

constexpr const char* kpkBeamKeyGame = "Game/Sequence/CheckBeamItem";
constexpr const char* kpkBeamKeyEditor = "Game/Sequence/CheckBeamItemLE";

// With no config the mode alone decides, which matches the defaults below: on in the game, off in
// any other mode. A null mode counts as not the game.
bool SeqBeamCheckOn()
{
    cln::ISeqHost& rxHost = cln::ISeqHost::Get();
    const cln::ISeqMode* pkMode = rxHost.GetMode();
    const bool bGame = pkMode != nullptr && pkMode->GetModeKind() == cln::IModeView::kiKindGame;
    YConfig* pxConfig = rxHost.GetConfig();
    if (pxConfig == nullptr) {
        return bGame;
    }
    return bGame ? pxConfig->GetSetB(kpkBeamKeyGame, true) : pxConfig->GetSetB(kpkBeamKeyEditor, false);
}

// Two position keys, the second one frame after the first.
bool SeqIsJumpPath(const ZEM::CVisualisationPath& p_krPath)
{
    // Compares frames, not ticks: keys in frames 4 and 5 pass, while keys sharing a frame or lying
    // two frames apart do not.
    return p_krPath.NumPosKeys() == 2 &&
           cln::SeqKeyFrame(p_krPath.GetPosKey(1).m_iTicks) == cln::SeqKeyFrame(p_krPath.GetPosKey(0).m_iTicks) + 1;
}

Quat SeqJumpRot(const ZEM::CVisualisationPath& p_krPath)
{
    const int32_t iRotKeys = p_krPath.NumRotKeys();
    // The last rotation key gives the facing after the jump; with no keys, or more than two, a
    // default Quat is used.
    return iRotKeys == 1 || iRotKeys == 2 ? p_krPath.GetRotKey(iRotKeys - 1).m_xRot : Quat();
}

}  // namespace

void CActor::CheckBeams()
{
    if (!SeqBeamCheckOn()) {
        return;
    }
    for (size_t i = 0; i < m_vpxItems.size(); ++i) {
        const CSeqItem& krItem = *m_vpxItems[i];
        const ZEM::CVisualisationPath* pkPath = krItem.GetVisPath();
        if (krItem.GetKind() != SeqItemKind::VisPath || pkPath == nullptr || !SeqIsJumpPath(*pkPath)) {
            continue;
        }
        const float fStart = krItem.GetStart() + kfBeamDelay;
        const int32_t iFrame = cln::SeqFrameF(fStart);
        bool bMoveThere = false;
        // Looks only at items later in the list. If a move item already starts on the beam's
        // frame, the path stays as it is.
        for (size_t j = i + 1; j < m_vpxItems.size() && !bMoveThere; ++j) {
            bMoveThere =
                (m_vpxItems[j]->GetTrackMask() & cln::kdwSeqTrackMove) != 0 && m_vpxItems[j]->GetStartFrame() == iFrame;
        }
        if (bMoveThere) {
            continue;
        }
        auto pxBeam = std::make_unique<CItemBeam>(pkPath->GetPosKey(1).m_vPos, SeqJumpRot(*pkPath));
        pxBeam->SetActor(this, false);
        pxBeam->SetStart(fStart, false);
        // The old item is detached first, because the assignment destroys it; krItem must not be
        // used after that. The beam takes the same slot, so the loop index and list size still
        // hold.
        m_vpxItems[i]->SetActor(nullptr, false);
        m_vpxItems[i] = std::move(pxBeam);
    }
}
