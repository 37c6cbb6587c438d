#pragma once
// Pre-compilation of the game's client scripts into the compiled archive,
// so that the first game start does not have to: the sources listed in
// "Game.ini" below "/Data/Base/Scripts/Game/" are compiled and the archive
// is written to the temporary folder as "Game.zbc" whatever the result, with
// the client's natives and the source list that the game mode's start
// checks.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

namespace cln {

// Base library, Math and Random, System, CShellBase and Filesystem.
constexpr uint32_t kiPreCompileLibFlags = 0xD9;

// The script system front as pre-compilation uses it.
class IScriptPreCompiler
{
public:
    virtual ~IScriptPreCompiler() = default;

    virtual bool CreateProcess(uint32_t p_iLibFlags) = 0;
    // The native classes in their order; absent ones are skipped.
    virtual void RegisterNatives() = 0;
    virtual bool Compile(const DynArray<YStr>& p_krSources) = 0;
    // The archive carries the source list, as the mode's start expects.
    virtual bool SaveBinary(const YStr& p_krPath, const DynArray<YStr>& p_krSources) = 0;
    virtual void RebuildCardCache(const YStr& p_krBaseFolder) = 0;
};

void PreCompileScriptList(IScriptPreCompiler& p_rxFront, const YStr& p_krDataRoot, const YStr& p_krTempFolder);

// The front over the script system and its compiler, fresh for each run.
void PreCompileClientScripts(const YStr& p_krDataRoot, const YStr& p_krTempFolder);

}  // namespace cln
