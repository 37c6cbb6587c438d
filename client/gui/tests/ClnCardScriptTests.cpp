// A script class deriving from the card, through a test batch that makes
// the card a script class: its own OnClick runs with the modifier bits.
#include "../../../Wefa/tests/ScriptWindowSupport.h"
#include "ClnCardTestBind.zslbind.h"
#include "clnGui/clnCard.h"
#include "wefa/wefaWindowMsg.h"

using cln::CCard;
namespace UIMsg = Weve::UIMsg;

// Builds the native side of a script instance: the CCard made here is tied to p_pxSelf, the
// instance it is built for.
CCard* ZslNative_CCard_constructor(CClassInstance* p_pxSelf)
{
    return Weve::NewScriptWindow<CCard>(p_pxSelf);
}

namespace {

// OnClick writes the bits it receives into the tooltip as decimal text, which gives the C++ side
// something to read back after each press.
const char* const kpkCardClass = R"(
class CMyCard inherit CCard
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnClick(bitset p_dwMods)
        SetAttrib("tooltip", p_dwMods.ToInt().ToString());
        return true;
    endproc
endclass
)";

class CardScript : public wefatest::CScriptWindowTest
{
protected:
    void SetUp() override
    {
        CScriptWindowTest::SetUp();
        // Registration comes before Compile because the script class inherits CCard, and after the
        // base SetUp because it uses m_xSystem.
        ASSERT_TRUE(ZslRegister_ClnCardTestBind(m_xSystem.GetProcess()));
        ASSERT_EQ(Compile(kpkCardClass), "");
    }
};

}  // namespace

TEST_F(CardScript, ADerivedClassOnClickGetsTheModifierBits)
{
    auto* pxCard = dynamic_cast<CCard*>(MakeScriptWindow("CMyCard"));
    ASSERT_NE(pxCard, nullptr);
    // The test binds nothing itself, so a bound reference here comes from the class's own OnClick.
    ASSERT_TRUE(pxCard->m_xOnClick.IsBound());
    const uint8_t kiShift = Weve::kiModShift;
    const struct
    {
        int32_t m_iMods;
        const char* m_pkSeen;
    } axCases[] = {
        {kiShift, "1"},
        {kiShift | Weve::kiModControl | Weve::kiModAlt, "7"},
        {0, "0"},
    };
    for (const auto& krCase : axCases) {
        pxCard->DispatchMessage(Weve::WefaMakeMessage(UIMsg::sMLDown, 0, krCase.m_iMods));
        // Shift alone gives 1, and all three modifiers together give 7. The last case expects "0",
        // so a tooltip left over from the case before would fail.
        EXPECT_STREQ(pxCard->GetToolTipText().c_str(), krCase.m_pkSeen) << krCase.m_iMods;
        pxCard->DispatchMessage(Weve::WefaMakeMessage(UIMsg::sMLUp, 0, 0));
    }
    EXPECT_EQ(m_iScriptErrors, 0);
}
