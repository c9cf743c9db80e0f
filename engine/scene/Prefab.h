#pragma once

#include "core/Export.h"

#include <string>

class GameObject;

// Prefab documents (".prefab"): one object tree spawned at run time.
class LUMORA_API Prefab {
public:
    // Reads the document and places a copy of its object, with its own name, at the
    // top of the last loaded level (its behaviours are awakened, and started while
    // Running). On any failure logs "Prefab not found" and returns null.
    static GameObject* Instantiate(const std::string& path);
};
