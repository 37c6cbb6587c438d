/*
 * Holds one facial expression code and translates between codes and names. The name table serves
 * both directions: NameOf indexes it and CodeOf searches it, and each falls back to the normal
 * expression for anything not in it. The property row works on names, and setting an expression
 * informs the actor and marks the sequence dirty.
 */
#include "clnSeq/clnItemFaceExpr.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"

namespace {

// Codes 0..8 in order.
constexpr const char* kapkFaceExprNames[] = {"Happy",     "Sad",       "Angry",     "Amazed",   "FaceExpr1",
                                             "FaceExpr2", "FaceExpr3", "FaceExpr4", "FaceExpr5"};
// Derived from the array, so both lookups follow when a name is added. The archive stores the
// code, which is the index, so reordering the names would change what saved items mean.
constexpr int32_t kiFaceExprCount = static_cast<int32_t>(sizeof kapkFaceExprNames / sizeof kapkFaceExprNames[0]);

// clang-format off
constexpr SeqItemWindowDesc kxFaceExprWindow = {"FaceExpr", "FaceExpr", 0xff4ca448, 0xff52da4b, true, 20, 6, false};
// clang-format on

}  // namespace

CItemFaceExpr::CItemFaceExpr()
{
    SetLength(kfDefaultLength, false);
}

const SeqItemWindowDesc& CItemFaceExpr::WindowDesc()
{
    return kxFaceExprWindow;
}

const SeqItemWindowDesc& CItemFaceExpr::GetWindowDesc() const
{
    return WindowDesc();
}

const char* CItemFaceExpr::NameOf(int32_t p_iCode)
{
    // Code 2 gives "Angry", while -1 and 9 both lie outside the table and give "Normal".
    return p_iCode >= 0 && p_iCode < kiFaceExprCount ? kapkFaceExprNames[p_iCode] : "Normal";
}

int32_t CItemFaceExpr::CodeOf(const YStr& p_krName)
{
    for (int32_t i = 0; i < kiFaceExprCount; ++i) {
        if (p_krName == YStr(kapkFaceExprNames[i])) {
            return i;
        }
    }
    return kiNormal;
}

void CItemFaceExpr::SetExpression(int32_t p_iCode)
{
    // Stored before the actor is told, so that the actor finds the new code when it looks at the
    // item.
    m_iExpression = p_iCode;
    if (GetActor() != nullptr) {
        GetActor()->OnItemChanged(*this);
    }
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

void CItemFaceExpr::DoYArc(YArc& p_rxArc)
{
    CSeqItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_iExpression);
}

std::unique_ptr<CItemPropCtrl> CItemFaceExpr::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlFaceExpr>(p_pxWindow, *this);
}

PropRowDesc CItemPropCtrlFaceExpr::GetKindRow(int32_t p_iRow)
{
    PropRowDesc xRow;
    if (p_iRow == 0) {
        xRow.m_sLabel = "type";
        // The order here differs from the code order, which works because the choice comes back as
        // text and goes through CodeOf. "Normal" is not in the name table, so it ends up as
        // kiNormal.
        xRow.m_sChoices = "Normal\tAmazed\tAngry\tHappy\tSad\tFaceExpr1\tFaceExpr2\tFaceExpr3\tFaceExpr4\tFaceExpr5";
        xRow.m_sValue = CItemFaceExpr::NameOf(m_rxFace.GetExpression());
    }
    return xRow;
}

bool CItemPropCtrlFaceExpr::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    if (p_iRow == 0) {
        m_rxFace.SetExpression(CItemFaceExpr::CodeOf(p_krText));
    }
    return false;
}
