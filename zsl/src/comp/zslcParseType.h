#pragma once
// Readers of the declared types of the script grammar: dotted type names
// with template arguments, array types with their size and element type,
// and the caret and "ref" qualifiers, as members, locals, parameters, return
// types and template arguments write them.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslType.h"

class CParseCursor;

// Where a type is written; selects the caret rules, the messages and where
// the template arguments of an array's element type go.
enum class ETypeUse
{
    kiVariable,
    kiReturn,
    kiParam,
    kiTemplateArg
};

// Reads Name { "." Name } [ "<" arguments ">" ]. With p_pkFirst the caller
// already read the first name. po_rsName holds the name read so far, also on
// failure. Template arguments go to po_pvxArgs (dropped when it is null);
// po_pbHasArgs tells whether a "<" group was written. With
// p_bOperatorMayFollow (return types) a "<" opens arguments only when a type
// follows it, so operator procedures named "<", "<=", "<<" and "<<=" parse.
bool ReadTypeName(CParseCursor& p_rxCursor, YStr& po_rsName, DynArray<CTypePart>* po_pvxArgs,
                  bool* po_pbHasArgs = nullptr, const YStr* p_pkFirst = nullptr, bool p_bOperatorMayFollow = false);

// Reads a declared type: "array" [ "[" n "]" ] type-name, "^array" type-name
// or a type name. p_bRef: a "ref" was read before it (qualifier 2).
bool ReadDeclType(CParseCursor& p_rxCursor, ETypeUse p_eUse, bool p_bRef, CTypePart& po_rxType);

inline bool IsArrayType(const CTypePart& p_krType)
{
    return p_krType.GetElementPart() != nullptr;
}
