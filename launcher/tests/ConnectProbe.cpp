// Stands in for the program a connect file names: writes its command line
// and current folder, one per line, to the file named by the environment
// variable TL_CONNECT_PROBE_OUT. The file appears whole (written aside,
// then renamed), so a waiting test never reads half of it.
#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char vcOut[MAX_PATH] = {};
    if (GetEnvironmentVariableA("TL_CONNECT_PROBE_OUT", vcOut, MAX_PATH) == 0) {
        return 1;
    }
    char vcFolder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, vcFolder);
    const std::string sPart = std::string(vcOut) + ".part";
    FILE* pxFile = std::fopen(sPart.c_str(), "wb");
    if (pxFile == nullptr) {
        return 1;
    }
    std::fprintf(pxFile, "%s\n%s\n", GetCommandLineA(), vcFolder);
    std::fclose(pxFile);
    return MoveFileA(sPart.c_str(), vcOut) ? 0 : 1;
}
