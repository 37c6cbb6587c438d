/*
 * Exercises the arena and what is stored in it: relative references, shared string blocks, bank
 * tables, loaded entries and the saved bank image. Several tests take the arena's ranges first,
 * allocate and release, and compare the ranges again, so a block that is not given back shows up.
 * Blocks that must survive the release, such as the entries themselves, are therefore allocated
 * before the first snapshot. Log captures count the messages that refused or incomplete operations
 * leave.
 */
#include "ObjDescTestSupport.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Vesk;
using namespace tltest;

TEST(ObjArenaTests, SelfRelativeReferences)
{
    objtest::CHeapArena xArena;
    auto* pxRef = reinterpret_cast<SRelRef*>(xArena.Get().Alloc(8));
    ASSERT_NE(pxRef, nullptr);
    // A reference to its own field is 0, and a valid one.
    ASSERT_TRUE(pxRef->Set(pxRef));
    EXPECT_EQ(+pxRef->m_iRel, 0);
    EXPECT_EQ(pxRef->Get(), reinterpret_cast<uint8_t*>(pxRef));
    // A target before the field is legal too, so a negative distance must not read as none; that
    // is the single value kiRelNone.
    pxRef->m_iRel = -4;
    EXPECT_FALSE(pxRef->IsNone());
    pxRef->m_iRel = kiRelNone;
    EXPECT_TRUE(pxRef->IsNone());
    EXPECT_EQ(pxRef->Get(), nullptr);
    // Clearing through a null pointer counts as success, unlike a target that is out of reach.
    EXPECT_TRUE(pxRef->Set(nullptr));
    EXPECT_TRUE(pxRef->IsNone());
}

TEST(ObjArenaTests, StringBlocksTakeSixteenByteUnits)
{
    struct SCase
    {
        const char* m_pkText;
        int32_t m_iBlock;
        int32_t m_iCapacity;
    };
    // The capacity is the block less 12 bytes and has to hold the text and its terminator. So 3
    // characters fit in 16 bytes, 4 need 17 and take 32, 19 still fit in 32, and 20 need 33 and
    // take 48.
    const SCase axCases[] = {{"a", 16, 4},
                             {"abc", 16, 4},
                             {"abcd", 32, 20},
                             {"abcdefghijkl", 32, 20},
                             {"abcdefghijklmnopqrs", 32, 20},
                             {"abcdefghijklmnopqrst", 48, 36}};
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkText);
        objtest::CHeapArena xArena;
        auto* pxField = reinterpret_cast<SRelRef*>(xArena.Get().Alloc(4));
        // Taken after the field is allocated, since the field stays until the arena goes; the
        // string block and the copy's field must be gone again by the comparison.
        const auto vxBefore = xArena.Ranges();
        const int32_t iLength = static_cast<int32_t>(std::strlen(krCase.m_pkText));
        EXPECT_EQ(SObjStr::BlockBytes(iLength), krCase.m_iBlock);
        ASSERT_TRUE(SObjStr::Store(xArena.Get(), *pxField, krCase.m_pkText, iLength));
        EXPECT_EQ(SObjStr::Capacity(*pxField), krCase.m_iCapacity);
        EXPECT_EQ(SObjStr::Length(*pxField), iLength);
        EXPECT_STREQ(SObjStr::Text(*pxField), krCase.m_pkText);
        // A copy holds the block until both are released.
        auto* pxCopy = reinterpret_cast<SRelRef*>(xArena.Get().Alloc(4));
        SObjStr::Copy(*pxCopy, *pxField);
        // The first release must not free the block, as the copy still refers to it; the second
        // one does.
        SObjStr::Release(xArena.Get(), *pxField);
        EXPECT_STREQ(SObjStr::Text(*pxCopy), krCase.m_pkText);
        SObjStr::Release(xArena.Get(), *pxCopy);
        xArena.Get().Free(pxCopy, 4);
        EXPECT_EQ(xArena.Ranges(), vxBefore);
    }
    objtest::CHeapArena xArena;
    auto* pxField = reinterpret_cast<SRelRef*>(xArena.Get().Alloc(4));
    // Empty text takes no block at all and leaves the reference at none.
    EXPECT_TRUE(SObjStr::Store(xArena.Get(), *pxField, "", 0));
    EXPECT_TRUE(pxField->IsNone());
}

TEST(ObjArenaTests, ArenaNeverHandsOutTheAllocatorsNone)
{
    objtest::CHeapArena xArena(256);
    EXPECT_EQ(xArena.Get().Alloc(257), nullptr);
    EXPECT_EQ(xArena.Get().Alloc(0), nullptr);
    // Takes the arena's whole 256 bytes in one block, so that even a single byte more is refused.
    uint8_t* pAll = xArena.Get().Alloc(256);
    ASSERT_NE(pAll, nullptr);
    EXPECT_EQ(xArena.Get().Alloc(1), nullptr);
    // Capturing starts after the refused allocations, so the one message counted comes from
    // freeing a block outside the arena.
    CLogCapture xLog;
    xArena.Get().Free(pAll + 300, 4);
    EXPECT_EQ(CLogCapture::Texts(kpkObjDescChannel).size(), 1u);
}

TEST(ObjArenaTests, LoadingEveryKindAndReleasingRestoresTheArena)
{
    objtest::CHeapArena xArena;
    auto* pxEntry = reinterpret_cast<CGeneralObject*>(xArena.Get().Alloc(sizeof(CGeneralObject)));
    auto* pxAnim = reinterpret_cast<SAnimEntry*>(xArena.Get().Alloc(sizeof(SAnimEntry)));
    new (pxEntry) CGeneralObject();
    pxEntry->SetEmpty();
    new (pxAnim) SAnimEntry();
    pxAnim->SetEmpty();
    // Both entries are already allocated here. Releasing them frees what they refer to, not the
    // entries, which are read again afterwards.
    const auto vxBefore = xArena.Ranges();
    CLogCapture xLog;
    ASSERT_TRUE(
        objtest::LoadObjFile(xArena.Get(), ObjFileBytes(0x67646C42, 0, "Tower", ObjEveryKindChunks()), *pxEntry));
    EXPECT_EQ(pxEntry->NumComponents(), 21);
    EXPECT_EQ(+pxEntry->m_xMarkers.m_iCount, 1);
    EXPECT_EQ(+pxEntry->m_xPoints.As<SPointBlock>()->m_iBitCount, 40u);
    EXPECT_EQ(pxEntry->m_vBoxSize.z, 2.0f);
    ASSERT_TRUE(
        objtest::LoadAnimFile(xArena.Get(), ObjFileBytes(0x67646C42, 5, "Walk", AnimEveryKindChunks(5)), *pxAnim));
    EXPECT_STREQ(SObjStr::Text(pxAnim->m_xName), "Walk");
    EXPECT_EQ(+pxAnim->m_iFrameCount, 5u);
    EXPECT_TRUE(CLogCapture::Records().empty()) << CLogCapture::Joined(0);

    ReleaseObjectEntry(xArena.Get(), *pxEntry);
    ReleaseAnimEntry(xArena.Get(), *pxAnim);
    EXPECT_EQ(xArena.Ranges(), vxBefore);
    // Release also puts the entry back into its empty state, so the slot can be told from a used
    // one.
    EXPECT_EQ(+pxEntry->m_iKind, 0xFFFFFFFFu);
    EXPECT_EQ(+pxEntry->m_iFirstShadingVolume, 255);
    EXPECT_TRUE(CLogCapture::Records().empty()) << CLogCapture::Joined(0);
}

TEST(ObjArenaTests, UnknownComponentTypeLeaksOnlyItsRecord)
{
    objtest::CHeapArena xArena;
    auto* pxEntry = reinterpret_cast<CGeneralObject*>(xArena.Get().Alloc(sizeof(CGeneralObject)));
    new (pxEntry) CGeneralObject();
    pxEntry->SetEmpty();
    const auto vxBefore = xArena.Ranges();
    ASSERT_TRUE(objtest::LoadObjFile(xArena.Get(), ObjFileBytes(1, 0, "", ObjEveryKindChunks()), *pxEntry));
    // A record of a type this system does not know, between known ones.
    uint8_t* pStray = xArena.Get().Alloc(16);
    const uint32_t iStrayType = 0x77;
    // The type is the first word of a record, and deletion goes by it. For 0x77 the size is
    // unknown, so the record cannot be freed.
    std::memcpy(pStray, &iStrayType, 4);
    ASSERT_TRUE(objtest::AddComponent(xArena.Get(), pxEntry->m_xComponents, pStray));
    CLogCapture xLog;
    // Run on its own first to catch its message; the release that follows frees the rest of the
    // entry.
    pxEntry->DeleteComponents(xArena.Get());
    const auto vsLines = CLogCapture::Texts(kpkObjDescChannel);
    ASSERT_EQ(vsLines.size(), 1u);
    EXPECT_EQ(vsLines[0], "Unknown Component Type: 77 (can't delete -> memory leak)\n");
    ReleaseObjectEntry(xArena.Get(), *pxEntry);
    // The test still owns the stray record and returns it by hand, after which nothing else may be
    // missing from the ranges.
    xArena.Get().Free(pStray, 16);
    EXPECT_EQ(xArena.Ranges(), vxBefore);
}

TEST(ObjArenaTests, CreatedBankTablesHoldEmptyEntries)
{
    objtest::CHeapArena xArena(1u << 20);
    auto* pxHeader = reinterpret_cast<SBankHeader*>(xArena.Get().Alloc(sizeof(SBankHeader)));
    new (pxHeader) SBankHeader();
    const auto vxBefore = xArena.Ranges();
    ASSERT_TRUE(CreateBankTables(xArena.Get(), *pxHeader));
    EXPECT_EQ(+pxHeader->m_xObjects.m_iCount, 4096);
    EXPECT_EQ(+pxHeader->m_xAnims.m_iCount, 3072);
    // Or-ing the four fields checks them together: the result is 0 only if all of them are.
    EXPECT_EQ(+pxHeader->m_iBankIndex | pxHeader->m_iNextObject | pxHeader->m_iNextAnim | pxHeader->m_iReserved, 0u);
    // The last entries are looked at because they show that initialisation ran to the end of both
    // tables.
    const CGeneralObject& krLast = *pxHeader->m_xObjects.At<CGeneralObject>(4095);
    EXPECT_EQ(+krLast.m_iKind, 0xFFFFFFFFu);
    EXPECT_TRUE(krLast.m_xComponents.IsEmpty());
    EXPECT_EQ(+pxHeader->m_xAnims.At<SAnimEntry>(3071)->m_iKind, 0xFFFFFFFFu);
    FreeBankTables(xArena.Get(), *pxHeader);
    EXPECT_EQ(xArena.Ranges(), vxBefore);
}

TEST(ObjArenaTests, ReferenceBeyondThirtyTwoBitsStoresNone)
{
    if constexpr (sizeof(void*) == 8) {
        objtest::CHeapArena xArena;
        auto* pxRef = reinterpret_cast<SRelRef*>(xArena.Get().Alloc(4));
        // The address lies 8 GiB away, beyond a signed 32-bit distance. It is never read; Set has
        // to refuse it, store none and log once.
        const auto* pkFar = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(pxRef) + (uintptr_t{1} << 33));
        CLogCapture xLog;
        EXPECT_FALSE(pxRef->Set(pkFar));
        EXPECT_TRUE(pxRef->IsNone());
        EXPECT_EQ(CLogCapture::Texts(kpkObjDescChannel).size(), 1u);
    }
}

TEST(ObjArenaTests, BankImageReadsBackAtItsAlignedOffset)
{
    objtest::CHeapArena xArena(1u << 16);
    auto* pxEntry = reinterpret_cast<CGeneralObject*>(xArena.Get().Alloc(sizeof(CGeneralObject)));
    new (pxEntry) CGeneralObject();
    ASSERT_TRUE(objtest::LoadObjFile(xArena.Get(), ObjFileBytes(1, 0, "", ObjEveryKindChunks()), *pxEntry));
    const ObjBytes viBank(xArena.Get().GetBase(), xArena.Get().GetBase() + xArena.Get().GetSize());
    const std::string sPath = ::testing::TempDir() + "objdesc_bank.img";
    // The wanted offset of 100 is rounded up to the next multiple of 65536, and the offset
    // actually used is returned.
    ASSERT_EQ(SaveBankImage(sPath, viBank, 100), 65536);
    std::ifstream xFile(sPath, std::ios::binary);
    // The stream buffer iterator keeps whitespace bytes, and the extra parentheses stop the line
    // from being parsed as a function declaration.
    const ObjBytes viFile((std::istreambuf_iterator<char>(xFile)), std::istreambuf_iterator<char>());
    ASSERT_EQ(viFile.size(), 65536u + viBank.size());
    const ObjBytes viMapped(viFile.begin() + 65536, viFile.end());
    // The entry was the first block of the arena, so it starts the image once the 65536 bytes
    // before it are dropped.
    const auto& krMapped = *reinterpret_cast<const CGeneralObject*>(viMapped.data());
    ASSERT_EQ(krMapped.NumComponents(), 21);
    const auto* pxName = reinterpret_cast<const SParticleRec*>(krMapped.FindByKey(ObjType::kParticleSource, 0, 0));
    EXPECT_STREQ(SObjStr::Text(pxName->m_xTail.m_xName), "Smoke");
    std::remove(sPath.c_str());
}
