#include "clnApp/clnMusicMgrCalls.h"

#include "zsl/zslSystem.h"
#include "zsl/zslType.h"
#include "zsl/zslValue.h"

namespace {

constexpr const char* kpkMusicClass = "CMusicMgr";

DynArray<CTypeRef> MusicStringParam()
{
    DynArray<CTypeRef> vxParams;
    vxParams.AddEntry(CTypeRef(kiTypeString, kiQualValue));
    return vxParams;
}

}  // namespace

namespace cln {

CMusicMgrCalls::CMusicMgrCalls(CZSLSystem& p_rxSystem)
    : m_rxSystem(p_rxSystem),
      m_xEnter(p_rxSystem, kpkMusicClass, "OnEnterRegion", MusicStringParam()),
      m_xLeave(p_rxSystem, kpkMusicClass, "OnLeaveRegion"),
      m_xSeqStart(p_rxSystem, kpkMusicClass, "OnSequenceStart", MusicStringParam()),
      m_xSeqEnd(p_rxSystem, kpkMusicClass, "OnSequenceEnd")
{
}

void CMusicMgrCalls::OnEnterRegion(const YStr& p_krName)
{
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(p_krName));
    Call(m_xEnter, vxArgs);
}

void CMusicMgrCalls::OnLeaveRegion()
{
    Call(m_xLeave, DynArray<CScriptValue>());
}

void CMusicMgrCalls::OnSequenceStart(const YStr& p_krSound)
{
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(p_krSound));
    Call(m_xSeqStart, vxArgs);
}

void CMusicMgrCalls::OnSequenceEnd()
{
    Call(m_xSeqEnd, DynArray<CScriptValue>());
}

void CMusicMgrCalls::Call(CScriptMethod& p_rxMethod, const DynArray<CScriptValue>& p_krArgs)
{
    // Looked up at each call: the scripts may start after the mode, and a
    // class without the method is no error.
    if (!p_rxMethod.Ensure()) {
        return;
    }
    CScriptValue xResult;
    // A failed call is reported by the script system.
    (void)m_rxSystem.CallScriptMethod(nullptr, p_rxMethod, p_krArgs, xResult);
}

}  // namespace cln
