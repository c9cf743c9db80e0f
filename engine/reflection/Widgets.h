#pragma once

// The editor's property widgets for reflected values (implemented with the editor's
// other Dear ImGui code, in editor/Widgets.cpp).

#include "reflection/Reflection.h"

#include <functional>

namespace Reflection {

// Called with the undo label after a property widget changed its value.
using WidgetChangeHandler = std::function<void(const char* label)>;
LUMORA_API void SetWidgetChangeHandler(WidgetChangeHandler handler);
// Reports a change made by a widget drawn outside this file (the editor's pickers).
LUMORA_API void NotifyWidgetChange(const char* label);

// Whether list widgets offer to add and remove elements (the editor refuses while the
// game runs, whose scripts may hold positions in those lists). Elements stay editable.
LUMORA_API void SetListResizeAllowed(bool allowed);

// Draws the kinds that need the editor's own pickers (asset and object pointers, the
// animation editor button).
using PointerWidgetHandler = std::function<void(const Type& type, WidgetKind kind, void* address)>;
LUMORA_API void SetPointerWidgetHandler(PointerWidgetHandler handler);
LUMORA_API PointerWidgetHandler GetPointerWidgetHandler();

} // namespace Reflection
