#pragma once
// What the program model asks of the process that owns it. The model keeps
// only an opaque process pointer; these are defined beside the process, so
// the model's sources never see how the process runs code.
#include "yem/yStr.h"

#include <cstdint>

class CProcTable;
class CTypeMgr;
class CVMContext;
class CZSLProcess;

CTypeMgr& OwnerTypeMgr(CZSLProcess& p_rxProcess);
CProcTable& OwnerProcTable(CZSLProcess& p_rxProcess);
// The context static members are released in.
CVMContext* OwnerDefaultContext(CZSLProcess& p_rxProcess);
YStr OwnerSourceFileName(const CZSLProcess& p_krProcess, int32_t p_iRecord);
// Into the process's error record.
void OwnerReportError(CZSLProcess& p_rxProcess, int32_t p_iStage, int32_t p_iCode, const char* p_pkText1,
                      const char* p_pkText2, int32_t p_iLine);
