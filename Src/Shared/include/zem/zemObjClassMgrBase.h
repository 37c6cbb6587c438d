#pragma once
// The object classes: the class tree read from "classes.txt" and the files
// it includes, the class ids objects carry, and the key manager for object
// attributes read from "attribs_def.txt" beside it.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemClassNode.h"

#include <cstdint>
#include <memory>

class CPropDB;
class YArc;

namespace ZEM {

extern const char* const kpkObjClassChannel;

class CObjClassMgrBase
{
public:
    // Class files read by one Init: includes may repeat a file, never loop.
    static constexpr int32_t kiMaxClassFiles = 1024;

    CObjClassMgrBase();
    virtual ~CObjClassMgrBase();
    CObjClassMgrBase(const CObjClassMgrBase&) = delete;
    CObjClassMgrBase& operator=(const CObjClassMgrBase&) = delete;

    // Reads the class folder below the data root: the classes, then the
    // attribute definitions. Classes read before a failure stay.
    bool Init(const char* p_pkRootPath);

    CClassNode* GetRoot() const { return m_pxRoot.get(); }
    CClassNode* GetClassNode(int32_t p_iClassID) const;
    CClassNode* FindClassNode(const YStr& p_krName) const;
    int32_t FindClassID(const YStr& p_krName) const;
    int32_t NumClasses() const;

    // The next class id, -1 (reported) for a name already registered.
    int32_t RegisterClass(CClassNode* p_pxNode);
    void ClearClasses();
    void DeleteTree();

    // Tree, class table as paths in id order, key manager. Reading replaces
    // all three only once the whole form has arrived intact.
    void DoYArc(YArc& p_rxArc);

    CTypedFixKeyMgr& GetKeyMgr() { return m_xKeyMgr; }
    const YStr& GetRootPath() const { return m_sRootPath; }

private:
    class CFileReader;
    class CClassTable;

    void WriteClassPaths(YArc& p_rxArc);
    static bool ReadClassPaths(YArc& p_rxArc, CClassNode& p_rxRoot, CClassTable& po_rxTable);
    static CClassNode* ReadPath(YArc& p_rxArc, CClassNode& p_rxRoot);

    YStr m_sRootPath;
    std::unique_ptr<CClassNode> m_pxRoot;
    std::unique_ptr<CClassTable> m_pxTable;
    CTypedFixKeyMgr m_xKeyMgr;
};

}  // namespace ZEM
