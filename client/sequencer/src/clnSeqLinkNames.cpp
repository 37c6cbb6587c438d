/*
 * Turns numeric class and link codes into readable names from a property database. The shared
 * table is loaded from the data root on first use, while LoadText fills a table from a string
 * instead.
 */
#include "clnSeq/clnSeqLinkNames.h"

#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnSeq/clnSeqKinds.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yOK.h"

namespace cln {

// The lowest byte comes first: 0x44434241 gives "ABCD". The fifth char stays zero to end the text,
// and a zero byte in the code ends it sooner.
YStr SeqCodeText(uint32_t p_dwCode)
{
    char acText[5] = {};
    for (int32_t i = 0; i < 4; ++i) {
        acText[i] = static_cast<char>((p_dwCode >> (8 * i)) & 0xFF);
    }
    return YStr(acText);
}

bool CSeqLinkNames::LoadText(const char* p_pkText)
{
    m_xNames.Clear();
    if (m_xNames.LoadFromString(p_pkText).IsFailed()) {
        // Drops whatever a failed load left behind, so the table is either complete or empty.
        m_xNames.Clear();
        return false;
    }
    return true;
}

YStr CSeqLinkNames::GetName(uint32_t p_dwClass, uint32_t p_dwLink) const
{
    const YStr sPath = YStr("LinkNames/") + SeqCodeText(p_dwClass) + YStr("/") + SeqCodeText(p_dwLink);
    return m_xNames.GetValueS(sPath.c_str(), YStr());
}

const CPropDB::CNode* CSeqLinkNames::FindNode(const char* p_pkPath) const
{
    return m_xNames.GetRoot()->FindPath(p_pkPath, false);
}

CSeqLinkNames& CSeqLinkNames::Shared()
{
    static CSeqLinkNames s_xNames;
    static bool s_bTried = false;
    if (s_bTried) {
        return s_xNames;
    }
    // Set before loading so that a failure is logged once and not tried again; later calls get the
    // empty table.
    s_bTried = true;
    CObjMgr* pxMgr = CObjMgr::Get();
    const YStr sPath = (pxMgr != nullptr ? pxMgr->GetServices().GetDataRoot() : YStr()) + YStr(kpkSeqLinkNamesFile);
    if (s_xNames.m_xNames.Load(sPath.c_str()).IsFailed()) {
        s_xNames.m_xNames.Clear();
        YLogHook::Log(kpkSeqActorChannel, kiLogError, "can't load links data file '%s'", sPath.c_str());
    }
    return s_xNames;
}

}  // namespace cln
