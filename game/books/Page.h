#pragma once

#include "reflection/Reflection.h"
#include "menus/PausedObjectState.h"
#include "scene/Vector.h"

#include <list>

#include <string>

class GameObject;

// One entry of a book: the page object (null once the page has been destroyed), where
// the player starts on it (page-local; (0, 0, 0) marks a page without play), where the
// camera looks at it (world), and the music it starts ("" or "\n" keeps the music).
class Page {
    LUMORA_OBJECT(Page, "Page")

public:
    Page() = default;
    Page(const Page&) = default;
    Page& operator=(const Page&) = default;
    virtual ~Page() = default;

    // Persistent fields.
    GameObject* page{nullptr};
    Vector3 playerPosition{};
    Vector3 cameraPosition{};
    std::string audioPath{};

    // The frozen state of the page's children while the page is not current.
    std::list<PausedObjectState> savedState;
};
