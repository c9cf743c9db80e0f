/*
 * Builds the pause menu on the fading button grid: Start wires three buttons and the How to Play
 * card, and Click opens the card, resumes or loads the main menu. SetPaused pauses or resumes the
 * NPC audio, fades the menu, sets the time scale and freezes or thaws the book's pages through the
 * snapshot. Freezing records, per object and recursively, its name, which audio sources played and
 * which behaviours were enabled, then pauses and disables them. Thawing walks the same shape,
 * matching objects to records by name, so SetPaused(true) must come before SetPaused(false) for
 * anything to be restored.
 */
#include "menus/PauseMenu.h"

#include "audio/AudioSource.h"
#include "books/BookManager.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "core/Input.h"
#include "core/Time.h"
#include "graphics/UIButton.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(PauseMenu)

void PauseMenu::Serialise(Serialisation::Serialiser& serialiser) { MenuButtonSystem::Serialise(serialiser); }

void PauseMenu::InitReflection(Reflection::Type& type)
{
    // The same members as every menu.
    type.AddMember<bool>("Circular Row", LUMORA_OFFSET(PauseMenu, circularRow));
    type.AddMember<bool>("Circular Col", LUMORA_OFFSET(PauseMenu, circularCol));
}

namespace {

UIButton* FindButton(GameObject* root, const char* name)
{
    GameObject* object = root->FindInChildren(name, true);
    // A missing button yields null, which AddButton ignores.
    return object ? object->GetComponent<UIButton>() : nullptr;
}

void Record(PausedObjectState& record, GameObject* object)
{
    // Records are reused in place by FreezeObjects, so old flags are cleared first.
    record.name = object->GetName();
    record.audioPlaying.clear();
    record.behaviourEnabled.clear();
    for (Component* component : object->GetAllComponents()) {
        if (AudioSource* source = dynamic_cast<AudioSource*>(component)) {
            const bool playing = source->IsPlaying();
            record.audioPlaying.push_back(playing);
            // Only sources that were playing are paused, so stopped ones are not resumed on thaw.
            if (playing) source->Pause();
        } else if (Behaviour* behaviour = dynamic_cast<Behaviour*>(component)) {
            record.behaviourEnabled.push_back(behaviour->GetIsEnabled());
            // Every behaviour is disabled, but its earlier state is kept so one that was disabled
            // stays disabled on thaw.
            behaviour->SetEnabled(false);
        }
    }
    PauseMenu::FreezeObjects(record.children, object->GetChildrens());
}

void Restore(PausedObjectState& record, GameObject* object)
{
    // Flags are matched by position among components of the same kind; components past the
    // recorded flags are left as they are.
    std::size_t audio = 0, behaviours = 0;
    for (Component* component : object->GetAllComponents()) {
        if (AudioSource* source = dynamic_cast<AudioSource*>(component)) {
            if (audio < record.audioPlaying.size() && record.audioPlaying[audio]) source->Resume();
            ++audio;
        } else if (Behaviour* behaviour = dynamic_cast<Behaviour*>(component)) {
            if (behaviours < record.behaviourEnabled.size()) behaviour->SetEnabled(record.behaviourEnabled[behaviours]);
            ++behaviours;
        }
    }
    PauseMenu::ThawObjects(record.children, object->GetChildrens());
}

} // namespace

void PauseMenu::FreezeObjects(std::list<PausedObjectState>& records, const std::list<GameObject*>& objects)
{
    // Resizing drops trailing records or appends empty ones, so each object has exactly one
    // record.
    records.resize(objects.size());
    auto record = records.begin();
    for (GameObject* object : objects) {
        Record(*record, object);
        ++record;
    }
}

void PauseMenu::ThawObjects(std::list<PausedObjectState>& records, const std::list<GameObject*>& objects)
{
    auto record = records.begin();
    // The walk ends when either list runs out; leftover objects or records are not touched.
    for (auto object = objects.begin(); object != objects.end() && record != records.end(); ++object) {
        while (record != records.end()) {
            if ((*object)->GetName() == record->name) {
                Restore(*record, *object);
                ++record;
                break;
            }
            // With records A, B, C and objects A, C, object C meets record B, B lies nowhere
            // ahead, so B is dropped and C matches C; with objects A, X, B and records A, B, X is
            // logged against B and skipped because B lies ahead.
            Debug::Log(("Missing GameObject : " + record->name).c_str());
            // A record whose object has gone is dropped and the object tried against the
            // next record; an object that was not there when frozen is skipped.
            bool recordAhead = false;
            for (auto later = object; later != objects.end() && !recordAhead; ++later)
                recordAhead = (*later)->GetName() == record->name;
            if (recordAhead) break;
            ++record;
        }
    }
}

void PauseMenu::Start()
{
    GameObject* self = GetGameObject();
    // The indices are what Click dispatches on.
    AddButton(FindButton(self, "How Button"), [this]() { Click(0); });
    AddButton(FindButton(self, "Resume Button"), [this]() { Click(1); });
    AddButton(FindButton(self, "Quit Button"), [this]() { Click(2); });
    instructionMenu = GameObject::Find("Instruction Menu");
    if (instructionMenu) {
        instructionBack = FindButton(instructionMenu, "Back Button");
        if (instructionBack) instructionBack->clickListeners.push_back([this]() { CloseInstructions(); });
        // The card starts hidden until How is pressed.
        instructionMenu->SetActive(false);
    }
    // A level entered from a paused one starts with time running.
    Time::GetTime().timeScale = 1.0f;
}

bool PauseMenu::InstructionsOpen() const { return instructionMenu && instructionMenu->GetIsActive(); }

namespace {

// The menu's own buttons take no clicks while the card lies over them.
void EnableButtons(std::vector<std::vector<UIButton*>>& rows, bool enabled)
{
    // Null entries are skipped.
    for (std::vector<UIButton*>& row : rows)
        for (UIButton* button : row)
            if (button) button->SetEnabled(enabled);
}

} // namespace

void PauseMenu::CloseInstructions()
{
    if (instructionMenu) instructionMenu->SetActive(false);
    EnableButtons(buttonRows, true);
}

void PauseMenu::Update()
{
    // While the card is open the base update does not run, so neither the fade nor the selection
    // moves.
    if (InstructionsOpen()) {
        // The card's Back is shown highlighted because Enter is what closes the card.
        if (instructionBack) instructionBack->color = instructionBack->hoverColor;
        if (Input::IsKeyDown(Input::Return)) CloseInstructions();
        return;
    }
    MenuButtonSystem::Update();
}

void PauseMenu::Click(unsigned int index)
{
    // Only How shows the card and disables the menu's buttons; Resume and Quit hide it and enable
    // them.
    if (instructionMenu) instructionMenu->SetActive(index == 0);
    EnableButtons(buttonRows, index != 0);
    if (index == 1) SetPaused(false);
    if (index == 2) Game::LoadLevel("Assets\\Levels\\Main Menu.lumora");
}

void PauseMenu::SetPaused(bool paused)
{
    // The NPC voice lies outside the book's pages, so it is paused and resumed here by hand.
    if (GameObject* npc = GameObject::Find("NPC AudioSource")) {
        for (Component* component : npc->GetAllComponents())
            if (AudioSource* source = dynamic_cast<AudioSource*>(component)) {
                if (paused) source->Pause();
                else source->Resume();
            }
    }
    Open(paused, Title);
    // Any open card is closed and the buttons given back on both pause and resume.
    CloseInstructions();
    Time::GetTime().timeScale = paused ? 0.0f : 1.0f;

    std::list<GameObject*> pages;
    // The same filter is used on pause and resume, so thaw sees the pages in the order they were
    // frozen, as long as the book's pages have not changed.
    if (BookManager* book = Game::FindComponent<BookManager>("Game Logic")) {
        for (const Page& page : book->pages)
            if (page.page && GameObject::IsAlive(page.page) && Game::NameContains(page.page, "Page"))
                pages.push_back(page.page);
    }
    if (paused) {
        // Clearing first makes every record fresh rather than overwriting an earlier snapshot.
        snapshot.clear();
        FreezeObjects(snapshot, pages);
    } else {
        ThawObjects(snapshot, pages);
    }
}
