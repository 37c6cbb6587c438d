#pragma once
// The object bench's mode as a client mode, for the tests that hand it to
// the mode switch or the router.
#include "ClnObjTestSupport.h"
#include "clnApp/clnClientMode.h"

#include <cstdint>

namespace objtest {

class ObjClientMode : public CClient
{
public:
    bool Init() override { return true; }
    int32_t GetModeKind() const override { return m_iKind; }
    int32_t GetLocalPlayerID() const override { return m_iLocalPlayer; }
    cln::IObjSelection* GetObjSelection() override { return &m_xSelection; }

    int32_t m_iKind = CClient::kiKindGame;
    int32_t m_iLocalPlayer = 0;
    ObjSelection m_xSelection;
};

}  // namespace objtest
