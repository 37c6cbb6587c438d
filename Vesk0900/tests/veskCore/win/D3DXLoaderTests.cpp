/*
 * Checks how the loader looks up its D3DX functions in three situations: the real library, a
 * library that lacks them, and a library that cannot be loaded. The shared loader from
 * GetD3DXLoader covers the first case, and loaders built on a chosen DLL name cover the others.
 * The captured log shows what ReportMissing wrote, so each test starts the capture before it
 * creates or fetches its loader.
 */
#include "testing/tlLogCapture.h"
#include "veskCore/win/veskD3DXLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

using namespace Vesk;

TEST(D3DXLoader, AllSixteenFunctionsResolveFromTheInstalledLibrary)
{
    tltest::CLogCapture xLog;
    const CD3DXLoader& krLoader = GetD3DXLoader();
    ASSERT_TRUE(krLoader.HasLibrary());
    for (int32_t i = 0; i < CD3DXLoader::kiFunctionCount; ++i) {
        EXPECT_TRUE(krLoader.IsResolved(i)) << CD3DXLoader::FunctionName(i);
    }
    EXPECT_TRUE(krLoader.IsComplete());
    EXPECT_TRUE(krLoader.ReportMissing());
    EXPECT_TRUE(xLog.Lines().empty());
    EXPECT_EQ(&GetD3DXLoader(), &krLoader);

    // The typed pointers reach the right functions.
    D3DXMATRIX xOrtho;
    ASSERT_NE(krLoader.m_pfMatrixOrthoLH, nullptr);
    // An orthographic matrix scales by 2 / width and 2 / height, so a 4 by 2 view gives 2 / 4 =
    // 0.5 and 2 / 2 = 1.
    krLoader.m_pfMatrixOrthoLH(&xOrtho, 4.0f, 2.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(xOrtho._11, 0.5f);
    EXPECT_FLOAT_EQ(xOrtho._22, 1.0f);
}

TEST(D3DXLoader, EveryMissingRequiredFunctionIsReportedByNameAsAnError)
{
    tltest::CLogCapture xLog;
    // A library that exists but has none of the functions.
    CD3DXLoader xLoader("kernel32.dll");
    ASSERT_TRUE(xLoader.HasLibrary());
    EXPECT_EQ(xLoader.CountMissing(), CD3DXLoader::kiFunctionCount);
    EXPECT_EQ(xLoader.m_pfCreateTexture, nullptr);
    EXPECT_FALSE(xLoader.HasRequired());
    EXPECT_FALSE(xLoader.ReportMissing());
    int32_t iErrors = 0;
    for (const std::string& krLine : xLog.Lines()) {
        iErrors += krLine.find("ERROR") != std::string::npos ? 1 : 0;
    }
    // Sixteen functions less the six optional ones leave ten error lines.
    EXPECT_EQ(iErrors, 10);
    EXPECT_TRUE(xLog.Has("kernel32.dll lacks D3DXGetImageInfoFromFileA"));
    EXPECT_TRUE(xLog.Has("kernel32.dll lacks D3DXCreateVolumeTextureFromFileExA"));
}

TEST(D3DXLoader, OnlyTheSixFunctionsWithoutCallerAreOptional)
{
    const std::string kvsOptional[] = {"D3DXCreateCubeTexture",    "D3DXCreateCubeTextureFromFileA",
                                       "D3DXCreateVolumeTexture",  "D3DXSaveSurfaceToFileA",
                                       "D3DXLoadSurfaceFromFileA", "D3DXSaveTextureToFileA"};
    int32_t iRequired = 0;
    for (int32_t i = 0; i < CD3DXLoader::kiFunctionCount; ++i) {
        // The names are held as std::string so that std::find compares their text and not the
        // pointers.
        const bool bOptional = std::find(std::begin(kvsOptional), std::end(kvsOptional),
                                         CD3DXLoader::FunctionName(i)) != std::end(kvsOptional);
        EXPECT_EQ(CD3DXLoader::IsRequired(i), !bOptional) << CD3DXLoader::FunctionName(i);
        iRequired += CD3DXLoader::IsRequired(i) ? 1 : 0;
    }
    EXPECT_EQ(iRequired, 10);
    // An index one past the last function counts as not required.
    EXPECT_FALSE(CD3DXLoader::IsRequired(CD3DXLoader::kiFunctionCount));
    EXPECT_TRUE(GetD3DXLoader().HasRequired());
}

TEST(D3DXLoader, MissingLibraryIsReportedOnceAndLeavesEveryFunctionNull)
{
    tltest::CLogCapture xLog;
    CD3DXLoader xLoader("vesk_no_such_d3dx.dll");
    EXPECT_FALSE(xLoader.HasLibrary());
    EXPECT_EQ(xLoader.CountMissing(), CD3DXLoader::kiFunctionCount);
    EXPECT_FALSE(xLoader.ReportMissing());
    // A failed load gives a single line, not one per function.
    ASSERT_EQ(xLog.Lines().size(), 1u);
    EXPECT_TRUE(xLog.Has("Can't load vesk_no_such_d3dx.dll"));
    EXPECT_EQ(CD3DXLoader::FunctionName(16), nullptr);
    EXPECT_FALSE(xLoader.IsResolved(-1));
}
