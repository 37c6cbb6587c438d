#pragma once
// The "Debug/VisPathMgr" setting: a partial path update that selects too
// many keys stops in the debugger. (Windows)
namespace ZEM {

void UseVisPathDebugBreak();

}  // namespace ZEM
