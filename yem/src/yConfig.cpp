/*
 * Looks up settings in four stacked databases, each with its own file. FindNode does the work
 * behind the typed calls; with kiAnyLayer it searches from the last layer to the first, while new
 * keys and writes go to kiUserLayer. Values are kept as text and converted on the way in and out.
 * Changes only flag a layer until Save writes it, which the destructor also does if m_bSaveAtExit
 * is set. LoadPathsFile must run before a YConfig is built, as the constructor works out its paths
 * from the base folders. CConfig forwards to a YConfig with a key prefix.
 */
#include "yem/yConfig.h"

#include "yem/yFileOpen.h"
#include "yem/yPathFuncs.h"

#include <cstdlib>
#include <cstring>

namespace {

using CNode = CPropDB::CNode;

const char* const kpkGlobalSettingsFile = "YConfig_GlobalSettings.cfg";
const char* const kpkProductSettingsFile = "Settings.cfg";

int32_t IntOf(const YStr& p_krText)
{
    return std::atoi(p_krText.c_str());
}

double RealOf(const YStr& p_krText)
{
    return std::atof(p_krText.c_str());
}

void SplitChoices(const char* p_pkChoices, DynArray<YStr>& po_rxChoices)
{
    // The place in this list is the number that GetE, SetE and GetSetE deal in; the database holds
    // the text.
    YStr(p_pkChoices).Split(po_rxChoices, ",", false);
}

// Index of the first choice equal to the text, case ignored; -1 when none.
int32_t ChoiceIndex(const DynArray<YStr>& p_krChoices, const YStr& p_krText)
{
    for (int32_t i = 0; i < p_krChoices.NumEntries(); ++i) {
        if (p_krChoices[i].CompareNoCase(p_krText.c_str()) == 0) {
            return i;
        }
    }
    return -1;
}

// The folder a ".paths" key redirects; null for any other key.
YStr* RedirectedFolder(const YStr& p_krKey, YConfig::CBaseFolders& p_rxFolders)
{
    YStr sKey(p_krKey);
    sKey.MakeLower();
    if (sKey == "appglobaldata") {
        return &p_rxFolders.m_sCommonAppData;
    }
    if (sKey == "appuserdata") {
        return &p_rxFolders.m_sUserAppData;
    }
    if (sKey == "userappdoc") {
        return &p_rxFolders.m_sDocuments;
    }
    return nullptr;
}

// Handles one line of the form key = path. With an executable folder of C:/App/, "AppUserData =
// %BINPATH%../Data" sets m_sUserAppData to C:/Data/. Lines starting with '#', lines without '=',
// unknown keys and empty values change nothing.
void ApplyPathsLine(const char* p_pkLine, const YStr& p_krExeFolder, YConfig::ExpandFunc p_pfExpand,
                    YConfig::CBaseFolders& p_rxFolders)
{
    YStr sLine(p_pkLine);
    sLine.TrimLeft();
    sLine.TrimRight();
    const int32_t iEquals = sLine.Find('=');
    if (sLine.IsEmpty() || sLine.GetAt(0) == '#' || iEquals < 0) {
        return;
    }
    YStr sKey = sLine.Left(iEquals);
    sKey.TrimRight();
    YStr sValue = sLine.Mid(iEquals + 1);
    sValue.TrimLeft();
    YStr* psFolder = RedirectedFolder(sKey, p_rxFolders);
    if (psFolder == nullptr || sValue.IsEmpty()) {
        return;
    }
    // Filled in before the callback, which therefore sees the real folder and not this token.
    sValue.Replace("%BINPATH%", p_krExeFolder.c_str());
    if (p_pfExpand != nullptr) {
        sValue = p_pfExpand(sValue);
    }
    // Resolves "." and ".." so that "%BINPATH%../Data" names a real folder.
    sValue = CombinePath(sValue.c_str(), nullptr);
    if (!sValue.IsEmpty()) {
        *psFolder = YConfig::FolderForm(sValue);
    }
}

}  // namespace

const char* GetCompanyName()
{
    return "Quillmarsh";
}

// Shared by all YConfig objects. It keeps the GetSet calls from adding keys; the Set calls still
// may.
bool YConfig::ms_bNoCreate = false;

// Gives paths one form, so that they can be joined by plain +: C:\Data becomes C:/Data/. Empty
// text stays empty, so a missing part adds no stray slash.
YStr YConfig::FolderForm(const YStr& p_krPath)
{
    YStr sPath(p_krPath);
    sPath.Replace('\\', '/');
    if (!sPath.IsEmpty() && sPath.GetAt(sPath.GetLength() - 1) != '/') {
        sPath += '/';
    }
    return sPath;
}

// ---- layers ----

void YConfig::CLayer::ClearModified()
{
    m_bModified = false;
    m_xDB.SetModified(false);
}

// Writes the layer if it changed; an unchanged one counts as saved. On failure the flags stay up,
// so a later Save tries again.
bool YConfig::CLayer::Save(MakeFolderFunc p_pfMakeFolder, OutputFunc p_pfWarn)
{
    if (!IsModified()) {
        return true;
    }
    bool bSaved = false;
    // An empty path would make the database fall back to the file it loaded last.
    if (!m_sPath.IsEmpty()) {
        const int32_t iSlash = m_sPath.FindRev('/');
        if (p_pfMakeFolder != nullptr && iSlash > 0) {
            p_pfMakeFolder(m_sPath.Left(iSlash).c_str());
        }
        bSaved = m_xDB.Save(m_sPath.c_str()).IsOk();
    }
    if (bSaved) {
        ClearModified();
    } else if (p_pfWarn != nullptr) {
        p_pfWarn(YStr::Create("YConfig WARN : can't save the settings file \"%s\"", m_sPath.c_str()).c_str());
    }
    return bSaved;
}

// Throws away unsaved changes and reads the file afresh. The result of Load is ignored, so a
// missing file is not reported.
void YConfig::CLayer::Reload()
{
    m_bModified = false;
    m_xDB.Clear();
    if (!m_sPath.IsEmpty()) {
        m_xDB.Load(m_sPath.c_str());
    }
    // Clearing and filling the database is not a change to be saved.
    m_xDB.SetModified(false);
}

// ---- construction ----

YConfig::YConfig(const CBaseFolders& p_krBase, const char* p_pkCompany, const char* p_pkProduct,
                 MakeFolderFunc p_pfMakeFolder, OutputFunc p_pfWarn)
    : m_pfMakeFolder(p_pfMakeFolder), m_pfWarn(p_pfWarn)
{
    const YStr sCompany = FolderForm(p_pkCompany);
    const YStr sProduct = FolderForm(p_pkProduct);
    const YStr sCommon = FolderForm(p_krBase.m_sCommonAppData);
    const YStr sUser = FolderForm(p_krBase.m_sUserAppData);
    m_sGlobalCompany = sCommon + sCompany;
    m_sUserCompany = sUser + sCompany;
    m_sUserProduct = m_sUserCompany + sProduct;
    m_sDocuments = FolderForm(p_krBase.m_sDocuments);
    m_sDocumentsProduct = m_sDocuments + sCompany + sProduct;
    m_sProgramProduct = FolderForm(p_krBase.m_sProgramFiles) + sCompany + sProduct;
    m_sTemp = FolderForm(p_krBase.m_sTemp) + sCompany + sProduct;

    // Later layers win in a search: product settings over company ones, and within each the user's
    // over the shared ones.
    m_vxLayers[0].m_sPath = m_sGlobalCompany + kpkGlobalSettingsFile;
    m_vxLayers[1].m_sPath = m_sUserCompany + kpkGlobalSettingsFile;
    m_vxLayers[2].m_sPath = m_sGlobalCompany + sProduct + kpkProductSettingsFile;
    m_vxLayers[3].m_sPath = m_sUserProduct + kpkProductSettingsFile;
    Reload();
}

YConfig::~YConfig()
{
    // The callbacks given to the constructor are used here once more, so they must still work at
    // this point.
    if (m_bSaveAtExit) {
        Save();
    }
}

void YConfig::SetNoCreate(bool p_bNoCreate)
{
    ms_bNoCreate = p_bNoCreate;
}

bool YConfig::GetNoCreate()
{
    return ms_bNoCreate;
}

void YConfig::LoadPathsFile(const char* p_pkFile, const YStr& p_krExeFolder, ExpandFunc p_pfExpand,
                            CBaseFolders& po_rxFolders)
{
    FILE* pxFile = yfopen(p_pkFile, "r");
    if (pxFile == nullptr) {
        return;
    }
    // Room for the longest line, its line end and the terminating zero.
    char vcLine[kiMaxPathsLine + 2];
    bool bInLongLine = false;
    while (std::fgets(vcLine, sizeof(vcLine), pxFile) != nullptr) {
        const size_t iLen = std::strlen(vcLine);
        // The last line may end without '\n'; feof tells it from a line cut by the buffer size.
        const bool bLineEnd = iLen > 0 && vcLine[iLen - 1] == '\n';
        // A cut path would redirect settings to a wrong folder: drop the line.
        if (bInLongLine || (!bLineEnd && !std::feof(pxFile))) {
            // Stays set over the middle pieces of a long line and falls with the piece that holds
            // its end, which is dropped as well.
            bInLongLine = !bLineEnd;
            continue;
        }
        ApplyPathsLine(vcLine, p_krExeFolder, p_pfExpand, po_rxFolders);
    }
    yfclose(pxFile);
}

// ---- key lookup ----

YConfig::CLayer* YConfig::LayerAt(int32_t p_iLayer)
{
    // A layer number out of range gives null, which callers must test.
    const int32_t iLayer = p_iLayer == kiAnyLayer ? kiUserLayer : p_iLayer;
    return iLayer >= 0 && iLayer < kiNumLayers ? &m_vxLayers[iLayer] : nullptr;
}

const YConfig::CLayer* YConfig::LayerAt(int32_t p_iLayer) const
{
    return const_cast<YConfig*>(this)->LayerAt(p_iLayer);
}

int32_t YConfig::WriteLayer(int32_t p_iLayer)
{
    return p_iLayer == kiAnyLayer ? kiUserLayer : p_iLayer;
}

// Finds a key in one layer or, with kiAnyLayer, in the first layer searched that has it, and can
// add it if it is absent. *po_pbExisted tells a found node from a new one. Null comes back for an
// empty key, a bad layer or an absent key that may not be created.
CNode* YConfig::FindNode(const char* p_pkKey, int32_t p_iLayer, bool p_bCreate, bool* po_pbExisted)
{
    if (po_pbExisted != nullptr) {
        *po_pbExisted = false;
    }
    CLayer* pxWriteLayer = LayerAt(p_iLayer);
    if (p_pkKey == nullptr || p_pkKey[0] == 0 || pxWriteLayer == nullptr) {
        return nullptr;
    }
    const int32_t iFirst = p_iLayer == kiAnyLayer ? kiNumLayers - 1 : p_iLayer;
    const int32_t iLast = p_iLayer == kiAnyLayer ? 0 : p_iLayer;
    for (int32_t i = iFirst; i >= iLast; --i) {
        if (CNode* pxNode = m_vxLayers[i].m_xDB.FindNode(p_pkKey, false)) {
            if (po_pbExisted != nullptr) {
                *po_pbExisted = true;
            }
            return pxNode;
        }
    }
    if (!p_bCreate) {
        return nullptr;
    }
    CNode* pxNode = pxWriteLayer->m_xDB.FindNode(p_pkKey, true);
    if (pxNode != nullptr) {
        // A new key counts as a change at once, before it has a value, so the callers that fill it
        // need not set the flag.
        pxWriteLayer->m_bModified = true;
    }
    return pxNode;
}

CNode* YConfig::GetNode(const char* p_pkKey, int32_t p_iLayer, bool p_bCreate)
{
    return FindNode(p_pkKey, p_iLayer, p_bCreate);
}

bool YConfig::Exists(const char* p_pkKey)
{
    return FindNode(p_pkKey, kiAnyLayer, false) != nullptr;
}

// ---- typed reads ----

YStr YConfig::GetS(const char* p_pkKey, const char* p_pkDefault, int32_t p_iLayer)
{
    const CNode* pkNode = FindNode(p_pkKey, p_iLayer, false);
    // The default is for absent keys only; a key with empty text returns that text.
    return pkNode != nullptr ? pkNode->Value() : YStr(p_pkDefault);
}

int32_t YConfig::GetI(const char* p_pkKey, int32_t p_iDefault, int32_t p_iLayer)
{
    const CNode* pkNode = FindNode(p_pkKey, p_iLayer, false);
    // atoi makes 0 of text that is no number, so such a value does not fall back to the default.
    return pkNode != nullptr ? IntOf(pkNode->Value()) : p_iDefault;
}

float YConfig::GetF(const char* p_pkKey, float p_fDefault, int32_t p_iLayer)
{
    const CNode* pkNode = FindNode(p_pkKey, p_iLayer, false);
    return pkNode != nullptr ? static_cast<float>(RealOf(pkNode->Value())) : p_fDefault;
}

bool YConfig::GetB(const char* p_pkKey, bool p_bDefault, int32_t p_iLayer)
{
    const CNode* pkNode = FindNode(p_pkKey, p_iLayer, false);
    // Numbers decide, not words: "1" is true, while "true" reads as 0 and so as false.
    return pkNode != nullptr ? IntOf(pkNode->Value()) != 0 : p_bDefault;
}

int32_t YConfig::GetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iDefault, int32_t p_iLayer)
{
    DynArray<YStr> vsChoices;
    SplitChoices(p_pkChoices, vsChoices);
    int32_t iDefault = p_iDefault < 0 ? 0 : p_iDefault;
    iDefault = iDefault > vsChoices.NumEntries() ? vsChoices.NumEntries() : iDefault;
    const CNode* pkNode = FindNode(p_pkKey, p_iLayer, false);
    const int32_t iChoice = pkNode != nullptr ? ChoiceIndex(vsChoices, pkNode->Value()) : -1;
    return iChoice >= 0 ? iChoice : iDefault;
}

// ---- writes ----

bool YConfig::SetS(const char* p_pkKey, const char* p_pkText, int32_t p_iLayer)
{
    // The layer is fixed before the search. With kiAnyLayer, FindNode could return a node of a
    // shared layer, and the write would change that one instead of adding a user value over it.
    const int32_t iLayer = WriteLayer(p_iLayer);
    CNode* pxNode = FindNode(p_pkKey, iLayer, true);
    if (pxNode == nullptr) {
        return false;
    }
    bool bChanged = false;
    pxNode->SetValueS(YStr(), YStr(p_pkText), &bChanged);
    if (bChanged) {
        // Reached only after FindNode accepted the layer, so the index is in range. Writing the
        // same text again leaves the flag alone.
        m_vxLayers[iLayer].m_bModified = true;
    }
    return true;
}

bool YConfig::SetI(const char* p_pkKey, int32_t p_iValue, int32_t p_iLayer)
{
    return SetS(p_pkKey, YStr::Create("%d", p_iValue).c_str(), p_iLayer);
}

bool YConfig::SetF(const char* p_pkKey, float p_fValue, int32_t p_iLayer)
{
    // %f keeps six decimals, so 0.0000001 is stored as 0.000000 and reads back as 0.
    return SetS(p_pkKey, YStr::Create("%f", static_cast<double>(p_fValue)).c_str(), p_iLayer);
}

bool YConfig::SetB(const char* p_pkKey, bool p_bValue, int32_t p_iLayer)
{
    return SetS(p_pkKey, p_bValue ? "1" : "0", p_iLayer);
}

bool YConfig::SetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iIndex, int32_t p_iLayer)
{
    DynArray<YStr> vsChoices;
    SplitChoices(p_pkChoices, vsChoices);
    if (p_iIndex < 0 || p_iIndex >= vsChoices.NumEntries()) {
        return false;
    }
    // Stores the choice's text, so a saved value survives a reordering of the list.
    return SetS(p_pkKey, vsChoices[p_iIndex].c_str(), p_iLayer);
}

// ---- reads that create ----

CNode* YConfig::FindForGetSet(const char* p_pkKey, int32_t p_iLayer, bool p_bMayCreate, bool& po_rbCreated)
{
    // Shared start of the GetSet calls. With creation switched off an absent key gives null, and
    // the callers then return their default without storing it.
    bool bExisted = false;
    CNode* pxNode = FindNode(p_pkKey, p_iLayer, p_bMayCreate && !ms_bNoCreate, &bExisted);
    po_rbCreated = pxNode != nullptr && !bExisted;
    return pxNode;
}

YStr YConfig::GetSetS(const char* p_pkKey, const char* p_pkDefault, int32_t p_iLayer)
{
    bool bCreated = false;
    CNode* pxNode = FindForGetSet(p_pkKey, p_iLayer, true, bCreated);
    if (pxNode == nullptr) {
        return YStr(p_pkDefault);
    }
    if (bCreated) {
        // No change flag is needed: FindNode raised it when it made the node.
        pxNode->SetValueS(YStr(), YStr(p_pkDefault));
    }
    return pxNode->Value();
}

int32_t YConfig::GetSetI(const char* p_pkKey, int32_t p_iDefault, int32_t p_iLayer)
{
    return IntOf(GetSetS(p_pkKey, YStr::Create("%d", p_iDefault).c_str(), p_iLayer));
}

float YConfig::GetSetF(const char* p_pkKey, float p_fDefault, int32_t p_iLayer)
{
    return static_cast<float>(GetSetD(p_pkKey, p_fDefault, p_iLayer));
}

double YConfig::GetSetD(const char* p_pkKey, double p_fDefault, int32_t p_iLayer)
{
    bool bCreated = false;
    CNode* pxNode = FindForGetSet(p_pkKey, p_iLayer, true, bCreated);
    if (pxNode == nullptr) {
        return p_fDefault;
    }
    if (bCreated) {
        // The text holds six decimals; the caller gets its exact default.
        pxNode->SetValueS(YStr(), YStr::Create("%f", p_fDefault));
        return p_fDefault;
    }
    return RealOf(pxNode->Value());
}

bool YConfig::GetSetB(const char* p_pkKey, bool p_bDefault, int32_t p_iLayer)
{
    return IntOf(GetSetS(p_pkKey, p_bDefault ? "1" : "0", p_iLayer)) != 0;
}

int32_t YConfig::GetSetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iDefault, int32_t p_iLayer)
{
    DynArray<YStr> vsChoices;
    SplitChoices(p_pkChoices, vsChoices);
    // An index without a choice has no text to store, so it bars creation; an existing key is
    // still read.
    const bool bValidDefault = p_iDefault >= 0 && p_iDefault < vsChoices.NumEntries();
    bool bCreated = false;
    CNode* pxNode = FindForGetSet(p_pkKey, p_iLayer, bValidDefault, bCreated);
    if (pxNode == nullptr) {
        return p_iDefault;
    }
    if (bCreated) {
        pxNode->SetValueS(YStr(), vsChoices[p_iDefault]);
        return p_iDefault;
    }
    const int32_t iChoice = ChoiceIndex(vsChoices, pxNode->Value());
    // Stored text that matches no choice stays as it is; only the answer falls back to the
    // default.
    return iChoice >= 0 ? iChoice : p_iDefault;
}

void YConfig::GetList(const char* p_pkKey, DynArray<YStr>& po_rxNames, int32_t p_iLayer)
{
    po_rxNames.Clear();
    const CNode* pkNode = FindNode(p_pkKey, p_iLayer, false);
    // Lists the children of one node: with kiAnyLayer the topmost layer that has the key hides the
    // lists of those below.
    for (int32_t i = 0; pkNode != nullptr && i < pkNode->NumChildren(); ++i) {
        po_rxNames.AddEntry(pkNode->GetChild(i)->Name());
    }
}

// ---- layer management ----

CPropDB* YConfig::GetDB(int32_t p_iLayer)
{
    CLayer* pxLayer = LayerAt(p_iLayer);
    // Points into this object, so it ends with it. kiAnyLayer gives the user layer's database.
    return pxLayer != nullptr ? &pxLayer->m_xDB : nullptr;
}

const YStr& YConfig::GetLayerPath(int32_t p_iLayer) const
{
    static const YStr s_sNone;
    const CLayer* pkLayer = LayerAt(p_iLayer);
    return pkLayer != nullptr ? pkLayer->m_sPath : s_sNone;
}

void YConfig::SetModified(int32_t p_iLayer)
{
    if (CLayer* pxLayer = LayerAt(p_iLayer)) {
        pxLayer->m_bModified = true;
    }
}

void YConfig::ClearModified(int32_t p_iLayer)
{
    if (CLayer* pxLayer = LayerAt(p_iLayer)) {
        pxLayer->ClearModified();
    }
}

bool YConfig::IsModified(int32_t p_iLayer) const
{
    const CLayer* pkLayer = LayerAt(p_iLayer);
    return pkLayer != nullptr && pkLayer->IsModified();
}

bool YConfig::Save()
{
    bool bAllSaved = true;
    for (CLayer& rxLayer : m_vxLayers) {
        // Save stands before && so that a failure in one layer does not keep the later ones from
        // being written.
        bAllSaved = rxLayer.Save(m_pfMakeFolder, m_pfWarn) && bAllSaved;
    }
    return bAllSaved;
}

void YConfig::Reload()
{
    for (CLayer& rxLayer : m_vxLayers) {
        rxLayer.Reload();
    }
}

// ---- temporary files ----

bool YConfig::MakeTempFolder()
{
    return m_pfMakeFolder == nullptr || m_pfMakeFolder(m_sTemp.c_str());
}

YStr YConfig::GetTempFileName(const char* p_pkName)
{
    YStr sPath;
    // The name is checked first, so a refused one creates no folder. Both failures give an empty
    // string, which callers must test.
    if (!YConfinePath(m_sTemp.c_str(), p_pkName, sPath) || !MakeTempFolder()) {
        return YStr();
    }
    return sPath;
}

// ---- script view ----

CConfig::CConfig(const char* p_pkPrefix, YConfig& p_rxConfig) : m_rxConfig(p_rxConfig)
{
    SetPath(p_pkPrefix);
}

void CConfig::SetPath(const char* p_pkPrefix)
{
    // Prefix "Video" becomes "Video/", so the key "Width" asks for "Video/Width"; an empty prefix
    // leaves keys as given.
    m_sPrefix = YConfig::FolderForm(p_pkPrefix);
}

YStr CConfig::KeyOf(const char* p_pkKey) const
{
    return m_sPrefix + YStr(p_pkKey);
}

bool CConfig::Exists(const char* p_pkKey)
{
    // The temporary key lasts until the call has returned, so its c_str() is valid throughout; the
    // calls below rely on the same.
    return m_rxConfig.Exists(KeyOf(p_pkKey).c_str());
}

YStr CConfig::GetS(const char* p_pkKey, const char* p_pkDefault)
{
    return m_rxConfig.GetS(KeyOf(p_pkKey).c_str(), p_pkDefault);
}

bool CConfig::SetS(const char* p_pkKey, const char* p_pkText)
{
    return m_rxConfig.SetS(KeyOf(p_pkKey).c_str(), p_pkText);
}

YStr CConfig::GetSetS(const char* p_pkKey, const char* p_pkDefault)
{
    return m_rxConfig.GetSetS(KeyOf(p_pkKey).c_str(), p_pkDefault);
}

int32_t CConfig::GetI(const char* p_pkKey, int32_t p_iDefault)
{
    return m_rxConfig.GetI(KeyOf(p_pkKey).c_str(), p_iDefault);
}

bool CConfig::SetI(const char* p_pkKey, int32_t p_iValue)
{
    return m_rxConfig.SetI(KeyOf(p_pkKey).c_str(), p_iValue);
}

int32_t CConfig::GetSetI(const char* p_pkKey, int32_t p_iDefault)
{
    return m_rxConfig.GetSetI(KeyOf(p_pkKey).c_str(), p_iDefault);
}

float CConfig::GetF(const char* p_pkKey, float p_fDefault)
{
    return m_rxConfig.GetF(KeyOf(p_pkKey).c_str(), p_fDefault);
}

bool CConfig::SetF(const char* p_pkKey, float p_fValue)
{
    return m_rxConfig.SetF(KeyOf(p_pkKey).c_str(), p_fValue);
}

float CConfig::GetSetF(const char* p_pkKey, float p_fDefault)
{
    // When the key is created the caller gets its exact default, though the stored text holds six
    // decimals.
    return m_rxConfig.GetSetF(KeyOf(p_pkKey).c_str(), p_fDefault);
}

bool CConfig::GetB(const char* p_pkKey, bool p_bDefault)
{
    return m_rxConfig.GetB(KeyOf(p_pkKey).c_str(), p_bDefault);
}

bool CConfig::SetB(const char* p_pkKey, bool p_bValue)
{
    return m_rxConfig.SetB(KeyOf(p_pkKey).c_str(), p_bValue);
}

bool CConfig::GetSetB(const char* p_pkKey, bool p_bDefault)
{
    return m_rxConfig.GetSetB(KeyOf(p_pkKey).c_str(), p_bDefault);
}

int32_t CConfig::GetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iDefault)
{
    return m_rxConfig.GetE(KeyOf(p_pkKey).c_str(), p_pkChoices, p_iDefault);
}

bool CConfig::SetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iIndex)
{
    return m_rxConfig.SetE(KeyOf(p_pkKey).c_str(), p_pkChoices, p_iIndex);
}

int32_t CConfig::GetSetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iDefault)
{
    return m_rxConfig.GetSetE(KeyOf(p_pkKey).c_str(), p_pkChoices, p_iDefault);
}

void CConfig::GetList(const char* p_pkKey, DynArray<YStr>& po_rxNames)
{
    // Names come back without prefix or parent key; to read an entry the caller joins p_pkKey to
    // its name.
    m_rxConfig.GetList(KeyOf(p_pkKey).c_str(), po_rxNames);
}
