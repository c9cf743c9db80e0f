#include "scene/Prefab.h"

#include "core/Debug.h"
#include "reflection/Document.h"
#include "scene/GameObject.h"

#include <stdexcept>

GameObject* Prefab::Instantiate(const std::string& path)
{
    // The document is read into a temporary object that is registered nowhere; the
    // level gets a copy of it.
    GameObject* source = new GameObject();
    GameObject* object = nullptr;
    try {
        const std::string text = Serialisation::ReadDocumentText(path);
        if (text.empty()) throw std::runtime_error("Serialisation: empty document " + path);
        Serialisation::Serialiser reader(text);
        reader.Element("Serialiser", *source);
        object = GameObject::Instantiate(source, source->GetName());
    } catch (...) {
        Debug::LogError("Prefab not found");
        object = nullptr;
    }
    delete source;
    return object;
}
