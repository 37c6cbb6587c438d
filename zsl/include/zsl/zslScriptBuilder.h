#pragma once
// What the script system needs of the compiler: a build driver for one
// compile run. The compiler provides an implementation of
// CScriptCompilerSeam; a system without one cannot compile (it can still
// load a compiled archive).
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <memory>

class CCompileError;
class CShellCompileServices;
class CZSLSystem;

// One build input of the host, handed to every build driver unchanged.
class CBuildInput
{
public:
    virtual ~CBuildInput() = default;
};

using CBuildInputList = DynArray<std::shared_ptr<CBuildInput>>;

// The build driver of one compile run; destroyed after the run.
class CScriptBuilder
{
public:
    virtual ~CScriptBuilder() = default;

    // Mark the classes to rebuild: from the recorded time-stamp marks, or
    // directly the classes of the given files. Both may drop files from the
    // list that need no build.
    virtual void PrepareRebuild(DynArray<YStr>& p_rvsFiles) = 0;
    virtual void MarkChangedClasses(DynArray<YStr>& p_rvsFiles) = 0;
    virtual void SetSourceFiles(const CBuildInputList& p_krInputs) = 0;
    // Compiles and commits the marked classes. On failure GetError holds
    // the message and the file name.
    virtual bool Build(DynArray<YStr>& p_rvsFiles, bool p_bExportMode, bool p_bOption) = 0;
    virtual const CCompileError& GetError() const = 0;
    // The messages collected during the build, each followed by a line
    // end; false when there are none.
    virtual bool GetCompilerMessages(YStr& po_rsText) const = 0;
};

class CScriptCompilerSeam
{
public:
    virtual ~CScriptCompilerSeam() = default;

    // A driver for the system's current process (the system tells whether
    // the program is running, i.e. whether this is a live rebuild).
    virtual std::unique_ptr<CScriptBuilder> CreateBuilder(CZSLSystem& p_rxSystem) = 0;
    // What the script shell needs of the compiler; null: no shell.
    virtual CShellCompileServices* GetShellServices() { return nullptr; }
};
