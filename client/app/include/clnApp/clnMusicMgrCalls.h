#pragma once
// The atmosphere's music regions and the automatic cut-scenes reach the
// script class "CMusicMgr": its static methods OnEnterRegion (string),
// OnLeaveRegion, OnSequenceStart (the sound file or "-silence-") and
// OnSequenceEnd, called in the mode's script system; nothing happens when
// the class lacks them.
#include "clnWorld/clnAtmoWorld.h"
#include "zsl/zslScriptMethod.h"

class CScriptValue;
class CZSLSystem;

namespace cln {

class CMusicMgrCalls : public IAtmoMusic
{
public:
    explicit CMusicMgrCalls(CZSLSystem& p_rxSystem);

    void OnEnterRegion(const YStr& p_krName) override;
    void OnLeaveRegion() override;
    void OnSequenceStart(const YStr& p_krSound);
    void OnSequenceEnd();

private:
    void Call(CScriptMethod& p_rxMethod, const DynArray<CScriptValue>& p_krArgs);

    CZSLSystem& m_rxSystem;
    CScriptMethod m_xEnter;
    CScriptMethod m_xLeave;
    CScriptMethod m_xSeqStart;
    CScriptMethod m_xSeqEnd;
};

}  // namespace cln
