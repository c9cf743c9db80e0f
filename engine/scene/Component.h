#pragma once

#include "reflection/Reflection.h"

#include <string>

class GameObject;
class Editor;

// Base of every component (transform, renderers, colliders, rigid bodies, audio
// sources, cameras, behaviours). A component belongs to one game object, which owns
// it; it is attached by GameObject::AddComponent (a clone of a template), by
// instantiation or from a document, and awakened through ComponentAwake.
//
// Virtual slots, in order: the seven object-contract operations, the destructor,
// ComponentAwake, ComponentDestroy, EditorUpdate. Derived classes append theirs.
class LUMORA_API Component {
    LUMORA_OBJECT(Component, "Component")

public:
    virtual ~Component();

private:
    // Registration when the component is attached to an object of a loaded level.
    // The base refuses: a plain Component can never be attached.
    virtual void ComponentAwake();
    // Unregistration just before the component is destroyed with its object.
    virtual void ComponentDestroy();
    // Called by the editor after it has edited the component's members.
    virtual void EditorUpdate();

public:
    GameObject* GetGameObject() const { return gameObject; }
    // The registered type name of the component's class.
    std::string GetName() const { return GetTypeName(); }
    bool GetIsEnabled() const { return isEnabled; }
    void SetEnabled(bool enabled) { isEnabled = enabled; }

    static constexpr int MagicValue = 333;

    // Marks genuine component objects (the editor checks it).
    int magic = MagicValue;

protected:
    Component() = default;
    Component(const Component& other) = default;
    Component& operator=(const Component& other) = default;

    // The owner; null until attached.
    GameObject* gameObject = nullptr;

public:
    // Disabled behaviours get no Update, tree tick or collision hooks.
    bool isEnabled = true;

private:
    void OnAwake() { ComponentAwake(); }

    friend class GameObject;
    friend class Level;
    friend class Editor;
};
