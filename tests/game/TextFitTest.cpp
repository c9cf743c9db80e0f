// Every text the game shows stays inside the panel it is written on, as the engine
// draws it: the hints of every page's zones and the hints the game's code shows (in the
// hint panel), the in-game menus' titles, and the lines of every dialog in the bubble
// or panel the dialog sizes for them. The writing areas are the art's (tools/content's
// Paths.h), in each panel's own units.
#include "GameFixture.h"

#include "Paths.h"
#include "TextFit.h"

#include "books/BookManager.h"
#include "bosses/Boss01.h"
#include "camera/CameraZone.h"
#include "dialogs/Dialog.h"
#include "enemies/Enemy02.h"
#include "graphics/Text.h"
#include "menus/EndGameMenu.h"
#include "menus/PauseMenu.h"
#include "menus/RespawnMenu.h"
#include "props/GateSwitch.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"
#include "support/TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace GameTesting {
namespace {

class TextFitTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        TestSupport::CopyTree(TestSupport::SourceDir() / "data/Assets", "Assets");
    }
    // Loads a book (and with it the HUD and menus) and lets its first frame run.
    void OpenBook(unsigned book)
    {
        BookManager::LoadBook(book);
        Step(2);
        ASSERT_NE(Find("Game Logic"), nullptr);
        ASSERT_NE(Find("Canvas"), nullptr);
    }
    // Checks `words` written by `text` against `area` of `panel`.
    void ExpectInside(Text* text, const std::string& words, GameObject* panel, const Content::Paths::WritingArea& area,
                      const std::string& what)
    {
        ASSERT_NE(text, nullptr) << what;
        ASSERT_NE(panel, nullptr) << what;
        ASSERT_NE(text->GetFont(), nullptr) << what;
        text->text = words;
        const Content::Rect drawn = Content::DrawnRect(*text);
        const Content::Rect room = Content::AreaRect(panel, Vector2(area.x, area.y), Vector2(area.width, area.height));
        EXPECT_FALSE(drawn.empty) << what;
        EXPECT_TRUE(drawn.Inside(room)) << what << ": \"" << words << "\" is drawn at " << drawn.ToString()
                                        << ", its panel's writing area is " << room.ToString();
    }
    // Every hint of the book's zones, and `more`, in the hint panel.
    void CheckHints(const std::vector<std::string>& more)
    {
        GameObject* panel = Find("Instructions");
        ASSERT_NE(panel, nullptr);
        Text* text = panel->FindInChildren("Text", false)->GetComponent<Text>();
        panel->transform->SetWorldScale(1.0f, 1.0f, 1.0f); // as the pop-up leaves it
        std::vector<std::string> hints = more;
        int zones = 0;
        for (GameObject* zone : GameObject::FindAll("Camera Zone"))
            if (CameraZone* hint = zone->GetComponent<CameraZone>(); hint && !hint->instruction.empty()) {
                hints.push_back(hint->instruction);
                ++zones;
            }
        EXPECT_GT(zones, 10) << "the book's hints were not found";
        for (const std::string& hint : hints) ExpectInside(text, hint, panel, Content::Paths::HintArea, "a hint");
    }
    // Every line of the dialog file `path` said by `speaker` (all when empty), typed into
    // the bubble under `root` whose background is sized as the dialog sizes it.
    void CheckLines(const std::string& path, const std::string& speaker, GameObject* root,
                    const Content::Paths::WritingArea& area)
    {
        std::vector<Dialog> lines;
        ASSERT_TRUE(Dialogs::ReadLines(path, lines)) << path;
        const Dialogs::Bubble bubble = Dialogs::FindBubble(root);
        ASSERT_NE(bubble.text, nullptr) << path;
        ASSERT_NE(bubble.background, nullptr) << path;
        int checked = 0;
        for (const Dialog& line : lines) {
            if (line.text.empty() || (!speaker.empty() && line.name != speaker)) continue;
            float typed = 0.0f;
            Dialogs::TypeStep(line.text, typed, bubble); // sizes the background for the line
            ExpectInside(bubble.text, line.text, bubble.background, area, path + ", " + line.name);
            ++checked;
        }
        EXPECT_GT(checked, 0) << path << " " << speaker;
    }
};

TEST_F(TextFitTest, EveryHintOfBookOneAndOfTheCodeStaysInTheHintPanel)
{
    OpenBook(1);
    CheckHints({Boss01::LureHint, Boss01::FightHint, Boss01::StompHint, Boss01::DefeatedHint});
}

TEST_F(TextFitTest, EveryHintOfBookTwoAndOfTheCodeStaysInTheHintPanel)
{
    OpenBook(2);
    CheckHints({Enemy02::ChargeHint, Enemy02::ClearHint, GateSwitch::TrapHint});
}

TEST_F(TextFitTest, EveryMenuTitleStaysInItsPanel)
{
    OpenBook(1);
    const struct {
        const char* menu;
        std::vector<std::string> titles;
        Content::Paths::WritingArea area;
    } menus[] = {
        {"Pause Menu", {PauseMenu::Title}, Content::Paths::PauseTitleArea},
        {"Respawn Menu", {RespawnMenu::Title}, Content::Paths::RespawnTitleArea},
        {"End Menu", {EndGameMenu::Title(1), EndGameMenu::Title(2)}, Content::Paths::EndTitleArea},
    };
    for (const auto& m : menus) {
        GameObject* menu = Find(m.menu);
        ASSERT_NE(menu, nullptr) << m.menu;
        Text* title = menu->FindInChildren("Title Text", true)->GetComponent<Text>();
        for (const std::string& words : m.titles)
            ExpectInside(title, words, menu->FindInChildren("Panel", false), m.area, m.menu);
    }
}

TEST_F(TextFitTest, EveryDialogLineStaysInItsBubble)
{
    OpenBook(1);
    CheckLines("Assets/Dialogs/Book 01 Owl.data", "", Find("Owl")->FindInChildren("Bubble", false),
               Content::Paths::DialogBubbleArea);
    OpenBook(2);
    CheckLines("Assets/Dialogs/Book 02 Clockmaker.data", "Clockmaker",
               Find("Clockmaker")->FindInChildren("Panel", false), Content::Paths::DialogPanelArea);
    CheckLines("Assets/Dialogs/Book 02 Clockmaker.data", "Player", Find("Player")->FindInChildren("Panel", false),
               Content::Paths::SpeechBubbleArea);
}

} // namespace
} // namespace GameTesting
