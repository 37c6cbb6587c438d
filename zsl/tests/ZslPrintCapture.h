#pragma once
// Collects what scripts print while it lives; the interpreter's output
// before it comes back afterwards.
#include "zsl/zslInterp.h"

#include <string>

namespace zsltest {

class CPrintCapture
{
public:
    CPrintCapture() : m_xSaved(InterpIO())
    {
        Text().clear();
        InterpIO().m_pfnPrint = &Append;
    }
    ~CPrintCapture() { InterpIO() = m_xSaved; }
    CPrintCapture(const CPrintCapture&) = delete;
    CPrintCapture& operator=(const CPrintCapture&) = delete;

    // The text printed since the capture began or was last cleared.
    static std::string& Text()
    {
        static std::string s_sText;
        return s_sText;
    }

private:
    static void Append(const char* p_pkText) { Text() += p_pkText; }

    CInterpIO m_xSaved;
};

}  // namespace zsltest
