#pragma once
// The level editor's "GDI Window": a toolkit host window showing the
// desktop rectangle that starts at the configured offset.
#include "editor/clnLevelEditorInst.h"

#include <memory>

namespace cln {

// Null (logged) when the window cannot be created.
std::unique_ptr<IEditorGdiWindow> MakeEditorGdiWindow(const SGdiWindowPlace& p_krPlace);

}  // namespace cln
