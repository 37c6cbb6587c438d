#pragma once
// Natives of the script class CShellBase (library flag 0x40): its native
// record is the shell the instance is attached to, which the shell sets
// right after creating the instance.
#include "zslMathLib.h"

#include "yem/yStr.h"
#include "zsl/zslInstValue.h"

class CClassInstance;
class CShellLink;

bool RegisterShellBaseClass(CZSLProcess& p_rxProcess);

struct CZslShellAttach
{
    CShellLink* m_pxShell = nullptr;
};

// Attaches the shell to a CShellBase level; false for another instance.
bool ShellBaseAttach(CClassInstance* p_pxLevel, CShellLink* p_pxShell);
