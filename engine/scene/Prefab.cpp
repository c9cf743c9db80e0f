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
    GameObject* kept = nullptr; // the object without what no list held, when it held such
    GameObject* object = nullptr;
    try {
        const std::string text = Serialisation::ReadDocumentText(path);
        if (text.empty()) throw Serialisation::DamagedDocument(path, "the file is empty");
        Serialisation::Serialiser reader(text);
        reader.SetDocumentName(path);
        reader.Element("Serialiser", *source);
        if (reader.IsDamaged()) {
            // What was read is dropped: the objects no owner took, then (below) the
            // temporary object with what it holds.
            reader.DiscardObjects();
            throw Serialisation::DamagedDocument(path, reader.GetDamage());
        }
        reader.DropUnowned(*source, kept);
        GameObject* model = kept ? kept : source;
        object = GameObject::Instantiate(model, model->GetName());
    } catch (const std::exception& error) {
        // A damaged document is named; a missing file is "not found" as it says.
        if (dynamic_cast<const Serialisation::DamagedDocument*>(&error)) Debug::LogWarning(error.what());
        const auto* failure = dynamic_cast<const SystemFailure*>(&error);
        Debug::LogError("Prefab not found", failure ? failure->GetErrorNumber() : 0);
        object = nullptr;
    } catch (...) {
        Debug::LogError("Prefab not found", 0);
        object = nullptr;
    }
    delete kept;
    delete source;
    return object;
}
