// Giving an actor a new object of another class in place of its own.
#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqKinds.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemAttribs.h"

// Swaps the object behind the actor while keeping start position, start rotation, owner and
// attributes. The actor's own members change only once a new object has been made.
void CActor::Replace(const YStr& p_krClass)
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    if (!IsValid()) {
        return;
    }
    cln::SeqObjPlace xPlace;
    xPlace.m_vPos = GetStartPos();
    xPlace.m_xRot = GetStartRot();
    xPlace.m_iOwner = m_xPlacement.m_iOwner;
    CClntHndl xNew;
    switch (rxObjs.ReplaceObj(m_xObj, p_krClass, xNew)) {
    case cln::ISeqActorObj::EActorObj::NoClass:
        YLogHook::Log(cln::kpkSeqActorChannel, kiLogError, "Invalid object class: '%s'", p_krClass.c_str());
        return;
    case cln::ISeqActorObj::EActorObj::NoGfx:
        YLogHook::Log(cln::kpkSeqActorChannel, kiLogError, "invalid GraphicSetEntry for Class: '%s' not found!",
                      p_krClass.c_str());
        return;
    case cln::ISeqActorObj::EActorObj::Failed:
        YLogHook::Log(cln::kpkSeqActorChannel, kiLogError, "actor '%s': no object of class '%s' could be made",
                      m_sName.c_str(), p_krClass.c_str());
        return;
    case cln::ISeqActorObj::EActorObj::Made:
        break;
    }
    // The scale belongs to the new class; without this line SetPlace would overwrite it with the
    // default of SeqObjPlace.
    xPlace.m_fScale = rxObjs.GetPlace(xNew).m_fScale;
    rxObjs.SetPlace(xNew, xPlace);
    // The set must exist before it can be assigned to. An actor without attributes passes on an
    // empty set, replacing what InitAttribs put there.
    if (rxObjs.GetAttribs(xNew) == nullptr) {
        rxObjs.InitAttribs(xNew);
    }
    if (ZEM::CAttribs* pxAttribs = rxObjs.GetAttribs(xNew)) {
        *pxAttribs = m_pxAttribs != nullptr ? *m_pxAttribs : ZEM::CAttribs();
    }
    m_xObj = xNew;
    m_sClassName = p_krClass;
    m_bOwnsObj = true;
    rxObjs.SetSequenced(m_xObj, true);
    // Comes before kdwHeldFlag is added below, so the state is saved without that change.
    SaveObjState();
    rxObjs.SetFlags(m_xObj, rxObjs.GetFlags(m_xObj) | kdwHeldFlag);
    FillPlacement();
    RebuildAtStart();
}
