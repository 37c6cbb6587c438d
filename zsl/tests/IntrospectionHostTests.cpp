// The dump text of introspection nodes through the program's host: nested
// continuation lines one tab deeper, pointer nodes without their children,
// one lock at a time and every visited node unlocked afterwards.
#include "zsl/zslIntrospectionHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Compares the text the shared host returns for small hand-built trees with the exact expected
// string. Each fake node keeps its own count of Lock and Unlock calls, so a test can tell whether
// the host holds it once, more often or not at all. Both tests use the one host from Get(), so a
// LockTree that succeeds is matched by an UnlockTree before the nodes leave the stack.
class CHostTestNode : public CIntrospectionNode
{
public:
    // A null value makes HasValue() false, while GetValueText() still returns an empty string.
    CHostTestNode(const char* p_pkName, const char* p_pkValue, bool p_bPointer = false)
        : m_sName(p_pkName),
          m_sValue(p_pkValue != nullptr ? p_pkValue : ""),
          m_bHasValue(p_pkValue != nullptr),
          m_bPointer(p_bPointer)
    {
    }
    CIntrospectionNode* GetChild(int32_t p_iIndex) override
    {
        return p_iIndex >= 0 && p_iIndex < NumChildren() ? m_vpxChildren[p_iIndex] : nullptr;
    }
    YStr GetName() const override { return m_sName; }
    bool HasValue() const override { return m_bHasValue; }
    YStr GetValueText() const override { return m_sValue; }
    int32_t NumChildren() const override { return static_cast<int32_t>(m_vpxChildren.size()); }
    YStr GetChildName(int32_t p_iIndex) const override { return YStr::Create("c%i", static_cast<int>(p_iIndex)); }
    void Lock() override { ++m_iLocks; }
    void Unlock() override { --m_iLocks; }
    bool IsPointer() const override { return m_bPointer; }

    // Plain pointers, not owned: a node may hang under two parents or under itself.
    std::vector<CIntrospectionNode*> m_vpxChildren;
    // Net count: 0 after UnlockTree means that every Lock had its Unlock.
    int32_t m_iLocks = 0;

private:
    YStr m_sName;
    YStr m_sValue;
    bool m_bHasValue;
    bool m_bPointer;
};

}  // namespace

TEST(IntrospectionHost, NestedDumpIndentsContinuationLines)
{
    CHostTestNode xLeafA("LeafA", "1");
    CHostTestNode xLeafB("LeafB", "2");
    CHostTestNode xMid1("Mid1", "m1");
    CHostTestNode xMid2("Mid2", nullptr);
    xMid1.m_vpxChildren = {&xLeafA, &xLeafB};
    xMid2.m_vpxChildren = {&xLeafA};
    CHostTestNode xRoot("Root", "r");
    xRoot.m_vpxChildren = {&xMid1, &xMid2};

    CIntrospectionHost& rxHost = CIntrospectionHost::Get();
    ASSERT_TRUE(rxHost.LockTree());
    EXPECT_FALSE(rxHost.LockTree());
    const YStr sText = rxHost.GetDumpText(xRoot);
    EXPECT_EQ(xMid1.m_iLocks, 1);
    EXPECT_EQ(xLeafA.m_iLocks, 1);  // visited twice, locked once
    // The four distinct nodes below xRoot: Mid1, Mid2, LeafA and LeafB.
    EXPECT_EQ(rxHost.NumLocked(), 4);
    rxHost.UnlockTree();
    EXPECT_EQ(xMid1.m_iLocks, 0);
    EXPECT_EQ(xLeafA.m_iLocks, 0);
    EXPECT_EQ(rxHost.NumLocked(), 0);
    // A node with children puts its value on a line of its own, a leaf keeps it after the name,
    // and Mid2, with no value, goes straight on to its child.
    EXPECT_STREQ(sText.c_str(), "Root: \nr\n"
                                "0: c0: Mid1: \n\tm1\n\t0: c0: LeafA: 1\n\t1: c1: LeafB: 2\n"
                                "1: c1: Mid2: \n\t0: c0: LeafA: 1");
}

TEST(IntrospectionHost, PointerNodesStopAndDepthIsBounded)
{
    CHostTestNode xChild("Child", "1");
    CHostTestNode xPointer("Ptr", "p", true);
    xPointer.m_vpxChildren = {&xChild};
    CIntrospectionHost& rxHost = CIntrospectionHost::Get();
    EXPECT_STREQ(rxHost.GetDumpText(xPointer).c_str(), "Ptr: ppointer");
    EXPECT_EQ(xChild.m_iLocks, 0);

    // A node that is its own child would recurse for ever.
    CHostTestNode xLoop("Loop", nullptr);
    xLoop.m_vpxChildren = {&xLoop};
    ASSERT_TRUE(rxHost.LockTree());
    const YStr sText = rxHost.GetDumpText(xLoop);
    rxHost.UnlockTree();
    EXPECT_EQ(xLoop.m_iLocks, 0);
    // Starts at 1 because a text with n line breaks has n + 1 lines.
    int32_t iLines = 1;
    for (const char* pkAt = sText.c_str(); *pkAt != '\0'; ++pkAt) {
        iLines += *pkAt == '\n' ? 1 : 0;
    }
    // A header line per level and the empty last one.
    EXPECT_EQ(iLines, CIntrospectionHost::kiMaxDumpDepth + 2);
}
