/*
 * Draws oriented boxes through the debug drawing module, which is looked up for each box. While
 * the module is absent, boxes are skipped and only the first skip is logged, so repeated drawing
 * does not flood the log.
 */
#include "clnApp/win/clnObjDebugBoxesWin.h"

#include "clnObjects/clnObjLog.h"
#include "veskCore/win/veskDebugHelper.h"
#include "clnApp/win/clnClientApp.h"
#include "zem/zemLog.h"

namespace cln {

void CObjDebugBoxesWin::DrawOBox(const Vesk::COBox& p_krBox, uint32_t p_iColour)
{
    Vesk::CDebugHelper* pxHelper = m_rxApp.FindDebugHelper();
    if (pxHelper == nullptr) {
        if (!m_bAbsentLogged) {
            m_bAbsentLogged = true;
            ZEM::LogPrint(kpkObjMgrChannel, kiLogInfo, "No debug drawing module: the selection's boxes are not drawn");
        }
        return;
    }
    // Edges and the three axes in one colour.
    pxHelper->DrawOBox(p_krBox, p_iColour, p_iColour, p_iColour, p_iColour);
}

}  // namespace cln
