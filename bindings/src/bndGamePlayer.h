#pragma once
// The native player behind a script's own CPlayer: the client's player with
// the script object as its script side, so that Init reaches the script's
// OnInit and results naming the player hand out the script's object.
#include "bndSharedPlayer.h"
#include "clnObjects/clnPlayer.h"
#include "zsl/zslBindCall.h"

class CBndGamePlayer : public CPlayer
{
public:
    // The script object: the root holder of the instance when it has one.
    explicit CBndGamePlayer(CClassInstance* p_pxInstance);
    CBndGamePlayer(const CBndGamePlayer&) = delete;
    CBndGamePlayer& operator=(const CBndGamePlayer&) = delete;

    CClassInstance* GetScriptInstance() const { return m_pxScriptObject; }

private:
    CClassInstance* m_pxScriptObject;
    CBndPlayerScript m_xScript;
};

// A result naming a script's own player is that script object.
template <>
struct CZslScriptObjectOf<CPlayer>
{
    static CClassInstance* Of(const CPlayer* p_pkPlayer)
    {
        const auto* pkOwn = dynamic_cast<const CBndGamePlayer*>(p_pkPlayer);
        return pkOwn != nullptr ? pkOwn->GetScriptInstance() : nullptr;
    }
};
