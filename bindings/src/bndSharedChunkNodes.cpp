// Natives of the chunk-container nodes. Nodes handed out belong to their
// parent: their wrappers report VM error 4 once it destroyed them. A node a
// script makes has no chunk and answers type 0, no archive and no
// sub-chunks.
#include "bndShared.zslbind.h"
#include "zsl/zslVMError.h"

// CUOFWriterNode
ZEM::CUOFWriterNode* ZslNative_CUOFWriterNode_constructor(CClassInstance*)
{
    return new ZEM::CUOFWriterNode();
}
ZEM::CUOFWriterNode* ZslNative_CUOFWriterNode_AddSubChunk(ZEM::CUOFWriterNode* p_pxSelf, const CFourCC& p_kxrType,
                                                          int32_t p_iVersion)
{
    return p_pxSelf->AddSubChunk(p_kxrType, p_iVersion);
}
ZEM::CUOFWriterNode* ZslNative_CUOFWriterNode_AddSubChunk_2(ZEM::CUOFWriterNode* p_pxSelf)
{
    return p_pxSelf->AddSubChunk();
}
void ZslNative_CUOFWriterNode_Close(ZEM::CUOFWriterNode* p_pxSelf)
{
    p_pxSelf->Close();
}
YArc* ZslNative_CUOFWriterNode_GetArc(ZEM::CUOFWriterNode* p_pxSelf, CBindCall& p_rxCall)
{
    if (!p_pxSelf->HasChunk()) {
        return nullptr;
    }
    p_rxCall.TieResult(p_pxSelf->m_xScriptLife.Get());
    return &p_pxSelf->GetArc();
}
CFourCC ZslNative_CUOFWriterNode_GetType(ZEM::CUOFWriterNode* p_pxSelf)
{
    return p_pxSelf->GetType();
}
void ZslNative_CUOFWriterNode_SetType(ZEM::CUOFWriterNode* p_pxSelf, const CFourCC& p_kxrType)
{
    p_pxSelf->SetType(p_kxrType);
}
void ZslNative_CUOFWriterNode_SetVersion(ZEM::CUOFWriterNode* p_pxSelf, int32_t p_iVersion)
{
    p_pxSelf->SetVersion(p_iVersion);
}

// CUOFReaderNode
ZEM::CUOFReaderNode* ZslNative_CUOFReaderNode_constructor(CClassInstance*)
{
    return new ZEM::CUOFReaderNode();
}
YArc* ZslNative_CUOFReaderNode_GetArc(ZEM::CUOFReaderNode* p_pxSelf, CBindCall& p_rxCall)
{
    if (!p_pxSelf->HasChunk()) {
        return nullptr;
    }
    p_rxCall.TieResult(p_pxSelf->m_xScriptLife.Get());
    return &p_pxSelf->GetArc();
}
// The sub-nodes actually read: for an intact file the header's count.
int32_t ZslNative_CUOFReaderNode_GetCntSubChunks(ZEM::CUOFReaderNode* p_pxSelf)
{
    return p_pxSelf->GetCntSubChunks();
}
ZEM::CUOFReaderNode* ZslNative_CUOFReaderNode_GetSubChunk(ZEM::CUOFReaderNode* p_pxSelf, CBindCall& p_rxCall,
                                                          int32_t p_iIndex)
{
    ZEM::CUOFReaderNode* pxSub = p_pxSelf->GetSubChunk(p_iIndex);
    if (pxSub == nullptr) {
        p_rxCall.Raise(kiVMErrArrayBounds);
    }
    return pxSub;
}
CFourCC ZslNative_CUOFReaderNode_GetType(ZEM::CUOFReaderNode* p_pxSelf)
{
    return p_pxSelf->GetType();
}
int32_t ZslNative_CUOFReaderNode_GetVersion(ZEM::CUOFReaderNode* p_pxSelf)
{
    return p_pxSelf->GetVersion();
}
