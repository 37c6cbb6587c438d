#pragma once
// The forest manager's neighbours as the application has them: the object
// manager's graphic sets, the engine's texture manager and forest renderer,
// and the data root.
#include "clnWorld/clnForestClnMgr.h"

class CClientApp;

namespace cln {

class CForestAppHost : public IForestHost
{
public:
    explicit CForestAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    int32_t FindGfxEntry(const YStr& p_krsAlias) const override;
    int32_t LoadTexture(const YStr& p_krsName) override;
    int64_t GetTimeMs() const override;
    YStr GetDataRoot() const override;
    Vesk::CModule* GetRenderer() override;
    // Model ids are the entries' descriptions; a class without a size keeps
    // the renderer's own.
    void ApplyClasses(const SForestClassTable& p_krTable) override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
