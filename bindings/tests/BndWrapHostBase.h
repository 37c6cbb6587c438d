#pragma once
// The least application the scripts' CClientWrap statics need: an 800 x 600
// window that never changes mode. Tests derive from it and answer what they
// look at.
#include "clnApp/clnClientWrap.h"

namespace bndtest {

struct CWrapHostBase : cln::IClientWrapHost
{
    int32_t GetWidth() const override { return 800; }
    int32_t GetHeight() const override { return 600; }
    bool IsFullScreen() const override { return false; }
    bool CanDoWindowMode() const override { return true; }
    void StartMouseWrap() override {}
    void SetFullColorClear(bool) override {}
    void ToggleFullScreen() override {}
    cln::SClientWrapFlags& GetWrapFlags() override { return m_xFlags; }

    cln::SClientWrapFlags m_xFlags;
};

}  // namespace bndtest
