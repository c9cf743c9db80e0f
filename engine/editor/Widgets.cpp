// The editor's property widgets declared in reflection/Widgets.h: how each reflected
// value kind is drawn and edited with Dear ImGui (kept here with the editor's other UI).

#include "reflection/Enum.h"
#include "reflection/Reflection.h"
#include "reflection/Widgets.h"
#include "scene/Color.h"
#include "scene/Vector.h"

#include <imgui.h>
#include <imgui_internal.h>

// Property widgets of the reflected value kinds. They draw only while a Dear ImGui
// frame is open (inside the editor); a change is written back at once and reported
// to the editor's undo history under the kind's label.

namespace Reflection {

namespace {
WidgetChangeHandler changeHandler;

void Changed(const char* label)
{
    if (changeHandler) changeHandler(label);
}

bool InFrame() { return ImGui::GetCurrentContext() != nullptr && ImGui::GetCurrentContext()->WithinFrameScope; }
} // namespace

void SetWidgetChangeHandler(WidgetChangeHandler handler) { changeHandler = std::move(handler); }

void NotifyWidgetChange(const char* label) { Changed(label); }

void DrawWidget(const Type& type, WidgetKind kind, void* address)
{
    if (!address || !InFrame()) return;
    ImGui::PushID(address);
    switch (kind) {
    case WidgetKind::Float:
        if (ImGui::InputFloat("##v", static_cast<float*>(address), 0.0f, 0.0f, "%.3f",
                              ImGuiInputTextFlags_EnterReturnsTrue))
            Changed("Float Value Change");
        break;
    case WidgetKind::Int:
        if (ImGui::InputScalar("##v", ImGuiDataType_S32, address, nullptr, nullptr, "%d",
                               ImGuiInputTextFlags_EnterReturnsTrue))
            Changed("Int Value Change");
        break;
    case WidgetKind::UnsignedInt:
        if (ImGui::InputScalar("##v", ImGuiDataType_U32, address, nullptr, nullptr, "%d",
                               ImGuiInputTextFlags_EnterReturnsTrue))
            Changed("UnsignedInt Value Change");
        break;
    case WidgetKind::Bool:
        if (ImGui::Checkbox("##v", static_cast<bool*>(address))) Changed("Tickbox Change");
        break;
    case WidgetKind::String: {
        // Text, vectors and numbers are committed with Enter, so one edit makes one
        // undo entry rather than one per key.
        std::string& text = *static_cast<std::string*>(address);
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
        if (ImGui::InputText("##v", buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue) && text != buffer) {
            text = buffer;
            Changed("String Value Change");
        }
        break;
    }
    case WidgetKind::Vector2: {
        Vector2& v = *static_cast<Vector2*>(address);
        float values[2] = {v.x, v.y};
        if (ImGui::InputFloat2("##v", values, "%.3f", ImGuiInputTextFlags_EnterReturnsTrue)) {
            v.x = values[0];
            v.y = values[1];
            Changed("Vector2 Value Change");
        }
        break;
    }
    case WidgetKind::Vector3: {
        Vector3& v = *static_cast<Vector3*>(address);
        float values[3] = {v.x, v.y, v.z};
        if (ImGui::InputFloat3("##v", values, "%.3f", ImGuiInputTextFlags_EnterReturnsTrue)) {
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
    case WidgetKind::Members:
        for (const Member& member : type.GetMemberTables()) {
            ImGui::TextUnformatted(member.GetVarName().c_str());
            ImGui::SameLine();
            member.GetType().IMGUI();
        }
        break;
    default:
        if (PointerWidgetHandler handler = GetPointerWidgetHandler()) handler(type, kind, address);
        break;
    }
    ImGui::PopID();
}

namespace {
PointerWidgetHandler pointerHandler;
}

void SetPointerWidgetHandler(PointerWidgetHandler handler) { pointerHandler = std::move(handler); }
PointerWidgetHandler GetPointerWidgetHandler() { return pointerHandler; }

} // namespace Reflection
