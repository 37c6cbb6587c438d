#pragma once
// The method numbers of the script array type, shared by the compiler's
// array call generator and the array's dispatcher, and how many comparison
// words (CTPARAM) follow a call of each.
#include <cstdint>

enum EArrayMethod : int32_t
{
    kiArrCtor = 0,
    kiArrDtor = 1,
    kiArrAssign = 2,
    kiArrSetSize = 3,
    kiArrIndex = 4,
    kiArrNumEntries = 5,
    kiArrAddEntry = 6,
    kiArrDeleteEntry = 7,
    kiArrDeleteEntryUS = 8,
    kiArrQSort = 9,
    kiArrDeleteEntries = 10,
    kiArrRemEntry = 11,
    kiArrNewEntry = 12,
    kiArrNewEntryRef = 13,
    kiArrFindEntry = 14,
    kiArrInclude = 15,
    kiArrExclude = 16,
    kiArrStartIterate = 17,
    kiArrIterate = 18,
    kiArrIterateElem = 19,
    kiArrPostDecr = 20,
    kiArrAddAssign = 21,
    kiArrSubAssign = 22,
    kiArrEqual = 23,
    kiArrNotEqual = 24,
    kiArrBinarySearch = 25,
    kiArrBinaryInsert = 26,
    kiArrInsertEntry = 27,
    kiArrDoYArc = 28,
    kiArrMethodCount = 29
};

// Which comparisons a call's CTPARAM words name, in word order.
enum EArrayCompare : uint8_t
{
    kiArrCmpNone,
    kiArrCmpEqual,
    kiArrCmpOrder,
    kiArrCmpEqualOrder,
    kiArrCmpArchive  // the element type's DoYArc
};

constexpr EArrayCompare ArrayMethodCompare(int32_t p_iMethod)
{
    switch (p_iMethod) {
    case kiArrRemEntry:
    case kiArrFindEntry:
    case kiArrInclude:
    case kiArrExclude:
    case kiArrEqual:
    case kiArrNotEqual:
        return kiArrCmpEqual;
    case kiArrQSort:
        return kiArrCmpOrder;
    case kiArrBinarySearch:
    case kiArrBinaryInsert:
        return kiArrCmpEqualOrder;
    case kiArrDoYArc:
        return kiArrCmpArchive;
    default:
        return kiArrCmpNone;
    }
}

// Whether the method adds, removes, reorders or replaces entries.
constexpr bool ArrayMethodChangesEntries(int32_t p_iMethod)
{
    switch (p_iMethod) {
    case kiArrIndex:
    case kiArrNumEntries:
    case kiArrFindEntry:
    case kiArrStartIterate:
    case kiArrIterate:
    case kiArrIterateElem:
    case kiArrPostDecr:
    case kiArrEqual:
    case kiArrNotEqual:
    case kiArrBinarySearch:
        return false;
    default:
        return true;
    }
}
