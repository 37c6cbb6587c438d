// The program's version-control layer. No client library is linked in, so
// every connection fails and nothing pretends to run.
#include "zslPerforceApi.h"

namespace {

class CPerforceNoServer : public IPerforceApi
{
public:
    void SetClient(const std::string&) override {}
    void SetHost(const std::string&) override {}
    void SetPort(const std::string&) override {}
    // Never kept: no text of this layer may carry it.
    void SetPassword(const std::string&) override {}
    void SetUser(const std::string&) override {}
    void SetProtocol(const std::string&, const std::string&) override {}
    void Init(SPerforceError& po_rxError) override { po_rxError.Set(3, "version control: no server in this build"); }
    void SetArgs(const std::vector<std::string>&) override {}
    void Run(const std::string&, IPerforceUser&) override {}
    void Final(SPerforceError&) override {}
};

}  // namespace

std::unique_ptr<IPerforceApi> ZslNewPerforceApi()
{
    return std::make_unique<CPerforceNoServer>();
}
