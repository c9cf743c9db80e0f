// The editor's property widgets declared in reflection/Widgets.h: how each reflected
// value kind is drawn and edited with Dear ImGui (kept here with the editor's other UI).

#include "editor/EditorInternal.h"
#include "reflection/Enum.h"
#include "reflection/Reflection.h"
#include "reflection/Widgets.h"
#include "scene/Color.h"
#include "scene/Vector.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>

// Property widgets of the reflected value kinds. They draw only while a Dear ImGui
// frame is open (inside the editor); a change is written back at once and reported
// to the editor's undo history under the kind's label.

namespace Reflection {

namespace {
WidgetChangeHandler changeHandler;
bool listResizeAllowed = true;

void Changed(const char* label)
{
    if (changeHandler) changeHandler(label);
}

bool InFrame() { return ImGui::GetCurrentContext() != nullptr && ImGui::GetCurrentContext()->WithinFrameScope; }

// The field being typed into: what it holds so far. A field shows its member's value
// until it is activated; from then on what is typed, until it is let go: with Enter,
// Tab or a click elsewhere the typed value is written to the member (one undo entry),
// with Escape it is dropped. Only one field is active at a time.
struct Typing {
    ImGuiID id = 0;
    double number = 0.0;
    std::string text;
} typing;

// A number field (float, int or unsigned int) over `member`; true when a changed value
// was written to it.
template <class T> bool NumberField(const char* label, ImGuiDataType type, const char* format, T& member)
{
    const ImGuiID id = ImGui::GetID(label);
    T shown = typing.id == id ? static_cast<T>(typing.number) : member;
    ImGui::InputScalar(label, type, &shown, nullptr, nullptr, format);
    if (ImGui::IsItemActive()) {
        typing.id = id;
        typing.number = static_cast<double>(shown);
        return false;
    }
    if (typing.id == id) typing.id = 0;
    if (!ImGui::IsItemDeactivatedAfterEdit() || shown == member) return false;
    member = shown;
    return true;
}

bool TextField(const char* label, std::string& member)
{
    const ImGuiID id = ImGui::GetID(label);
    if (typing.id != id) typing.text = member;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s", typing.id == id ? typing.text.c_str() : member.c_str());
    ImGui::InputText(label, buffer, sizeof buffer);
    if (ImGui::IsItemActive()) {
        typing.id = id;
        typing.text = buffer;
        return false;
    }
    if (typing.id == id) typing.id = 0;
    if (!ImGui::IsItemDeactivatedAfterEdit() || member == buffer) return false;
    member = buffer;
    return true;
}

// A vector's components side by side, each a number field of its own.
bool VectorFields(float* components, int count)
{
    const float spacing = ImGui::GetStyle().ItemInnerSpacing.x;
    const float width =
        std::max(1.0f, (ImGui::CalcItemWidth() - spacing * static_cast<float>(count - 1)) / static_cast<float>(count));
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        ImGui::PushID(i);
        if (i > 0) ImGui::SameLine(0.0f, spacing);
        ImGui::SetNextItemWidth(width);
        changed |= NumberField("##c", ImGuiDataType_Float, "%.3f", components[i]);
        ImGui::PopID();
    }
    return changed;
}
} // namespace

void SetWidgetChangeHandler(WidgetChangeHandler handler) { changeHandler = std::move(handler); }

void NotifyWidgetChange(const char* label) { Changed(label); }

void DrawWidget(const Type& type, WidgetKind kind, void* address)
{
    if (!address || !InFrame()) return;
    ImGui::PushID(address);
    switch (kind) {
    case WidgetKind::Float:
        if (NumberField("##v", ImGuiDataType_Float, "%.3f", *static_cast<float*>(address)))
            Changed("Float Value Change");
        break;
    case WidgetKind::Int:
        if (NumberField("##v", ImGuiDataType_S32, "%d", *static_cast<int*>(address))) Changed("Int Value Change");
        break;
    case WidgetKind::UnsignedInt:
        if (NumberField("##v", ImGuiDataType_U32, "%u", *static_cast<unsigned int*>(address)))
            Changed("UnsignedInt Value Change");
        break;
    case WidgetKind::Bool:
        if (ImGui::Checkbox("##v", static_cast<bool*>(address))) Changed("Tickbox Change");
        break;
    case WidgetKind::String:
        // Text, vectors and numbers are written when their field is let go, so one edit
        // makes one undo entry rather than one per key.
        if (TextField("##v", *static_cast<std::string*>(address))) Changed("String Value Change");
        break;
    case WidgetKind::Vector2: {
        Vector2& v = *static_cast<Vector2*>(address);
        float values[2] = {v.x, v.y};
        if (VectorFields(values, 2)) {
            v.x = values[0];
            v.y = values[1];
            Changed("Vector2 Value Change");
        }
        break;
    }
    case WidgetKind::Vector3: {
        Vector3& v = *static_cast<Vector3*>(address);
        float values[3] = {v.x, v.y, v.z};
        if (VectorFields(values, 3)) {
            v.x = values[0];
            v.y = values[1];
            v.z = values[2];
            Changed("Vector3 Value Change");
        }
        break;
    }
    case WidgetKind::Color: {
        // The colour follows the picker at once; the undo entry is made when the
        // picker is let go.
        Color& c = *static_cast<Color*>(address);
        float values[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
        const bool edited = ImGui::ColorEdit4("##v", values);
        if (edited) {
            auto channel = [](float f) { return static_cast<unsigned char>(f * 255.0f + 0.5f); };
            c = Color(channel(values[0]), channel(values[1]), channel(values[2]), channel(values[3]));
        }
        if (edited && !ImGui::IsAnyItemActive()) Changed("Color Value Change");
        else if (ImGui::IsItemDeactivatedAfterEdit()) Changed("Color Value Change");
        break;
    }
    case WidgetKind::Enum: {
        Enum& e = *static_cast<Enum*>(address);
        std::string current = e.GetName();
        if (ImGui::BeginCombo("##v", current.c_str())) {
            for (unsigned int i = 0; i < e.names.size(); ++i) {
                if (ImGui::Selectable(e.names[i].c_str(), i == e.index)) {
                    e = i;
                    Changed("Dropdown Value Change");
                }
            }
            ImGui::EndCombo();
        }
        break;
    }
    case WidgetKind::Members: {
        // Labels in a column of their own (at most 45 % of the room; a longer label pushes
        // its own widget along), the widgets filling the rest of the line.
        const float start = ImGui::GetCursorPosX();
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        float column = 0.0f;
        for (const Member& member : type.GetMemberTables())
            column = std::max(column, ImGui::CalcTextSize(member.GetVarName().c_str()).x + spacing);
        column = std::min(column, ImGui::GetContentRegionAvail().x * 0.45f);
        for (const Member& member : type.GetMemberTables()) {
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(member.GetVarName().c_str());
            if (ImGui::CalcTextSize(member.GetVarName().c_str()).x + spacing > column) ImGui::SameLine();
            else ImGui::SameLine(start + column);
            ImGui::SetNextItemWidth(-FLT_MIN);
            member.GetType().IMGUI();
        }
        break;
    }
    case WidgetKind::Animation:
    case WidgetKind::GameObjectPointer:
    case WidgetKind::SpritePointer:
    case WidgetKind::ShaderPointer:
    case WidgetKind::FontPointer:
    case WidgetKind::AudioPointer:
        if (PointerWidgetHandler handler = GetPointerWidgetHandler()) handler(type, kind, address);
        break;
    default: {
        // A kind without a widget of its own is shown, never edited: nothing is known of
        // its layout but how to print it.
        const std::string text = type.GetValue() ? type.GetValue()->ToString() : std::string();
        ImGui::TextDisabled("%s", text.empty() ? "(not editable)" : text.c_str());
        break;
    }
    }
    ImGui::PopID();
}

void DrawListWidget(const Type& type, const ListAccess& access, void* address)
{
    if (!address || !InFrame()) return;
    if (!access.count || !access.element || !access.drawElement) {
        DrawWidget(type, WidgetKind::None, address);
        return;
    }
    ImGui::PushID(address);
    const std::size_t count = access.count(address);
    const bool resizable = listResizeAllowed && access.append && access.remove;
    if (ImGui::TreeNodeEx("##list", ImGuiTreeNodeFlags_DefaultOpen, "%zu item%s", count, count == 1 ? "" : "s")) {
        std::size_t removed = count;
        for (std::size_t i = 0; i < count; ++i) {
            void* element = access.element(address, i);
            if (!element) break;
            ImGui::PushID(static_cast<int>(i));
            if (resizable) {
                if (ImGui::SmallButton("-")) removed = i;
                if (ImGui::IsItemHovered()) ImGui::SetTooltip("Remove item %zu", i);
                ImGui::SameLine();
            }
            if (access.compound) {
                // A class's members go on lines of their own under the item.
                if (ImGui::TreeNodeEx("##item", ImGuiTreeNodeFlags_DefaultOpen, "Item %zu", i)) {
                    access.drawElement(element);
                    ImGui::TreePop();
                }
            } else {
                ImGui::Text("%zu", i);
                ImGui::SameLine();
                access.drawElement(element);
            }
            ImGui::PopID();
        }
        if (resizable && ImGui::SmallButton("Add")) {
            access.append(address);
            Changed("Add List Item");
        } else if (removed < count) {
            access.remove(address, removed);
            Changed("Remove List Item");
        }
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void SetListResizeAllowed(bool allowed) { listResizeAllowed = allowed; }

namespace {
PointerWidgetHandler pointerHandler;
}

void SetPointerWidgetHandler(PointerWidgetHandler handler) { pointerHandler = std::move(handler); }
PointerWidgetHandler GetPointerWidgetHandler() { return pointerHandler; }

} // namespace Reflection

bool EditorInternal::FloatField(const char* label, float& value)
{
    return Reflection::NumberField(label, ImGuiDataType_Float, "%.3f", value);
}

bool EditorInternal::UnsignedField(const char* label, unsigned int& value)
{
    return Reflection::NumberField(label, ImGuiDataType_U32, "%u", value);
}
