#pragma once
// The script parser: the lexer plus the declaration grammar on top. One
// parser serves many files: set the file name, then parse its text into the
// file's class nodes.
#include "zslc/zslcLexer.h"
#include "zslc/zslcTree.h"

class CScriptParser : public CScriptLexer
{
public:
    // Tokenizes the text and reads its classes. With a null list a new one is
    // made and handed over on success (destroyed on failure); a given list
    // receives the classes and keeps those read before a failure. The message
    // of a failure is in GetError(). The token list is empty afterwards.
    bool ParseSource(CClassList*& p_rpxClasses, const char* p_pkText);
};
