/*
 * Default hooks for every component: only the enabled flag is serialised, awakening is refused
 * with a runtime_error that GameObject::AddComponent logs, and destruction and editor updates do
 * nothing.
 */
#include "scene/Component.h"

#include "reflection/Serialiser.h"

#include <stdexcept>

LUMORA_OBJECT_IMPL(Component)

Component::~Component() = default;

void Component::Serialise(Serialisation::Serialiser& serialiser) { serialiser.Element("IsEnabled", isEnabled); }

void Component::InitReflection(Reflection::Type&) {}

void Component::ComponentAwake() { throw std::runtime_error("This component may not be added!"); }

void Component::ComponentDestroy() {}

void Component::EditorUpdate() {}
