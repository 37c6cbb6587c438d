#pragma once
// The selection's debug boxes in the program: the engine's debug drawing
// module, looked up in the application's passes at each call (it exists
// only while the modules run).
#include "clnObjects/clnObjSelection.h"

class CClientApp;

namespace cln {

class CObjDebugBoxesWin : public IDebugBoxes
{
public:
    explicit CObjDebugBoxesWin(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    // Nothing without the module (one Info line).
    void DrawOBox(const Vesk::COBox& p_krBox, uint32_t p_iColour) override;

private:
    CClientApp& m_rxApp;
    bool m_bAbsentLogged = false;
};

}  // namespace cln
