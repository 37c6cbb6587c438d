#pragma once
// The compile pass for one declared class: every constructor, then every
// destructor, then every other procedure, each in declaration order, is
// compiled and handed to the process's procedure table under its method
// slot, and the classes each one's code refers to join the class's
// referenced types; then the class numbers its members. Nested classes are
// not included: the build compiles them after their outer class.
class CClassDecl;
class CCompiler;
class CCompileError;

// False after the first failing procedure; its message and file are then
// in po_rxError, and the procedures of the class compiled so far stay in
// the table (the build rolls the class back).
bool CompileClassProcedures(CCompiler& p_rxCompiler, CClassDecl& p_rxClass, CCompileError& po_rxError);
