/*
 * Packs a name of up to eight characters into a tag's words and turns it back into text.
 */
#include "yem/yEvtClass.h"

#include <cstring>

CEvtClass::CEvtClass(const char* p_pkName)
{
    if (p_pkName == nullptr) {
        return;
    }
    // Zero fill pads short names, so equal names give identical words.
    char vcName[sizeof(m_viWord)] = {};
    for (size_t i = 0; i < sizeof(vcName) && p_pkName[i] != 0; ++i) {
        vcName[i] = p_pkName[i];
    }
    std::memcpy(m_viWord, vcName, sizeof(m_viWord));
}

CEvtClass CEvtClass::MakeChannelTag(const char* p_pkName)
{
    return CEvtClass(p_pkName);
}

YStr CEvtClass::ChannelTagToYStr() const
{
    // Eight characters plus the terminator that a full name lacks.
    char vcText[sizeof(m_viWord) + 1] = {};
    std::memcpy(vcText, m_viWord, sizeof(m_viWord));
    return YStr(vcText);
}
