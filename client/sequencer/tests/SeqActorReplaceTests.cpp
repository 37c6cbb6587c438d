// An actor given a new object of another class: over the client objects the
// new one keeps the GUID after the old one's deferred deletion, stands at
// the start placement with the header's attributes and is held; unknown
// classes change nothing.
#include "ClnOverlayTestSupport.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "testing/tlLogCapture.h"
#include "zem/zemAttribs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace seqtest;

namespace {

// Each test builds its own bench: a named, owned object with a placement and one attribute, taken
// into a sequence as an actor. The tests then call Replace, let the object manager carry out its
// deferred deletions, and compare what the actor holds with what the manager finds under the GUID.
struct ReplaceBench
{
    ReplaceBench()
    {
        m_xServices.AddClass("Knight", "knight_gfx");
        // "Ghost" is registered but its graphic is never loaded, so it fails at a later lookup
        // than a class name that isn't registered at all.
        m_xServices.AddClass("Ghost", "no_such_gfx");
        m_xServices.LoadGfx({"knight_gfx"});
        m_pxHero = new objtest::TestObj(objtest::TypeCode("PEAS"));
        m_pxHero->SetGuid(cln::SeqNewGuid());
        m_pxHero->SetName(YStr("hero"));
        m_xObjMgr.AddObj(m_pxHero);
        // Placement, owner and attribute are set before AddActor, so they belong to the start
        // state that a replacement is given.
        m_pxHero->SetPos(1.0f, 2.0f, 3.0f);
        m_pxHero->SetOwner(4);
        m_pxHero->UseAttribs().SetValue(YStr("hp"), 5);
        m_pxSequence = std::make_unique<CSequence>(0.0);
        m_pxActor = m_pxSequence->AddActor(m_pxHero->GetGuid());
    }

    // Members are destroyed in reverse order: the sequence goes first, while the object manager
    // and its services still exist for the actor's cleanup.
    SeqHost m_xHost;
    ovltest::OvlServices m_xServices;
    CObjMgr m_xObjMgr{m_xServices};
    objtest::TestObj* m_pxHero = nullptr;
    std::unique_ptr<CSequence> m_pxSequence;
    CActor* m_pxActor = nullptr;
};

TEST(SeqActorReplace, TheNewObjectTakesTheGuidThePlacementAndTheHeadersAttributes)
{
    ReplaceBench xBench;
    ASSERT_NE(xBench.m_pxActor, nullptr);
    // GUID and handle are read now because m_pxHero points to a deleted object once Replace and
    // ProcessDeletions have run.
    const CGuid xGuid = xBench.m_pxHero->GetGuid();
    const CClntHndl xOld = xBench.m_pxHero->GetHandle();
    // Moved during the sequence: the new object stands at the start.
    xBench.m_pxHero->SetPos(9.0f, 9.0f, 9.0f);
    xBench.m_pxActor->Replace(YStr("Knight"));
    xBench.m_xObjMgr.ProcessDeletions();

    EXPECT_EQ(xOld.GetObj(), nullptr);
    CObj* pxNew = xBench.m_xObjMgr.GetObj(xGuid);
    ASSERT_NE(pxNew, nullptr);
    EXPECT_EQ(xBench.m_pxActor->GetObj(), pxNew);
    EXPECT_EQ(xBench.m_pxActor->GetClassName(), YStr("Knight"));
    EXPECT_TRUE(xBench.m_pxActor->OwnsObj());
    EXPECT_EQ(pxNew->GetName(), YStr("hero"));
    EXPECT_EQ(pxNew->GetType(), objtest::TypeCode("PEAS"));
    EXPECT_EQ(pxNew->GetPos().x, 1.0f);
    EXPECT_EQ(pxNew->GetOwner(), 4);
    ASSERT_NE(pxNew->GetAttribs(), nullptr);
    EXPECT_EQ(pxNew->GetAttribs()->GetValueInt(YStr("hp")), 5);
    EXPECT_TRUE(pxNew->HasState(CObj::kdwStateSequenced));
    EXPECT_NE(pxNew->GetFlags() & CActor::kdwHeldFlag, 0u);
    EXPECT_EQ(pxNew->GetGfxSetIndex(), 0);
    EXPECT_EQ(pxNew->GetGfxEntryIndex(), 0);

    // The actor owns it: the sequence's end deletes it.
    xBench.m_pxSequence.reset();
    // Ending the sequence only requests the deletion; the GUID is free after the manager has
    // processed it.
    xBench.m_xObjMgr.ProcessDeletions();
    EXPECT_EQ(xBench.m_xObjMgr.GetObj(xGuid), nullptr);
}

TEST(SeqActorReplace, AnUnknownClassOrGraphicKeepsTheObject)
{
    struct Case
    {
        const char* m_pkClass;
        const char* m_pkError;
    };
    const Case kaxCases[] = {
        {"Nobody", "Invalid object class: 'Nobody'"},
        {"Ghost", "invalid GraphicSetEntry for Class: 'Ghost' not found!"},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkClass);
        ReplaceBench xBench;
        tltest::CLogCapture xLog;
        // Counted before the call, so a half-made replacement left in the manager would show up.
        const int32_t iObjects = xBench.m_xObjMgr.NumObjects();
        xBench.m_pxActor->Replace(YStr(krCase.m_pkClass));
        xBench.m_xObjMgr.ProcessDeletions();
        EXPECT_EQ(xBench.m_pxActor->GetObj(), xBench.m_pxHero);
        // Still not the owner: the actor goes on borrowing the original object, so the sequence's
        // end must not delete it.
        EXPECT_FALSE(xBench.m_pxActor->OwnsObj());
        EXPECT_EQ(xBench.m_xObjMgr.NumObjects(), iObjects);
        EXPECT_EQ(tltest::CLogCapture::Texts(cln::kpkSeqActorChannel), std::vector<std::string>{krCase.m_pkError});
    }
}

}  // namespace
