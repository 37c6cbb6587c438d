/*
 * Checks a table that maps command names either to a native member function or to a script
 * procedure. One test fills it with an entry of each kind, calls the handler on a small target,
 * looks for the procedure by its tag, then replaces, removes and clears entries.
 */
#include "wefa/wefaCommandTable.h"

#include <gtest/gtest.h>

using namespace Weve;

namespace {
class CCmdTestTarget : public CCommandTarget
{
public:
    void Paste() { ++m_iPastes; }
    int32_t m_iPastes = 0;
};

class CCmdTestProcedure : public CCommandProcedure
{
public:
    explicit CCmdTestProcedure(int32_t p_iTag) : m_iTag(p_iTag) {}
    // Carries the tag over, so a copy can be recognised as coming from this object.
    std::unique_ptr<CCommandProcedure> Clone() const override { return std::make_unique<CCmdTestProcedure>(m_iTag); }
    int32_t m_iTag;
};
}  // namespace

TEST(CommandTable, NamesMapToOneHandlerOrProcedure)
{
    CCommandTable xTable;
    CCommandEntry xNative;
    xNative.m_sName = "Paste";
    // The cast turns a member of the derived class into the base handler type, so it may be called
    // only on a CCmdTestTarget.
    xNative.m_fnHandler = static_cast<FCommandHandler>(&CCmdTestTarget::Paste);
    xTable.Set(xNative);
    CCommandEntry xScript;
    xScript.m_sName = "Copy";
    xScript.m_iKind = kiCommandScript;
    xScript.m_pxProcedure = std::make_shared<CCmdTestProcedure>(7);
    xTable.Set(xScript);

    CCmdTestTarget xTarget;
    FCommandHandler fnHandler = xTable.GetHandler("Paste");
    ASSERT_NE(fnHandler, nullptr);
    (xTarget.*fnHandler)();
    EXPECT_EQ(xTarget.m_iPastes, 1);
    EXPECT_EQ(xTable.GetProcedure("Paste"), nullptr);
    EXPECT_EQ(xTable.GetHandler("Copy"), nullptr);
    const auto* pxProc = dynamic_cast<const CCmdTestProcedure*>(xTable.GetProcedure("Copy"));
    ASSERT_NE(pxProc, nullptr);
    // Another object with the same tag.
    EXPECT_NE(pxProc, xScript.m_pxProcedure.get());
    EXPECT_EQ(pxProc->m_iTag, 7);

    // Setting a name again replaces the entry and moves it to the end.
    xNative.m_sName = "Copy";
    // Still holds the Paste handler, so "Copy" changes from script to native.
    xTable.Set(xNative);
    EXPECT_EQ(xTable.NumEntries(), 2);
    EXPECT_EQ(xTable.Find("Copy"), 1);
    EXPECT_EQ(xTable.GetProcedure("Copy"), nullptr);
    EXPECT_TRUE(xTable.Remove("Paste"));
    EXPECT_FALSE(xTable.Remove("Paste"));
    EXPECT_EQ(xTable.Find("Paste"), -1);
    xTable.Clear();
    EXPECT_EQ(xTable.NumEntries(), 0);
}
