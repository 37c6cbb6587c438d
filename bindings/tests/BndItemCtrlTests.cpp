// The sequence editor's item windows through scripts: the eleven kinds
// made by their constructors, the attributes the light and sound windows
// answer themselves, the slots an item window serves or hides, its
// property control shown by the property view, a kept control that died,
// the desktop's selected item window, the classes without methods of their
// own, and the camera's eye and the colour and rectangle value holders.
#include "BndWindowRig.h"
#include "bndClient.zslbind.h"
#include "clnApp/clnDesktop.h"
#include "clnSeq/clnItemFading.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const char* const kpkItemCtrlProbe = R"(
class CIcProbe inherit CWindow
    var ^CItemCtrlBmp m_pxBmp;
    var ^CItemCtrlCut m_pxCut;
    var ^CItemCtrlBink m_pxBink;
    var ^CItemCtrlText m_pxText;
    var ^CItemCtrlDayTime m_pxDayTime;
    var ^CItemCtrlParticle m_pxParticle;
    var ^CItemCtrlLight m_pxLight;
    var ^CItemCtrlSound m_pxSound;
    var ^CItemCtrlFading m_pxFading;
    var ^CItemCtrlTimeFactor m_pxTimeFactor;
    var ^CItemCtrlWideScreen m_pxWideScreen;
    var ^CItemPropView m_pxView;
    var ^CItemPropView m_pxOtherView;
    var ^CFlyoutWnd m_pxFlyout;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    static proc string B(bool p_bValue)
        if (p_bValue) then
            return "1";
        endif
        return "0";
    endproc
    export proc bool Run(int p_iCase)
        var string sLight;
        var string sBmp;
        var string sSound;
        var bool bLight;
        var bool bBmp;
        var bool bSound;
        var CCamera xCam;
        var CObjMgr.CRangeMarker xMarker;
        var rect xRect;
        if (p_iCase == 1) then
            m_pxBmp = new CItemCtrlBmp(); AddChild(m_pxBmp);
            m_pxCut = new CItemCtrlCut(); AddChild(m_pxCut);
            m_pxBink = new CItemCtrlBink(); AddChild(m_pxBink);
            m_pxText = new CItemCtrlText(); AddChild(m_pxText);
            m_pxDayTime = new CItemCtrlDayTime(); AddChild(m_pxDayTime);
            m_pxParticle = new CItemCtrlParticle(); AddChild(m_pxParticle);
            m_pxLight = new CItemCtrlLight(); AddChild(m_pxLight);
            m_pxSound = new CItemCtrlSound(); AddChild(m_pxSound);
            m_pxFading = new CItemCtrlFading(); AddChild(m_pxFading);
            m_pxTimeFactor = new CItemCtrlTimeFactor(); AddChild(m_pxTimeFactor);
            m_pxWideScreen = new CItemCtrlWideScreen(); AddChild(m_pxWideScreen);
            m_pxView = new CItemPropView(); AddChild(m_pxView);
            m_pxOtherView = new CItemPropView(); AddChild(m_pxOtherView);
            m_pxFlyout = new CFlyoutWnd(); AddChild(m_pxFlyout);
        endif
        if (p_iCase == 2) then
            m_pxLight^.SetAttrib("light_type", "spot");
            m_pxBmp^.SetAttrib("light_type", "spot");
            m_pxSound^.SetAttrib("width", "44");
            bLight = m_pxLight^.GetAttrib("light_type", sLight);
            bBmp = m_pxBmp^.GetAttrib("light_type", sBmp);
            bSound = m_pxSound^.GetAttrib("width", sSound);
            SetText(B(bLight) + sLight + " " + B(bBmp) + sBmp + " " + B(bSound) + sSound);
        endif
        if (p_iCase == 3) then
            delete m_pxCut;
            m_pxFlyout^.SetTextAlign(2);
            SetText(m_pxFlyout^.GetTextAlign().ToString());
        endif
        if (p_iCase == 4) then
            xCam.Eye().SetXYZ(1.0, 2.0, 3.0);
            SetText(B(xCam.GetEye().GetZ() == 3.0));
            xMarker.m_xColor1 = {{10, 20, 30, 40}};
            SetText(GetText() + B(xMarker.m_xColor1.GetRed() == 10 && xMarker.m_xColor1.GetAlpha() == 40));
            xRect = GetRect();
            xRect = {1, 2, 3, 4};
            SetText(GetText() + B(GetRect().GetRight() == 320 && xRect.GetRight() == 3));
        endif
        return true;
    endproc
endclass
)";

class BndItemCtrls : public BndWindowRig
{
protected:
    void SetUp() override
    {
        BndWindowRig::SetUp();
        StartProbe(kpkItemCtrlProbe, "CIcProbe");
        Run(1);
    }

    int32_t TypeOf(const char* p_pkClass)
    {
        CTypeMgr& rxTypes = Process().GetTypeMgr();
        return rxTypes.FindTypeByName(YStr(p_pkClass));
    }
    // A wrapper of that script class showing the native object.
    std::unique_ptr<CClassInstance> RefTo(const char* p_pkClass, void* p_pNative)
    {
        return std::unique_ptr<CClassInstance>(ZslNewReferenceWrapper(&Process(), TypeOf(p_pkClass), p_pNative));
    }
    // Calls the slot with a result cell and the arguments (first on top):
    // whether it answered; po_pxResult takes the result cell's instance.
    bool Call(CClassInstance* p_pxSelf, int32_t p_iSlot, const std::vector<CClassInstance*>& p_kvpxArgs = {},
              std::unique_ptr<CClassInstance>* po_pxResult = nullptr)
    {
        CVMContext& rxCtx = Process().GetDefCtx();
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        rxCtx.m_xStack.PushDW(0);
        for (auto it = p_kvpxArgs.rbegin(); it != p_kvpxArgs.rend(); ++it) {
            rxCtx.m_xStack.PushDW(CellFromPointer(*it));
        }
        const bool bAnswered = p_pxSelf->CallMethod(p_iSlot, &rxCtx);
        if (po_pxResult != nullptr) {
            // A result that goes with the calling frame becomes the test's.
            CClassInstance* pxResult = PointerFromCell<CClassInstance>(rxCtx.m_xStack.GetAt(iTop));
            (void)rxCtx.TakeTemporary(pxResult);
            po_pxResult->reset(pxResult);
        }
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        return bAnswered;
    }
};

struct SBndItemKind
{
    const char* m_pkClass;
    std::function<bool(Weve::CWindow*)> m_fnIsKind;
};

template <class T>
SBndItemKind BndItemKind(const char* p_pkClass)
{
    return {p_pkClass, [](Weve::CWindow* p_pxWindow) { return dynamic_cast<T*>(p_pxWindow) != nullptr; }};
}

const SBndItemKind kaxBndItemKinds[] = {
    BndItemKind<CItemCtrlBmp>("CItemCtrlBmp"),
    BndItemKind<CItemCtrlCut>("CItemCtrlCut"),
    BndItemKind<CItemCtrlBink>("CItemCtrlBink"),
    BndItemKind<CItemCtrlText>("CItemCtrlText"),
    BndItemKind<CItemCtrlDayTime>("CItemCtrlDayTime"),
    BndItemKind<CItemCtrlParticle>("CItemCtrlParticle"),
    BndItemKind<CItemCtrlLight>("CItemCtrlLight"),
    BndItemKind<CItemCtrlSound>("CItemCtrlSound"),
    BndItemKind<CItemCtrlFading>("CItemCtrlFading"),
    BndItemKind<CItemCtrlTimeFactor>("CItemCtrlTimeFactor"),
    BndItemKind<CItemCtrlWideScreen>("CItemCtrlWideScreen"),
};

// The probe's children in the order the script added them.
TEST_F(BndItemCtrls, EachKindIsMadeByItsConstructorAndCarriesItsScriptObject)
{
    ASSERT_EQ(m_pxProbe->NumChildWindows(), 14);
    for (int32_t i = 0; i < 11; ++i) {
        const SBndItemKind& krKind = kaxBndItemKinds[i];
        Weve::CWindow* pxChild = m_pxProbe->GetChildWindow(i);
        EXPECT_TRUE(krKind.m_fnIsKind(pxChild)) << krKind.m_pkClass;
        ASSERT_NE(pxChild->GetScriptObject(), nullptr) << krKind.m_pkClass;
        EXPECT_EQ(pxChild->GetScriptObject()->GetClassName(), krKind.m_pkClass);
    }
    EXPECT_NE(Child<CItemPropView>(), nullptr);
    // The destructor takes the window away.
    Run(3);
    EXPECT_EQ(Child<CItemCtrlCut>(), nullptr);
    EXPECT_EQ(m_pxProbe->NumChildWindows(), 13);
}

// The light window's type names its bar; the bitmap window's attributes are
// the toolkit element's, which knows no light type; the sound window's own
// entry still reaches the window's keys.
TEST_F(BndItemCtrls, LightAndSoundAnswerTheirAttributesThemselves)
{
    EXPECT_EQ(Run(2), "1spot 0 144");
    EXPECT_EQ(std::string(Child<CItemCtrlLight>()->GetLabel().c_str()), "Light spot");
    EXPECT_STREQ(Child<CItemCtrlBmp>()->GetLabel().c_str(), CItemBmp::WindowDesc().m_pkLabel);
    EXPECT_EQ(Child<CItemCtrlSound>()->GetWidth(), 44);
}

// The item window serves its property control and the element's Copy; the
// kinds hide both, and the slots the item window hides stay hidden.
TEST_F(BndItemCtrls, TheItemWindowServesCopyAndItsControlWhileTheKindsHideThem)
{
    CItemCtrlBmp* pxBmp = Child<CItemCtrlBmp>();
    const std::unique_ptr<CClassInstance> pxAsItem = RefTo("CItemCtrl", static_cast<CItemCtrl*>(pxBmp));
    std::unique_ptr<CClassInstance> pxResult;
    // Without an element the window has no control: a null cell, answered.
    EXPECT_TRUE(Call(pxAsItem.get(), 142, {}, &pxResult));
    EXPECT_EQ(pxResult, nullptr);
    ASSERT_TRUE(Call(pxAsItem.get(), 131, {}, &pxResult));
    ASSERT_NE(pxResult, nullptr);
    auto* pxCopy = static_cast<Weve::CWindow*>(pxResult->GetNativePtr());
    EXPECT_NE(dynamic_cast<CItemCtrlBmp*>(pxCopy), nullptr);
    pxResult.reset();
    delete pxCopy;
    for (int32_t iSlot : {0, 1, 2, 121, 130, 143}) {
        EXPECT_FALSE(Call(pxAsItem.get(), iSlot)) << iSlot;
    }
    for (int32_t i = 0; i < 11; ++i) {
        const char* pkClass = kaxBndItemKinds[i].m_pkClass;
        const std::unique_ptr<CClassInstance> pxKind = RefTo(pkClass, m_pxProbe->GetChildWindow(i));
        for (int32_t iSlot : {2, 121, 130, 131, 142, 143}) {
            EXPECT_FALSE(Call(pxKind.get(), iSlot)) << pkClass << " " << iSlot;
        }
    }
}

// An item window holding an element hands out the element's control; the
// view shows its rows. Once the window died, the kept control reports
// error 4 and a view it is handed fills nothing.
TEST_F(BndItemCtrls, TheViewShowsTheItemsControlAndRefusesOneThatDied)
{
    Process().GetMonitor().m_bExceptionsDisabled = false;
    CItemFading xItem;
    CItemCtrl* pxWindow = cln::NewItemCtrlFor(xItem);
    ASSERT_NE(pxWindow, nullptr);
    std::unique_ptr<CClassInstance> pxCtrl;
    {
        const std::unique_ptr<CClassInstance> pxAsItem = RefTo("CItemCtrl", pxWindow);
        ASSERT_TRUE(Call(pxAsItem.get(), 142, {}, &pxCtrl));
    }
    ASSERT_NE(pxCtrl, nullptr);
    EXPECT_EQ(pxCtrl->GetNativePtr(), pxWindow->GetPropCtrl());

    CItemPropView* pxView = Child<CItemPropView>(0);
    CItemPropView* pxOther = Child<CItemPropView>(1);
    const std::unique_ptr<CClassInstance> pxViewRef = RefTo("CItemPropView", pxView);
    const std::unique_ptr<CClassInstance> pxOtherRef = RefTo("CItemPropView", pxOther);
    // A view's own children (its scroll bars) before any row.
    Mgr().Tick();
    const int32_t iBare = pxOther->NumChildWindows();
    EXPECT_TRUE(Call(pxViewRef.get(), 138, {pxCtrl.get()}));
    EXPECT_EQ(Process().GetMonitor().m_iLastVMError, kiVMErrNone);
    Mgr().Tick();
    EXPECT_EQ(pxView->GetPropCtrl(), pxWindow->GetPropCtrl());
    // The start row's label and spin and the separator at least.
    EXPECT_GE(pxView->NumChildWindows(), iBare + 3);

    delete pxWindow;
    EXPECT_EQ(pxView->GetPropCtrl(), nullptr);
    (void)Call(pxOtherRef.get(), 138, {pxCtrl.get()});
    EXPECT_EQ(Process().GetMonitor().m_iLastVMError, kiVMErrInvalidPointer);
    Mgr().Tick();
    EXPECT_EQ(pxOther->GetPropCtrl(), nullptr);
    EXPECT_EQ(pxOther->NumChildWindows(), iBare);
}

// The item's control belongs to its window: the destructor of a wrapper
// that only shows it frees nothing.
TEST_F(BndItemCtrls, TheItemControlsDestructorFreesOnlyAnOwnedControl)
{
    CItemFading xItem;
    std::unique_ptr<CItemCtrl> pxWindow(cln::NewItemCtrlFor(xItem));
    ASSERT_NE(pxWindow, nullptr);
    CPropCtrl* pxCtrl = pxWindow->GetPropCtrl();
    ASSERT_NE(pxCtrl, nullptr);
    const int32_t iRows = pxCtrl->GetNumProperties();
    {
        const std::unique_ptr<CClassInstance> pxShown = RefTo("CItemCtrl.CItemPropCtrl", pxCtrl);
        EXPECT_TRUE(Call(pxShown.get(), 1));
    }
    EXPECT_EQ(pxWindow->GetPropCtrl(), pxCtrl);
    EXPECT_EQ(pxCtrl->GetNumProperties(), iRows);
    EXPECT_EQ(pxCtrl->GetProperty(0).m_sLabel, YStr("start:"));
}

class BndIcDeskHost : public ZEM::IDesktopHost
{
public:
    bool HasMode() override { return true; }
    void CallScriptMethod(CClassInstance*, int32_t, const std::vector<int32_t>&) override {}
    Vesk::CDebugHelper* GetDebugHelper() override { return nullptr; }
    void SetVideoActive(bool) override {}
    bool IsVideoActive() override { return false; }
    void SetVideoFadeTime(double) override {}
    void SwitchVideo(const char*, bool) override {}
    const YStr& GetDataRoot() override { return m_sRoot; }
    YStr GetDocumentsFolder() override { return m_sRoot; }
    bool StartCapture(const char*, int32_t) override { return false; }
    void StopCapture() override {}
    bool SaveScreenShot(const char*) override { return false; }
    YStr m_sRoot;
};

// The desktop keeps the selected item window by its handle: once the
// window is gone it feeds nothing.
TEST_F(BndItemCtrls, TheDesktopForgetsASelectedItemWindowThatDied)
{
    BndIcDeskHost xHost;
    auto* pxDesk = new ZEM::CDesktop(xHost);
    auto* pxWindow = new CItemCtrlFading();
    const std::unique_ptr<CClassInstance> pxDeskRef = RefTo("CDesktop", pxDesk);
    const std::unique_ptr<CClassInstance> pxItemRef = RefTo("CItemCtrl", static_cast<CItemCtrl*>(pxWindow));
    EXPECT_TRUE(Call(pxDeskRef.get(), 148, {pxItemRef.get()}));
    EXPECT_EQ(pxDesk->GetSeqEdItemCtrl(), static_cast<ZEM::IDesktopSeqEdItemCtrl*>(pxWindow));
    delete pxWindow;
    EXPECT_EQ(pxDesk->GetSeqEdItemCtrl(), nullptr);
    pxDesk->NotifyFrame();
    EXPECT_TRUE(Call(pxDeskRef.get(), 148, {nullptr}));
    EXPECT_EQ(pxDesk->GetSeqEdItemCtrl(), nullptr);
    delete pxDesk;
}

// The property control, the effects manager and the flyout list no methods
// of their own: only their bases' indices answer.
TEST_F(BndItemCtrls, ClassesWithoutMethodsOfTheirOwnAnswerOnlyTheirBasesIndices)
{
    CItemFading xItem;
    std::unique_ptr<CItemCtrl> pxWindow(cln::NewItemCtrlFor(xItem));
    ASSERT_NE(pxWindow, nullptr);
    const std::unique_ptr<CClassInstance> pxCtrl = RefTo("CPropCtrl", pxWindow->GetPropCtrl());
    CTypeMgr& rxTypes = Process().GetTypeMgr();
    const std::unique_ptr<CClassInstance> pxFX(rxTypes.GetClassDesc(TypeOf("CVisFXManager"))->NewInstance());
    for (int32_t iSlot : {0, 1, 2, 3}) {
        EXPECT_FALSE(Call(pxCtrl.get(), iSlot)) << iSlot;
        EXPECT_FALSE(Call(pxFX.get(), iSlot)) << iSlot;
    }
    EXPECT_EQ(Run(3), "2");
    const std::unique_ptr<CClassInstance> pxFlyout = RefTo("CFlyoutWnd", Child<cln::CFlyoutWnd>());
    EXPECT_TRUE(Call(pxFlyout.get(), 136));
    for (int32_t iSlot : {1, 2, 130, 131, 152}) {
        EXPECT_FALSE(Call(pxFlyout.get(), iSlot)) << iSlot;
    }
}

// A camera's eye is a reference that writes through; a colour member's
// holder borrows the field, which keeps the value after the holder went;
// a window's rectangle is the script's own copy.
TEST_F(BndItemCtrls, ReferenceBorrowedAndOwnedValueHoldersKeepTheirOwners)
{
    int32_t iError = kiVMErrNone;
    EXPECT_EQ(Run(4, &iError), "111");
    EXPECT_EQ(iError, kiVMErrNone);
    EXPECT_EQ(m_pxProbe->GetWidth(), 320);
}

}  // namespace
