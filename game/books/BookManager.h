#pragma once

#include "books/Page.h"
#include "scene/Behaviour.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CameraController;
class GameObject;
class PauseMenu;

// Turns the pages of a book ("Game Logic" of "Assets/Levels/Book 0N.lumora"). Entry 0
// of the page list is the cover, even entries are right-hand pages (leaf fronts), odd
// ones left-hand pages (the back of the leaf before); the last entry is never played:
// turning onto it opens the end menu. A turn freezes the page being left, flips the
// leaf when it was a right-hand page, moves the camera, thaws the next page, puts the
// player at its start and lets it walk in.
//
// The turn runs as the task "BookManager::NextPage". It moves and rotates objects
// directly, but leaves every change of a child list (reparenting the player, reordering
// and destroying pages) to the main thread, and stops at its next step once the book is
// destroyed or the level is left.
class BookManager : public Behaviour {
    LUMORA_OBJECT(BookManager, "BookManager")

public:
    BookManager() = default;
    BookManager(const BookManager& other) : Behaviour(other), pages(other.pages) {}
    ~BookManager() override = default;

    void Start() override;
    void Update() override;
    void OnDestroy() override { destroyed = true; }

    // Sets the book being played and loads "Assets/Levels/Book 0<book>.lumora" (its
    // assets prefetched first, as PrefetchBook does).
    static void LoadBook(unsigned int book);
    // Starts loading a book's assets in the background (while its cover is chosen), so
    // that its first frames of play load nothing: what its level and the HUD name, the
    // sounds of its own folder "Assets/Book 0<book>" and the sheets at that folder's top
    // (what its code plays and swaps in by name), the shared folders of the player, the
    // pickups and the common props, and what the prefabs its code instantiates name (the
    // other book's own files left out).
    static void PrefetchBook(unsigned int book);
    // The level file of a book.
    static std::string BookLevel(unsigned int book);
    // Starts a turn unless one is running or the list has been passed.
    void TurnPage();
    // Brings the player back at the current page after a death.
    void Respawn();

    // Turns physics (rigid bodies and colliders, flag only) on or off below `root`.
    static void SetPagePhysics(GameObject* root, bool enabled);

    // The book last started with LoadBook (0 before any).
    static unsigned int currentBook;

    GameObject* player = nullptr;
    GameObject* mainCamera = nullptr;
    GameObject* pauseMenu = nullptr;
    // The persistent field.
    std::vector<Page> pages;
    std::atomic<bool> destroyed{false};
    std::atomic<bool> reorderPending{false};
    std::atomic<unsigned int> currentPage{0};
    std::atomic<bool> turning{false};

    static constexpr const char* HudLevel = "Assets/Levels/UICanvas.lumora";
    static constexpr const char* FlipSound = "Assets/Audios/SFX - Page Flip.ogg";
    static constexpr const char* PrefabFolder = "Assets/Prefabs";

private:
    void NextPage();
    void FlipLeaf(unsigned int c);
    // Main thread: the end menu, or the page `next` thawed with the player placed on it.
    void Arrive(unsigned int next, bool ended, bool play);
    // The pause menu is open (or still fading out).
    bool Paused() const;
    bool Cancelled() const;
    // Runs `work` on the main thread at the start of a frame and waits for it; false
    // when the turn was cancelled first.
    bool OnMainThread(std::function<void()> work);
    // Waits from the turn's task while the game is paused; false when the turn was
    // cancelled meanwhile.
    bool WaitWhilePaused();
    // Runs `work` on the main thread once the game is not paused there (a pause opened
    // after the task last looked waits its end); false when the turn was cancelled.
    bool OnMainThreadUnpaused(std::function<void()> work);
    PauseMenu* Menu() const;
    CameraController* Camera() const;
    GameObject* PageObject(unsigned int index) const;
};
