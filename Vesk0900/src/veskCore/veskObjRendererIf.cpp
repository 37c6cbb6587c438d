/*
 * Keeps one current object name in a function-local static, with a flag beside the text so that a
 * stored empty name still differs from no object.
 */
#include "veskCore/veskObjRendererIf.h"

namespace Vesk {

namespace {

struct CCurrentObjectName
{
    YStr m_sName;
    bool m_bSet = false;
};

CCurrentObjectName& Current()
{
    static CCurrentObjectName s_xName;
    return s_xName;
}

}  // namespace

void SetCurrentObjectName(const char* p_pkName)
{
    Current().m_sName = p_pkName;
    Current().m_bSet = p_pkName != nullptr;
}

const char* GetCurrentObjectName()
{
    return Current().m_bSet ? Current().m_sName.c_str() : nullptr;
}

YStr GetCurrentObjectNameStr()
{
    return Current().m_bSet ? Current().m_sName : YStr();
}

}  // namespace Vesk
