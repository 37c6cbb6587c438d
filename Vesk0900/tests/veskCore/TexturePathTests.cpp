/*
 * Checks the helpers that take a texture path apart, close a folder with a slash, insert a
 * settings folder before the file name and compare two paths.
 */
#include "veskCore/veskTexturePaths.h"

#include <gtest/gtest.h>

using namespace Vesk;

TEST(TexturePaths, NamesFoldersCandidatesAndComparisons)
{
    EXPECT_STREQ(TextureNameOfPath("Effects\\Foo.TGA").c_str(), "Foo");
    EXPECT_STREQ(TextureNameOfPath("Scape/WaterNormalMap.tga").c_str(), "WaterNormalMap");
    EXPECT_STREQ(TextureNameOfPath("a.b/plain").c_str(), "plain");
    // Only the last dot starts the extension.
    EXPECT_STREQ(TextureNameOfPath("x.y.dds").c_str(), "x.y");

    EXPECT_STREQ(TextureFolderForm("").c_str(), "");
    EXPECT_STREQ(TextureFolderForm("Data\\Tex").c_str(), "Data/Tex/");
    EXPECT_STREQ(TextureFolderForm("Data/Tex/").c_str(), "Data/Tex/");

    EXPECT_STREQ(TextureSettingCandidate("t/scape/rock.tga", "settings/ice/").c_str(), "t/scape/settings/ice/rock.tga");
    EXPECT_STREQ(TextureSettingCandidate("rock.tga", "settings/ice/").c_str(), "settings/ice/rock.tga");

    // Case and a change from tga to dds do not count as a difference; another folder or "jpeg"
    // does.
    EXPECT_FALSE(TexturePathsDiffer("t/a/foo.tga", "T/A/FOO.dds"));
    EXPECT_TRUE(TexturePathsDiffer("t/a/foo.tga", "t/b/foo.tga"));
    EXPECT_TRUE(TexturePathsDiffer("t/a/foo.tga", "t/a/foo.jpeg"));
}
