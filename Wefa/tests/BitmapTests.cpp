/*
 * Checks bitmaps whose 16-bit pixels sit in stores that are shared by file name and split when one
 * holder writes. Most tests save small images in a temporary folder, point the file loader at that
 * folder and load them by name through a bitmap, so the loader, the packing to 4 bits per channel
 * and the registry run together. The resource folder and the dither source are static settings of
 * the loader, so a test that changes one puts it back before it ends. The later tests cover size
 * limits, built-in images, drawing into a bitmap and the pointers that hold bitmaps.
 */
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaBitmapRegistry.h"
#include "yem/yImage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Weve;

namespace {
// A 32-bit image of one colour, saved as a top-left TGA (or a JPEG); the
// name to ask for it by once its folder is the loader's.
std::string BitmapTestFile(const tltest::CTempDir& p_krDir, const char* p_pkName, int32_t p_iWidth, int32_t p_iHeight,
                           uint32_t p_iARGB, bool p_bJpeg = false)
{
    YImage xImage;
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(xImage.Create(p_iWidth, p_iHeight, 32));
    xImage.FillRect(YRct(0, 0, p_iWidth, p_iHeight), p_iARGB);
    const std::string sPath = (p_krDir / p_pkName).string();
    EXPECT_TRUE(p_bJpeg ? xImage.SaveJPEG(sPath.c_str(), 100) : xImage.SaveTGA(sPath.c_str()));
    return p_pkName;
}

// Points the file loader at a folder for one scope.
class CBitmapTestFolder
{
public:
    explicit CBitmapTestFolder(const tltest::CTempDir& p_krDir)
    {
        CBitmapFileLoader::SetResourceFolder(YStr(p_krDir.Path().generic_string().c_str()));
    }
    // Sets a default-constructed name and not the previous folder, so two of these must not be
    // nested.
    ~CBitmapTestFolder() { CBitmapFileLoader::SetResourceFolder(YStr()); }
    // A copy's destructor would reset the folder while the original is still in scope.
    CBitmapTestFolder(const CBitmapTestFolder&) = delete;
    CBitmapTestFolder& operator=(const CBitmapTestFolder&) = delete;
};

bool BitmapTestDitherOff()
{
    return false;
}
}  // namespace

TEST(Bitmap, SharedStoresAreCopiedForTheWriter)
{
    tltest::CTempDir xDir("wefabmp");
    std::optional<CBitmapTestFolder> xFolder(std::in_place, xDir);
    const std::string sPath = BitmapTestFile(xDir, "share.tga", 4, 2, 0xFF102030u);
    auto* pxFirst = new CBitmap(sPath.c_str());
    CBitmapPtr xFirst(pxFirst);
    CBitmapPtr xSecond(new CBitmap(sPath.c_str()));
    // The same name gives the same store, which is the condition for the split below.
    ASSERT_EQ(xFirst->GetData(), xSecond->GetData());
    const uint16_t iOriginal = xSecond->GetPixels()[0];

    // Asking for writable pixels is what splits the store: the writer moves to a copy, while the
    // other holder and later loads of the name keep the unchanged one.
    uint16_t* pWrite = xFirst->GetPixelsForWrite();
    ASSERT_NE(pWrite, nullptr);
    pWrite[0] = 0x1234;
    EXPECT_NE(xFirst->GetData(), xSecond->GetData());
    EXPECT_EQ(xSecond->GetPixels()[0], iOriginal);
    CBitmap xThird(sPath.c_str());
    EXPECT_EQ(xThird.GetData(), xSecond->GetData());

    // A lone writer's store is renamed, so its file loads afresh next time.
    tltest::CTempDir xDir2("wefabmp");
    // emplace destroys the old scope before it builds the new one, so the reset of the folder
    // comes before the new folder is set.
    xFolder.emplace(xDir2);
    const std::string sLone = BitmapTestFile(xDir2, "lone.tga", 2, 2, 0xFF000000u);
    CBitmapPtr xLone(new CBitmap(sLone.c_str()));
    CBitmapData* pxLoneStore = xLone->GetData();
    xLone->GetPixelsForWrite()[0] = 0x4321;
    // With a single holder there is nobody to protect, so the pixels are changed in place without
    // a copy.
    EXPECT_EQ(xLone->GetData(), pxLoneStore);
    CBitmap xAgain(sLone.c_str());
    EXPECT_NE(xAgain.GetData(), pxLoneStore);
    // Opaque black from the file, not the 0x4321 written above.
    EXPECT_EQ(xAgain.GetPixels()[0], 0xF000);
}

TEST(Bitmap, FileNamesStayBelowTheResourceFolder)
{
    tltest::CTempDir xDir("wefabmp");
    std::filesystem::create_directories(xDir.Path() / "ui" / "sub");
    BitmapTestFile(xDir, "outside.tga", 2, 2, 0xFF000000u);
    BitmapTestFile(xDir, "ui/sub/inside.tga", 3, 1, 0xFF000000u);
    const std::string sOutside = (xDir.Path() / "outside.tga").generic_string();
    // The resource folder is "ui", so one image lies beside it and one below it.
    CBitmapFileLoader::SetResourceFolder(YStr((xDir.Path() / "ui").generic_string().c_str()));
    tltest::CLogCapture xLog;
    CBitmapFileLoader xLoader;
    // An absolute path, two ways of climbing out with "..", network paths with either slash, a
    // drive prefix and a rooted name. Several of them point at a file that really exists, and the
    // log line shows that the name itself was turned down and not merely missing.
    const std::string asRefused[] = {
        sOutside,  "../outside.tga", "sub/../../outside.tga", "\\\\host\\share\\x.tga", "//host/share/x.tga",
        "C:x.tga", "/outside.tga"};
    for (const std::string& krName : asRefused) {
        CBitmapData xStore;
        EXPECT_FALSE(xLoader.Load(YStr(krName.c_str()), xStore)) << krName;
        EXPECT_TRUE(xLog.Has("Bitmap name '" + krName + "' refused")) << krName;
        // These stores are filled without a registry, so the test releases their pixels itself.
        xStore.FreePixels();
    }
    CBitmapData xStore;
    EXPECT_TRUE(xLoader.Load("sub/inside.tga", xStore));
    EXPECT_EQ(xStore.m_iWidth, 3);
    xStore.FreePixels();
    CBitmapFileLoader::SetResourceFolder(YStr());
}

TEST(Bitmap, FailedNameIsReportedOnceAndStaysEmpty)
{
    tltest::CLogCapture xLog;
    CBitmap xFirst("no/such/file.tga");
    CBitmap xSecond("no/such/file.tga");
    CBitmap xQuiet("no/such/other.tga", true);
    EXPECT_EQ(xFirst.GetWidth(), 0);
    EXPECT_EQ(xSecond.GetPixels(), nullptr);
    const auto asLines = tltest::CLogCapture::Texts(CBitmapRegistry::kpkLogChannel);
    // Three failures give one line: the repeated name is not reported again, and the third bitmap
    // asks for silence.
    ASSERT_EQ(asLines.size(), 1u);
    EXPECT_NE(asLines[0].find("CBitmap(no/such/file.tga) failed!"), std::string::npos);
}

TEST(Bitmap, PackingTruncatesSmallImagesAndDithersLargeOnes)
{
    tltest::CTempDir xDir("wefabmp");
    const CBitmapTestFolder xFolder(xDir);
    // Both sides are below 32, so the bits are simply cut: 0xF8 becomes F and 0x80 becomes 8 in
    // even and odd pixels alike.
    const std::string sSmall = BitmapTestFile(xDir, "small.tga", 31, 31, 0x80F8F8F8u);
    // One side of 32 is enough for dithering, even at a height of 1.
    const std::string sWide = BitmapTestFile(xDir, "wide.tga", 32, 1, 0x80F0F0F0u);
    CBitmap xSmall(sSmall.c_str());
    CBitmap xWide(sWide.c_str());
    EXPECT_EQ(xSmall.GetPixels()[0], 0x8FFF);
    EXPECT_EQ(xSmall.GetPixels()[1], 0x8FFF);
    // Odd pixels get +7 on colour and -1 on alpha before the cut.
    EXPECT_EQ(xWide.GetPixels()[0], 0x8FFF);
    // Alpha 0x80 - 1 = 0x7F is cut to 7, while colour 0xF0 + 7 = 0xF7 still gives F.
    EXPECT_EQ(xWide.GetPixels()[1], 0x7FFF);

    // A JPEG of 32 or more: diffused to 16 levels, then the checkerboard.
    const std::string sJpeg = BitmapTestFile(xDir, "grey.jpg", 32, 2, 0xFF777777u, true);
    CBitmap xJpeg(sJpeg.c_str());
    ASSERT_EQ(xJpeg.GetPixelCount(), 64);
    // A JPEG carries no alpha, so its pixels are packed as opaque.
    EXPECT_EQ(xJpeg.GetPixels()[0] >> 12, 0xF);
    // 0x77 quantises to 0x70; its error carried right lifts the next to 0x80.
    EXPECT_EQ(xJpeg.GetPixels()[0] & 0xFFF, 0x777);
    EXPECT_EQ(xJpeg.GetPixels()[1] & 0xFFF, 0x888);

    const auto pfOld = CBitmapFileLoader::SetDitherSource(&BitmapTestDitherOff);
    // A fresh name is needed: "wide.tga" is still held above, and its store was packed with
    // dithering on.
    const std::string sPlain = BitmapTestFile(xDir, "plain.tga", 32, 1, 0x80F0F0F0u);
    CBitmap xPlain(sPlain.c_str());
    EXPECT_EQ(xPlain.GetPixels()[1], 0x8FFF);
    const std::string sPlainJpeg = BitmapTestFile(xDir, "plain.jpg", 32, 2, 0xFF777777u, true);
    CBitmap xPlainJpeg(sPlainJpeg.c_str());
    EXPECT_EQ(xPlainJpeg.GetPixels()[0], 0xF777);
    EXPECT_EQ(xPlainJpeg.GetPixels()[1], 0xF777);
    // The setter returned the former source, which goes back here so that later tests dither as
    // before.
    CBitmapFileLoader::SetDitherSource(pfOld);
}

TEST(Bitmap, AutoscaleResizesImagesWithAlphaOnly)
{
    tltest::CTempDir xDir("wefabmp");
    const CBitmapTestFolder xFolder(xDir);
    const std::string sTga = BitmapTestFile(xDir, "scaleme.tga", 8, 8, 0xFFFFFFFFu);
    const std::string sJpeg = BitmapTestFile(xDir, "scaleme.jpg", 8, 8, 0xFFFFFFFFu, true);
    CBitmapRegistry& rxRegistry = CBitmapRegistry::Get();
    // The first pattern matches both files, so the differing sizes below come from the image kind:
    // the TGA becomes 4 x 2 and the JPEG stays at 8.
    rxRegistry.AddAutoscaleAbs("*scaleme.*", 4, 2);
    rxRegistry.AddAutoscaleAbs("zero*", 0, 5);
    rxRegistry.AddAutoscaleRel("huge*", 1e6f, 1e6f);
    CBitmap xTga(sTga.c_str());
    CBitmap xJpeg(sJpeg.c_str());
    EXPECT_EQ(xTga.GetSize().x, 4);
    EXPECT_EQ(xTga.GetSize().y, 2);
    EXPECT_EQ(xJpeg.GetSize().x, 8);

    int32_t iWidth = 30, iHeight = 40;
    // The rule says 0 x 5, yet both sides come back as 0: one zero side empties the whole size.
    EXPECT_TRUE(rxRegistry.FindAutoscale("zero.tga", iWidth, iHeight));
    EXPECT_EQ(iWidth, 0);
    EXPECT_EQ(iHeight, 0);

    // A factor that overshoots every bound gives an empty bitmap and a line.
    const std::string sHuge = BitmapTestFile(xDir, "huge.tga", 8, 8, 0xFFFFFFFFu);
    tltest::CLogCapture xLog;
    CBitmap xHuge(sHuge.c_str());
    EXPECT_EQ(xHuge.GetPixelCount(), 0);
    EXPECT_FALSE(tltest::CLogCapture::Texts(CBitmapRegistry::kpkLogChannel).empty());
}

TEST(Bitmap, SizesAreBoundedAndEmptyBitmapsHaveNoPixels)
{
    tltest::CLogCapture xLog;
    const struct
    {
        // A side may reach 16384 and the area 16384 x 4096, or 2^26 pixels. One more column or one
        // more row beyond these limits gives an empty bitmap.
        int32_t m_iW, m_iH, m_iExpected;
    } axCases[] = {{0, 0, 0}, {-3, 5, 0}, {16385, 1, 0}, {16384, 4096, 16384 * 4096}, {16384, 4097, 0}, {3, 2, 6}};
    for (const auto& rkCase : axCases) {
        CBitmap xBitmap(rkCase.m_iW, rkCase.m_iH, true);
        EXPECT_EQ(xBitmap.GetPixelCount(), rkCase.m_iExpected) << rkCase.m_iW << " x " << rkCase.m_iH;
        EXPECT_EQ(xBitmap.GetPixels() == nullptr, rkCase.m_iExpected == 0);
    }
    // Four of the sizes give an empty bitmap, but two lines are logged.
    EXPECT_EQ(tltest::CLogCapture::Texts(CBitmapRegistry::kpkLogChannel).size(), 2u);
}

TEST(Bitmap, CopyFromImageWritesAPrivateStore)
{
    tltest::CTempDir xDir("wefabmp");
    const CBitmapTestFolder xFolder(xDir);
    const std::string sPath = BitmapTestFile(xDir, "copy.tga", 2, 2, 0xFF000000u);
    CBitmapPtr xKeep(new CBitmap(sPath.c_str()));
    CBitmapPtr xWriter(new CBitmap(sPath.c_str()));
    YImage xImage;
    ASSERT_TRUE(xImage.Create(3, 1, 32));
    xImage.FillRect(YRct(0, 0, 3, 1), 0xFFF0A050u);
    // The zero alpha mask drops the alpha channel, which is why the packed pixel starts with 0: F0
    // A0 50 becomes 0x0FA5.
    ASSERT_TRUE(xImage.ConvertFormat(0xFF0000, 0xFF00, 0xFF, 0));
    ASSERT_TRUE(xWriter->CopyFromImage(xImage));
    EXPECT_EQ(xWriter->GetWidth(), 3);
    EXPECT_EQ(xWriter->GetPixels()[0], 0x0FA5);  // no alpha channel: alpha 0
    // The other holder of the file's store must see neither the new size nor the new pixels.
    EXPECT_EQ(xKeep->GetWidth(), 2);
    EXPECT_EQ(xKeep->GetPixels()[0], 0xF000);
}

TEST(Bitmap, BuiltinImagesAreFoundInAnyCase)
{
    // The count is exact, so adding or removing a built-in image means changing it here.
    EXPECT_EQ(CBuiltinImageLoader::NumImages(), 79);
    CBitmap xUp("BTNUP.TGA");
    EXPECT_EQ(xUp.GetWidth(), 11);
    EXPECT_EQ(xUp.GetHeight(), 11);
    CBitmap xFrame("testframe_a.tga");
    EXPECT_EQ(xFrame.GetSize().y, 257);
    CBitmapData xStore;
    CBuiltinImageLoader xLoader;
    EXPECT_FALSE(xLoader.Load("nothere.tga", xStore));
}

TEST(Bitmap, DeviceOverABitmapLeavesSharersAlone)
{
    CBitmapPtr xShared(new CBitmap("btnup.tga"));
    CBitmapPtr xMine(new CBitmap("btnup.tga"));
    const uint16_t iBefore = xShared->GetPixels()[0];
    {
        // Building a device over a bitmap has to give that bitmap its own store first, as the
        // device then writes the pixels directly.
        CBitmapDevice xDevice(*xMine);
        xDevice.FillRectOpaque(0, 0, 11, 11, YColor(0x12345678u));
    }
    EXPECT_EQ(xShared->GetPixels()[0], iBefore);
    // The top four bits of 12, 34, 56 and 78 are 1, 3, 5 and 7.
    EXPECT_EQ(xMine->GetPixels()[0], 0x1357);
}

TEST(Bitmap, StateBitmapsAndPointerCreate)
{
    CStateBitmaps xStates;
    xStates[0].Create("check.tga");
    xStates[3].Create("check.tga");
    CBitmap* pxFirst = xStates[0].GetBitmap();
    xStates[0].Create("check.tga");
    // Asking for the name already held keeps the same bitmap object.
    EXPECT_EQ(xStates[0].GetBitmap(), pxFirst);
    xStates[0].Create("");
    EXPECT_TRUE(xStates[0].IsNull());
    EXPECT_TRUE(xStates[3].IsNotNull());
    xStates.Release();
    EXPECT_TRUE(xStates[3].IsNull());
}
