#pragma once
// The directory selection dialog: a folders-only directory tree with OK
// and Cancel; OK reports the selected folder's path through OnOK.
#include "wefa/wefaDirTree.h"
#include "wefa/wefaFrameWindow.h"

#include <cstdint>

namespace Weve {

class CSelectDirDialog : public CFrameWindow
{
public:
    // The script class's OnCancel and OnOK, which the callbacks bind to.
    static constexpr int32_t kiSlotOnCancel = 145;
    static constexpr int32_t kiSlotOnOK = 146;

    CSelectDirDialog();
    ~CSelectDirDialog() override;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    virtual bool OnOK(const YStr&) { return true; }
    virtual bool OnCancel() { return true; }
    virtual void FireOnOK();
    virtual void FireOnCancel();

    bool SetBasePath(const YStr& p_krPath);
    CDirTree* GetTree() const;
    CButton* GetOkButton() const;
    CButton* GetCancelButton() const;

    CCallbackMember m_xOnOK;
    CCallbackMember m_xOnCancel;

private:
    CWindowHandle m_iTree = 0;
    CWindowHandle m_iCancel = 0;
    CWindowHandle m_iOk = 0;
};

}  // namespace Weve
