#pragma once
// The 8-character event class id that names message channels ("SGObjCmd"),
// engine modules ("DEVICE") and UI events ("sBtnClik").
#include "yem/yStr.h"

#include <cstdint>

// Eight characters, zero-padded; an 8-character name has no terminator. Held
// as two 32-bit words (first four characters, last four characters in
// memory order), which is also how ids compare. There is no ordering.
class CEvtClass
{
public:
    CEvtClass() = default;
    CEvtClass(uint32_t p_iWord0, uint32_t p_iWord1) : m_viWord{p_iWord0, p_iWord1} {}
    // MakeChannelTag.
    explicit CEvtClass(const char* p_pkName);

    // The characters up to the first zero byte, at most eight; the rest zero.
    // A null name gives the empty id.
    static CEvtClass MakeChannelTag(const char* p_pkName);

    // The name as text: the characters up to the first zero byte.
    YStr ChannelTagToYStr() const;

    uint32_t GetWord0() const { return m_viWord[0]; }
    uint32_t GetWord1() const { return m_viWord[1]; }
    // The eight bytes in memory order.
    const char* GetChars() const { return reinterpret_cast<const char*>(m_viWord); }

    bool operator==(const CEvtClass& p_krOther) const
    {
        return m_viWord[0] == p_krOther.m_viWord[0] && m_viWord[1] == p_krOther.m_viWord[1];
    }
    bool operator!=(const CEvtClass& p_krOther) const { return !(*this == p_krOther); }

private:
    uint32_t m_viWord[2] = {0, 0};
};

static_assert(sizeof(CEvtClass) == 8, "an event class id is two 32-bit words");
