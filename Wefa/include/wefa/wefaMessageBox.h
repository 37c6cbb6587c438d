#pragma once
// The toolkit's modal message box: a frame window with a caption, an icon
// by style, a centred text and one to three buttons by button set. A click
// records the result, reports it and destroys the box.
#include "wefa/wefaFrameWindow.h"
#include "wefa/wefaStaticCtrl.h"

#include <cstdint>
#include <functional>

namespace Weve {

class CMessageBox : public CFrameWindow
{
public:
    // clang-format off
    enum EMsgBoxStyle : int32_t
    {
        SMB_ICONINFO          = 2,
        SMB_ICONQUESTION      = 4,
        SMB_ICONEXCLAMATION   = 8,
        SMB_ICONWARNING       = 16,
        SMB_OK                = 256,
        SMB_OKCANCEL          = 512,
        SMB_YESNO             = 1024,
        SMB_RETRYCANCEL       = 2048,
        SMB_RETRYIGNORECANCEL = 4096
    };
    enum EMsgBoxResult : int32_t
    {
        SID_ERROR, SID_OK, SID_CANCEL, SID_YES, SID_NO, SID_RETRY, SID_IGNORE
    };
    // clang-format on
    static constexpr int32_t kiIconMask = 0x7F;
    static constexpr int32_t kiIconArea = 50;
    static constexpr int32_t kiMaxButtons = 3;
    using FNativeCallback = std::function<void(void* p_pxData, int32_t p_iResult)>;

    CMessageBox(const YStr& p_krCaption, const YStr& p_krText, int32_t p_iStyle);
    // The native form: the callback, set afterwards, gets the data and the result.
    CMessageBox(void* p_pxData, const YStr& p_krCaption, const YStr& p_krText, int32_t p_iStyle);
    ~CMessageBox() override;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return "CMessageBox"; }
    virtual void OnResultNative(int32_t p_iResult);
    virtual void OnResult(int32_t p_iResult);

    // The two-argument form: one OK button and the information icon.
    static CMessageBox* MsgBox(const YStr& p_krCaption, const YStr& p_krText);
    static int32_t GetLastResult();
    // The result a click of the button gives under the style's button set.
    static int32_t ResultOf(int32_t p_iStyle, int32_t p_iButton);

    void SetNativeCallback(FNativeCallback p_fnCallback) { m_fnNative = std::move(p_fnCallback); }
    int32_t GetBoxStyle() const { return m_iBoxStyle; }
    CStaticCtrlEx* GetTextCtrl() const;
    CButton* GetButton(int32_t p_iIndex) const;
    int32_t NumButtons() const;
    const CBitmapPtr& GetIcon() const { return m_xIcon; }

    CCallbackMember m_xCallBack;

private:
    void Build(const YStr& p_krCaption, const YStr& p_krText, int32_t p_iStyle);
    void Layout();

    CWindowHandle m_iText = 0;
    CWindowHandle m_aiButtons[kiMaxButtons] = {};
    CBitmapPtr m_xIcon;
    int32_t m_iBoxStyle = 0;
    void* m_pxData = nullptr;
    FNativeCallback m_fnNative;
};

}  // namespace Weve
