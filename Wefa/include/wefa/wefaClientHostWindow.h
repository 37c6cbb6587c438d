#pragma once
// A window that holds one inner client window as its only child and hands
// the child operations to it, so that children other code adds land in
// the client. Its own child list keeps the client alone.
#include "wefa/wefaWindow.h"

namespace Weve {

class CClientHostWindow : public CWindow
{
public:
    // Null when the client was removed or deleted through the operations
    // on all children.
    CWindow* GetClientWindow() const;

    int32_t NumChildWindows() const override;
    const SChildEntry* GetChildEntry(int32_t p_iIndex) const override;
    using CWindow::AddChild;
    bool AddChild(CWindowHandle p_iChild, const YStr& p_krName) override;
    bool AddChildWithLayout(CWindowHandle p_iChild, const YStr& p_krConstraint, const YStr& p_krName) override;
    bool RemoveChild(CWindowHandle p_iChild) override;
    void DeleteChild(CWindowHandle p_iChild) override;
    void SetLayoutMgr(CLayoutMgr* p_pxLayout) override;
    CLayoutMgr* GetLayoutMgr() const override;

protected:
    // Takes the client as this window's own child under an empty name.
    void AdoptClient(CWindow* p_pxClient);

private:
    CWindowHandle m_iClient = 0;
};

}  // namespace Weve
