// The demo's cut-scene (scripts/run.sh): writes Data/Base/Sequences/Demo.seq
// with the sequencer's own classes and writer, and Setup.ini beside it.
// Twenty seconds: a fade in over the first half second, the wide-screen
// bars coming in over the first second and the demo picture over the whole
// screen from 0.5 s to 19.5 s. The file is read back and written again;
// differing bytes fail the run.
//
//   tl_seqdemo <demo root (the folder holding Data)>
#include "clnSeq/clnItemBmp.h"
#include "clnSeq/clnItemFading.h"
#include "clnSeq/clnItemWideScreen.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yPropDB.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kpkSeqDemoPicture = "/Data/Base/Texture/Sequences/seqdemo.tga";

class CSeqDemoHost : public cln::ISeqHost
{
public:
    explicit CSeqDemoHost(const std::string& p_krRoot) : m_sRoot(p_krRoot.c_str()) {}
    YStr GetDataRoot() override { return m_sRoot; }

private:
    YStr m_sRoot;
};

template <class T>
T& AddItem(CSequence& p_rxSequence, float p_fStart, float p_fLength)
{
    auto pxItem = std::make_unique<T>();
    T& rxItem = *pxItem;
    p_rxSequence.GetGlobalItems().Insert(std::move(pxItem));
    rxItem.SetStart(p_fStart, false);
    rxItem.SetLength(p_fLength, false);
    return rxItem;
}

void FillDemo(CSequence& p_rxSequence)
{
    p_rxSequence.SetLength(20.0);
    AddItem<CItemFading>(p_rxSequence, 0.0f, 0.5f).SetFadeOut(false);
    AddItem<CItemWideScreen>(p_rxSequence, 0.0f, 1.0f).SetType(CItemWideScreen::kiBarsIn);
    CItemBmp& rxBmp = AddItem<CItemBmp>(p_rxSequence, 0.5f, 19.0f);
    rxBmp.SetBitmapFile(kpkSeqDemoPicture);
    rxBmp.SetRect(0.0f, 0.0f, 0.0f, 0.0f);
}

bool WriteSeq(CSequence& p_rxSequence, const std::string& p_krPath)
{
    YArc xArc;
    if (!xArc.OpenWrite(p_krPath.c_str())) {
        return false;
    }
    uint32_t iFileWord = 0;
    ::DoYArc(xArc, iFileWord);
    p_rxSequence.DoYArc(xArc);
    return xArc.Close() == 0;
}

bool ReadSeq(CSequence& p_rxSequence, const std::string& p_krPath)
{
    YArc xArc;
    if (!xArc.OpenRead(p_krPath.c_str())) {
        return false;
    }
    uint32_t iFileWord = 0;
    ::DoYArc(xArc, iFileWord);
    p_rxSequence.DoYArc(xArc);
    return xArc.Reading();
}

std::vector<char> FileBytes(const std::string& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(xIn)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int p_iArgs, char** p_ppcArgs)
{
    if (p_iArgs != 2) {
        std::fprintf(stderr, "usage: tl_seqdemo <demo root>\n");
        return 2;
    }
    const std::filesystem::path xFolder = std::filesystem::path(p_ppcArgs[1]) / "Data" / "Base" / "Sequences";
    std::filesystem::create_directories(xFolder);
    CSeqDemoHost xHost(p_ppcArgs[1]);
    cln::ISeqHost::Set(&xHost);
    // The shared settings name no sound track.
    const std::string sSetup = (xFolder / CSequence::kpkSetupFile).string();
    CPropDB xSetup;
    CPropDB xSetupBack;
    if (xSetup.Save(sSetup.c_str(), false).IsFailed() || xSetupBack.Load(sSetup.c_str()).IsFailed()) {
        std::fprintf(stderr, "%s: FAILED\n", sSetup.c_str());
        return 1;
    }
    const std::string sFirst = (xFolder / "Demo.seq").string();
    const std::string sSecond = (xFolder / "Demo.seq.again").string();
    bool bOk = false;
    {
        auto pxSequence = std::make_unique<CSequence>(0.0);
        FillDemo(*pxSequence);
        bOk = WriteSeq(*pxSequence, sFirst);
    }
    if (bOk) {
        auto pxSequence = std::make_unique<CSequence>(0.0);
        bOk = ReadSeq(*pxSequence, sFirst) && pxSequence->GetGlobalItems().NumItems() == 3 &&
              WriteSeq(*pxSequence, sSecond) && FileBytes(sFirst) == FileBytes(sSecond);
    }
    std::filesystem::remove(sSecond);
    cln::ISeqHost::Set(nullptr);
    std::printf("%s: %s\n", sFirst.c_str(), bOk ? "written and read back the same" : "FAILED");
    return bOk ? 0 : 1;
}
