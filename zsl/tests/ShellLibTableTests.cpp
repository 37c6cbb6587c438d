// The registration tables of CShellBase (flag 0x40) and the binding
// self-test classes (flag 0x20): compiled programs store the names' and
// constants' positions, so their order is fixed.
#include "zslBaseLib.zslbind.h"
#include "zslBindTestLib.zslbind.h"
#include "zslShellLib.zslbind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A stored position is an index into this list: DbgPrint is 4 and Print is 6. Inserting a name
// before them would shift both, so a changed order here also changes what existing compiled
// programs refer to.
TEST(ShellLibTables, NameTableOfCShellBaseHasItsSeventeenNamesInOrder)
{
    const std::vector<std::string> kvsNames = {"",
                                               "CShellBase",
                                               "constructor",
                                               "destructor",
                                               "DbgPrint",
                                               "p_ksrText",
                                               "Print",
                                               "p_bVal",
                                               "p_fVal",
                                               "p_iVal",
                                               "p_vVal",
                                               "p_dwVal",
                                               "p_mVal",
                                               "ReloadScripts",
                                               "Reset",
                                               "SetBaseShellClass",
                                               "p_ksrBaseShellClass"};
    const CRegModuleTables& rkTables = kxZslModule_zslShellLib.m_xTables;
    // The count has to match before the loop, which would otherwise read past the end of a shorter
    // table.
    ASSERT_EQ(rkTables.m_iNameCount, static_cast<int32_t>(kvsNames.size()));
    for (size_t i = 0; i < kvsNames.size(); ++i) {
        EXPECT_EQ(rkTables.m_ppkNames[i], kvsNames[i]) << i;
    }
    EXPECT_EQ(rkTables.m_iIntegerCount, 0);
    EXPECT_EQ(rkTables.m_iGlobalIdCount, 0);
    EXPECT_EQ(kxZslModule_zslShellLib.m_iClassCount, 1);
}

TEST(ShellLibTables, BindingTestTablesHoldTheConstantsAndTheArchiveClass)
{
    const CRegModuleTables& rkTables = kxZslModule_zslBindTestLib.m_xTables;
    // Only the number of names is checked here, not their order, so two swapped names would pass
    // this test.
    EXPECT_EQ(rkTables.m_iNameCount, 98);
    // This stops the test before the three reads below if the table has another length.
    ASSERT_EQ(rkTables.m_iIntegerCount, 3);
    EXPECT_EQ(rkTables.m_piIntegers[0], 1);
    EXPECT_EQ(rkTables.m_piIntegers[1], 2);
    EXPECT_EQ(rkTables.m_piIntegers[2], 4);
    ASSERT_EQ(rkTables.m_iGlobalIdCount, 1);
    // The addresses are compared: the table must point at the id object itself, and an equal copy
    // elsewhere would fail.
    EXPECT_EQ(rkTables.m_ppiGlobalIds[0], &ZslGwid_CArc);
    EXPECT_EQ(kxZslModule_zslBindTestLib.m_iClassCount, 20);
}
