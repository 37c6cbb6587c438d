// Natives of the data records scripts fill (news ticker lines, effect and
// cut-scene requests) and of the statistics classes, which exist for their
// constants. Their fields are the records' members.
#include "bndShared.zslbind.h"

// CNewsTickerData
ZEM::CNewsTickerData* ZslNative_CNewsTickerData_constructor(CClassInstance*)
{
    return new ZEM::CNewsTickerData();
}
ZEM::CNewsTickerData* ZslNative_CNewsTickerData_op_Assign(ZEM::CNewsTickerData* p_pxSelf,
                                                          const ZEM::CNewsTickerData& p_kxrOther)
{
    *p_pxSelf = p_kxrOther;
    return p_pxSelf;
}
ZEM::CNewsTickerData* ZslNative_CNewsTickerData_constructor_2(CClassInstance*, const ZEM::CNewsTickerData& p_kxrOther)
{
    return new ZEM::CNewsTickerData(p_kxrOther);
}

CBndEffectInfo* ZslNative_CEffectInfo_constructor(CClassInstance*)
{
    return new CBndEffectInfo();
}
ZEM::CSequenceInfo* ZslNative_CSequenceInfo_constructor(CClassInstance*)
{
    return new ZEM::CSequenceInfo();
}

// The statistics classes
ZEM::CStatisticSample* ZslNative_CStatisticSample_constructor(CClassInstance*)
{
    return new ZEM::CStatisticSample();
}
ZEM::TStatisticData* ZslNative_TStatisticData_constructor(CClassInstance*)
{
    return new ZEM::TStatisticData();
}
ZEM::CGraphData* ZslNative_CGraphData_constructor(CClassInstance*)
{
    return new ZEM::CGraphData();
}
ZEM::CTableData* ZslNative_CTableData_constructor(CClassInstance*)
{
    return new ZEM::CTableData();
}
ZEM::CStatsView* ZslNative_CStatsView_constructor(CClassInstance*)
{
    return new ZEM::CStatsView();
}
