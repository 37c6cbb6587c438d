// The dialog window's default buttons: SPACE and RETURN click the OK
// button, ESC the cancel button, by handle; any other key, and a key whose
// button is gone, goes on to the window's own key handling.
#include "ControlTestSupport.h"
#include "wefa/wefaButton.h"
#include "wefa/wefaDialogWindow.h"
#include "wefa/wefaWindowMsg.h"

using namespace Weve;
using namespace wefatest;

namespace {

// Records the keys that reach the window's own handling.
class CKeyDialog : public CDialogWindow
{
public:
    bool OnCharacterKey(int32_t p_iKey, uint8_t) override
    {
        m_aiKeys.push_back(p_iKey);
        return true;
    }
    bool OnControlKey(int32_t p_iKey, uint8_t) override
    {
        m_aiKeys.push_back(p_iKey);
        return true;
    }
    std::vector<int32_t> m_aiKeys;
};

class DialogWindow : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        m_pxDialog = Add<CKeyDialog>();
        for (CButton** ppxButton : {&m_pxOk, &m_pxCancel}) {
            *ppxButton = new CButton();
            m_aiControls.push_back((*ppxButton)->GetHandle());
            ASSERT_TRUE(m_pxDialog->AddChild(*ppxButton));
        }
        m_pxDialog->SetDefaultOkButton(m_pxOk->GetHandle());
        m_pxDialog->SetDefaultCancelButton(m_pxCancel->GetHandle());
    }
    // The button whose click the parent of the dialog saw, "" for none.
    std::string Press(const CEvtClass& p_krId, int32_t p_iKey)
    {
        m_axLog.clear();
        EXPECT_TRUE(m_pxDialog->DispatchMessage(WefaMakeMessage(p_krId, p_iKey, 0)));
        Advance(0);
        for (const SReceived& krEntry : m_axLog) {
            if (krEntry.m_sWindow == "parent" && krEntry.m_sId == "sBtnClik") {
                return krEntry.m_iSender == m_pxOk->GetHandle() ? "ok" : "cancel";
            }
        }
        return "";
    }

    CKeyDialog* m_pxDialog = nullptr;
    CButton* m_pxOk = nullptr;
    CButton* m_pxCancel = nullptr;
};

TEST_F(DialogWindow, KeysClickTheDefaultButtons)
{
    const struct
    {
        const CEvtClass* m_pxId;
        int32_t m_iKey;
        const char* m_pkClicked;
    } kaxRows[] = {
        {&UIMsg::sCharKey, CBasicButton::kiSpaceKey, "ok"},
        {&UIMsg::sCtrlKey, CDialogWindow::kiReturnKey, "ok"},
        {&UIMsg::sCtrlKey, CDialogWindow::kiEscapeKey, "cancel"},
        {&UIMsg::sCharKey, 'a', ""},
    };
    for (const auto& krRow : kaxRows) {
        EXPECT_EQ(Press(*krRow.m_pxId, krRow.m_iKey), krRow.m_pkClicked) << krRow.m_iKey;
    }
    EXPECT_EQ(m_pxDialog->m_aiKeys, std::vector<int32_t>{'a'});
}

TEST_F(DialogWindow, AGoneOrClearedButtonLetsTheKeyThrough)
{
    m_pxCancel->Delete();
    EXPECT_EQ(Press(UIMsg::sCtrlKey, CDialogWindow::kiEscapeKey), "");
    m_pxDialog->SetDefaultOkButton(0);
    EXPECT_EQ(Press(UIMsg::sCtrlKey, CDialogWindow::kiReturnKey), "");
    EXPECT_EQ(m_pxDialog->m_aiKeys, (std::vector<int32_t>{CDialogWindow::kiEscapeKey, CDialogWindow::kiReturnKey}));
}

}  // namespace
