// The "GAM2" skin definition file: the first byte's low bit turns the
// write-back on, the rest is the definition text. It is set up over a UI
// folder with a few generated pictures on a 64 x 64 bitmap device, then
// every drawing operation runs with rectangles taken from the text's bytes.
// A failed set-up must leave the black, empty skin; a written-back file must
// set up again without adding a key, so the file stays as it is.
#include "clnGui/clnGameVisualization.h"
#include "tlFuzzInput.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaBitmapRegistry.h"
#include "wefa/wefaPaintContext.h"
#include "yem/yConfig.h"
#include "yem/yImage.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Weve;

// Pictures a definition may name: sizes 1..5, one colour each.
void FuzzSkinPictures(const std::string& p_krFolder)
{
    // The paths are relative to the folder passed in, which FuzzSkinConfig also sets as the
    // resource folder.
    static const char* const kapkNames[] = {"sysui/button_left.tga",
                                            "sysui/outerframe_corner_topleft.tga",
                                            "sysui/outerframe_toptile.tga",
                                            "sysui/scrollbar_rail.tga",
                                            "btnup.tga",
                                            "menue/controls/slider_hrz_mover.tga"};
    int32_t iSize = 1;
    for (const char* pkName : kapkNames) {
        YImage xImage;
        xImage.Create(iSize, iSize + 1, 32);
        // The picture has 4 bytes per pixel, so the first, 1 x 2, takes 8 bytes. memset keeps the
        // low byte of the value: sizes 1 to 5 give 0x40, 0x80, 0xC0, 0x00 and 0x40 in every byte,
        // alpha included.
        std::memset(xImage.GetPixels(), 0x40 * iSize, static_cast<size_t>(iSize * (iSize + 1) * 4));
        const std::string sPath = p_krFolder + "/" + pkName;
        // Some names lie in nested folders, which must exist before the picture is saved.
        std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
        xImage.SaveTGA(sPath.c_str());
        // Counts 1 to 5 and starts again at 1, so the sixth picture is 1 x 2 like the first.
        iSize = iSize % 5 + 1;
    }
}

// Builds the pictures and the configuration on the first call and returns the same object
// afterwards. It is never deleted, because the skin's sources keep a pointer to it.
YConfig& FuzzSkinConfig()
{
    static YConfig* s_pxConfig = [] {
        const std::string sRoot = tlfuzz::ScratchFolder();
        FuzzSkinPictures(sRoot);
        CBitmapFileLoader::SetResourceFolder(YStr(sRoot.c_str()));
        YConfig::CBaseFolders xBase;
        xBase.m_sProgramFiles = (sRoot + "/cfg/prog").c_str();
        xBase.m_sCommonAppData = (sRoot + "/cfg/common").c_str();
        xBase.m_sUserAppData = (sRoot + "/cfg/user").c_str();
        xBase.m_sDocuments = (sRoot + "/cfg/docs").c_str();
        xBase.m_sTemp = (sRoot + "/cfg/tmp").c_str();
        auto* pxConfig = new YConfig(xBase, "Quillmarsh", "Tessaland");
        pxConfig->SetSaveAtExit(false);
        // Names the file under the root folder that the entry point writes and FuzzSkinFile reads;
        // the three places must agree.
        pxConfig->SetS("UI/VisDefs/GAM2", "/VisDef_GAM2.vis");
        pxConfig->SetS("UI/ControlBitmapPath", "sysui");
        cln::SGameVisSources xSources;
        xSources.m_pxConfig = pxConfig;
        xSources.m_sRootFolder = YStr(sRoot.c_str());
        cln::CGameVisualization::SetSources(xSources);
        return pxConfig;
    }();
    return *s_pxConfig;
}

// Returns the definition file byte for byte, in binary mode so that line ends are not changed
// before the comparison. A file that can't be opened gives an empty string.
std::string FuzzSkinFile()
{
    std::ifstream xIn(tlfuzz::ScratchFolder() + "/VisDef_GAM2.vis", std::ios::binary);
    std::ostringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

// Runs the drawing calls four times on a 64 x 64 surface of its own, taking six input bytes in
// each round.
void FuzzSkinDraw(const cln::CGameVisualization& p_krSkin, tlfuzz::CInput& p_rxIn)
{
    std::vector<uint16_t> aiPixels(64 * 64);
    CBitmapDevice xDevice(aiPixels.data(), 64, 64, 64);
    CPaintContext xContext(&xDevice);
    xContext.SetClip(YRct(0, 0, 64, 64));
    // Gives -64 to 127, so shapes start left of, above, inside or beyond the surface. A byte of
    // 200 becomes 8 and then -56.
    const auto fnCoord = [&p_rxIn] { return static_cast<int32_t>(p_rxIn.Byte() % 192) - 64; };
    for (int32_t iRound = 0; iRound < 4; ++iRound) {
        const int32_t iLeft = fnCoord(), iTop = fnCoord();
        // Width and height are 0 to 95, so empty rectangles occur and the right edge can reach
        // 222, far outside the clip.
        const YRct xRect(iLeft, iTop, iLeft + p_rxIn.Byte() % 96, iTop + p_rxIn.Byte() % 96);
        const YPnt xPos(iLeft, iTop);
        // Gives -1 to 24. The remainder of -1 stays -1 in the calls below, so they also get an
        // index below zero.
        const int32_t iKind = p_rxIn.Byte() % 26 - 1;
        const YStr sText("Fuzz");
        p_krSkin.DrawFrame(xContext, xRect, iKind, iRound & 1);
        p_krSkin.FillBackground(xContext, xRect, iKind);
        p_krSkin.DrawGroupBox(xContext, xRect, sText);
        p_krSkin.DrawTextAligned(xContext, iKind % FONT_NumFonts, xRect, iRound, sText, iKind & 7);
        p_krSkin.DrawCaption(xContext, xPos, xRect.right - xRect.left, sText, true);
        p_krSkin.DrawTextCursor(xContext, iKind, xPos);
        p_krSkin.DrawCheckBox(xContext, xPos, iKind % 4, (iRound & 1) != 0, iRound & 2);
        p_krSkin.DrawRadioButton(xContext, xPos, (iRound & 1) != 0, (iRound & 2) != 0, iKind & 1);
        p_krSkin.DrawScrollButton(xContext, xPos, iKind % 5, iKind);
        p_krSkin.DrawSpinButton(xContext, xPos, iKind % 5, iKind);
        p_krSkin.DrawCaptionButton(xContext, xPos, iKind % 5, iKind);
        p_krSkin.DrawDropButton(xContext, xRect, iKind);
        p_krSkin.DrawTreeExpander(xContext, xPos, (iRound & 1) != 0);
        p_krSkin.DrawSubmenuArrow(xContext, xRect);
        p_krSkin.DrawScrollThumb(xContext, xRect);
        p_krSkin.DrawSliderThumb(xContext, xPos, (iRound & 2) != 0, 0, false);
        // Takes the round's last byte and stretches it to between -64000 and 127000, well past the
        // track's ends.
        p_krSkin.DrawSliderTrack(xContext, xRect, fnCoord() * 1000, (iRound & 2) != 0);
        p_krSkin.DrawMenuSeparator(xContext, xRect);
        p_krSkin.DrawDivider(xContext, xRect, p_krSkin.GetColor(iKind), (iRound & 1) != 0);
        p_krSkin.GetCaptionButtonPos(xRect.right, 0, iKind % 5);
    }
}

// Traps unless every colour is opaque black and every image is null, which is what a skin must
// show after SetupGam2 has returned false.
void FuzzSkinCheckFailed(const cln::CGameVisualization& p_krSkin)
{
    for (int32_t i = 0; i < COL_NumColors; ++i) {
        if (p_krSkin.GetColor(i).GetARGB() != 0xFF000000u) {
            __builtin_trap();
        }
    }
    for (int32_t i = 0; i < cln::CGameVisualization::IM_Count; ++i) {
        if (p_krSkin.GetImage(i) != nullptr) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    YConfig& rxConfig = FuzzSkinConfig();
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const bool bSaveBack = (xIn.Byte() & 1) != 0;
    // Set on every run, since the configuration is shared and still holds the last input's choice.
    rxConfig.SetB("UI/VisDefs/SaveBack", bSaveBack);
    // The file has to be in place before SetupGam2 reads it.
    tlfuzz::WriteScratchFile("VisDef_GAM2.vis", xIn.Rest(), xIn.RestSize());
    std::vector<uint16_t> aiPixels(4);
    CBitmapDevice xDevice(aiPixels.data(), 2, 2, 2);
    // Declared after the device, so the skin is destroyed before the device it was given.
    std::unique_ptr<cln::CGameVisualization2> pxSkin(new cln::CGameVisualization2(&xDevice));
    if (!pxSkin->SetupGam2()) {
        FuzzSkinCheckFailed(*pxSkin);
        return 0;
    }
    // Starts again at the first byte, so the flag byte and the definition text serve a second time
    // as coordinates. A first byte of 1 gives -63 as the first left edge.
    tlfuzz::CInput xDraw(p_pkData, p_iSize);
    FuzzSkinDraw(*pxSkin, xDraw);
    if (bSaveBack) {
        // Taken before the second set-up, which runs with write-back still on and could change the
        // file.
        const std::string sWritten = FuzzSkinFile();
        cln::CGameVisualization2 xAgain(&xDevice);
        // The second set-up must accept what the first one wrote and leave the same bytes, so a
        // key still missing after the first pass would show up here.
        if (!xAgain.SetupGam2() || FuzzSkinFile() != sWritten) {
            __builtin_trap();
        }
    }
    return 0;
}
