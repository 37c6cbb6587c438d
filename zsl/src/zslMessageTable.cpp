/*
 * Maps message codes to printf-style formats and tells the caller in which order to pass the
 * arguments. One code selects both the format and, through ZslcMessageArgOrder, the argument
 * layout, so both lookups must use the same code, and a format whose placeholders change needs its
 * layout checked too. A separate lookup turns a stage number into a prefix format. All of it is
 * constant data, so the returned pointers stay valid for the whole run and must not be freed.
 */
#include "zsl/zslMessageTable.h"

namespace {

// Indexed by code. Some texts keep their historic misspellings and trailing
// blanks: logs and tools match on them.
const char* const kapkFormats[kiMsgLastCode + 1] = {
    "%s: %d: %s %s",
    "%s: %d: %s ambiguous %s",
    "%s: %d: %s '%s' expected",
    "%s: %d: %s identifier expected %s",
    "%s: %d: illegal '%s'%s",
    "%s: %d: incompatible return type, expected '%s' but found '%s'",
    "%s: %d: incompatible types '%s' and '%s'",
    "%s: %d: internal error: %s%s",
    "%s: %d: invalid constant '%s' %s",
    "%s: %d: %s invalid operator '%s'",
    "%s: %d: invalid type %s",
    "%s: %d: invalid expression %s",
    "%s: %d: %s keyword '%s' expected",
    "%s: %d: %s missing: %s",
    "%s: %d: %s '%s' not allowed",
    "%s: %d: order of parameter overrides method of superclass (method:%s of class: %s)",
    "%s: %d: more than one parameter signature matched super method (%s)",
    "%s: %d: super inherits child (%s). Comment: %s",
    "%s: %d: %s redefinition of '%s'",
    "%s: %d: class inherits itself (%s)",
    "%s, %d: cannot derive from class %s because it has no default constuctor (might be a static class)",
    "%s: %d: compatible method (%s) already defined",
    "%s: %d: similar method (%s) (not case sensivite) already defined",
    "%s: %d: proc '%s' was inherited and overridden, but not all overloaded procs of the parent class were "
    "overriden.",
    "%s: %d: too many %s%s",
    "%s: %d: undeclared type '%s'",
    "%s: %d: undeclared variable '%s'",
    "%s: %d: undeclared function '%s' in class '%s'",
    "%s: %d: invalid function arguments '%s' (should be: '%s')",
    "%s: %d: ambiguous function '%s' in class '%s'",
    "%s: %d: too many objects in sub expression",
    "%s: %d: unexpected symbol '%s' %s",
    "%s: %d: unexpected end of file '%s'. %s",
    "%s: %d: unexpected keyword '%s' %s",
    "%s: %d: unexpected '%s': should be '%s'",
    "%s: %d: unknown symbol '%s'",
    "%s: %d: redefinition of variable '%s'",
    "%s: %d: similar variable (not case sensivite) already defined: '%s'",
    "%s: %d: redefinition of constant '%s'",
    "%s: %d: condition of an if-clause must be of type boolean (but is '%s')",
    "%s: %d: condition of a while-statement must be of type boolean (but is '%s')",
    "%s: %d: condition of a repeat-statement must be of type boolean (but is '%s')",
    "%s: %d: condition of a for-statement must be of type boolean (but is '%s')",
    "%s: %d: condition of a switch-statement must be of integral type (but is '%s')",
    "%s: %d: no %s defined",
    "%s: %d: condition of a switch-statement must be of type int (but is '%s')",
    "%s: %d: operator '%s' is not defined for type '%s'",
    "%s: %d: operator '%s' is not defined for pointer of type '%s'",
    "%s: %d: static function '%s' is not defined for type '%s'",
    "%s: %d: 'continue' is only allowed in a loop",
    "%s: %d: 'break' is only allowed in a loop or in a switch",
    "%s: %d: left operand of assignment must be lvalue",
    "%s: %d: redundant %s",
    "Scanner detected error: %s",
    "Filter detected an error: %s",
    "File not found: %s",
    "%s: %d: Method '%s' was not found in class '%s'",
    "Incompatible object for call; the method reference you provided is for class %s but the object you "
    "provided if of type %s",
    "%s: %d: Attempt to do a static call of a non-static method (method %s in class %s)",
    "%s: %d: Attempt to call an own non-static proc from a static proc (proc '%s' in class '%s')",
    "%s: %d: Attempt to access an own non-static member var from a static proc (member variable '%s')",
    "%s: %d: member variable %s was not found in class %s",
    "%s: %d: access to member '%s' in class '%s' is forbidden because it is private (not declared as export)",
    "%s: %d: access to function '%s' in class '%s' is forbidden because it is private (not declared as export)",
    "%s: %d: access to constant '%s' in class '%s' is forbidden because it is private (not declared as export)",
    "%s: %d: '%s' is a not static mamber",
    "%s: %d: cannot call proc '%s' in class '%s' because it is private (not declared as export)",
    "%s: %d: cannot call private constructor (not declared as export)",
    "%s: %d: no appropriate default constructor available or it is not declared as export",
    "%s: %d: cannot call private destructor (not declared as export)",
    "%s:     stack is corrupted: in %s.%s by: %i",
    "%s: %d: '%s' must stand before: '%s', not '%s' before '%s'.",
    "%s: %d: membervariable : '%s' already defined in a superclass.",
    "%s: %d: can't reference %s to %s",
    "%s: %d: can't dereference %s",
    "%s: %d: division by zero in constant expression: %s",
    "%s: %d: right side of '%s' is not L-Value",
    "%s: %d: term '%s' does not evaluate to expression",
    "%s: %d: static member functions do not have 'this' pointers",
    "%s: %d: '%s' must have class",
    "%s: %d: class without script. Class (%s) was defined via plain text. This can lead to abort of Reloading "
    "processes.",
    "%s: %d: undefined value of option %s %s",
    "%s: %d: class not found: %s ",
    "%s: %d: class '%s' has no super class ",
    "%s: %d: member variable masks function name: %s ",
    "%s: %d: parameter masks member variable: %s ",
    "%s: %d: local variable masks parameter: %s ",
    "%s: %d: local variable masks member variable: %s ",
    "%s: %d: cannot convert '%s' to '%s'",
    "%s: %d: invalid op_Assign format, must be 'proc ref %s op_Assign(ref %s)' ",
    "%s: %d: missing Function while linking: '%s' referenced in '%s' ",
    "%s: %d: can't call static function '%s' from instance",
    "%s: %d: can't access static member '%s' from instance",
    "%s: %d: can't call non-const Function '%s' on const Object",
    "%s: %d: '%s' illegal use of this type as an expression",
    "%s: %d: redundant cast: from '%s' to '%s'",
    "%s: %d: can't inherit from native class '%s'",
    "%s: %d: missing template parameters '%s' for type '%s'",
    "%s: %d: overriding function return type differs: '%s' expected: '%s'",
    "%s: %d: unreachable code",
    "%s: %d: not all control paths return a value",
    "%s: %d: Running System Rebuild failed, class members of '%s' changed (restart program to invoke normal build)",
    "%s: %d: illegal use of procref: '%s'",
    "%s: %d: illegal use of procref: '%s' in static functions",
    "%s: %d: returning reference to local variable '%s'",
    "%s: %d: newline in constant",
    "%s: %d: missing or not exported assignment op for: '%s'",
};

// Takes file, line and two texts, which is the default layout of ZslcMessageArgOrder, so a code
// past the table still gets a format and an order that fit each other.
const char* const kpkUnknownFormat = "%s: %d: unknown error '%s' '%s'";

// The position is the stage number: 0 gives (Parser), 3 gives (VM), 5 gives (System). Each entry
// is itself a format with one %s for the text to be prefixed, so a new stage belongs at the end
// and needs exactly that one placeholder.
const char* const kapkStagePrefixes[] = {"(Parser) %s", "(Backend) %s", "(CodeGen) %s",
                                         "(VM) %s",     "(Wrapper) %s", "(System) %s"};

}  // namespace

const char* ZslcMessageFormat(uint32_t p_iCode)
{
    // The table has kiMsgLastCode + 1 entries, so the last code is still a valid index and the
    // test is <=. The parameter is unsigned: a negative number passed in turns into a huge one and
    // ends at the unknown format instead of before the table.
    return p_iCode <= kiMsgLastCode ? kapkFormats[p_iCode] : kpkUnknownFormat;
}

// The order must agree with the placeholders, since a %s that receives an integer is undefined
// behaviour in printf. Surplus arguments at the end are merely ignored, so formats with no, one or
// two texts share the default: "too many objects in sub expression" uses only file and line.
EZslcArgOrder ZslcMessageArgOrder(uint32_t p_iCode)
{
    switch (p_iCode) {
    case kiMsgScanner:
    case kiMsgFilter:
    case kiMsgFileNotFound:
        // These formats have a single %s and no place for file or line. With the default order
        // they would print the file name instead of the text.
        return kiArgsText1;
    case kiMsgIncompatibleObject:
        // Two class names and no source position: under the default order the second %s would be
        // given the line number.
        return kiArgsTexts;
    case kiMsgStackCorrupted:
        // Here the number comes last, behind the file and the two texts joined by a dot, as the
        // closing %i shows.
        return kiArgsFileTextsLine;
    case kiMsgOrder:
        // The one format with four texts after file and line. The two texts of the default layout
        // would leave its last two %s without arguments.
        return kiArgsOrder;
    default:
        return kiArgsFileLineTexts;
    }
}

const char* ZslcStagePrefix(uint32_t p_iStage)
{
    // The bound is computed from the array, so it follows when a prefix is added. Unlike
    // ZslcMessageFormat there is no substitute format: stage 6 or higher gives null, which the
    // caller must test before formatting with it.
    return p_iStage < sizeof kapkStagePrefixes / sizeof kapkStagePrefixes[0] ? kapkStagePrefixes[p_iStage] : nullptr;
}
