/*
 * Steps through a cut-scene's panels with the Left and Right keys. Start finds the book manager,
 * camera and audio source; each Update first waits out a running camera glide or page turn, then
 * moves the index and calls ShowPanel, which changes the music and glides the camera, or, when no
 * arrow is pressed, plays the current panel's sound once. The index equals the panel count after
 * the last panel, so every panels[index] access is guarded by a comparison with the count.
 */
#include "dialogs/CutSceneManager.h"

#include "audio/AudioSource.h"
#include "books/BookManager.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "core/Input.h"
#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(CutSceneManager)

void CutSceneManager::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Panel List", panels);
}

void CutSceneManager::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::vector<CutScenePanel>>("Panel List", LUMORA_OFFSET(CutSceneManager, panels));
}

void CutSceneManager::Start()
{
    bookManager = Game::FindComponent<BookManager>("Game Logic");
    camera = Game::FindComponent<CameraController>("Main Camera");
    audioSource = Game::FindComponent<AudioSource>("Game Logic");
}

void CutSceneManager::TurnPage()
{
    if (bookManager) bookManager->TurnPage();
}

void CutSceneManager::ShowPanel(unsigned int i, bool forward)
{
    std::string music;
    if (forward) {
        music = panels[i].bgmPath;
    } else {
        // Searches backwards from panel i for the first panel with music: if panels 2 and 1 have
        // none and panel 0 has some, going back to panel 2 plays panel 0's music.
        for (unsigned int j = i + 1; j-- > 0 && music.empty();) music = panels[j].bgmPath;
    }
    if (!music.empty() && audioSource) {
        audioSource->ChangeClip(music);
        audioSource->Play();
    }
    // Cleared so the new panel's sound plays once the keys are released.
    sfxPlayed = false;
    if (camera) camera->MoveLinear(GlideTime, panels[i].camWPos);
}

void CutSceneManager::Update()
{
    // A glide in progress (a follow has no end and does not hold the keys back).
    if (camera) {
        const int mode = camera->GetMoveMode();
        // Linear and LerpMode moves hold the keys back; other modes do not.
        if (mode == CameraController::Linear || mode == CameraController::LerpMode) return;
    }
    if (bookManager && bookManager->turning) return;

    const unsigned int count = static_cast<unsigned int>(panels.size());
    if (Input::IsKeyDown(Input::Left) && index > lowestIndex) {
        --index;
        ShowPanel(index, false);
    } else if (Input::IsKeyDown(Input::Right) && index < count) {
        ++index;
        // With three panels, moving from index 2 to 3 equals the count, so the page turns, Left
        // can no longer go below 3 and no panel is shown.
        if (panels[index - 1].triggerNextPage || index == count) {
            lowestIndex = index;
            TurnPage();
        }
        // Past the last panel there is no panel to show.
        if (index < count) ShowPanel(index, true);
    } else if (Input::IsKeyDown(Input::Right) && count == 0 && !emptyTurned) {
        // A cut-scene without panels still lets the reader leave its page.
        emptyTurned = true;
        TurnPage();
    } else if (!Input::IsKeyDown(Input::Left) && !Input::IsKeyDown(Input::Right) && index < count && !sfxPlayed) {
        // Once per panel; past the last panel there is nothing to play.
        sfxPlayed = true;
        if (!panels[index].sfxPath.empty() && audioSource) audioSource->PlayOneShot(panels[index].sfxPath, 1.0f);
    }
}
