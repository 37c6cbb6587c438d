// A script's property database saved to a registry tree below the scripts'
// own key and loaded back; a tree outside that key, and writing to HKLM,
// are refused.
#include "../ZslcCompileRig.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

constexpr const char* kpkPropDBRegKey = "Software\\Quillmarsh\\TLClientTests-zsl";

TEST(BaseLibPropDBReg, SavesAndLoadsATreeBelowTheScriptsKey)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kpkPropDBRegKey);
    const char* pkSource = R"(
class CMain
    export static proc void Main()
        var CPropDB xDB;
        xDB["Video/Width"] = "800";
        BPRINT(xDB.Save("HKCU:Software/Quillmarsh/TLClientTests-zsl/DB"));
        var CPropDB xBack;
        BPRINT(xBack.Load("HKCU:Software/Quillmarsh/TLClientTests-zsl/DB"));
        SPRINT(xBack["Video/Width"].Value() + "\n");
        BPRINT(xBack.Save());
        BPRINT(xDB.Save("HKCU:Software/Elsewhere/DB"));
        BPRINT(xDB.Save("HKLM:Software/Quillmarsh/TLClientTests-zsl/DB"));
        BPRINT(xBack.Load("HKCU:Software/Quillmarsh/TLClientTests-zsl/Missing"));
        SPRINT(xBack["Video/Width"].Value() + "\n");
    endproc
endclass
)";
    const std::string sPrinted = RunScriptMain(pkSource, 0x10);
    EXPECT_EQ(sPrinted, "true \ntrue \n800\ntrue \nfalse \nfalse \nfalse \n800\n");
    HKEY xKey = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Elsewhere", 0, KEY_READ, &xKey), ERROR_SUCCESS);
    RegDeleteTreeA(HKEY_CURRENT_USER, kpkPropDBRegKey);
}

}  // namespace
