#pragma once
// The new-folder dialog of the file dialog: a name field, "OK" and
// "Abbrechen"; it asks its owning window to create the folder it names.
#include "wefa/wefaButton.h"
#include "wefa/wefaEdit.h"
#include "wefa/wefaFrameWindow.h"

#include <cstdint>

namespace Weve {

// What the new-folder dialog asks of the window that opened it.
class INewFolderOwner
{
public:
    virtual ~INewFolderOwner() = default;
    // True when the folder was made (the dialog then closes).
    virtual bool CreateNewDir(const YStr& p_krName) = 0;
};

class CNewFolderDialog : public CFrameWindow
{
public:
    static constexpr int32_t kiWidth = 350;
    static constexpr int32_t kiHeight = 68;

    // The owner is a window that implements INewFolderOwner, held by handle.
    explicit CNewFolderDialog(CWindowHandle p_iOwner);
    ~CNewFolderDialog() override;

    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    bool UpdateVisualization() override;

    CEdit* GetNameEdit() const;
    CButton* GetOkButton() const;
    CButton* GetCancelButton() const;
    CWindowHandle GetOwner() const { return m_iOwner; }

private:
    void AskOwner();

    CWindowHandle m_iOwner;
    CWindowHandle m_iOk = 0;
    CWindowHandle m_iCancel = 0;
    CWindowHandle m_iName = 0;
};

// Places the window in the middle of its parent.
void CentreInParent(CWindow& p_rxWindow);

}  // namespace Weve
