/*
 * Drives a CGFXObjMgr on generated object and animation files: ids, names, refusals and log lines
 * first, then bank images. The fixture starts the registry and points it at a temporary folder; a
 * test writes files there and loads them by name, which places their records in a bank inside the
 * arena. Since the references inside a bank are relative, its bytes can be copied out whole, saved
 * and added again as a further bank. The later tests damage single fields of such copies and
 * expect CheckBankImage, and in part AddBank, to refuse them with a given reason and offset.
 */
#include "veskGfx/veskObjImageCheck.h"
#include "veskGfx/veskGFXObjMgr.h"

#include "testing/tlLogCapture.h"
#include "testing/tlObjDescWriter.h"
#include "testing/tlTempDir.h"
#include "yem/yFourCC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Vesk;
using namespace tltest;

namespace {

// The log channel the tests filter by. Most checks compare the channel's whole list of lines, so
// one additional message is enough to fail them.
const char* const kpkMgr = CGFXObjMgr::kpkChannel;

class GFXObjMgrTests : public ::testing::Test
{
protected:
    // generic_string writes forward slashes on Windows too, which the expected path in
    // MissingObjectFileIsLoggedWithItsPathAndKeepsItsId depends on.
    void SetUp() override
    {
        m_xMgr.OnInit(nullptr);
        m_xMgr.SetBasePath(m_xDir.Path().generic_string().c_str());
    }

    // Opened as binary, because text mode would expand byte 10 on Windows and shift the payload
    // behind it. The stream closes on return, so the file is complete before a load reads it.
    void Write(const std::string& p_krName, const ObjBytes& p_krBytes)
    {
        std::ofstream xFile(m_xDir.Path() / p_krName, std::ios::binary);
        xFile.write(reinterpret_cast<const char*>(p_krBytes.data()), static_cast<std::streamsize>(p_krBytes.size()));
    }
    // A minimal object of one mesh component and a box, with the kind "Bldg" that
    // ImageBankAnswersLikeTheLoadedOriginalAndStaysPrivate reads back. A frame count other than 0
    // makes the same content pass for an animation.
    static ObjBytes ObjectFile(uint32_t p_iFrames = 0)
    {
        const ObjBytes viMesh = ObjMeshPayload(0, 6, 0, {});
        const ObjBytes viBox = CObjPayloadBytes().F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).Bytes();
        return ObjFileBytes(CFourCC("Bldg").GetValue(), p_iFrames, "", {{"GOco", 6, viMesh}, {"GObb", 1, viBox}});
    }
    // An animation of four frames with a single point component, which is the count of 1 that the
    // tests find after registering it.
    static ObjBytes AnimFile() { return ObjFileBytes(2, 4, "Walk", {{"GOco", 1, AnimPointPayload(4, 0)}}); }

    // Declared before the registry and so destroyed after it: the folder outlives whatever the
    // registry still holds of its files.
    CTempDir m_xDir{"tl_gfxobjmgr"};
    CGFXObjMgr m_xMgr;
};

TEST_F(GFXObjMgrTests, DefaultParameterGivesAFourMegabyteArenaWithBankZeroAtItsBase)
{
    EXPECT_EQ(m_xMgr.GetState(), CModule::kiStarted);
    EXPECT_EQ(m_xMgr.ArenaBytes(), 4096u * 1024u);
    ASSERT_EQ(m_xMgr.NumBanks(), 1);
    // The bank's header lies at the very start of the arena. BankBytes depends on this, as it
    // copies from WindowBase and the copy's first bytes are then read as a bank header.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(m_xMgr.GetBank(0)), m_xMgr.WindowBase());
    // The unary plus hands the macro a plain number instead of a reference to the field in the
    // bank.
    EXPECT_EQ(+m_xMgr.GetBank(0)->m_xObjects.m_iCount, 4096);
    EXPECT_EQ(+m_xMgr.GetBank(0)->m_xAnims.m_iCount, 3072);
}

TEST_F(GFXObjMgrTests, LoadingUnderAKnownKeyReloadsThatEntry)
{
    Write("a.god", ObjectFile());
    CLogCapture xLog;
    EXPECT_EQ(m_xMgr.LoadObject("A", "a.god"), 0);
    // Taken after one load, as the yardstick for the two that follow.
    const auto vxOnce = m_xMgr.Arena().Ranges();
    EXPECT_EQ(m_xMgr.LoadObject("B", "a.god"), 1);
    // A known key keeps its id. The component count of 1 after this shows that a reload replaces
    // the content and does not append to it.
    EXPECT_EQ(m_xMgr.LoadObject("A", "a.god"), 0);
    EXPECT_EQ(m_xMgr.GetObject(0)->NumComponents(), 1);
    EXPECT_EQ(m_xMgr.GetObject(0)->m_iEntryFlags & 1u, 1u);
    int32_t iId = -1;
    ASSERT_TRUE(m_xMgr.ObjectNames().Find("B", iId));
    EXPECT_EQ(iId, 1);
    EXPECT_TRUE(CLogCapture::Texts(kpkMgr).empty());
    // A and B hold the same file, so the arena grew by one copy only.
    EXPECT_EQ(m_xMgr.Arena().Ranges().size(), vxOnce.size());
}

TEST_F(GFXObjMgrTests, MissingObjectFileIsLoggedWithItsPathAndKeepsItsId)
{
    CLogCapture xLog;
    // A missing object file still uses up an id and enters no error value, so the ids of later
    // objects do not depend on whether the file was there. RegisterAnim differs: it returns -1 and
    // takes none.
    EXPECT_EQ(m_xMgr.LoadObject("A", "none.god"), 0);
    const std::string sPath = m_xDir.Path().generic_string() + "/none.god";
    EXPECT_EQ(CLogCapture::Texts(kpkMgr), std::vector<std::string>{"can't open file: " + sPath});
    EXPECT_EQ(+m_xMgr.GetBank(0)->m_iNextObject, 1u);
}

TEST_F(GFXObjMgrTests, AnimationKeysAndMissingAnimationFiles)
{
    Write("walk.goa", AnimFile());
    CLogCapture xLog;
    EXPECT_EQ(m_xMgr.RegisterAnim("walk", "walk.goa"), 0);
    // The key decides, not the file: "walk" again returns 0, while "run" with the same file
    // becomes a second animation.
    EXPECT_EQ(m_xMgr.RegisterAnim("walk", "walk.goa"), 0);
    EXPECT_EQ(m_xMgr.RegisterAnim("run", "walk.goa"), 1);
    EXPECT_EQ(+m_xMgr.GetAnim(0)->m_xComponents.m_iCount, 1);
    EXPECT_EQ(m_xMgr.RegisterAnim("fly", "fly.goa"), -1);
    EXPECT_EQ(CLogCapture::Texts(kpkMgr),
              std::vector<std::string>{"CGFXObjMgr::RegisterAnim(): File: 'fly.goa' not found"});
    // Two ids are taken after four calls: the repeated key reused its own and the missing file
    // took none.
    EXPECT_EQ(+m_xMgr.GetBank(0)->m_iNextAnim, 2u);
}

TEST_F(GFXObjMgrTests, AnimationLoadedAsObjectIsReportedAndLoaded)
{
    // Five frames in an object file are what sets off the message. It is a notice and not a
    // refusal, for the object is loaded with its component. The line break at the end belongs to
    // the expected text.
    Write("anim.god", ObjectFile(5));
    CLogCapture xLog;
    EXPECT_EQ(m_xMgr.LoadObject("A", "anim.god"), 0);
    EXPECT_EQ(CLogCapture::Texts(kpkMgr), std::vector<std::string>{"Tried to load Anim as Object! (anim.god)\n"});
    EXPECT_EQ(m_xMgr.GetObject(0)->NumComponents(), 1);
}

TEST_F(GFXObjMgrTests, RefusedNamesAndFullTables)
{
    Write("a.god", ObjectFile());
    CLogCapture xLog;
    // A name that climbs out of the base path and one that carries a drive are both turned away
    // before an id is given out, with one log line apiece.
    EXPECT_EQ(m_xMgr.LoadObject("A", "../a.god"), -1);
    EXPECT_EQ(m_xMgr.RegisterAnim("A", "C:/a.goa"), -1);
    EXPECT_EQ(CLogCapture::Texts(kpkMgr).size(), 2u);
    EXPECT_EQ(+m_xMgr.GetBank(0)->m_iNextObject, 0u);
    // The empty image name asks for a fresh bank, with room for two objects and one animation. The
    // ids 0 and 1 that follow have nothing in their upper half, so this bank has index 0, unlike
    // the image bank in a later test, whose ids begin at 1 << 16.
    ASSERT_TRUE(m_xMgr.AddBank(256, "", 0, 2, 1));
    EXPECT_EQ(m_xMgr.LoadObject("A", "a.god"), 0);
    EXPECT_EQ(m_xMgr.LoadObject("B", "a.god"), 1);
    CLogCapture::Clear();
    // The third object finds both places taken. The name may not be entered either, or "C" would
    // lead to an id without an object.
    EXPECT_EQ(m_xMgr.LoadObject("C", "a.god"), -1);
    EXPECT_EQ(CLogCapture::Texts(kpkMgr), std::vector<std::string>{"object table full, a.god not loaded"});
    // Find needs an int32_t to write to. The temporary lives until the end of the full expression,
    // which is long enough as its value is not looked at.
    EXPECT_FALSE(m_xMgr.ObjectNames().Find("C", *std::make_unique<int32_t>()));
}

TEST_F(GFXObjMgrTests, ResetWithoutImagesLeavesAnEmptyBankZero)
{
    // The arena's state right after startup. Reset has to return to exactly these ranges, so
    // nothing of the two loads may remain allocated.
    const auto vxFresh = m_xMgr.Arena().Ranges();
    Write("a.god", ObjectFile());
    Write("walk.goa", AnimFile());
    m_xMgr.LoadObject("A", "a.god");
    m_xMgr.RegisterAnim("walk", "walk.goa");
    m_xMgr.Reset();
    EXPECT_EQ(m_xMgr.Arena().Ranges(), vxFresh);
    ASSERT_EQ(m_xMgr.NumBanks(), 1);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(m_xMgr.GetBank(0)), m_xMgr.WindowBase());
    EXPECT_EQ(+m_xMgr.GetBank(0)->m_iNextObject, 0u);
    // The slot itself still answers after a reset; it is an entry without components and not a
    // null pointer.
    EXPECT_EQ(m_xMgr.GetObject(0)->NumComponents(), 0);
    EXPECT_EQ(m_xMgr.ObjectNames().NumEntries(), 0);
    EXPECT_EQ(m_xMgr.AnimNames().NumEntries(), 0);
}

// Reads a file whole and unconverted, for comparing an image file before and after a bank made
// from it is written to.
ObjBytes ReadFile(const std::filesystem::path& p_krPath)
{
    std::ifstream xFile(p_krPath, std::ios::binary);
    return ObjBytes((std::istreambuf_iterator<char>(xFile)), std::istreambuf_iterator<char>());
}

// The loaded bank 0 of a registry, as the content tools save it.
ObjBytes BankBytes(CGFXObjMgr& p_rxMgr)
{
    return ObjBytes(p_rxMgr.WindowBase(), p_rxMgr.WindowBase() + p_rxMgr.ArenaBytes());
}

TEST_F(GFXObjMgrTests, ImageBankAnswersLikeTheLoadedOriginalAndStaysPrivate)
{
    // The order of the chunks fixes the component indices used below: 0 is the skeleton, 1 the
    // particle with its name, 2 the skinned mesh that refers to the skeleton.
    Write("every.god", ObjFileBytes(1, 0, "",
                                    {{"GOco", 6, ObjSkeletonPayload(2, 2)},
                                     {"GOco", 6, ObjParticlePayload(2, 6, 2, 2, "Smoke")},
                                     {"GOco", 6, ObjMeshPayload(ObjType::kMeshSkinned, 6, 0, {})}}));
    ASSERT_EQ(m_xMgr.LoadObject("every", "every.god"), 0);
    const std::string sImage = (m_xDir.Path() / "set.img").string();
    // The bank is stored at offset 65536 of the file, and the returned value confirms the place.
    // AddBank has to be given the same offset.
    ASSERT_EQ(SaveBankImage(sImage, BankBytes(m_xMgr), 65536), 65536);
    const ObjBytes viFileBefore = ReadFile(sImage);
    CLogCapture xLog;
    ASSERT_TRUE(m_xMgr.AddBank(0, sImage.c_str(), 65536, 0, 0));
    ASSERT_EQ(m_xMgr.NumBanks(), 2);
    SBankHeader* pxImage = m_xMgr.GetBank(1);
    // The image was saved from bank 0, so its header has to be numbered anew when it is added as
    // the second bank.
    EXPECT_EQ(+pxImage->m_iBankIndex, 1u);
    // An id holds the bank in its upper half and the entry in the lower 16 bits: 1 << 16 is entry
    // 0 of bank 1, the counterpart of id 0.
    const CGeneralObject* pkCopy = m_xMgr.GetObject(1 << 16);
    const CGeneralObject* pkOriginal = m_xMgr.GetObject(0);
    ASSERT_NE(pkCopy, nullptr);
    ASSERT_EQ(pkCopy->NumComponents(), pkOriginal->NumComponents());
    const auto* pkParticle = reinterpret_cast<const SParticleRec*>(pkCopy->Component(1));
    // The name is reached through a reference inside the image, so this shows that such references
    // still resolve at the copy's own address.
    EXPECT_STREQ(SObjStr::Text(pkParticle->m_xTail.m_xName), "Smoke");
    EXPECT_EQ(+reinterpret_cast<const SMeshSkinnedRec*>(pkCopy->Component(2))->m_iSkeleton, 0);
    // Loads now go into the image bank, and nothing reaches the file.
    Write("b.god", ObjectFile());
    // Entry 0 of the image bank is taken by the saved object, so the next one gets entry 1, id
    // 65537.
    const int32_t iId = m_xMgr.LoadObject("B", "b.god");
    EXPECT_EQ(iId, (1 << 16) | 1);
    EXPECT_EQ(+m_xMgr.GetObject(iId)->m_iKind, CFourCC("Bldg").GetValue());
    // Writes straight into the image bank's memory. The file has to keep its former bytes, after
    // this and after the load above.
    m_xMgr.GetObject(1 << 16)->m_iKind = 0x12345678u;
    EXPECT_EQ(ReadFile(sImage), viFileBefore);
    EXPECT_TRUE(CLogCapture::Texts(kpkMgr).empty());
}

// The resolved materials are emptied by the object renderer's release hook;
// a reset without one says that they stay, one with one says nothing.
TEST_F(GFXObjMgrTests, ResetSaysOnlyWithoutARendererThatResolvedMaterialsStay)
{
    CLogCapture xLog;
    m_xMgr.Reset();
    // With no release hook registered, the reset names what it cannot empty. Further down the hook
    // is called exactly once, with true for a reset, and the message stays away.
    EXPECT_EQ(CLogCapture::Texts(kpkMgr),
              std::vector<std::string>{"Reset: no object renderer, resolved materials are kept"});
    std::vector<bool> vbCalls;
    m_xMgr.AddReleaseHook([&](bool p_bReset) { vbCalls.push_back(p_bReset); });
    CLogCapture::Clear();
    m_xMgr.Reset();
    EXPECT_TRUE(CLogCapture::Texts(kpkMgr).empty());
    EXPECT_EQ(vbCalls, std::vector<bool>{true});
}

TEST_F(GFXObjMgrTests, ResetWithImagesLeavesNoBank)
{
    const std::string sImage = (m_xDir.Path() / "set.img").string();
    ASSERT_EQ(SaveBankImage(sImage, BankBytes(m_xMgr), 0), 0);
    ASSERT_TRUE(m_xMgr.AddBank(0, sImage.c_str(), 0, 0, 0));
    // With an image among the banks, no bank is set up again afterwards, whereas a reset without
    // images leaves an empty bank 0. Loads then have no place to go, so both calls return -1 and
    // log one line.
    m_xMgr.Reset();
    EXPECT_EQ(m_xMgr.NumBanks(), 0);
    Write("a.god", ObjectFile());
    CLogCapture xLog;
    EXPECT_EQ(m_xMgr.LoadObject("A", "a.god"), -1);
    EXPECT_EQ(m_xMgr.RegisterAnim("A", "a.god"), -1);
    EXPECT_EQ(CLogCapture::Texts(kpkMgr).size(), 2u);
}

// Sub-mesh 0 of a mesh kind's geometry.
SMeshSub& MeshSubOf(SRelRef& p_rxGeom)
{
    // Follows the geometry reference to its block and takes the first entry of the sub-mesh array.
    // The result is a reference into the image copy, so writing to it damages the image.
    return *p_rxGeom.As<SGeomBlock>()->m_xSubs.At<SMeshSub>(0);
}

// Offsets of the fields the hostile images below damage.
struct SImageBench
{
    // The bench owns its bytes, and the references returned by the functions below point into
    // them; they are good as long as the vector is neither resized nor destroyed.
    ObjBytes m_viBank;
    SBankHeader& Bank() { return *reinterpret_cast<SBankHeader*>(m_viBank.data()); }
    CGeneralObject& Object(int32_t p_iIndex) { return *Bank().m_xObjects.At<CGeneralObject>(p_iIndex); }
    uint8_t* Component(int32_t p_iObject, int32_t p_iIndex) { return Object(p_iObject).Component(p_iIndex); }
    // The first component of object 0 of that type.
    template <typename T>
    T& OfType(uint32_t p_iType)
    {
        // Components differ in layout but share SCompHead at their start, so the type can be read
        // before the cast to T. The caller has to pass the T that belongs to the type number, as
        // nothing checks the pair.
        for (int32_t i = 0; i < Object(0).NumComponents(); ++i) {
            if (reinterpret_cast<SCompHead*>(Component(0, i))->m_iType == p_iType) {
                return *reinterpret_cast<T*>(Component(0, i));
            }
        }
        // A reference has to be returned even if nothing matched. The failure is recorded here,
        // and component 0 merely gives the caller something to refer to.
        ADD_FAILURE() << "no component of type " << p_iType;
        return *reinterpret_cast<T*>(Component(0, 0));
    }
    template <typename T>
    T& Anim(int32_t p_iIndex)
    {
        // The animation's components are a table of four-byte relative references, so the item is
        // resolved before it is read as T. Index and T have to fit the order of the chunks in the
        // file.
        return *SelfRelPtr::GetItem4(Bank().m_xAnims.At<SAnimEntry>(0)->m_xComponents, p_iIndex)->As<T>();
    }
};

TEST_F(GFXObjMgrTests, HostileImagesAreRefusedWithTheirLine)
{
    Write("skel.god",
          ObjFileBytes(1, 0, "",
                       {{"GOco", 6, ObjSkeletonPayload(2, 2)}, {"GOco", 6, ObjParticlePayload(2, 6, 1, 1, "Smoke")}}));
    Write("walk.goa", ObjFileBytes(2, 4, "Walk", {{"GOco", 6, AnimSkeletonPayload(6, 4, {})}}));
    ASSERT_EQ(m_xMgr.LoadObject("skel", "skel.god"), 0);
    ASSERT_EQ(m_xMgr.RegisterAnim("walk", "walk.goa"), 0);
    struct SCase
    {
        // The reason expected in the log, which also names the case in failure messages. The
        // damage function is a plain pointer, and the lambdas convert to it because they capture
        // nothing.
        const char* m_pkLine;
        void (*m_pfDamage)(SImageBench&);
    };
    const SCase axCases[] = {
        {"reference out of the image",
         [](SImageBench& p_rx) { SelfRelPtr::GetItem4(p_rx.Object(0).m_xComponents, 0)->m_iRel = 0x7FFFFFF0; }},
        {"count beyond the image", [](SImageBench& p_rx) { p_rx.Object(0).m_xComponents.m_iCount = 0x7FFFFFFF; }},
        {"unterminated string",
         [](SImageBench& p_rx) {
             // The string block has its capacity at byte 4 and its text from byte 12 on. Filling
             // the full capacity leaves no terminating zero within it.
             uint8_t* pkBlock = reinterpret_cast<SParticleRec*>(p_rx.Component(0, 1))->m_xTail.m_xName.Get();
             int32_t iCapacity = 0;
             std::memcpy(&iCapacity, pkBlock + 4, 4);
             std::memset(pkBlock + 12, 'A', static_cast<size_t>(iCapacity));
         }},
        {"track tree too deep",
         [](SImageBench& p_rx) {
             auto* pxRec =
                 SelfRelPtr::GetItem4(p_rx.Bank().m_xAnims.At<SAnimEntry>(0)->m_xComponents, 0)->As<SSkeletonAnimRec>();
             // Makes the root its own first child. A walk that follows children without a depth
             // limit would not come to an end.
             pxRec->m_xRoot.m_xChildren.m_xFirst.Set(&pxRec->m_xRoot);
             pxRec->m_xRoot.m_xChildren.m_iCount = 1;
         }},
        {"bone tree too deep or too large",
         [](SImageBench& p_rx) {
             auto* pxRec = reinterpret_cast<SSkeletonRec*>(p_rx.Component(0, 0));
             SBone& rxChild = *pxRec->m_xRoot.m_xChildren.At<SBone>(0);
             // Closes a loop from the child back to the root, with two children per round. The
             // number of visits grows along with the depth, so the walk needs bounds for both.
             rxChild.m_xChildren.m_xFirst.Set(&pxRec->m_xRoot);
             rxChild.m_xChildren.m_iCount = 2;
         }},
    };
    for (const SCase& krCase : axCases) {
        // Each case starts from a new copy, so damage does not carry over from one to the next.
        SImageBench xBench{BankBytes(m_xMgr)};
        krCase.m_pfDamage(xBench);
        uint64_t iBad = 0;
        CLogCapture xLog;
        EXPECT_FALSE(CheckBankImage(xBench.m_viBank.data(), xBench.m_viBank.size(), iBad)) << krCase.m_pkLine;
        EXPECT_TRUE(CLogCapture::Has(krCase.m_pkLine)) << krCase.m_pkLine;
        // iBad was 0 before the call, so a positive value shows that the check reported where it
        // stopped.
        EXPECT_GT(iBad, 0u) << krCase.m_pkLine;
        const std::string sImage = (m_xDir.Path() / "bad.img").string();
        ASSERT_EQ(SaveBankImage(sImage, xBench.m_viBank, 0), 0);
        CLogCapture::Clear();
        EXPECT_FALSE(m_xMgr.AddBank(0, sImage.c_str(), 0, 0, 0)) << krCase.m_pkLine;
        // AddBank has to run the same check on the file and name the same offset as the direct
        // call did.
        EXPECT_TRUE(CLogCapture::Has("image " + sImage + " refused at offset " + std::to_string(iBad)));
        // The last slot counted holds no bank after a refusal, so nothing of the damaged image can
        // be reached through it.
        EXPECT_EQ(m_xMgr.GetBank(m_xMgr.NumBanks() - 1), nullptr);
    }
    // The counterpart without damage: it has to pass, or the refusals above would prove nothing
    // about the damaged fields.
    SImageBench xSound{BankBytes(m_xMgr)};
    uint64_t iBad = 0;
    EXPECT_TRUE(CheckBankImage(xSound.m_viBank.data(), xSound.m_viBank.size(), iBad));
}

// Object 0 gets a binding whose one track names animation 0's first
// component, as a graphic-set image holds them.
void BindFirstAnim(CGFXObjMgr& p_rxMgr)
{
    // The arrays come from the registry's arena, so that they become part of what BankBytes
    // copies. The function returns void because ASSERT requires it; a failed ASSERT leaves this
    // helper but not the test that called it.
    CGeneralObject& rxObject = *p_rxMgr.GetObject(0);
    ASSERT_TRUE(p_rxMgr.Arena().AllocArray(rxObject.m_xBindings, 1, sizeof(CGFXAnimBinding)));
    CGFXAnimBinding& rxBinding = *rxObject.m_xBindings.At<CGFXAnimBinding>(0);
    // AllocArray supplies storage, and the binding is constructed in place. This has to come
    // before the owner and the tracks are set, as constructing it later would wipe them.
    new (&rxBinding) CGFXAnimBinding();
    rxBinding.m_xOwner.Set(&rxObject);
    ASSERT_TRUE(p_rxMgr.Arena().AllocArray(rxBinding.m_xTracks, 1, sizeof(STrackRef)));
    // A relative reference counts from its own address, so it is set on the track inside the arena
    // and not on a local that is copied in afterwards.
    rxBinding.m_xTracks.At<STrackRef>(0)->m_xAnim.Set(
        SelfRelPtr::GetItem4(p_rxMgr.GetAnim(0)->m_xComponents, 0)->Get());
    // Matches the four frames that every.goa is written with.
    rxBinding.m_xTracks.At<STrackRef>(0)->m_iFrames = 4;
}

TEST_F(GFXObjMgrTests, ImagesAreWalkedIntoBillBlocksPointsBindingsAndAnimationArrays)
{
    // Skeletons first, so that the skinned kinds can name them.
    std::vector<SObjChunk> vxChunks = ObjEveryKindChunks();
    // The first payload byte of a component chunk is its type. The partition is stable, so the
    // chunks keep their order within both groups.
    std::stable_partition(vxChunks.begin(), vxChunks.end(), [](const SObjChunk& p_krChunk) {
        return p_krChunk.m_sTag == "GOco" && p_krChunk.m_viPayload[0] == ObjType::kSkeleton;
    });
    Write("every.god", ObjFileBytes(1, 0, "", vxChunks));
    Write("every.goa", ObjFileBytes(2, 4, "Every", AnimEveryKindChunks(4)));
    ASSERT_EQ(m_xMgr.LoadObject("every", "every.god"), 0);
    ASSERT_EQ(m_xMgr.RegisterAnim("every", "every.goa"), 0);
    // These have to be ASSERTs: the cases below address components by type and animations by
    // index, and would otherwise write into records that are not there.
    ASSERT_GT(m_xMgr.GetObject(0)->NumComponents(), 20);
    ASSERT_EQ(m_xMgr.GetAnim(0)->m_xComponents.m_iCount, 7);
    BindFirstAnim(m_xMgr);
    struct SCase
    {
        // Names the damaged field in failure messages, because several cases expect the same log
        // line.
        const char* m_pkWhat;
        const char* m_pkLine;
        void (*m_pfDamage)(SImageBench&);
    };
    // The two reasons shared by most cases. An oversized count in an array is reported as a count,
    // while a bill block with an oversized count or stride shows up as a reference out of the
    // image.
    const char* const kpkOut = "reference out of the image";
    const char* const kpkCount = "count beyond the image";
    const SCase axCases[] = {
        {"bill-cloud particles", kpkOut,
         [](SImageBench& p_rx) { p_rx.OfType<SBillCloudRec>(ObjType::kBillCloud).m_xBlock.m_iCount = 0x7FFFFFFF; }},
        {"skinned bill-cloud particles", kpkOut,
         [](SImageBench& p_rx) {
             // The stride is damaged here and the count in the case before, since the size of the
             // block depends on both.
             p_rx.OfType<SBillCloudSkinnedRec>(ObjType::kBillCloudSkinned).m_xBlock.m_iStride = 0x7FFFFFFF;
         }},
        {"point bits", kpkOut,
         [](SImageBench& p_rx) { p_rx.Object(0).m_xPoints.As<SPointBlock>()->m_iBitCount = 0xFFFFFFFFu; }},
        {"point records", kpkCount,
         [](SImageBench& p_rx) { p_rx.Object(0).m_xPoints.As<SPointBlock>()->m_xPoints.m_iCount = 0x7FFFFFFF; }},
        {"binding owner", kpkOut,
         [](SImageBench& p_rx) { p_rx.Object(0).m_xBindings.At<CGFXAnimBinding>(0)->m_xOwner.m_iRel = 0x7FFFFFF0; }},
        {"binding tracks", kpkCount,
         [](SImageBench& p_rx) { p_rx.Object(0).m_xBindings.At<CGFXAnimBinding>(0)->m_xTracks.m_iCount = 0x7FFFFFFF; }},
        {"binding track's animation", kpkOut,
         [](SImageBench& p_rx) {
             // A negative distance, so the reference points before the start of the image. The
             // check has to guard both ends.
             p_rx.Object(0).m_xBindings.At<CGFXAnimBinding>(0)->m_xTracks.At<STrackRef>(0)->m_xAnim.m_iRel =
                 -0x7FFFFFF0;
         }},
        {"mesh-animation geometry", kpkCount,
         [](SImageBench& p_rx) { p_rx.Anim<SMeshAnimRec>(0).m_xGeoms.m_iCount = 0x7FFFFFFF; }},
        {"mesh-animation sub-mesh", kpkCount,
         [](SImageBench& p_rx) {
             // Damages the second geometry, not the first, to show that the walk goes on past
             // entry 0.
             p_rx.Anim<SMeshAnimRec>(0).m_xGeoms.At<SGeomBlock>(1)->m_xSubs.m_iCount = 0x7FFFFFFF;
         }},
        {"mesh-animation keys", kpkCount,
         [](SImageBench& p_rx) { p_rx.Anim<SMeshAnimRec>(0).m_xKeys.m_iCount = 0x7FFFFFFF; }},
        {"bill-animation block", kpkOut,
         [](SImageBench& p_rx) { p_rx.Anim<SBillCloudAnimRec>(1).m_xBlocks.At<SBillBlock>(1)->m_iCount = 0x7FFFFFFF; }},
        {"point track", kpkCount,
         [](SImageBench& p_rx) { p_rx.Anim<SPointTrackRec>(2).m_xPoints.m_iCount = 0x7FFFFFFF; }},
        {"mesh triangle index", "triangle index past the vertices",
         [](SImageBench& p_rx) {
             // The valid indices are 0 to 2, so 3 is the smallest one out of range. Four bytes
             // into the table is the third 16-bit index of the first triangle.
             const uint16_t iIndex = 3;  // the writer's sub-meshes have three vertices
             std::memcpy(MeshSubOf(p_rx.OfType<SMeshRec>(ObjType::kMesh).m_xGeom).m_xTriangles.m_xFirst.Get() + 4,
                         &iIndex, 2);
         }},
        {"mesh triangle count", "triangle count beyond its table",
         [](SImageBench& p_rx) { MeshSubOf(p_rx.OfType<SMeshRec>(ObjType::kMesh).m_xGeom).m_iTriangleCount = 2; }},
        {"skinned record size", "vertex record size other than the format's",
         [](SImageBench& p_rx) {
             // The record size is wrong, though small enough to stay inside the image, so a range
             // check alone would let it pass.
             MeshSubOf(p_rx.OfType<SMeshSkinnedRec>(ObjType::kMeshSkinned).m_xGeom).m_iStride = 8;
         }},
        {"cloth geometry", kpkOut,
         [](SImageBench& p_rx) { p_rx.OfType<SClothRec>(ObjType::kCloth).m_xTail.m_xGeom.m_iRel = 0x7FFFFFF0; }},
        {"cloth record size", "vertex record size other than the format's",
         [](SImageBench& p_rx) {
             // Eight-byte records under the kind that reads sixteen.
             SClothSkinnedRec& rxCloth = p_rx.OfType<SClothSkinnedRec>(ObjType::kClothSkinned);
             rxCloth.m_xTail.m_xGeom.As<SGeomBlock>()->m_xSubs.At<SClothSub>(0)->m_iStride = 8;
         }},
        {"pose-driving cloth's positions", "cloth vertex array of another length than its vertices",
         [](SImageBench& p_rx) {
             SClothSkinnedRec& rxCloth = p_rx.OfType<SClothSkinnedRec>(ObjType::kClothSkinned);
             // Makes sure that there is something to shorten. On an empty array the decrement
             // would give -1 and hit a different check.
             ASSERT_FALSE(rxCloth.m_xTail.m_xSimPos.IsEmpty());
             // One position fewer than there are vertices. The array still lies inside the image,
             // so what gives it away is the comparison with the vertex count.
             --rxCloth.m_xTail.m_xSimPos.m_iCount;
         }},
        {"pose-driving cloth's normals", "cloth vertex array of another length than its vertices",
         [](SImageBench& p_rx) {
             SClothSkinnedRec& rxCloth = p_rx.OfType<SClothSkinnedRec>(ObjType::kClothSkinned);
             // The same guard for the normals, which are compared with the vertex count separately
             // from the positions.
             ASSERT_FALSE(rxCloth.m_xTail.m_xNormals.IsEmpty());
             --rxCloth.m_xTail.m_xNormals.m_iCount;
         }},
        {"cloth vertex count", "cloth vertex array of another length than its vertices",
         [](SImageBench& p_rx) {
             SClothSkinnedRec& rxCloth = p_rx.OfType<SClothSkinnedRec>(ObjType::kClothSkinned);
             SClothSub& rxSub = *rxCloth.m_xTail.m_xGeom.As<SGeomBlock>()->m_xSubs.At<SClothSub>(0);
             // Here the arrays keep their length and the vertex count shrinks. The triangle count
             // goes to 0 as well, because a triangle that uses vertex 2 would otherwise be past
             // the two vertices and could be reported first.
             rxSub.m_iVertexCount = 2;
             rxSub.m_iTriangleCount = 0;
         }},
        {"cloth triangle index", "triangle index past the vertices",
         [](SImageBench& p_rx) {
             SClothSkinnedRec& rxCloth = p_rx.OfType<SClothSkinnedRec>(ObjType::kClothSkinned);
             // Again the first index out of range, this time written to the first corner of the
             // first cloth triangle.
             const uint16_t iIndex = 3;
             std::memcpy(
                 rxCloth.m_xTail.m_xGeom.As<SGeomBlock>()->m_xSubs.At<SClothSub>(0)->m_xTriangles.m_xFirst.Get(),
                 &iIndex, 2);
         }},
    };
    uint64_t iBad = 0;
    SImageBench xSound{BankBytes(m_xMgr)};
    // The undamaged image has to pass first. As an ASSERT it ends the test here, since with a base
    // that fails by itself the cases would show nothing.
    ASSERT_TRUE(CheckBankImage(xSound.m_viBank.data(), xSound.m_viBank.size(), iBad));
    for (const SCase& krCase : axCases) {
        SImageBench xBench{BankBytes(m_xMgr)};
        krCase.m_pfDamage(xBench);
        CLogCapture xLog;
        EXPECT_FALSE(CheckBankImage(xBench.m_viBank.data(), xBench.m_viBank.size(), iBad)) << krCase.m_pkWhat;
        EXPECT_GT(iBad, 0u) << krCase.m_pkWhat;
        // Compares the reason together with the offset, so a refusal for some other cause or at
        // another place than iBad tells does not count.
        EXPECT_TRUE(
            CLogCapture::Has(std::string("bank image: ") + krCase.m_pkLine + " at offset " + std::to_string(iBad)))
            << krCase.m_pkWhat;
    }
}

}  // namespace
