#include "zsl/zslIntrospection.h"

CIntrospectionNode* CIntrospectionNode::GetChild(int32_t)
{
    return nullptr;
}

YStr CIntrospectionNode::GetChildName(int32_t) const
{
    return YStr();
}

int32_t CIntrospectionNode::FindChild(const YStr& p_krName) const
{
    const int32_t iCount = NumChildren();
    for (int32_t i = 0; i < iCount; ++i) {
        if (GetChildName(i) == p_krName) {
            return i;
        }
    }
    return -1;
}

YStr CIntrospectionNode::GetChildValueText(int32_t p_iIndex)
{
    CIntrospectionNode* pxChild = GetChild(p_iIndex);
    return pxChild != nullptr ? pxChild->GetName() : YStr("invalid");
}
