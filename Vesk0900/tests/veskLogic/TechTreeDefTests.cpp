/*
 * Checks how a tech tree definition switches filters on and off, tells its owner, and travels
 * through archives. The fixture loads three filters into the CTechTreeMgr singleton, which must
 * happen first because names and indices are resolved against that table. A definition is then
 * seen from two sides: the order of its active filters, and the index lists of what was enabled
 * and disabled. Archive tests go through Written and ReadInto, or build the bytes by hand to play
 * damaged input. Log lines are captured so that refusals can be checked as well.
 */
#include "veskLogic/veskTechTreeDef.h"
#include "veskLogic/veskTechTreeMgr.h"

#include "VeskTestSupport.h"
#include "testing/tlLogCapture.h"
#include "testing/tlByteStream.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using Vesk::CTechTree;
using Vesk::CTechTreeDef;
using Vesk::CTechTreeMgr;

namespace {

namespace fs = std::filesystem;

using vesktest::Str;

class CCountingOwner : public Vesk::CTechTreeListener
{
public:
    void OnTechTreeDefChanged() override { ++m_iChanges; }
    int m_iChanges = 0;
};

// Filters A, B, C (indices 0, 1, 2) on a start tree with U/X = 1.
const char* const kpkFilters = "Root {\n"
                               " StartTT { U { X = 1 } }\n"
                               " Filters {\n"
                               "  A { priority = 0 Modificators { m { op = add path = U/X value = 1 } } }\n"
                               "  B { priority = 0 Modificators { m { op = add path = U/Y value = 1 } } }\n"
                               "  C { priority = 0 Modificators { m { op = add path = U/Gone value = 1 } } }\n"
                               " }\n"
                               "}\n";

const char* const kpkA = "/Filters/A";
const char* const kpkB = "/Filters/B";
const char* const kpkC = "/Filters/C";

// Copies the value in the machine's own byte order.
void AppendInt(std::vector<uint8_t>& po_rviBytes, int32_t p_iValue)
{
    uint8_t viRaw[4];
    std::memcpy(viRaw, &p_iValue, 4);
    po_rviBytes.insert(po_rviBytes.end(), viRaw, viRaw + 4);
}

// The stored length counts the closing zero: "/Filters/B" has 10 characters, so 11 is written,
// followed by 11 bytes.
void AppendName(std::vector<uint8_t>& po_rviBytes, const char* p_pkName)
{
    const int32_t iLen = static_cast<int32_t>(std::strlen(p_pkName));
    AppendInt(po_rviBytes, iLen + 1);
    po_rviBytes.insert(po_rviBytes.end(), p_pkName, p_pkName + iLen + 1);
}

std::vector<int32_t> ToVector(const DynArray<int32_t>& p_krviList)
{
    return std::vector<int32_t>(p_krviList.begin(), p_krviList.end());
}

class TechTreeDefTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_xDir.Write("filters.ttree", kpkFilters));
        ASSERT_EQ(1, CTechTreeMgr::Get().Load(m_xDir.Path().generic_string().c_str()));
        ASSERT_EQ(3, CTechTreeMgr::Get().NumFilters());
        // Only m_xDef reports to m_xOwner; definitions made inside a test have no owner unless the
        // test sets one.
        m_xDef.SetOwner(&m_xOwner);
    }

    // The manager is a singleton, so dropping it here keeps one test's filter table from reaching
    // the next.
    void TearDown() override { CTechTreeMgr::Destroy(); }

    std::vector<std::string> ActiveNames(const CTechTreeDef& p_krDef) const
    {
        std::vector<std::string> vsNames;
        for (int32_t i = 0; i < p_krDef.NumEntries(); ++i) {
            vsNames.push_back(Str(p_krDef.GetFilter(i)));
        }
        return vsNames;
    }

    // Takes the archive method as a pointer, so the index form and the name form share one helper.
    // The archive is closed before the bytes are taken.
    static std::vector<uint8_t> Written(void (CTechTreeDef::*p_pfForm)(YArc&), CTechTreeDef& p_rxDef)
    {
        tltest::ByteStream xStream;
        YArc xArc;
        xArc.OpenWrite(&xStream);
        (p_rxDef.*p_pfForm)(xArc);
        xArc.Close();
        return xStream.m_viBytes;
    }

    // Reads the bytes into the definition; whether the archive stayed open.
    static bool ReadInto(void (CTechTreeDef::*p_pfForm)(YArc&), CTechTreeDef& p_rxDef, std::vector<uint8_t> p_viBytes)
    {
        tltest::ByteStream xStream(std::move(p_viBytes));
        YArc xArc;
        xArc.OpenRead(&xStream);
        (p_rxDef.*p_pfForm)(xArc);
        // A definition that finds its input damaged or cut short leaves the archive closed, so
        // false here stands for a failed read.
        return xArc.IsOpen();
    }

    vesktest::CTempDir m_xDir{"ttreedef_"};
    CCountingOwner m_xOwner;
    // Declared after m_xOwner and so destroyed before it, which keeps the owner pointer valid for
    // the definition's whole life.
    CTechTreeDef m_xDef;
    tltest::CLogCapture m_xLog;
};

}  // namespace

TEST_F(TechTreeDefTest, EachChangeReachesTheOwnerOnce)
{
    m_xDef.EnableFilter(kpkA);
    // Enabling an active filter again changes nothing, so the owner hears of it once.
    m_xDef.EnableFilter(kpkA);
    EXPECT_EQ(1, m_xOwner.m_iChanges);
    EXPECT_EQ(1, m_xDef.NumEntries());

    m_xDef.DisableFilter(kpkB);  // never enabled
    EXPECT_EQ(1, m_xOwner.m_iChanges);
    m_xDef.EnableFilter("/Filters/Nope");
    EXPECT_EQ(1, m_xOwner.m_iChanges);

    m_xDef.DisableFilter(kpkA);
    EXPECT_EQ(2, m_xOwner.m_iChanges);
    // No filter is active by now, and ClearFilters still notifies.
    m_xDef.ClearFilters();
    EXPECT_EQ(3, m_xOwner.m_iChanges);
    m_xDef.AddFilter(CTechTreeDef());  // notifies even when nothing is added
    EXPECT_EQ(4, m_xOwner.m_iChanges);
}

TEST_F(TechTreeDefTest, DisablingMovesTheLastActiveFilterIntoItsPlace)
{
    for (const char* pkName : {kpkA, kpkB, kpkC}) {
        m_xDef.EnableFilter(pkName);
    }
    m_xDef.DisableFilter(kpkA);
    // The active order A, B, C becomes C, B, as C fills the gap. The enabled index list instead
    // keeps its order and just loses 0.
    EXPECT_EQ((std::vector<std::string>{kpkC, kpkB}), ActiveNames(m_xDef));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), ToVector(m_xDef.GetEnabled()));
    EXPECT_EQ((std::vector<int32_t>{0}), ToVector(m_xDef.GetDisabled()));
    // The name is found without its leading slash as well.
    EXPECT_TRUE(m_xDef.HasFilter("Filters/B"));
    EXPECT_FALSE(m_xDef.HasFilter(kpkA));
    // Two filters are active, so 2 is just past the end; indices outside the range give an empty
    // name.
    EXPECT_EQ("", Str(m_xDef.GetFilter(2)));
    EXPECT_EQ("", Str(m_xDef.GetFilter(-1)));
}

TEST_F(TechTreeDefTest, ClearAndAddFilterTradeBetweenTheLists)
{
    m_xDef.EnableFilter(kpkA);
    m_xDef.EnableFilter(kpkB);
    m_xDef.ClearFilters();
    EXPECT_EQ(0, m_xDef.NumEntries());
    EXPECT_EQ(0, m_xDef.GetEnabled().NumEntries());
    // Clearing does not forget the filters: both move from the enabled list to the disabled one.
    EXPECT_EQ((std::vector<int32_t>{0, 1}), ToVector(m_xDef.GetDisabled()));

    CTechTreeDef xSource;
    xSource.EnableFilter(kpkC);
    xSource.EnableFilter(kpkA);
    m_xDef.AddFilter(xSource);
    // The source's order, C then A, is taken over. A also leaves the disabled list, so only B's
    // index 1 remains there.
    EXPECT_EQ((std::vector<std::string>{kpkC, kpkA}), ActiveNames(m_xDef));
    EXPECT_EQ((std::vector<int32_t>{1}), ToVector(m_xDef.GetDisabled()));
    // Adding a definition to itself must neither double its entries nor trip over the list being
    // read; both filters are already active.
    m_xDef.AddFilter(m_xDef);
    EXPECT_EQ(2, m_xDef.NumEntries());
}

TEST_F(TechTreeDefTest, ChangeDescriptionListsEachSwitchedFilterOnceWithItsLastSwitch)
{
    m_xDef.EnableFilter(kpkA);
    m_xDef.DisableFilter(kpkA);
    m_xDef.EnableFilter(kpkA);
    m_xDef.EnableFilter(kpkB);
    m_xDef.DisableFilter(kpkB);

    CTechTreeDef::TFilterChangeDesc xDesc;
    m_xDef.GetFilterChangeDesc(xDesc);
    // Five switches shrink to two entries: A was last switched on, B last switched off.
    ASSERT_EQ(2, xDesc.GetNumFilters());
    EXPECT_EQ(kpkA, Str(xDesc.GetFilter(0)->GetName()));
    EXPECT_TRUE(xDesc.GetFilter(0)->GetAdd());
    EXPECT_EQ(kpkB, Str(xDesc.GetFilter(1)->GetName()));
    EXPECT_FALSE(xDesc.GetFilter(1)->GetAdd());
    // The description also names the tree paths that the filter's modificators touch, here U/Y for
    // B.
    ASSERT_EQ(1, xDesc.GetFilter(1)->GetFilters().NumEntries());
    EXPECT_EQ("U/Y", Str(xDesc.GetFilter(1)->GetFilters()[0]));
    EXPECT_EQ(nullptr, xDesc.GetFilter(2));
}

TEST_F(TechTreeDefTest, DumpShowsValuesOfTheBuiltTree)
{
    m_xDef.EnableFilter(kpkA);
    m_xDef.EnableFilter(kpkC);
    m_xDef.DisableFilter(kpkC);
    CTechTreeDef::TFilterChangeDesc xDesc;
    m_xDef.GetFilterChangeDesc(xDesc);
    // A filter's line gives its position, 1 or 0 for added or removed, and its name; the indented
    // line below gives a path and its value in the built tree. U/X is 1 from the start tree plus 1
    // from A. C is off, so nothing creates U/Gone and it has no value.
    EXPECT_EQ("0 1 /Filters/A\n\t0 U/X 2.000000\n1 0 /Filters/C\n\t0 U/Gone <n/a>\n", Str(xDesc.Dump(m_xDef)));
}

TEST_F(TechTreeDefTest, IndexFormRoundTrip)
{
    m_xDef.EnableFilter(kpkC);
    m_xDef.EnableFilter(kpkA);
    m_xDef.EnableFilter(kpkB);
    m_xDef.DisableFilter(kpkB);
    const std::vector<uint8_t> viBytes = Written(&CTechTreeDef::DoYArc, m_xDef);
    // Two enabled indices and one disabled one, with a count before each list: 4 + 8 + 4 + 4 = 20
    // bytes.
    EXPECT_EQ(4u + 8u + 4u + 4u, viBytes.size());

    CTechTreeDef xRead;
    CCountingOwner xOwner;
    xRead.SetOwner(&xOwner);
    xRead.EnableFilter(kpkB);
    EXPECT_EQ(1, xOwner.m_iChanges);
    // Starting from B alone, the read enables C and A to give B, C, A; disabling B then moves A to
    // the front.
    ASSERT_TRUE(ReadInto(&CTechTreeDef::DoYArc, xRead, viBytes));
    // One notification covers the whole read, although three filters were switched.
    EXPECT_EQ(2, xOwner.m_iChanges);
    // B was active here and is removed by moving the last entry into its place.
    EXPECT_EQ((std::vector<std::string>{kpkA, kpkC}), ActiveNames(xRead));
    EXPECT_EQ(ToVector(m_xDef.GetEnabled()), ToVector(xRead.GetEnabled()));
    EXPECT_EQ(ToVector(m_xDef.GetDisabled()), ToVector(xRead.GetDisabled()));
}

TEST_F(TechTreeDefTest, IndicesOutsideTheFilterTableAreRefused)
{
    std::vector<uint8_t> viBytes;
    // Three enabled indices follow (1, 99 and -5), then a count of one disabled index, 3. The
    // table holds indices 0 to 2, so 3 is the first one past its end.
    AppendInt(viBytes, 3);
    AppendInt(viBytes, 1);
    AppendInt(viBytes, 99);
    AppendInt(viBytes, -5);
    AppendInt(viBytes, 1);
    AppendInt(viBytes, 3);
    // A bad index is skipped and logged while the archive stays open; the valid index beside it
    // still counts.
    ASSERT_TRUE(ReadInto(&CTechTreeDef::DoYArc, m_xDef, viBytes));

    EXPECT_EQ((std::vector<std::string>{kpkB}), ActiveNames(m_xDef));
    EXPECT_EQ((std::vector<int32_t>{1}), ToVector(m_xDef.GetEnabled()));
    EXPECT_EQ(0, m_xDef.GetDisabled().NumEntries());
    ASSERT_EQ(3u, m_xLog.Lines().size());
    EXPECT_NE(std::string::npos, m_xLog.Lines()[0].find("filter index (99) from archive refused"));
    EXPECT_NE(std::string::npos, m_xLog.Lines()[1].find("filter index (-5) from archive refused"));
    EXPECT_NE(std::string::npos, m_xLog.Lines()[2].find("filter index (3) from archive refused"));
    // A tree built from it uses only what was accepted.
    EXPECT_EQ(1, CTechTreeMgr::Get().GetTechTree(m_xDef).GetValueI("U/Y", 0));
}

TEST_F(TechTreeDefTest, DamagedIndexArchivesLeaveTheDefinitionAlone)
{
    m_xDef.EnableFilter(kpkA);
    std::vector<uint8_t> viShort;
    // Claims a million indices but supplies one, so the count cannot be true. The other input
    // fails on a negative count.
    AppendInt(viShort, 1000000);
    AppendInt(viShort, 2);
    std::vector<uint8_t> viNegative;
    AppendInt(viNegative, -1);
    for (const std::vector<uint8_t>& krBytes : {viShort, viNegative}) {
        m_xLog.Clear();
        EXPECT_FALSE(ReadInto(&CTechTreeDef::DoYArc, m_xDef, krBytes));
        EXPECT_EQ((std::vector<std::string>{kpkA}), ActiveNames(m_xDef));
        EXPECT_EQ((std::vector<int32_t>{0}), ToVector(m_xDef.GetEnabled()));
        ASSERT_EQ(1u, m_xLog.Lines().size());
        EXPECT_NE(std::string::npos, m_xLog.Lines()[0].find("archive is damaged"));
    }
    // The single change comes from EnableFilter above; the failed reads notified nobody.
    EXPECT_EQ(1, m_xOwner.m_iChanges);
}

TEST_F(TechTreeDefTest, NameFormRoundTripKeepsTheActiveOrder)
{
    m_xDef.EnableFilter(kpkC);
    m_xDef.EnableFilter(kpkA);
    const std::vector<uint8_t> viBytes = Written(&CTechTreeDef::DoYArcFilters, m_xDef);

    CTechTreeDef xEmpty;
    ASSERT_TRUE(ReadInto(&CTechTreeDef::DoYArcFilters, xEmpty, viBytes));
    EXPECT_EQ((std::vector<std::string>{kpkC, kpkA}), ActiveNames(xEmpty));

    CTechTreeDef xWithB;
    xWithB.EnableFilter(kpkB);
    ASSERT_TRUE(ReadInto(&CTechTreeDef::DoYArcFilters, xWithB, viBytes));
    // The name form adds to what is already active and switches nothing off, so B stays in front.
    // The index form would have disabled a filter in the archive's disabled list.
    EXPECT_EQ((std::vector<std::string>{kpkB, kpkC, kpkA}), ActiveNames(xWithB));
}

TEST_F(TechTreeDefTest, NameFormReadsOnlyWhatArrives)
{
    std::vector<uint8_t> viBytes;
    // The count promises 2147483647 names but two arrive. The unknown one is passed over, B is
    // enabled, and then the data runs out.
    AppendInt(viBytes, 0x7fffffff);
    AppendName(viBytes, "/Filters/Nope");
    AppendName(viBytes, kpkB);
    EXPECT_FALSE(ReadInto(&CTechTreeDef::DoYArcFilters, m_xDef, viBytes));
    // Unlike the index form, a read that fails midway keeps the names it has already taken.
    EXPECT_EQ((std::vector<std::string>{kpkB}), ActiveNames(m_xDef));

    std::vector<uint8_t> viNegative;
    AppendInt(viNegative, -3);
    EXPECT_FALSE(ReadInto(&CTechTreeDef::DoYArcFilters, m_xDef, viNegative));
    EXPECT_EQ(1, m_xDef.NumEntries());
}

TEST_F(TechTreeDefTest, ParentChainsStayFreeOfLoops)
{
    CTechTreeDef xA;
    CTechTreeDef xB(&xA);
    // xB already hangs below xA, so this link would close a loop. The refusal leaves xA's parent
    // at null.
    EXPECT_FALSE(xA.SetParent(&xB));
    EXPECT_FALSE(xA.SetParent(&xA));
    EXPECT_EQ(nullptr, xA.GetParent());
    EXPECT_TRUE(xA.SetParent(nullptr));
    CTechTreeDef xC;
    // A longer chain is allowed as long as it ends: xC, xB, xA.
    EXPECT_TRUE(xC.SetParent(&xB));
    EXPECT_EQ(&xB, xC.GetParent());
}

TEST_F(TechTreeDefTest, CopiesTakeTheListsButNotTheOwner)
{
    m_xDef.EnableFilter(kpkA);
    CTechTreeDef xCopy(m_xDef);
    // Were the owner copied too, changes to the copy would be reported to the original's owner.
    EXPECT_EQ(nullptr, xCopy.GetOwner());
    EXPECT_EQ(ActiveNames(m_xDef), ActiveNames(xCopy));

    CCountingOwner xOwner;
    CTechTreeDef xAssigned;
    xAssigned.SetOwner(&xOwner);
    xAssigned = m_xDef;
    // Assignment replaces the lists but keeps the owner that the target already had.
    EXPECT_EQ(&xOwner, xAssigned.GetOwner());
    EXPECT_EQ(ToVector(m_xDef.GetEnabled()), ToVector(xAssigned.GetEnabled()));
}
