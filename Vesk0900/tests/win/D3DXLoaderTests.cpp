/*
 * Checks how the D3DX loader binds its table of functions from a DLL, with the installed library,
 * with a DLL that has none of the functions and with a name that doesn't exist. Each test diverts
 * the process log first, because the reports of missing functions are judged by the lines they
 * write there.
 */
#include "../VeskTestSupport.h"
#include "veskCore/win/veskD3DXLoader.h"

#include "yLog.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vesk;

namespace {

// The process log's lines while it lives.
class CProcessLogCapture : public vesktest::CLineCapture
{
public:
    CProcessLogCapture() : m_pfOld(YLog::Get().SetOutput(&vesktest::CLineCapture::Capture)) {}
    // This body runs before the base class is destroyed, so the log stops writing to the capture
    // while its lines still exist.
    ~CProcessLogCapture() { YLog::Get().SetOutput(m_pfOld); }
    // A copy would put the old output back a second time, at the wrong moment.
    CProcessLogCapture(const CProcessLogCapture&) = delete;
    CProcessLogCapture& operator=(const CProcessLogCapture&) = delete;

private:
    YLog::OutputFunc m_pfOld;
};

}  // namespace

TEST(D3DXLoader, AllSixteenFunctionsResolveFromTheInstalledLibrary)
{
    CProcessLogCapture xLog;
    const CD3DXLoader& krLoader = GetD3DXLoader();
    ASSERT_TRUE(krLoader.HasLibrary());
    for (int32_t i = 0; i < CD3DXLoader::kiFunctionCount; ++i) {
        EXPECT_TRUE(krLoader.IsResolved(i)) << CD3DXLoader::FunctionName(i);
    }
    EXPECT_TRUE(krLoader.IsComplete());
    EXPECT_TRUE(krLoader.ReportMissing());
    EXPECT_TRUE(xLog.Lines().empty());
    // The shared loader is one object, so the reference may be kept.
    EXPECT_EQ(&GetD3DXLoader(), &krLoader);

    // The typed pointers reach the right functions.
    D3DXMATRIX xOrtho;
    ASSERT_NE(krLoader.m_pfMatrixOrthoLH, nullptr);
    krLoader.m_pfMatrixOrthoLH(&xOrtho, 4.0f, 2.0f, 0.0f, 1.0f);
    // An orthographic matrix scales by 2 / width and 2 / height: 2 / 4 = 0.5 and 2 / 2 = 1.
    EXPECT_FLOAT_EQ(xOrtho._11, 0.5f);
    EXPECT_FLOAT_EQ(xOrtho._22, 1.0f);
}

TEST(D3DXLoader, EveryMissingFunctionIsReportedByName)
{
    CProcessLogCapture xLog;
    // A library that exists but has none of the functions.
    CD3DXLoader xLoader("kernel32.dll");
    ASSERT_TRUE(xLoader.HasLibrary());
    EXPECT_EQ(xLoader.CountMissing(), CD3DXLoader::kiFunctionCount);
    EXPECT_EQ(xLoader.m_pfCreateTexture, nullptr);
    EXPECT_FALSE(xLoader.ReportMissing());
    // One line for each function and none for the library, which did load.
    ASSERT_EQ(xLog.Lines().size(), size_t(CD3DXLoader::kiFunctionCount));
    EXPECT_TRUE(xLog.Has("kernel32.dll lacks D3DXGetImageInfoFromFileA"));
    EXPECT_TRUE(xLog.Has("kernel32.dll lacks D3DXCreateVolumeTextureFromFileExA"));
    EXPECT_TRUE(xLog.Has("ERROR"));
}

TEST(D3DXLoader, MissingLibraryIsReportedOnceAndLeavesEveryFunctionNull)
{
    CProcessLogCapture xLog;
    CD3DXLoader xLoader("vesk_no_such_d3dx.dll");
    EXPECT_FALSE(xLoader.HasLibrary());
    EXPECT_EQ(xLoader.CountMissing(), CD3DXLoader::kiFunctionCount);
    EXPECT_FALSE(xLoader.ReportMissing());
    // A missing library gives a single line instead of one for each function.
    ASSERT_EQ(xLog.Lines().size(), 1u);
    EXPECT_TRUE(xLog.Has("Can't load vesk_no_such_d3dx.dll"));
    // The names end at index 15, so 16 gives null, and a negative index counts as not resolved.
    EXPECT_EQ(CD3DXLoader::FunctionName(16), nullptr);
    EXPECT_FALSE(xLoader.IsResolved(-1));
}
