#pragma once
// The native types behind the client batch's classes.
#include "clnApp/clnUserProfile.h"
#include "clnObjects/clnEvtInterface.h"
#include "clnObjects/clnObjList.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskSelection.h"
#include "yem/yFourCC.h"
#include "yem/yGuid.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemGuidList.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemPlayerSlotID.h"
#include "zemCmdRecords.h"

#include <cstdint>

namespace bnd {

// An event class's instance: it carries no state, only the byte its
// constructor and destructor clear.
struct CEvtPlaceholder
{
    uint8_t m_iByte = 0;
};

}  // namespace bnd
