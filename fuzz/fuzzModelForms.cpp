// The shared model's archive forms as they arrive from the server and from
// saved games: attribute sets (full, delta, packed), object forms (full,
// delta, also against the direct delta reader, command, saved by version,
// events), game attributes, the attribute
// key table, the object classes, packed integers and the game settings
// record of the server's game set-up. The first byte picks
// the form, the second the archive version or mask.
#include "tlFuzzInput.h"
#include "tlFuzzModel.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemGameBase.h"
#include "zem/zemObjBase.h"
#include "zem/zemObjClassMgrBase.h"
#include "zemPackedIntArc.h"

#include <vector>

namespace {

void ModelAttribs(uint8_t p_iForm, uint32_t p_dwMask, tlfuzz::CArcInput& p_rxIn)
{
    ZEM::CAttribs xSet;
    xSet.SetKeyMgr(&tlfuzz::ModelKeyMgr(), tlfuzz::ModelAttribType());
    int32_t iBytes = 0;
    switch (p_iForm) {
    case 0:
        xSet.DoYArc(p_rxIn.Arc());
        break;
    case 1:
        xSet.DoYArcDelta(p_dwMask, p_rxIn.Arc(), false, iBytes);
        break;
    default:
        xSet.ReadPacked(p_rxIn.Channel().GetData(), p_rxIn.Channel().GetSize());
        break;
    }
    xSet.GetValue("name");
    xSet.GetValueFloat("speed");
}

std::vector<uint8_t> ModelDeltaBytes(ZEM::CObjBase& p_rxObj)
{
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    p_rxObj.DoYArcDelta(xArc, ZEM::UF_ObjBaseDelta);
    const uint8_t* pkData = static_cast<const uint8_t*>(xOut.GetData());
    return std::vector<uint8_t>(pkData, pkData + xOut.GetSize());
}

// The direct delta reader takes the same records as the archive, to the
// byte, and refuses the same ones.
void ModelDirectDelta(uint32_t p_dwMask, tlfuzz::CArcInput& p_rxIn, ZEM::CObjBase& p_rxByArc, bool p_bByArc)
{
    ZEM::CObjBase xDirect;
    uint32_t iUsed = 0;
    const bool bDirect = xDirect.ReadDelta(static_cast<const uint8_t*>(p_rxIn.Channel().GetData()),
                                           static_cast<uint32_t>(p_rxIn.Channel().GetSize()), p_dwMask, iUsed);
    if (bDirect != p_bByArc || (bDirect && iUsed != static_cast<uint32_t>(p_rxIn.Arc().GetByteCount())) ||
        ModelDeltaBytes(xDirect) != ModelDeltaBytes(p_rxByArc)) {
        __builtin_trap();
    }
}

void ModelObject(uint8_t p_iForm, uint32_t p_dwMask, tlfuzz::CArcInput& p_rxIn)
{
    ZEM::CObjBase xObj;
    switch (p_iForm) {
    case 0:
        xObj.DoYArc(p_rxIn.Arc());
        break;
    case 1:
        ModelDirectDelta(p_dwMask, p_rxIn, xObj, xObj.DoYArcDelta(p_rxIn.Arc(), p_dwMask));
        break;
    case 2:
        xObj.DoYArcCmd(p_rxIn.Arc());
        break;
    case 3:
        xObj.DoYArcVersioned(p_rxIn.Arc(), static_cast<int32_t>(p_dwMask & 0xFF));
        break;
    default: {
        ZEM::CObjBase::TSCEventList xEvents;
        ZEM::CObjBase::DoYArcEvents(p_rxIn.Arc(), xEvents, static_cast<double>(p_dwMask & 0xFFFF));
        break;
    }
    }
    xObj.GetOBox();
}

// Values read must write back within the limits and read again the same.
void ModelPackedInts(tlfuzz::CArcInput& p_rxIn)
{
    ZEM::CPackedIntArc xRead(p_rxIn.Arc());
    std::vector<int64_t> viValues;
    for (int32_t i = 0; i < 64; ++i) {
        uint32_t dwValue = 0;
        int32_t iValue = 0;
        if ((i & 1) == 0 ? !xRead.DoUInt(dwValue, 1000) : !xRead.DoSInt(iValue)) {
            break;
        }
        viValues.push_back((i & 1) == 0 ? static_cast<int64_t>(dwValue) : iValue);
    }
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    ZEM::CPackedIntArc xWrite(xArc);
    for (size_t i = 0; i < viValues.size(); ++i) {
        uint32_t dwValue = static_cast<uint32_t>(viValues[i]);
        int32_t iValue = static_cast<int32_t>(viValues[i]);
        if ((i & 1) == 0 ? !xWrite.DoUInt(dwValue, 1000) : !xWrite.DoSInt(iValue)) {
            __builtin_trap();
        }
    }
    xArc.Close();
    tlfuzz::CArcInput xBack(xOut.GetData(), static_cast<size_t>(xOut.GetSize()));
    ZEM::CPackedIntArc xReadBack(xBack.Arc());
    for (size_t i = 0; i < viValues.size(); ++i) {
        uint32_t dwValue = 0;
        int32_t iValue = 0;
        const bool bRead = (i & 1) == 0 ? xReadBack.DoUInt(dwValue, 1000) : xReadBack.DoSInt(iValue);
        if (!bRead || ((i & 1) == 0 ? static_cast<int64_t>(dwValue) : iValue) != viValues[i]) {
            __builtin_trap();
        }
    }
}

std::vector<uint8_t> ModelGameBaseBytes(ZEM::CGameBase& p_rxGame)
{
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    p_rxGame.DoYArc(xArc);
    if (!xArc.IsOpen() || xArc.GetVersion() != -1) {
        __builtin_trap();
    }
    const uint8_t* pkData = static_cast<const uint8_t*>(xOut.GetData());
    return std::vector<uint8_t>(pkData, pkData + xOut.GetSize());
}

// Whatever arrived, the record writes the same bytes every time, and what
// it writes reads back into a record that writes them again.
void ModelGameBase(tlfuzz::CArcInput& p_rxIn)
{
    ZEM::CGameBase xGame;
    xGame.DoYArc(p_rxIn.Arc());
    if (p_rxIn.Arc().GetVersion() != -1) {
        __builtin_trap();
    }
    const std::vector<uint8_t> viFirst = ModelGameBaseBytes(xGame);
    if (ModelGameBaseBytes(xGame) != viFirst) {
        __builtin_trap();
    }
    tlfuzz::CArcInput xBack(viFirst.data(), viFirst.size());
    ZEM::CGameBase xCopy;
    xCopy.DoYArc(xBack.Arc());
    if (!xBack.Arc().IsOpen() || ModelGameBaseBytes(xCopy) != viFirst) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iForm = xIn.Byte();
    const uint8_t iVersion = xIn.Byte();
    const uint32_t dwMask = xIn.Word();
    tlfuzz::CArcInput xArc(xIn.Rest(), xIn.RestSize());
    // Versions as saved games carry them: 0x10000 and up.
    xArc.Arc().SetVersion(static_cast<int32_t>(iVersion) << 12);
    switch (iForm % 13) {
    case 0:
    case 1:
    case 2:
        ModelAttribs(iForm % 12, dwMask, xArc);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        ModelObject(iForm % 12 - 3, dwMask, xArc);
        break;
    case 8: {
        ZEM::CGameAttribs xAttribs;
        xAttribs.DoYArc(xArc.Arc());
        break;
    }
    case 9: {
        ZEM::CGameAttribs xAttribs;
        xAttribs.DoYArcChanges(xArc.Arc(), (dwMask & 1) != 0);
        break;
    }
    case 10: {
        ZEM::CTypedFixKeyMgr xKeys;
        xKeys.DoYArc(xArc.Arc());
        ZEM::CObjClassMgrBase xClasses;
        xClasses.DoYArc(xArc.Arc());
        break;
    }
    case 11:
        ModelPackedInts(xArc);
        break;
    default:
        ModelGameBase(xArc);
        break;
    }
    return 0;
}
