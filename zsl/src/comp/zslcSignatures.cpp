/*
 * Maps the signature text of a built-in method, such as "op_Add@int", to a fixed number and back.
 * One constant table serves both ways: Text reads it by index, while Find needs the hash that
 * InitData fills from it. Acquire builds that hash for the first holder and Release frees it with
 * the last, so between those times alone can Find succeed. Rows for string methods hold a method
 * number in place of the text, and RowText fetches the text from the string type's method table.
 * Compile-time checks tie the table's size and order to the ids.
 */
#include "zslcSignatures.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslStringMethods.h"

#include <memory>

namespace {

// A row names its text, or takes it from the string type's method table so
// that the compiler and the runtime cannot drift apart on a string method.
struct CSignatureRow
{
    // The number Find returns and the value stored in the hash. It repeats the row's position, so
    // a row put in the middle means renumbering the rows after it and changes what those ids stand
    // for. A row added at the end leaves the earlier ids alone, but kiNumSignatures has to rise by
    // one with it or the size check stops the build.
    int32_t m_iId;
    // The method name, then "@" and a type for each parameter: "Set@int@bool" has two, "ToInt"
    // none. The owning type is not part of it. Null sends RowText to the string method table; when
    // a text is present it wins and m_iStringMethod is not read.
    const char* m_pkText;
    // The argument for GetStringMethodInfo, or -1 in rows with a text of their own. It is
    // unrelated to the row's id: row 84 holds 8 and row 93 holds 55, so the two must not be
    // swapped when a row is edited. The signature noted beside such a row is for the reader; the
    // text in use comes from the method table.
    int32_t m_iStringMethod;
};

// clang-format off
constexpr CSignatureRow kaxSignatureRows[] = {
    {0, "op_New", -1},
    {1, "op_New@real@real@real@real", -1},
    {2, "op_Negation", -1},
    {3, "ToInt", -1},
    {4, "FromString@string", -1},
    {5, "op_New@int", -1},
    {6, "op_Add@int", -1},
    {7, "op_Sub@int", -1},
    {8, "op_Mul@int", -1},
    {9, "op_Div@int", -1},
    {10, "op_Mod@int", -1},
    {11, "op_Equal@int", -1},
    {12, "op_NotEqual@int", -1},
    {13, "op_Less@int", -1},
    {14, "op_Greater@int", -1},
    {15, "op_LessEqual@int", -1},
    {16, "op_GreaterEqual@int", -1},
    {17, "ToReal", -1},
    {18, "ToBitset", -1},
    {19, "ToChar", -1},
    {20, "ToString", -1},
    {21, "ToString@int", -1},
    {22, "ToString@string", -1},
    {23, "op_Assign@int", -1},
    {24, "op_PostIncr", -1},
    {25, "op_PreIncr", -1},
    {26, "op_PostDecr", -1},
    {27, "op_PreDecr", -1},
    {28, "op_AddAssign@int", -1},
    {29, "op_SubAssign@int", -1},
    {30, "op_MulAssign@int", -1},
    {31, "op_DivAssign@int", -1},
    {32, "op_ModAssign@int", -1},
    {33, "op_New@real", -1},
    {34, "op_Add@real", -1},
    {35, "op_Sub@real", -1},
    {36, "op_Mul@real", -1},
    {37, "op_Div@real", -1},
    {38, "op_Equal@real", -1},
    {39, "op_NotEqual@real", -1},
    {40, "op_Less@real", -1},
    {41, "op_Greater@real", -1},
    {42, "op_LessEqual@real", -1},
    {43, "op_GreaterEqual@real", -1},
    {44, "op_Assign@real", -1},
    {45, "op_AddAssign@real", -1},
    {46, "op_SubAssign@real", -1},
    {47, "op_MulAssign@real", -1},
    {48, "op_DivAssign@real", -1},
    {49, "op_New@bool", -1},
    {50, "op_LogicalNot", -1},
    {51, "op_LogicalOr@bool", -1},
    {52, "op_LogicalAnd@bool", -1},
    {53, "op_Equal@bool", -1},
    {54, "op_NotEqual@bool", -1},
    {55, "op_Assign@bool", -1},
    {56, "op_New@bitset", -1},
    {57, "op_Complement", -1},
    {58, "op_BitAnd@bitset", -1},
    {59, "op_BitExclOr@bitset", -1},
    {60, "op_BitInclOr@bitset", -1},
    {61, "op_ShiftLeft@int", -1},
    {62, "op_ShiftRight@int", -1},
    {63, "op_Equal@bitset", -1},
    {64, "op_NotEqual@bitset", -1},
    {65, "op_Assign@bitset", -1},
    {66, "op_LeftShiftAssign@int", -1},
    {67, "op_RightShiftAssign@int", -1},
    {68, "op_BitAndAssign@bitset", -1},
    {69, "op_BitExclOrAssign@bitset", -1},
    {70, "op_BitInclOrAssign@bitset", -1},
    {71, "Set@int@bool", -1},
    {72, "Get@int", -1},
    {73, "op_New@char", -1},
    {74, "op_Add@char", -1},
    {75, "op_Add@string", -1},
    {76, "op_Equal@char", -1},
    {77, "op_NotEqual@char", -1},
    {78, "op_Less@char", -1},
    {79, "op_Greater@char", -1},
    {80, "op_LessEqual@char", -1},
    {81, "op_GreaterEqual@char", -1},
    {82, "op_Assign@char", -1},
    {83, "op_New@string", -1},
    {84, nullptr, 8},  // op_Sub@string
    {85, nullptr, 9},  // op_Sub@char
    {86, nullptr, 12},  // op_Equal@string
    {87, nullptr, 14},  // op_NotEqual@string
    {88, nullptr, 16},  // op_Less@string
    {89, nullptr, 17},  // op_Greater@string
    {90, nullptr, 18},  // op_LessEqual@string
    {91, nullptr, 19},  // op_GreaterEqual@string
    {92, nullptr, 20},  // Empty
    {93, nullptr, 55},  // MakeUpper
    {94, nullptr, 56},  // MakeLower
    {95, nullptr, 21},  // IsEmpty
    {96, nullptr, 22},  // GetAt@int
    {97, nullptr, 23},  // SetAt@int@char
    {98, nullptr, 24},  // GetLength
    {99, nullptr, 25},  // Compare@string
    {100, nullptr, 26},  // Compare@string@int
    {101, nullptr, 27},  // CompareNoCase@string
    {102, nullptr, 28},  // CompareNoCase@string@int
    {103, nullptr, 29},  // Mid@int
    {104, nullptr, 30},  // Mid@int@int
    {105, nullptr, 31},  // Left@int
    {106, nullptr, 32},  // Right@int
    {107, nullptr, 33},  // SpanIncluding@string
    {108, nullptr, 34},  // SpanExcluding@string
    {109, nullptr, 35},  // TrimLeft
    {110, nullptr, 36},  // TrimLeft@char
    {111, nullptr, 37},  // TrimLeft@string
    {112, nullptr, 38},  // TrimRight
    {113, nullptr, 39},  // TrimRight@char
    {114, nullptr, 40},  // TrimRight@string
    {115, nullptr, 41},  // Find@char
    {116, nullptr, 43},  // Find@char@int
    {117, nullptr, 46},  // Find@string
    {118, nullptr, 47},  // Find@string@int
    {119, nullptr, 42},  // FindRev@char
    {120, nullptr, 44},  // FindOneOf@string
    {121, nullptr, 45},  // FindOneOf@string@int
    {122, nullptr, 48},  // Replace@char@char
    {123, nullptr, 49},  // Replace@string@string
    {124, nullptr, 50},  // Remove@char
    {125, nullptr, 51},  // Insert@int@char
    {126, nullptr, 52},  // Insert@int@string
    {127, nullptr, 53},  // Delete@int
    {128, nullptr, 54},  // Delete@int@int
    {129, nullptr, 2},  // op_Assign@string
    {130, nullptr, 4},  // op_AddAssign@string
    {131, nullptr, 5},  // op_AddAssign@char
    {132, nullptr, 10},  // op_SubAssign@string
    {133, nullptr, 11},  // op_SubAssign@char
    {134, nullptr, 59},  // Split@array@string@bool
    {135, "op_New@real@real", -1},
    {136, "op_New@vec2", -1},
    {137, "op_Add@vec2", -1},
    {138, "op_Sub@vec2", -1},
    {139, "op_Equal@vec2", -1},
    {140, "op_NotEqual@vec2", -1},
    {141, "op_Less@vec2", -1},
    {142, "op_Greater@vec2", -1},
    {143, "op_LessEqual@vec2", -1},
    {144, "op_GreaterEqual@vec2", -1},
    {145, "op_Mul@vec2", -1},
    {146, "Clear", -1},
    {147, "GetX", -1},
    {148, "GetY", -1},
    {149, "SetX@real", -1},
    {150, "SetY@real", -1},
    {151, "ToBool", -1},
    {152, "Abs", -1},
    {153, "AbsSquare", -1},
    {154, "AbsM", -1},
    {155, "AbsF", -1},
    {156, "GetNormalized", -1},
    {157, "GetRot@real", -1},
    {158, "Normalize", -1},
    {159, "Rot@real", -1},
    {160, "AngBetween@vec2", -1},
    {161, "AngleX", -1},
    {162, "AngleY", -1},
    {163, "op_Assign@vec2", -1},
    {164, "op_AddAssign@vec2", -1},
    {165, "op_SubAssign@vec2", -1},
    {166, "op_New@real@real@real", -1},
    {167, "op_New@vec3", -1},
    {168, "op_Add@vec3", -1},
    {169, "op_Sub@vec3", -1},
    {170, "op_Equal@vec3", -1},
    {171, "op_Less@vec3", -1},
    {172, "op_Greater@vec3", -1},
    {173, "op_LessEqual@vec3", -1},
    {174, "op_GreaterEqual@vec3", -1},
    {175, "op_NotEqual@vec3", -1},
    {176, "op_Mul@vec3", -1},
    {177, "op_BitExclOr@vec3", -1},
    {178, "GetZ", -1},
    {179, "SetZ@real", -1},
    {180, "SetXYZ@real@real@real", -1},
    {181, "Abs2", -1},
    {182, "Abs2S", -1},
    {183, "Abs2Cone@real", -1},
    {184, "Abs2ConeS@real", -1},
    {185, "Abs3M", -1},
    {186, "Abs2F", -1},
    {187, "GetRotX@real", -1},
    {188, "GetRotY@real", -1},
    {189, "GetRotZ@real", -1},
    {190, "RotX@real", -1},
    {191, "RotY@real", -1},
    {192, "RotZ@real", -1},
    {193, "AngBetween@vec3", -1},
    {194, "AngBetweenXY@vec3", -1},
    {195, "AngBetweenXZ@vec3", -1},
    {196, "AngBetweenYZ@vec3", -1},
    {197, "AngleXY", -1},
    {198, "AngleXZ", -1},
    {199, "AngleYZ", -1},
    {200, "op_Assign@vec3", -1},
    {201, "op_AddAssign@vec3", -1},
    {202, "op_SubAssign@vec3", -1},
    {203, "RotAngleAxis@vec3@real", -1},
    {204, "CreateFromString@string", -1},
    {205, "op_New@vec4", -1},
    {206, "op_Add@vec4", -1},
    {207, "op_Sub@vec4", -1},
    {208, "op_Equal@vec4", -1},
    {209, "op_Less@vec4", -1},
    {210, "op_Greater@vec4", -1},
    {211, "op_LessEqual@vec4", -1},
    {212, "op_GreaterEqual@vec4", -1},
    {213, "op_NotEqual@vec4", -1},
    {214, "op_Mul@vec4", -1},
    {215, "GetW", -1},
    {216, "SetW@real", -1},
    {217, "op_Assign@vec4", -1},
    {218, "op_AddAssign@vec4", -1},
    {219, "op_SubAssign@vec4", -1},
    {220, "op_New@mat2", -1},
    {221, "op_Add@mat2", -1},
    {222, "op_Mul@mat2", -1},
    {223, "op_Equal@mat2", -1},
    {224, "op_NotEqual@mat2", -1},
    {225, "op_Assign@mat2", -1},
    {226, "op_MulAssign@mat2", -1},
    {227, "op_AddAssign@mat2", -1},
    {228, "op_New@real@real@real@real@real@real@real@real@real", -1},
    {229, "op_New@mat3", -1},
    {230, "op_Add@mat3", -1},
    {231, "op_Mul@mat3", -1},
    {232, "op_BitExclOr@vec2", -1},
    {233, "op_Equal@mat3", -1},
    {234, "op_NotEqual@mat3", -1},
    {235, "Get@int@int", -1},
    {236, "Set@int@int@real", -1},
    {237, "Det", -1},
    {238, "Inv@mat3", -1},
    {239, "Invert", -1},
    {240, "SetZero", -1},
    {241, "SetIdentity", -1},
    {242, "SetTranslation@real@real", -1},
    {243, "SetScale@real@real", -1},
    {244, "SetScale@real", -1},
    {245, "SetRotation@real", -1},
    {246, "op_Assign@mat3", -1},
    {247, "op_MulAssign@mat3", -1},
    {248, "op_AddAssign@mat3", -1},
    {249, "op_New@real@real@real@real@real@real@real@real@real@real@real@real@real@real@real@real", -1},
    {250, "op_New@mat4", -1},
    {251, "op_Add@mat4", -1},
    {252, "op_Mul@mat4", -1},
    {253, "op_Equal@mat4", -1},
    {254, "op_NotEqual@mat4", -1},
    {255, "MultiplyQ@mat4", -1},
    {256, "MultiplyQR@mat4", -1},
    {257, "ViewTrans@vec3@vec3", -1},
    {258, "VecMult@vec3@vec3", -1},
    {259, "VecMultDX@vec3@real", -1},
    {260, "Inv@mat4", -1},
    {261, "SetTranslation@real@real@real", -1},
    {262, "SetScale@real@real@real", -1},
    {263, "SetRotationX@real", -1},
    {264, "SetRotationY@real", -1},
    {265, "SetRotationZ@real", -1},
    {266, "TranslateQ@real@real@real", -1},
    {267, "FromRotVec@vec3", -1},
    {268, "ScaleQ@real", -1},
    {269, "GetRotVec", -1},
    {270, "op_Assign@mat4", -1},
    {271, "op_MulAssign@mat4", -1},
    {272, "op_AddAssign@mat4", -1},
    {273, "op_New@int@int@int@int", -1},
    {274, "op_New@point@point", -1},
    {275, "op_New@rect", -1},
    {276, "op_Assign@rect", -1},
    {277, "op_Equal@rect", -1},
    {278, "op_NotEqual@rect", -1},
    {279, "op_Add@point", -1},
    {280, "op_AddAssign@point", -1},
    {281, "op_Sub@point", -1},
    {282, "op_SubAssign@point", -1},
    {283, "Bounding@rect", -1},
    {284, "GetHeight", -1},
    {285, "GetWidth", -1},
    {286, "Hit@point", -1},
    {287, "Clip@rect", -1},
    {288, "GetLeft", -1},
    {289, "GetRight", -1},
    {290, "GetTop", -1},
    {291, "GetBottom", -1},
    {292, "SetLeft@int", -1},
    {293, "SetRight@int", -1},
    {294, "SetTop@int", -1},
    {295, "SetBottom@int", -1},
    {296, "op_New@int@int", -1},
    {297, "op_Assign@point", -1},
    {298, "op_Equal@point", -1},
    {299, "op_NotEqual@point", -1},
    {300, "SetX@int", -1},
    {301, "SetY@int", -1},
    {302, "op_New@color", -1},
    {303, "op_Assign@color", -1},
    {304, "op_Equal@color", -1},
    {305, "op_NotEqual@color", -1},
    {306, "op_Add@color", -1},
    {307, "op_AddAssign@color", -1},
    {308, "op_Sub@color", -1},
    {309, "op_SubAssign@color", -1},
    {310, "op_Mul@color", -1},
    {311, "op_MulAssign@color", -1},
    {312, "GetRed", -1},
    {313, "GetGreen", -1},
    {314, "GetBlue", -1},
    {315, "GetAlpha", -1},
    {316, "SetRed@int", -1},
    {317, "SetGreen@int", -1},
    {318, "SetBlue@int", -1},
    {319, "SetAlpha@int", -1},
    {320, "op_Equal@procref", -1},
    {321, "op_NotEqual@procref", -1},
    {322, "IsNull", -1},
};
// clang-format on

static_assert(sizeof(kaxSignatureRows) / sizeof(kaxSignatureRows[0]) == CMSignatureHash::kiNumSignatures);

// Text() reads a row by its id.
constexpr bool IdsAreRowNumbers()
{
    // The bound is kiNumSignatures and not the array's own size, which works because the assertion
    // above has already shown the two to be equal.
    for (int32_t i = 0; i < CMSignatureHash::kiNumSignatures; ++i) {
        if (kaxSignatureRows[i].m_iId != i) {
            return false;
        }
    }
    return true;
}
// Evaluated while compiling, so a misplaced row, say id 84 at index 83, stops the build instead of
// making Text answer with the wrong signature at run time.
static_assert(IdsAreRowNumbers());

// Null while nobody holds the table. Find only reads it and does not build it, so a holder has to
// exist before the first lookup.
std::unique_ptr<YStrIntHash> g_pxTable;
// The Acquire calls not yet matched by a Release. It does not fall below 0, because Release
// returns early there.
int32_t g_iSignatureHolders = 0;
// Counts the runs of InitData over the life of the process, not the tables in existence: Release
// leaves it as it is.
int32_t g_iInitRuns = 0;

// The result may be null, when the string method table has no entry for the number or the entry
// has no text. Both users cope with that: InitData leaves the row out and Text passes the null on.
const char* RowText(const CSignatureRow& p_krRow)
{
    // Row 6 returns "op_Add@int" here, while row 84 has no text and goes on to look up string
    // method 8.
    if (p_krRow.m_pkText != nullptr) {
        return p_krRow.m_pkText;
    }
    const CBuiltinMethodInfo* pkInfo = GetStringMethodInfo(p_krRow.m_iStringMethod);
    return pkInfo != nullptr ? pkInfo->m_pkSignature : nullptr;
}

}  // namespace

// Fills whichever table it is given and does not empty it first. The holder count is untouched, so
// a direct call neither creates nor keeps the shared table that Find reads.
void CMSignatureHash::InitData(YStrIntHash& p_rxTable)
{
    // Tested before the count goes up, so the first run is silent and each later one logs. A
    // rebuild counts as well: Acquire, Release, Acquire logs the warning once, although the first
    // table is gone by then. The run carries on after the warning and fills the table.
    if (g_iInitRuns > 0) {
        YLogHook::LogText("Zsl", kiLogWarn, "CMSignatureHash: Performance Warning: InitData() was called twice!\n");
    }
    ++g_iInitRuns;
    for (const CSignatureRow& rkRow : kaxSignatureRows) {
        const char* pkText = RowText(rkRow);
        // A row without text gets no key, so Find cannot lead to its id, but the row keeps its
        // place and the ids after it stay valid.
        if (pkText != nullptr) {
            // Text is the key and the id the value, the reverse of what Text() does. The two undo
            // each other only as long as no two rows share a text, since both would then claim the
            // same key.
            p_rxTable.Set(YStr(pkText), rkRow.m_iId);
        }
    }
}

void CMSignatureHash::Acquire()
{
    // Only the first holder pays for the build; later ones just raise the count. Two Acquire calls
    // need two Release calls: after the first the count is 1 and the table stays.
    if (!g_pxTable) {
        g_pxTable = std::make_unique<YStrIntHash>();
        InitData(*g_pxTable);
    }
    ++g_iSignatureHolders;
}

void CMSignatureHash::Release()
{
    // A surplus Release is ignored. Without this test the count would drop to -1, the next Acquire
    // would bring it only to 0, and the Release after that would step to -1 again without ever
    // freeing the table.
    if (g_iSignatureHolders <= 0) {
        return;
    }
    if (--g_iSignatureHolders == 0) {
        // Leaves the pointer null, which is what the next Acquire takes as the sign to build the
        // table anew.
        g_pxTable.reset();
    }
}

int32_t CMSignatureHash::Find(const YStr& p_krSignature)
{
    int32_t iId = -1;
    // The null test has to come first, as there is no table to ask without a holder. The parameter
    // types are part of the key: "ToString" gives 20 and "ToString@int" gives 21. A result of -1
    // means either an unknown text or no table, and NumHolders can tell the two apart.
    if (!g_pxTable || !g_pxTable->Find(p_krSignature, iId)) {
        // Returns -1 itself and not iId, so the answer does not depend on what a failed lookup
        // leaves in iId.
        return -1;
    }
    return iId;
}

const char* CMSignatureHash::Text(int32_t p_iId)
{
    // Valid ids run from 0 to kiNumSignatures - 1, which is 322. The -1 of a failed Find may be
    // passed straight in and gives null.
    if (p_iId < 0 || p_iId >= kiNumSignatures) {
        return nullptr;
    }
    // Indexing works because id and row number are the same. It reads the constant table and not
    // the hash, so it needs no Acquire.
    return RowText(kaxSignatureRows[p_iId]);
}

int32_t CMSignatureHash::NumHolders()
{
    return g_iSignatureHolders;
}

int32_t CMSignatureHash::NumInitRuns()
{
    // Unlike the holder count this never falls. From a fresh start, two Acquire calls in a row
    // leave 2 holders and 1 run, while Acquire, Release, Acquire leaves 1 holder and 2 runs.
    return g_iInitRuns;
}
