#pragma once
// Where an export run writes its files and what surrounds their text. All
// empty by default: the files then lie beside their script source and
// declare their classes at global scope.
#include "yem/yStr.h"

struct SScriptExportSettings
{
    YStr m_sHeaderDir;
    YStr m_sSourceDir;
    YStr m_sNamespace;
};
