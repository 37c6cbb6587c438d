// The shore wave block buffers on a real device, read back through a lock.
#include "../ShoreFixtures.h"
#include "VeskDeviceRig.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskGfx/landscape/veskShoreWaveData.h"
#include "veskGfx/veskScapeShoreMap.h"

#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Vesk;

namespace {

// The buffer holds the strip's vertices and indices; every vertex's shade
// is trunc(alpha x fade x 255), land side across 0 and sea side 1.
void ShoreCheckBuffer(CDXGVBuffer& p_rxBuffer, const SShoreBlockWaves& p_krWaves, float p_fAlpha)
{
    // The strip is rebuilt on the CPU with the same alpha as the buffer, and the two size checks
    // come before the lock so that the compares and the walk below stay inside the locked ranges.
    std::vector<SShoreVertex> vxVertices;
    std::vector<uint16_t> viIndices;
    ASSERT_TRUE(BuildShoreStrip(p_krWaves, p_fAlpha, vxVertices, viIndices));
    ASSERT_EQ(vxVertices.size(), p_rxBuffer.GetVertexCount());
    ASSERT_EQ(viIndices.size(), p_rxBuffer.GetIndexCount());
    const auto* pkxVertices =
        static_cast<const SShoreVertex*>(p_rxBuffer.LockVertices(0, p_rxBuffer.GetVertexCount(), false));
    ASSERT_NE(nullptr, pkxVertices);
    EXPECT_EQ(0, std::memcmp(pkxVertices, vxVertices.data(), vxVertices.size() * sizeof(SShoreVertex)));
    size_t iVertex = 0;
    // From here to the unlock the checks are EXPECTs, which carry on after a failure, so the
    // vertex lock is given back even when a value differs.
    for (const SShoreWaveRecord& krRecord : p_krWaves.m_vxRecords) {
        // The record's own land (and sea) vertex: the last ones it adds.
        const uint32_t iShade = static_cast<uint32_t>(p_fAlpha * krRecord.m_fFade * 255.0f);
        // A start record adds two vertices, the other kinds up to kSW_Sea add one, and the later
        // kinds add three. For the kinds start, land, sea iVertex runs 2, 3, 4, so the vertices
        // looked at are 1, 2 and 3.
        iVertex += krRecord.m_iKind == kSW_Start ? 2 : (krRecord.m_iKind <= kSW_Sea ? 1 : 3);
        const SShoreVertex& krLast = pkxVertices[iVertex - 1];
        // The product copies the shade into red, green and blue under a full alpha. Alpha 0.75
        // with fade 1 gives 191.25, cut to 191 (0xBF), so the colour is 0xFFBFBFBF.
        EXPECT_EQ(0xFF000000u | iShade * 0x010101u, krLast.m_iColour);
        EXPECT_EQ(krRecord.m_iKind == kSW_Land ? 0.0f : 1.0f, krLast.m_fAcross);
        EXPECT_EQ(krRecord.m_fU, krLast.m_fAlong);
    }
    p_rxBuffer.UnlockVertices();
    const uint16_t* pkiIndices = p_rxBuffer.LockIndices(0, p_rxBuffer.GetIndexCount(), false);
    ASSERT_NE(nullptr, pkiIndices);
    EXPECT_EQ(0, std::memcmp(pkiIndices, viIndices.data(), viIndices.size() * sizeof(uint16_t)));
    p_rxBuffer.UnlockIndices();
}

}  // namespace

TEST(ShoreBlockBuffers, IslandStripsReadBackAndAreMadeAgainAfterARelease)
{
    vesktest::CDeviceRig xRig("vesk_shore_vb_", 64, 64);
    CDXGDevice* pxDevice = xRig.Start();
    ASSERT_NE(nullptr, pxDevice);
    tltest::CTempDir xDir("vesk_shore_vb_cache_");
    CTerrain xTerrain;
    ASSERT_TRUE(shoretest::LoadShoreTerrain(xTerrain, "shore_island.ter"));
    CScapeShoreMap& rxMap = xTerrain.GetShoreMap();
    rxMap.SetCacheFolder(YStr(xDir.Path().string().c_str()));
    rxMap.BuildWaveData(6.0f, 1.0f);
    ASSERT_TRUE(rxMap.IsWaveDataBuilt());
    // The wave data is not built again for the second round, so ReleaseBuffers has to drop the
    // buffers and keep the data they are made from.
    for (int32_t iRound = 0; iRound < 2; ++iRound) {
        rxMap.Alternative_CreateBlockVB(pxDevice, 0.75f);
        EXPECT_TRUE(rxMap.AreBuffersBuilt());
        int32_t iBuffers = 0;
        for (int32_t i = 0; i < rxMap.GetWidth() * rxMap.GetHeight(); ++i) {
            const SShoreBlockWaves& krWaves = *rxMap.GetBlockWaves(i % rxMap.GetWidth(), i / rxMap.GetWidth());
            CDXGVBuffer* pxBuffer = nullptr;
            // Starting at -1 shows that the call wrote the 0 expected for a block without
            // vertices.
            int32_t iTriangles = -1;
            rxMap.GetBlockBuffer(i % rxMap.GetWidth(), i / rxMap.GetWidth(), pxBuffer, iTriangles);
            if (krWaves.m_iVertices == 0) {
                EXPECT_EQ(nullptr, pxBuffer) << i;
                EXPECT_EQ(0, iTriangles) << i;
                continue;
            }
            ASSERT_NE(nullptr, pxBuffer) << i;
            EXPECT_EQ(krWaves.m_iTriangles, iTriangles);
            EXPECT_EQ(kVF_PDUV1, pxBuffer->GetFormat());
            EXPECT_STREQ("Vesk::CScapeShoreMap::Alternative_CreateBlockVB: ShoreBlockVB", pxBuffer->GetName().c_str());
            ShoreCheckBuffer(*pxBuffer, krWaves, 0.75f);
            ++iBuffers;
        }
        // Without this check a map whose blocks are all empty would pass the loop.
        EXPECT_GT(iBuffers, 0);
        rxMap.ReleaseBuffers();
        EXPECT_FALSE(rxMap.AreBuffersBuilt());
        CDXGVBuffer* pxNone = nullptr;
        int32_t iTriangles = -1;
        rxMap.GetBlockBuffer(1, 1, pxNone, iTriangles);
        EXPECT_EQ(nullptr, pxNone);
    }
}
