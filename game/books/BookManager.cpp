#include "books/BookManager.h"

#include "audio/AudioSource.h"
#include "bosses/Boss01.h"
#include "bosses/Boss02.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "core/LumoraEngine.h"
#include "core/SystemEngine.h"
#include "menus/EndGameMenu.h"
#include "menus/PauseMenu.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

LUMORA_OBJECT_IMPL(BookManager)

unsigned int BookManager::currentBook = 0;

void BookManager::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Page List", pages);
}

void BookManager::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::vector<Page>>("Page List", LUMORA_OFFSET(BookManager, pages));
}

std::string BookManager::BookLevel(unsigned int book)
{
    return "Assets/Levels/Book 0" + std::to_string(book) + ".lumora";
}

void BookManager::PrefetchBook(unsigned int book)
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine || engine->assets.GetPrefetchedLevel() == BookLevel(book)) return;
    const std::string own = "Assets/Book 0" + std::to_string(book) + "/";
    std::vector<std::string> extra = {HudLevel, "Assets/Player", "Assets/Pickups", "Assets/Common", FlipSound};
    // From the book's own folder: every sound (its code plays them by name) and the
    // sheets at its top (the looks its boss's code swaps in); its pages and props are
    // what its level names.
    for (const std::string& asset : AssetLoader::AssetsInFolder(own)) {
        const AssetKind kind = AssetLoader::KindOf(asset);
        if (kind == AssetKind::Sound || (kind == AssetKind::Image && asset.find('/', own.size()) == std::string::npos))
            extra.push_back(asset);
    }
    // The prefabs the game instantiates by name, less what belongs to another book.
    std::error_code error;
    std::vector<std::string> prefabs;
    for (std::filesystem::directory_iterator it(PrefabFolder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".prefab")
            prefabs.push_back(std::string(PrefabFolder) + "/" + Host::Utf8FromPath(it->path().filename(), true));
    std::sort(prefabs.begin(), prefabs.end());
    for (const std::string& prefab : prefabs)
        for (const std::string& asset : AssetLoader::NamedAssets(prefab))
            if (asset.rfind("Assets/Book ", 0) != 0 || asset.rfind(own, 0) == 0) extra.push_back(asset);
    engine->assets.PrefetchLevel(BookLevel(book), extra);
}

void BookManager::LoadBook(unsigned int book)
{
    currentBook = book;
    PrefetchBook(book);
    Game::LoadLevel(BookLevel(book));
}

void BookManager::SetPagePhysics(GameObject* root, bool enabled)
{
    if (!root) return;
    for (GameObject* child : root->GetChildrens()) {
        SetPagePhysics(child, enabled);
        for (Component* component : child->GetAllComponents())
            if (dynamic_cast<Rigidbody*>(component) || dynamic_cast<Collider*>(component))
                component->SetEnabled(enabled);
    }
}

PauseMenu* BookManager::Menu() const { return pauseMenu ? pauseMenu->GetComponent<PauseMenu>() : nullptr; }

CameraController* BookManager::Camera() const
{
    return mainCamera ? mainCamera->GetComponent<CameraController>() : nullptr;
}

GameObject* BookManager::PageObject(unsigned int index) const
{
    return index < pages.size() ? pages[index].page : nullptr;
}

bool BookManager::Cancelled() const { return Game::TaskCancelled(destroyed); }

bool BookManager::OnMainThread(std::function<void()> work)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    SystemEngine::system->RunOnMainThread([work = std::move(work), done]() {
        work();
        done->store(true);
    });
    while (!done->load()) {
        if (Cancelled()) return false;
        Game::NextFrame([this] { WaitForEndOfFrame(); });
    }
    return true;
}

bool BookManager::WaitWhilePaused()
{
    while (!Cancelled() && Paused()) Game::NextFrame([this] { WaitForEndOfFrame(); });
    return !Cancelled();
}

bool BookManager::OnMainThreadUnpaused(std::function<void()> work)
{
    // Shared with the queued steps: one may still run after a cancelled turn has returned.
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    for (;;) {
        if (!WaitWhilePaused()) return false;
        auto done = std::make_shared<std::atomic<bool>>(false);
        const bool ran = OnMainThread([this, shared, done]() {
            if (Paused()) return;
            done->store(true);
            (*shared)();
        });
        if (!ran) return false;
        if (done->load()) return true;
    }
}

void BookManager::Start()
{
    try {
        LevelManager::LoadLevelAdditive(HudLevel);
    } catch (const std::exception& error) {
        // The book still plays, without its HUD and menus.
        Debug::LogError(std::string("BookManager: ") + error.what());
    }
    player = GameObject::Find("Player");
    mainCamera = GameObject::Find("Main Camera");
    pauseMenu = GameObject::Find("Pause Menu");
    // The pages are frozen once every behaviour of the level has started (at the start
    // of the first frame, before any of them runs): a page's own Start may put some of
    // its behaviours to sleep (an enemy activator does), and its thaw must keep them so.
    SystemEngine::system->RunOnMainThread([this]() {
        for (Page& page : pages)
            if (page.page) PauseMenu::FreezeObjects(page.savedState, page.page->GetChildrens());
    });
    TurnPage();
    if (AudioSource* music = GetGameObject()->GetComponent<AudioSource>()) {
        music->Pause();
        music->FadeIn(3.0f);
    }
}

void BookManager::Update()
{
    if (!reorderPending) return;
    const unsigned int c = currentPage;
    const std::size_t n = pages.size();
    GameObject* page = PageObject(c);
    GameObject* parent = page ? page->GetParent() : nullptr;
    if (parent) {
        // Siblings moved within one parent: the leaf, its back and the next page follow
        // each other in that order.
        if (c + 2 < n && PageObject(c + 2)) parent->MoveChildAfter(page, PageObject(c + 2));
        if (c + 1 < n && PageObject(c + 1)) parent->MoveChildAfter(page, PageObject(c + 1));
    }
    reorderPending = false;
}

void BookManager::TurnPage()
{
    // The last entry is never played: a turn from it (or past it) does nothing.
    if (turning || currentPage + 1 >= pages.size()) return;
    turning = true;
    SystemEngine::system->StartTask("BookManager::NextPage", &BookManager::NextPage, this);
}

bool BookManager::Paused() const { return pauseMenu && pauseMenu->GetIsActive(); }

void BookManager::FlipLeaf(unsigned int c)
{
    const std::size_t n = pages.size();
    CameraController* camera = Camera();
    if (camera) {
        // The camera's moves are made on the main thread, where the frame steps them.
        const Vector3 overview = Game::WorldPosition(GetGameObject());
        if (!OnMainThread([camera, overview]() { camera->MoveLerp(0.0625f, overview); })) return;
    }
    // Until the camera has arrived over the book; a move replaced by another one (or
    // stopped) does not keep the flip waiting.
    while (!Cancelled() && camera && camera->GetMoveMode() == CameraController::LerpMode)
        Game::NextFrame([this] { WaitForEndOfFrame(); });
    if (Cancelled()) return;
    if (c + 1 < n && PageObject(c + 1)) PageObject(c + 1)->SetActive(true);
    if (c + 2 < n && PageObject(c + 2)) PageObject(c + 2)->SetActive(true);

    Game::NextFrame([this] { WaitForEndOfFrame(); });
    if (Cancelled()) return;
    if (AudioSource* source = GetGameObject()->GetComponent<AudioSource>()) {
        OnMainThread([source]() { source->PlayOneShot(FlipSound, 1.0f); });
        if (Cancelled()) return;
    }
    GameObject* front = PageObject(c);
    GameObject* back = c + 1 < n ? PageObject(c + 1) : nullptr;
    // The leaf stops where it is while the game is paused, and goes on from there.
    auto turn = [&]() {
        for (int i = 0; i < 60 && WaitWhilePaused(); ++i) {
            if (front) front->Rotate(-1.5f, Vector3::Y, true);
            if (back) back->Rotate(-1.5f, Vector3::Y, true);
            WaitForSeconds(0.0125f);
        }
    };
    turn();
    if (Cancelled()) return;
    reorderPending = true;
    turn();
    if (Cancelled()) return;
    if (back && back->transform) back->transform->SetWorldRotation(0.0f, 0.0f, 0.0f);
    // The pages under the turned leaf go only while the game runs: a pause keeps the
    // pages it froze until it resumes them.
    OnMainThreadUnpaused([this, c]() {
        if (c >= 1 && pages[c - 1].page) {
            GameObject::Destroy(pages[c - 1].page);
            pages[c - 1].page = nullptr;
        }
        if (pages[c].page) {
            GameObject::Destroy(pages[c].page);
            pages[c].page = nullptr;
        }
    });
}

void BookManager::NextPage()
{
    const unsigned int c = currentPage;
    const std::size_t n = pages.size();
    if (player) player->SetActive(false);
    // Child lists change on the main thread only.
    bool ok = OnMainThread([this, c, n]() {
        if (player) player->AddToCurrentLevel();
        if (c + 1 < n) {
            if (GameObject* ui = GameObject::Find("UI"))
                ui->SetActive(pages[c + 1].playerPosition != Vector3(0.0f, 0.0f, 0.0f));
        }
        // A boss's bars belong to its page's fight: they go with the page (a page skipped
        // in mid-fight would leave them over the next ones).
        if (GameObject* bars = GameObject::Find("Boss UI"))
            for (GameObject* bar : bars->GetChildrens()) bar->SetActive(false);
        if (c < n && pages[c].page) {
            SetPagePhysics(pages[c].page, false);
            PauseMenu::FreezeObjects(pages[c].savedState, pages[c].page->GetChildrens());
        }
        if (c + 1 < n) SetPagePhysics(pages[c + 1].page, false);
        if (c % 2 == 0) {
            if (c >= 1) SetPagePhysics(pages[c - 1].page, false);
            if (c + 2 < n) SetPagePhysics(pages[c + 2].page, false);
        }
    });
    if (!ok) return;
    if (c % 2 == 0) {
        FlipLeaf(c);
        if (Cancelled()) return;
    }
    const unsigned int next = c + 1;
    currentPage = next;

    const Vector3 none(0.0f, 0.0f, 0.0f);
    const bool ended = next + 1 >= n;
    const bool play = !ended && pages[next].playerPosition != none;
    // A page never arrives (nor the end menu) while the game is paused. The step on the
    // main thread looks at the pause itself: a pause opened after this task last looked
    // would otherwise snapshot the page still frozen (and its resume freeze it again), or
    // open the end menu under the pause menu.
    if (!OnMainThreadUnpaused([this, next, ended, play]() { Arrive(next, ended, play); })) return;

    // The camera and the music also follow onto the end page, under the end menu.
    {
        const Vector3 view = pages[next].cameraPosition;
        Player* hero = play && player ? player->GetComponent<Player>() : nullptr;
        if (CameraController* camera = Camera()) {
            // Made on the main thread, where the frame steps the camera; the walk-in
            // waits for it there.
            ok = OnMainThread([camera, view, next, hero]() {
                if (next % 2 == 0) camera->MoveLinear(1.0f, view);
                else camera->MoveLerp(0.0625f, view);
                if (hero) hero->MoveIntoFrame(camera);
            });
            if (!ok) return;
        }
        const std::string& audio = pages[next].audioPath;
        if (!audio.empty() && audio != "\n") {
            if (AudioSource* music = GetGameObject()->GetComponent<AudioSource>()) {
                OnMainThread([music, audio]() {
                    music->ChangeClip(audio);
                    music->Play();
                });
                if (Cancelled()) return;
            }
        }
    }
    if (Player* hero = player ? player->GetComponent<Player>() : nullptr) {
        hero->respawnBase = static_cast<unsigned int>(hero->health);
        hero->deathCount = 0;
    }
    turning = false;
}

void BookManager::Arrive(unsigned int next, bool ended, bool play)
{
    if (ended) {
        if (EndGameMenu* menu = Game::FindComponent<EndGameMenu>("End Menu")) menu->ShowEnd();
        return;
    }
    Page& page = pages[next];
    if (play && page.page && player) {
        SetPagePhysics(page.page, true);
        PauseMenu::ThawObjects(page.savedState, page.page->GetChildrens());
        if (page.page->GetChildrens().empty()) page.page->AddChildren(player);
        else page.page->InsertInChildrenBefore(page.page->GetChildrens().front(), player);
        if (player->transform) {
            player->transform->SetWorldRotation(0.0f, 0.0f, 0.0f);
            player->transform->SetLocalPosition(page.playerPosition + Vector3(-1.5f, 0.0f, 0.0f));
        }
        if (player->rigidbody) {
            player->rigidbody->SetPosition(Game::WorldPosition(player));
            player->rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
        }
    } else if (page.page) {
        PauseMenu::ThawObjects(page.savedState, page.page->GetChildrens());
    }
}

namespace {

// The second boss's fight starts over when the player comes back on its page.
void RestartSecondBoss()
{
    GameObject* object = GameObject::Find("Boss02");
    Boss02* boss = object ? object->GetComponent<Boss02>() : nullptr;
    if (boss && boss->GetIsEnabled()) boss->RestartFight();
}

} // namespace

void BookManager::Respawn()
{
    const unsigned int c = currentPage;
    if (c >= pages.size()) return;
    CameraController* camera = Camera();
    if (camera) camera->MoveLerp(0.0625f, pages[c].cameraPosition);
    GameObject* hero = GameObject::Find("Player");
    if (!hero) return;
    hero->SetActive(true);
    if (hero->transform) {
        hero->transform->SetWorldRotation(0.0f, 0.0f, 0.0f);
        hero->transform->SetLocalPosition(pages[c].playerPosition + Vector3(-1.5f, 0.0f, 0.0f));
    }
    if (hero->rigidbody) hero->rigidbody->SetPosition(Game::WorldPosition(hero));
    if (Player* controller = hero->GetComponent<Player>()) controller->MoveIntoFrame(camera);
    // A boss fight on the page starts over.
    if (Boss01* boss = Game::FindComponent<Boss01>("Boss01"); boss && boss->GetIsEnabled()) boss->RestartFight();
    RestartSecondBoss();
}
