#pragma once

#include "scene/Behaviour.h"
#include "dialogs/CutScenePanel.h"

#include <vector>

class AudioSource;
class BookManager;
class CameraController;

// Plays a comic-page cut-scene panel by panel: Right moves on to the next panel and Left
// back to the previous one, the camera gliding between them over a second. Each panel may
// change the music (going back, the music of the nearest earlier panel that has some)
// and play a sound once. Passing a panel marked "Trigger Next Page", or the last panel,
// turns the book's page, and Left can then no longer go back before that point. Keys
// wait while the camera glides or a page turns.
class CutSceneManager : public Behaviour {
    LUMORA_OBJECT(CutSceneManager, "CutSceneManager")

public:
    CutSceneManager() = default;
    // A copy keeps the panels and starts at the first one.
    CutSceneManager(const CutSceneManager& other) : Behaviour(other), panels(other.panels) {}
    ~CutSceneManager() override = default;

    void Start() override;
    void Update() override;

    // Persistent fields.
    std::vector<CutScenePanel> panels{};

    // The current panel; the panel count once the last one has been passed.
    unsigned int index = 0;
    // The lowest panel Left may go back to.
    unsigned int lowestIndex = 0;
    bool sfxPlayed = false;
    // An empty cut-scene has turned its page.
    bool emptyTurned = false;
    BookManager* bookManager = nullptr;
    CameraController* camera = nullptr;
    AudioSource* audioSource = nullptr;

    // Seconds of the glide from panel to panel.
    static constexpr float GlideTime = 1.0f;

private:
    void ShowPanel(unsigned int i, bool forward);
    void TurnPage();
};
