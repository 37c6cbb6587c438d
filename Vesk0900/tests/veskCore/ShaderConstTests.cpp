/*
 * Checks which shader constants a cache sends to its sink. Setters store values in the register
 * sets, and a flush uploads what the upload mode, the device's shader versions and the bound
 * shaders call for. A recording sink collects these uploads, and the fixture's Draw flushes and
 * returns them for comparison. The upload mode is shared by all caches, so the fixture saves and
 * restores it around each test. Tests of later changes first reset and draw once, to get the full
 * first upload out of the way.
 */
#include "veskCore/veskShaderConsts.h"

#include "yem/yTweakHub.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace Vesk;

namespace {

// One upload: register set ('F' vertex float, 'I' vertex integer, 'P'
// pixel float), start, count and the first value sent.
struct CUpload
{
    char m_cSet;
    uint32_t m_iStart;
    uint32_t m_iCount;
    float m_fFirst;

    // Leaves the first value out, so the last number in an expected list is not checked. Tests
    // that care about it compare m_fFirst themselves.
    bool operator==(const CUpload& p_krOther) const
    {
        return std::tie(m_cSet, m_iStart, m_iCount) ==
               std::tie(p_krOther.m_cSet, p_krOther.m_iStart, p_krOther.m_iCount);
    }
};

// GoogleTest finds this by its name and signature and prints a failed upload as "F(3,1)" rather
// than as raw bytes.
void PrintTo(const CUpload& p_krUpload, std::ostream* p_pxOut)
{
    *p_pxOut << p_krUpload.m_cSet << "(" << p_krUpload.m_iStart << "," << p_krUpload.m_iCount << ")";
}

class CRecordingSink : public IShaderConstantSink
{
public:
    void UploadVertexF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount) override
    {
        // Copies the first value during the call, so the caller's data need not stay valid
        // afterwards.
        m_vxUploads.push_back({'F', p_iStart, p_iCount, p_pkData[0]});
    }
    void UploadVertexI(uint32_t p_iStart, const int32_t* p_pkData, uint32_t p_iCount) override
    {
        m_vxUploads.push_back({'I', p_iStart, p_iCount, float(p_pkData[0])});
    }
    void UploadPixelF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount) override
    {
        m_vxUploads.push_back({'P', p_iStart, p_iCount, p_pkData[0]});
    }

    // The uploads since the last call.
    std::vector<CUpload> Take()
    {
        std::vector<CUpload> vxUploads;
        // The swap leaves the member empty, so the next call returns only newer uploads.
        vxUploads.swap(m_vxUploads);
        return vxUploads;
    }

private:
    std::vector<CUpload> m_vxUploads;
};

// Vertex and pixel shader version 2.0, with 256 float registers for the vertex shader.
constexpr CShaderDeviceCaps kxShaderModel2{20, 20, true, 256};

class ShaderConstantCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The accessor returns a reference to the shared mode, which is why tests assign to it.
        // Tests that don't set it count on the initial mode acting like mode 0.
        m_iOldMode = CShaderConstantCache::UploadMode();
        m_xCache.Init(kxShaderModel2, &m_xSink);
    }
    void TearDown() override { CShaderConstantCache::UploadMode() = m_iOldMode; }

    // One flush with both shaders bound; the uploads it made.
    std::vector<CUpload> Draw()
    {
        m_xCache.Flush(true, true);
        return m_xSink.Take();
    }

    CRecordingSink m_xSink;
    CShaderConstantCache m_xCache;
    int32_t m_iOldMode = 0;
};

const float kvfOne[4] = {1.0f, 2.0f, 3.0f, 4.0f};

}  // namespace

TEST_F(ShaderConstantCache, FirstDrawAfterResetUploadsEveryRegisterIncludingZeros)
{
    struct CCase
    {
        int32_t m_iMode;
        std::vector<CUpload> m_vxExpected;
    };
    const CCase kvxCases[] = {
        {0, {{'F', 0, 256, 0}, {'I', 0, 16, 0}, {'P', 0, 32, 0}}},
        {1, {{'F', 0, 256, 0}, {'I', 0, 16, 0}, {'P', 0, 32, 0}}},
        {2, {{'F', 0, 256, 0}, {'I', 0, 16, 0}, {'P', 0, 32, 0}}},
    };
    for (const CCase& krCase : kvxCases) {
        CShaderConstantCache::UploadMode() = krCase.m_iMode;
        // Written before the reset to show that the reset drops it: the register reads 0
        // afterwards, and the zeros are uploaded in every mode.
        m_xCache.SetVertexF(3, kvfOne, 1);
        m_xCache.Reset();
        EXPECT_EQ(Draw(), krCase.m_vxExpected) << "mode " << krCase.m_iMode;
        EXPECT_EQ(m_xCache.GetVertexF(3)[0], 0.0f);
    }
}

TEST_F(ShaderConstantCache, EachModeUploadsWhatChangedSinceTheLastDraw)
{
    struct CCase
    {
        int32_t m_iMode;
        // After registers 3 and 5 changed.
        std::vector<CUpload> m_vxChanged;
        // After a draw with the same constants.
        std::vector<CUpload> m_vxSame;
    };
    // Mode 0 sends runs of changed registers, so 3 and 5 go separately because 4 did not change.
    // Mode 1 sends one span of 8-register blocks per set; both registers lie in block 0 to 7. Mode
    // 2 sends each set whole, changed or not.
    const CCase kvxCases[] = {
        {0, {{'F', 3, 1, 1}, {'F', 5, 1, 1}}, {}},
        // No dirty block: the last block of each set.
        {1, {{'F', 0, 8, 0}, {'I', 8, 8, 0}, {'P', 24, 8, 0}}, {{'F', 248, 8, 0}, {'I', 8, 8, 0}, {'P', 24, 8, 0}}},
        {2, {{'F', 0, 256, 0}, {'I', 0, 16, 0}, {'P', 0, 32, 0}}, {{'F', 0, 256, 0}, {'I', 0, 16, 0}, {'P', 0, 32, 0}}},
    };
    for (const CCase& krCase : kvxCases) {
        CShaderConstantCache::UploadMode() = krCase.m_iMode;
        m_xCache.Reset();
        Draw();
        m_xCache.SetVertexF(3, kvfOne, 1);
        m_xCache.SetVertexF(5, kvfOne, 1);
        EXPECT_EQ(Draw(), krCase.m_vxChanged) << "mode " << krCase.m_iMode;
        // Stores the values already held, which must not count as a change.
        m_xCache.SetVertexF(3, kvfOne, 1);
        EXPECT_EQ(Draw(), krCase.m_vxSame) << "mode " << krCase.m_iMode;
    }
}

TEST_F(ShaderConstantCache, RunsSpanBlocksAndSendTheRegistersValues)
{
    m_xCache.Reset();
    Draw();
    float vfBlock[4 * 12];
    for (int32_t i = 0; i < 4 * 12; ++i) {
        // Register 6 + n therefore starts with 4n + 1, which shows where an upload began reading.
        vfBlock[i] = float(i + 1);
    }
    // Registers 6..17 cross two block borders; 255 ends the set.
    ASSERT_TRUE(m_xCache.SetVertexF(6, vfBlock, 12));
    // Offset 8 is the third group of four, so register 255 starts with 9.
    ASSERT_TRUE(m_xCache.SetVertexF(255, vfBlock + 8, 1));
    const int32_t viInts[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(m_xCache.SetVertexI(14, viInts, 2));
    ASSERT_TRUE(m_xCache.SetPixelF(0, kvfOne, 1));
    const std::vector<CUpload> vxUploads = Draw();
    // Neighbouring changed registers are joined across the borders at 8 and 16 into one run of 12.
    const std::vector<CUpload> vxExpected = {{'F', 6, 12, 1}, {'F', 255, 1, 9}, {'I', 14, 2, 1}, {'P', 0, 1, 1}};
    ASSERT_EQ(vxUploads, vxExpected);
    EXPECT_EQ(vxUploads[0].m_fFirst, 1.0f);
    EXPECT_EQ(vxUploads[1].m_fFirst, 9.0f);

    // Changing one value of a register uploads that register alone.
    vfBlock[4 * 3 + 2] = -1.0f;
    // Element 14 is the third value of register 6 + 3 = 9. All twelve registers are written again,
    // but the other eleven compare equal.
    m_xCache.SetVertexF(6, vfBlock, 12);
    EXPECT_EQ(Draw(), (std::vector<CUpload>{{'F', 9, 1, 0}}));
    // Unknown modes upload like mode 0.
    CShaderConstantCache::UploadMode() = 7;
    m_xCache.SetVertexF(8, kvfOne, 1);
    EXPECT_EQ(Draw(), (std::vector<CUpload>{{'F', 8, 1, 0}}));
}

TEST_F(ShaderConstantCache, RangesOutsideTheRegisterSetsAreRefused)
{
    m_xCache.Reset();
    Draw();
    const float vfMany[4 * 257] = {};
    const int32_t viMany[4 * 17] = {};
    // 250 + 7 ends at 257, one past the set of 256.
    EXPECT_FALSE(m_xCache.SetVertexF(250, vfMany, 7));
    EXPECT_FALSE(m_xCache.SetVertexF(0, vfMany, 257));
    // The start plus 2 wraps to 1 in 32 bits, so a check on the plain sum would let it through.
    EXPECT_FALSE(m_xCache.SetVertexF(UINT32_MAX, vfMany, 2));
    EXPECT_FALSE(m_xCache.SetVertexI(15, viMany, 2));
    EXPECT_FALSE(m_xCache.SetPixelF(32, vfMany, 1));
    EXPECT_FALSE(m_xCache.SetPixelF(0, nullptr, 1));
    // Filling the whole set is allowed, and since the registers already hold zeros nothing becomes
    // due for upload.
    EXPECT_TRUE(m_xCache.SetVertexF(0, vfMany, 256));
    // An empty range is accepted even at the end of the set and with a null pointer.
    EXPECT_TRUE(m_xCache.SetPixelF(32, nullptr, 0));
    EXPECT_TRUE(Draw().empty());
    EXPECT_EQ(m_xCache.GetVertexF(256), nullptr);
}

TEST_F(ShaderConstantCache, DeviceShaderVersionsDecideWhatIsUploaded)
{
    struct CCase
    {
        const char* m_pkName;
        CShaderDeviceCaps m_xCaps;
        bool m_bVertexBound;
        bool m_bPixelBound;
        std::vector<CUpload> m_vxExpected;
    };
    // Vertex shader 1.1 gets no integer registers and pixel shader 1.4 only 8 float ones. Of 100
    // constants 96 are sent, which is twelve whole blocks of 8.
    const CCase kvxCases[] = {
        {"no vertex shaders", {0, 20, true, 256}, true, true, {{'P', 0, 32, 0}}},
        {"pixel shader 1.4", {11, 14, true, 96}, true, true, {{'F', 0, 96, 0}, {'P', 0, 8, 0}}},
        {"no pixel shaders", {20, 0, false, 256}, true, true, {{'F', 0, 256, 0}, {'I', 0, 16, 0}}},
        {"nothing bound", {20, 20, true, 256}, false, false, {}},
        {"odd constant count", {20, 20, true, 100}, true, false, {{'F', 0, 96, 0}, {'I', 0, 16, 0}}},
    };
    for (const CCase& krCase : kvxCases) {
        // A new cache per case starts with everything due for upload, without a reset.
        CShaderConstantCache xCache;
        CRecordingSink xSink;
        xCache.Init(krCase.m_xCaps, &xSink);
        xCache.Flush(krCase.m_bVertexBound, krCase.m_bPixelBound);
        EXPECT_EQ(xSink.Take(), krCase.m_vxExpected) << krCase.m_pkName;
    }
    // What waited for a bound shader goes with the next draw that has one.
    CShaderConstantCache xCache;
    CRecordingSink xSink;
    xCache.Init(kxShaderModel2, &xSink);
    // No vertex shader is bound, so the vertex sets stay due. The next flush sends them and leaves
    // out the pixel set, which is already up to date.
    xCache.Flush(false, true);
    EXPECT_EQ(xSink.Take(), (std::vector<CUpload>{{'P', 0, 32, 0}}));
    xCache.Flush(true, true);
    EXPECT_EQ(xSink.Take(), (std::vector<CUpload>{{'F', 0, 256, 0}, {'I', 0, 16, 0}}));
}

TEST_F(ShaderConstantCache, UploadModeIsTheShaderModulesTweak)
{
    YTweakHub& rxHub = YTweakHub::Get();
    int32_t iFound = -1;
    for (int32_t i = 0; i < YTweakHub::kiMaxVars; ++i) {
        if (std::string(rxHub.GetEntry(i).m_vcName) == "iSetConstType") {
            iFound = i;
        }
    }
    ASSERT_GE(iFound, 0);
    const YTweakHub::CEntry xEntry = rxHub.GetEntry(iFound);
    EXPECT_EQ(xEntry.m_pVariable, &CShaderConstantCache::UploadMode());
    EXPECT_EQ(xEntry.m_xMax.m_i, 2);
    CShaderConstantCache::UploadMode() = 0;
    // Edits through the hub are clamped to the entry's maximum, so 5 becomes 2. Direct assignment
    // is not, which is how another test can set mode 7.
    rxHub.EditVar(iFound, 5);
    EXPECT_EQ(CShaderConstantCache::UploadMode(), 2);
}
