/*
 * Keeps a Direct3D result code and puts failures into the log as readable text. Both assignment
 * operators go through Assign, which stores the code and logs a warning when it is a failure,
 * while Check logs an error with the call site and tells the caller whether the code means
 * success. Both take their wording from GetText, which prefers the replaceable static text source
 * and otherwise looks the code up in the built-in table.
 */
#include "veskCore/veskDXResult.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Vesk {

// Shared by all results; null selects the built-in table in GetText.
CDXResult::TextFunc CDXResult::ms_pfText = nullptr;

namespace {

struct CErrorName
{
    uint32_t m_iCode;
    const char* m_pkName;
};

// Direct3D codes are 0x88760000 + the facility code.
const CErrorName kxErrorNames[] = {
    {0x88760818u, "D3DERR_WRONGTEXTUREFORMAT"},
    {0x88760819u, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {0x8876081Au, "D3DERR_UNSUPPORTEDCOLORARG"},
    {0x8876081Bu, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {0x8876081Cu, "D3DERR_UNSUPPORTEDALPHAARG"},
    {0x8876081Du, "D3DERR_TOOMANYOPERATIONS"},
    {0x8876081Eu, "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {0x8876081Fu, "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {0x88760821u, "D3DERR_CONFLICTINGRENDERSTATE"},
    {0x88760822u, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {0x88760826u, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {0x88760827u, "D3DERR_DRIVERINTERNALERROR"},
    {0x88760866u, "D3DERR_NOTFOUND"},
    {0x88760867u, "D3DERR_MOREDATA"},
    {0x88760868u, "D3DERR_DEVICELOST"},
    {0x88760869u, "D3DERR_DEVICENOTRESET"},
    {0x8876086Au, "D3DERR_NOTAVAILABLE"},
    {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY"},
    {0x8876086Bu, "D3DERR_INVALIDDEVICE"},
    {0x8876086Cu, "D3DERR_INVALIDCALL"},
    {0x8876086Du, "D3DERR_DRIVERINVALIDCALL"},
    {0x8876021Cu, "D3DERR_WASSTILLDRAWING"},
    {0x88760B54u, "D3DXERR_CANNOTMODIFYINDEXBUFFER"},
    {0x88760B55u, "D3DXERR_INVALIDMESH"},
    {0x88760B56u, "D3DXERR_CANNOTATTRSORT"},
    {0x88760B57u, "D3DXERR_SKINNINGNOTSUPPORTED"},
    {0x88760B58u, "D3DXERR_TOOMANYINFLUENCES"},
    {0x88760B59u, "D3DXERR_INVALIDDATA"},
    {0x88760B5Au, "D3DXERR_LOADEDMESHASNODATA"},
    {0x88760B5Bu, "D3DXERR_DUPLICATENAMEDFRAGMENT"},
    {0x88760B5Cu, "D3DXERR_CANNOTREMOVELASTITEM"},
    {0x8007000Eu, "E_OUTOFMEMORY"},
    {0x80070057u, "E_INVALIDARG"},
    {0x80004001u, "E_NOTIMPL"},
    {0x80004002u, "E_NOINTERFACE"},
    {0x80004003u, "E_POINTER"},
    {0x80004005u, "E_FAIL"},
};

}  // namespace

CDXResult& CDXResult::operator=(const CDXResult& p_krOther)
{
    Assign(p_krOther.m_iCode);
    return *this;
}

CDXResult& CDXResult::operator=(int32_t p_iCode)
{
    Assign(p_iCode);
    return *this;
}

void CDXResult::Assign(int32_t p_iCode)
{
    // The code has to be stored before the message is built, because GetText reads it from
    // m_iCode.
    m_iCode = p_iCode;
    if (Failed()) {
        YLogHook::Log("VeskCore", kiLogWarn, "DXError:%s", GetText().c_str());
    }
}

YStr CDXResult::GetText() const
{
    return ms_pfText != nullptr ? ms_pfText(m_iCode) : NameOrNumber(m_iCode);
}

bool CDXResult::Check(const char* p_pkFile, int32_t p_iLine) const
{
    if (Failed()) {
        YLogHook::Log(YLogHook::kpkDebugger, kiLogError, "DxErr: %s @ %s,%d", GetText().c_str(),
                      p_pkFile != nullptr ? p_pkFile : "", static_cast<int>(p_iLine));
    }
    return Succeeded();
}

const char* CDXResult::ErrorName(int32_t p_iCode)
{
    // The table holds unsigned codes, while failures arrive as negative numbers: -2005530520
    // becomes 0x88760868 and finds D3DERR_DEVICELOST.
    const uint32_t iCode = static_cast<uint32_t>(p_iCode);
    for (const CErrorName& krEntry : kxErrorNames) {
        if (krEntry.m_iCode == iCode) {
            return krEntry.m_pkName;
        }
    }
    return nullptr;
}

YStr CDXResult::NameOrNumber(int32_t p_iCode)
{
    const char* pkName = ErrorName(p_iCode);
    if (pkName != nullptr) {
        return YStr(pkName);
    }
    // Padded to eight digits. The table has no success codes, so 0 also ends here, as "Unknown
    // error 0x00000000".
    return YStr::Create("Unknown error 0x%08X", static_cast<unsigned int>(p_iCode));
}

// Returns the old source so that a caller can put it back later; passing null brings back the
// table names.
CDXResult::TextFunc CDXResult::SetTextSource(TextFunc p_pfText)
{
    TextFunc pfOld = ms_pfText;
    ms_pfText = p_pfText;
    return pfOld;
}

}  // namespace Vesk
