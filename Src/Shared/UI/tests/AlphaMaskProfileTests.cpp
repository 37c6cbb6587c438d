// The alpha-masked static control times the messages it does not test for
// alpha under their id and its script class.
#include "yem/yProfiler.h"
// The profiler's header brings <windows.h> on Windows, whose macros would
// rename the toolkit's operations used below.
#undef DispatchMessage
#undef SendMessage
#undef PostMessage
#undef GetClassName

#include "../../../../Wefa/tests/WefaPlatformStandIn.h"
#include "sharedUi/uiAlphaMaskedStaticCtrl.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Advances by one on each call, so the timings do not depend on a real clock.
uint64_t AlphaMaskProfileCounter()
{
    static uint64_t s_iNow = 0;
    return ++s_iNow;
}

int32_t AlphaMaskProfileMHz()
{
    return 1;
}

class CAlphaMaskProfileObject : public Weve::CWindowScriptObject
{
public:
    int32_t CallMethod(const char*, const Weve::SScriptArgs&) override { return Weve::kiScriptFalse; }
    YStr GetClassName() const override { return "CMask"; }
    // The object is a local of the test, so there is nothing to delete.
    void DeleteInstance() override {}
};

}  // namespace

// The script class joins the section name only once an object is attached, so two moves make two
// sections.
TEST(AlphaMaskProfile, OtherMessagesAreTimedUnderTheirIdAndScriptClass)
{
    wefatest::CTestUIPlatform xPlatform;
    // The old manager is shut before the platform is set, and Get comes last, so that the manager
    // starts on the test platform.
    Weve::CWindowMgr::ShutStatic();
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    std::vector<uint16_t> aiPixels(16 * 16);
    Weve::CBitmapDevice xDevice(aiPixels.data(), 16, 16, 16);
    auto* pxDesktop = new Weve::CWindow();
    rxMgr.AddDevice(&xDevice, 0, 0, 16, 16, pxDesktop);
    auto* pxControl = new ZEM::CAlphaMaskedStaticCtrl();
    pxDesktop->AddChild(pxControl);
    YProfiler xProfiler(&AlphaMaskProfileCounter, &AlphaMaskProfileMHz);
    // The pointer is static and shared by all controls of the class, so it must be reset before
    // xProfiler goes out of scope.
    ZEM::CAlphaMaskedStaticCtrl::SetProfiler(&xProfiler);
    CAlphaMaskProfileObject xObject;
    rxMgr.SendMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMMove, 0, 0), pxControl->GetHandle());
    pxControl->AttachScriptObject(&xObject);
    rxMgr.SendMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMMove, 0, 0), pxControl->GetHandle());
    // A button press takes the DispatchButton path, which opens no profiler section, so the list
    // below stays at two names.
    rxMgr.SendMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMLDown, 0, 0), pxControl->GetHandle());
    pxControl->AttachScriptObject(nullptr);
    std::vector<std::string> asNames;
    for (int32_t i = 0; i < xProfiler.NumSections(); ++i) {
        asNames.push_back(xProfiler.GetSectionAt(i)->m_acName);
    }
    // The 85 is kiProfileLine, handed on as the section's line.
    EXPECT_EQ(asNames, (std::vector<std::string>{"sMMove (uiAlphaMaskedStaticCtrl,85)",
                                                 "sMMove/CMask (uiAlphaMaskedStaticCtrl,85)"}));
    // Section 1 is the one with the script class, and one move was sent after the object was
    // attached.
    EXPECT_EQ(xProfiler.GetSectionAt(1)->m_iCalls, 1);
    ZEM::CAlphaMaskedStaticCtrl::SetProfiler(nullptr);
    delete pxControl;
    rxMgr.RemoveDevice(&xDevice);
    delete pxDesktop;
    Weve::CWindowMgr::ShutStatic();
    // xPlatform is a local too, so the pointer to it is cleared before the test returns.
    Weve::CWindowMgr::SetNextPlatform(nullptr);
}
