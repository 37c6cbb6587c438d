#pragma once
// The numbered script error messages: their codes and the format table
// that CCompileError::Set fills in. The compiler raises most of them, the
// runtime a few; the texts live with the runtime so both share one table.
#include <cstdint>

// Message codes (the texts are in zslMessageTable.cpp).
enum EZslcMessage : uint32_t
{
    kiMsgPlain = 0,  // "%s %s"
    kiMsgAmbiguous = 1,
    kiMsgExpected = 2,  // "%s '%s' expected"
    kiMsgIdentExpected = 3,
    kiMsgIllegal = 4,
    kiMsgReturnType = 5,
    kiMsgIncompatibleTypes = 6,
    kiMsgInternal = 7,
    kiMsgInvalidConstant = 8,  // "invalid constant '%s' %s"
    kiMsgInvalidOperator = 9,
    kiMsgInvalidType = 10,
    kiMsgInvalidExpression = 11,
    kiMsgKeywordExpected = 12,
    kiMsgMissing = 13,  // "%s missing: %s"
    kiMsgNotAllowed = 14,
    kiMsgParamOrderOverride = 15,
    kiMsgSuperSignatures = 16,
    kiMsgSuperInheritsChild = 17,
    kiMsgRedefinition = 18,
    kiMsgInheritsItself = 19,
    kiMsgNoDefaultCtorBase = 20,
    kiMsgCompatibleMethod = 21,
    kiMsgSimilarMethod = 22,
    kiMsgOverloadsNotOverridden = 23,
    kiMsgTooMany = 24,
    kiMsgUndeclaredType = 25,
    kiMsgUndeclaredVariable = 26,
    kiMsgUndeclaredFunction = 27,
    kiMsgInvalidArguments = 28,
    kiMsgAmbiguousFunction = 29,
    kiMsgTooManyObjects = 30,
    kiMsgUnexpectedSymbol = 31,  // "unexpected symbol '%s' %s"
    kiMsgUnexpectedEof = 32,
    kiMsgUnexpectedKeyword = 33,
    kiMsgShouldBe = 34,  // "unexpected '%s': should be '%s'"
    kiMsgUnknownSymbol = 35,
    kiMsgVariableRedefinition = 36,
    kiMsgSimilarVariable = 37,
    kiMsgConstantRedefinition = 38,
    kiMsgIfCondition = 39,
    kiMsgWhileCondition = 40,
    kiMsgRepeatCondition = 41,
    kiMsgForCondition = 42,
    kiMsgSwitchIntegral = 43,
    kiMsgNoneDefined = 44,
    kiMsgSwitchInt = 45,
    kiMsgOperatorUndefined = 46,
    kiMsgPointerOperatorUndefined = 47,
    kiMsgStaticFunctionUndefined = 48,
    kiMsgContinueOutsideLoop = 49,
    kiMsgBreakOutsideLoop = 50,
    kiMsgNotLvalue = 51,
    kiMsgRedundant = 52,
    kiMsgScanner = 53,       // text1 only
    kiMsgFilter = 54,        // text1 only
    kiMsgFileNotFound = 55,  // text1 only
    kiMsgMethodNotFound = 56,
    kiMsgIncompatibleObject = 57,  // text1, text2 only
    kiMsgStaticCallOfMethod = 58,
    kiMsgOwnProcFromStatic = 59,
    kiMsgOwnMemberFromStatic = 60,
    kiMsgMemberNotFound = 61,
    kiMsgPrivateMember = 62,
    kiMsgPrivateFunction = 63,
    kiMsgPrivateConstant = 64,
    kiMsgNotStaticMember = 65,
    kiMsgPrivateProcCall = 66,
    kiMsgPrivateConstructor = 67,
    kiMsgNoDefaultConstructor = 68,
    kiMsgPrivateDestructor = 69,
    kiMsgStackCorrupted = 70,  // file, text1, text2, line
    kiMsgOrder = 71,           // file, line, text1, text2, text2, text1
    kiMsgMemberInSuperclass = 72,
    kiMsgCannotReference = 73,
    kiMsgCannotDereference = 74,
    kiMsgDivisionByZero = 75,
    kiMsgRightNotLvalue = 76,
    kiMsgNoExpression = 77,
    kiMsgStaticThis = 78,
    kiMsgMustHaveClass = 79,
    kiMsgClassWithoutScript = 80,
    kiMsgUndefinedOption = 81,
    kiMsgClassNotFound = 82,
    kiMsgNoSuperClass = 83,
    kiMsgMemberMasksFunction = 84,
    kiMsgParamMasksMember = 85,
    kiMsgLocalMasksParam = 86,
    kiMsgLocalMasksMember = 87,
    kiMsgCannotConvert = 88,
    kiMsgAssignFormat = 89,
    kiMsgMissingFunction = 90,
    kiMsgStaticFromInstance = 91,
    kiMsgStaticMemberFromInstance = 92,
    kiMsgNonConstOnConst = 93,
    kiMsgTypeAsExpression = 94,
    kiMsgRedundantCast = 95,
    kiMsgNativeBase = 96,
    kiMsgMissingTemplate = 97,
    kiMsgOverrideReturnType = 98,
    kiMsgUnreachable = 99,
    kiMsgNotAllPathsReturn = 100,
    kiMsgRebuildLayout = 101,
    kiMsgProcRefUse = 102,
    kiMsgProcRefStatic = 103,
    kiMsgLocalReference = 104,
    kiMsgNewlineInConstant = 105,
    kiMsgMissingAssign = 106,
    kiMsgLastCode = 106
};

// How Set passes its arguments to a code's format.
enum EZslcArgOrder : int32_t
{
    kiArgsFileLineTexts,  // file, line, text1, text2
    kiArgsText1,          // text1
    kiArgsTexts,          // text1, text2
    kiArgsFileTextsLine,  // file, text1, text2, line
    kiArgsOrder           // file, line, text1, text2, text2, text1
};

// The format of a code; the fallback "unknown error" format for a code
// beyond the table.
const char* ZslcMessageFormat(uint32_t p_iCode);
EZslcArgOrder ZslcMessageArgOrder(uint32_t p_iCode);
// The stage's prefix format ("(Parser) %s" ...); null for a stage without.
const char* ZslcStagePrefix(uint32_t p_iStage);
