/*
 * Drives the dialog components through small built scenes and a simulated keyboard: speech bubbles
 * on characters (DialogManager), conversations started by a trigger (CutSceneDialogManager), panel
 * cut-scenes (CutSceneManager) and goal displays (ObjectiveDialogManager). Each test writes its
 * line files with the Serialiser before loading the level that reads them. The builders give
 * objects the child names the components look up: "Bubble", "Panel", "Text", "Prompt" and "NPC
 * Prompt". The fixture's helpers then read what is shown through the same names. Time is counted
 * in frames advanced by Step, so every timing below is a frame count.
 */
#include "GameFixture.h"

#include "audio/Audio.h"
#include "audio/AudioSource.h"
#include "books/BookManager.h"
#include "camera/CameraController.h"
#include "camera/CameraFollowZone.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "dialogs/CutSceneDialogManager.h"
#include "dialogs/CutSceneManager.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogManager.h"
#include "dialogs/ObjectiveDialogManager.h"
#include "enemies/Enemy01.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "menus/PauseMenu.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "props/GateSwitch.h"
#include "reflection/Serialiser.h"
#include "scene/Transform.h"
#include "ui/UIManager.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace GameTesting {
namespace {

// Trans defaults to the zero vector. The round-trip test shows that an entry with only a trans is
// read as a camera move, while a named entry with a zero trans is not.
Dialog Line(const std::string& name, const std::string& text, Vector3 trans = {})
{
    Dialog line;
    line.name = name;
    line.text = text;
    line.trans = trans;
    return line;
}

// The document of a dialog file holding `lines`.
std::string LinesDocument(std::vector<Dialog> lines)
{
    Serialisation::Serialiser writer;
    // The lines go under a "Serialiser" element. The damaged-file cases show that another outer
    // element, or anything after its end, makes ReadLines refuse the file.
    writer.Element("Serialiser", lines);
    return writer.GetText();
}

void WriteText(const std::string& path, const std::string& text)
{
    // The parent folders are made first. The file is opened in binary so the text lands byte for
    // byte, with no newline translation.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

void WriteLines(const std::string& path, const std::vector<Dialog>& lines) { WriteText(path, LinesDocument(lines)); }

// Both are relative paths, so creating, writing and removing them all resolve against the current
// directory.
constexpr const char* NpcFile = "Assets/Dialogs/Npc.data";
constexpr const char* TalkFile = "Assets/Dialogs/Talk.data";

// A speech bubble under `parent`: a sprite background and a Text below it.
GameObject* Bubble(Content::LevelBuilder& b, const std::string& name, GameObject* parent)
{
    // The bubble sits 1.2 above its parent and starts hidden. Nothing shows until a line is
    // spoken.
    GameObject* bubble = b.Object(name, parent, Vector3(0.0f, 1.2f, 0.0f));
    b.Sprite(b.Object("Background", bubble), GameTest::Sheet, 0xFFFFFFFFu, true);
    // The font size of 40 is the value the bubble-fit test uses in its height formula.
    b.Label(b.Object("Text", bubble), "", 40, 0x000000FFu, "");
    bubble->SetActive(false);
    return bubble;
}

// A character with its own speech (DialogManager): bubble first, prompt last.
GameObject* Npc(Content::LevelBuilder& b, const std::string& name, Vector3 at, const std::string& file, bool loop)
{
    GameObject* npc = b.Object(name, nullptr, at);
    b.Sprite(npc, GameTest::Sheet);
    // The 2 by 2 trigger box is where the player must stand for presses and the prompt to count.
    b.Box(npc, Vector2(2.0f, 2.0f), {}, true);
    b.Audio(npc, "");
    DialogManager* manager = b.Add<DialogManager>(npc);
    manager->filePath = file;
    manager->isLoop = loop;
    Bubble(b, "Bubble", npc);
    b.Object("Prompt", npc, Vector3(0.0f, 0.8f, 0.0f))->SetActive(false);
    return npc;
}

// A speaker of conversations: its "Panel" bubble and its "NPC Prompt".
GameObject* Speaker(Content::LevelBuilder& b, const std::string& name, Vector3 at)
{
    // A speaker has no box or manager of its own. Conversations find it by name and use only its
    // "Panel" bubble and "NPC Prompt".
    GameObject* speaker = b.Object(name, nullptr, at);
    b.Sprite(speaker, GameTest::Sheet);
    Bubble(b, "Panel", speaker);
    b.Object("NPC Prompt", speaker)->SetActive(false);
    return speaker;
}

// A conversation trigger.
GameObject* Trigger(Content::LevelBuilder& b, const std::string& file, bool oneTime, Vector3 at,
                    GameObject* parent = nullptr)
{
    // Every trigger is named "Dialog Trigger", which the tests look up to see whether a one-time
    // conversation removed it.
    GameObject* trigger = b.Object("Dialog Trigger", parent, at);
    // A 1 by 2 trigger box. The player entering it is what starts the conversation, unless a test
    // calls OnGhostCollisionEnter itself.
    b.Box(trigger, Vector2(1.0f, 2.0f), {}, true);
    CutSceneDialogManager* manager = b.Add<CutSceneDialogManager>(trigger);
    manager->filePath = file;
    manager->isOneTime = oneTime;
    return trigger;
}

class DialogsTest : public GameTest {
protected:
    // Camera, HUD, a floor with its top at -1, `extra`, and the player (whose "Panel"
    // holds a Text and who has an "NPC Prompt", as speakers do).
    void LoadWith(const std::function<void(Content::LevelBuilder&)>& extra,
                  Vector3 playerAt = Vector3(-8.0f, -0.45f, 0.0f))
    {
        Load([&](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
            // Extra objects are built after the floor and before the player.
            extra(b);
            GameObject* hero = Scenes::Player(b, playerAt);
            // The player's own "Panel" child is given a Text and hidden, and an "NPC Prompt" is
            // added, so the player can speak in a conversation just as a Speaker does.
            GameObject* panel = hero->FindInChildren("Panel", false);
            b.Label(b.Object("Text", panel), "", 40, 0x000000FFu, "");
            panel->SetActive(false);
            b.Object("NPC Prompt", hero)->SetActive(false);
        });
        // The pointers are fetched after Load, once the scene exists, and each test reloads
        // through here.
        player = Get<Player>("Player");
        ui = Get<UIManager>("Canvas");
        ASSERT_NE(player, nullptr);
        ASSERT_NE(ui, nullptr);
    }
    // The player's SpriteCollider, handed to trigger callbacks to stand for the player being
    // inside.
    Collider& PlayerBox() { return *Find("Player")->GetComponent<SpriteCollider>(); }
    // An Up press seen by the speech of `npc` while the player stands in its trigger.
    void PressUpAt(DialogManager* npc)
    {
        // The manager's persist callback is called with the player's collider while Up is held.
        // The press is seen as if the player stood in the trigger, wherever the player really is.
        // One step after the release lets the manager act on it.
        Press(Input::Up);
        npc->OnGhostCollisionPersist(PlayerBox());
        Release(Input::Up);
        Step();
    }
    std::string Shown(const std::string& speaker, const char* bubble = "Panel")
    {
        // The Text under the named bubble: "Panel" for conversation speakers by default, "Bubble"
        // for a character from Npc.
        GameObject* panel = Find(speaker)->FindInChildren(bubble, false);
        return panel->FindInChildren("Text", false)->GetComponent<Text>()->text;
    }
    bool Visible(const std::string& speaker, const char* child)
    {
        // The search goes through all descendants, and a missing child reads as not visible.
        GameObject* object = Find(speaker)->FindInChildren(child, true);
        return object && object->GetIsActive();
    }
    std::string State(const std::string& name) { return Game::CurrentState(Get<SpriteRenderer>(name)); }
    // The conversation test sees this at 1.0 once the bars are in and at 1.5 once they have left.
    float Bars() { return Find("CinematicEffect")->transform->GetLocalScale().x; }
    // Frames until the conversation's current line is typed out.
    bool UntilFinished(CutSceneDialogManager* talk)
    {
        // Returns false if the line is still typing after 600 frames.
        return StepUntil([&] { return talk->lineFinished; }, 600);
    }

    Player* player = nullptr;
    UIManager* ui = nullptr;
};

// ----------------------------------------------------------------------------- line files

TEST_F(DialogsTest, DialogFileRoundTripsNamesTextsWithBreaksAndCameraTargets)
{
    // The cases are a text holding a line break, a camera-only entry with an empty name and text,
    // and a named entry with no text.
    const std::vector<Dialog> written = {Line("Elder", "Two\nlines"), Line("", "", Vector3(3.0f, 1.5f, -10.0f)),
                                         Line("Player", "")};
    WriteLines(TalkFile, written);
    std::vector<Dialog> read;
    ASSERT_TRUE(Dialogs::ReadLines(TalkFile, read));
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, written[i].name) << i;
        EXPECT_EQ(read[i].text, written[i].text) << i;
        EXPECT_EQ(read[i].trans, written[i].trans) << i;
    }
    EXPECT_FALSE(read[0].IsCameraMove());
    EXPECT_TRUE(read[1].IsCameraMove());
}

TEST_F(DialogsTest, MissingOrDamagedDialogFilesAreLoggedAndGiveNoLines)
{
    const std::string good = LinesDocument({Line("Elder", "Hello there"), Line("Player", "Hi")});
    struct Case {
        const char* label;
        bool exists;
        std::string text;
        const char* logged;
    };
    // Every damaged case gives the same message as the others, and only a missing file gives "not
    // found".
    const Case cases[] = {
        {"missing", false, "", "Dialog file not found: "},
        {"empty", true, "", "Dialog file damaged or cut short: "},
        {"cut in the middle", true, good.substr(0, good.size() / 2), "Dialog file damaged or cut short: "},
        {"end tag lost", true, good.substr(0, good.size() - 4), "Dialog file damaged or cut short: "},
        {"not a document", true, "Elder: Hello there\n", "Dialog file damaged or cut short: "},
        {"other outer element", true, "<Level>" + good + "</Level>", "Dialog file damaged or cut short: "},
        {"text after the end", true, good + "<Serialiser> </Serialiser>", "Dialog file damaged or cut short: "},
        {"last entry lost its closing tag", true,
         [&] {
             std::string text = good;
             // Removes the last "</Item>" and only it (7 characters), so the document is otherwise
             // whole.
             return text.erase(text.rfind("</Item>"), 7);
         }(),
         "Dialog file damaged or cut short: "},
    };
    for (const Case& c : cases) {
        const std::string path = std::string("Assets/Dialogs/") + c.label + ".data";
        // Any file left from an earlier run is removed first, so "missing" really is absent and
        // the rest are exactly the text given.
        std::filesystem::remove(path);
        if (c.exists) WriteText(path, c.text);
        const std::size_t mark = Debug::GetRecordCount();
        // A stale entry is put in first, so an empty result proves ReadLines clears its output on
        // failure rather than leaving it as it was.
        std::vector<Dialog> read = {Line("Stale", "entry")};
        EXPECT_FALSE(Dialogs::ReadLines(path, read)) << c.label;
        EXPECT_TRUE(read.empty()) << c.label;
        // Exactly one message per bad file, naming the path and ending "(the dialog is skipped)".
        EXPECT_EQ(SceneTesting::CountLogged(mark, std::string(c.logged) + path + " (the dialog is skipped)"), 1u)
            << c.label;
    }
}

TEST_F(DialogsTest, MissingFilesSkipTheirDialogsAndTheGameGoesOn)
{
    // Both files are removed before the level loads, so each manager finds nothing.
    std::filesystem::remove(NpcFile);
    std::filesystem::remove(TalkFile);
    const std::size_t mark = Debug::GetRecordCount();
    LoadWith([](Content::LevelBuilder& b) {
        Npc(b, "Elder", Vector3(5.0f, -0.5f, 0.0f), NpcFile, true);
        Trigger(b, TalkFile, false, Vector3(-8.0f, -0.5f, 0.0f));
    });
    Step(5);
    // Each missing file is logged once in the first five frames, not once per frame.
    EXPECT_EQ(SceneTesting::CountLogged(mark, std::string("Dialog file not found: ") + NpcFile), 1u);
    EXPECT_EQ(SceneTesting::CountLogged(mark, std::string("Dialog file not found: ") + TalkFile), 1u);
    // The player stands in the conversation's trigger: nothing starts.
    EXPECT_FALSE(Get<CutSceneDialogManager>("Dialog Trigger")->active);
    EXPECT_FALSE(ui->dialogMode);
    EXPECT_TRUE(player->canControl);
    // Presses at the speaker show nothing.
    DialogManager* npc = Get<DialogManager>("Elder");
    // Repeated presses keep the bubble hidden: without lines there is nothing to show.
    for (int i = 0; i < 3; ++i) {
        PressUpAt(npc);
        EXPECT_FALSE(Visible("Elder", "Bubble")) << i;
    }
}

// ----------------------------------------------------------------------------- speech

TEST_F(DialogsTest, SpeechTypesOneCharacterEveryFourFramesAndUpFinishesTheLine)
{
    WriteLines(NpcFile, {Line("Elder", "Hello"), Line("Elder", "Goodbye now")});
    LoadWith([](Content::LevelBuilder& b) { Npc(b, "Elder", Vector3(5.0f, -0.5f, 0.0f), NpcFile, false); });
    DialogManager* npc = Get<DialogManager>("Elder");
    // Before the first press the index is -1, one before the first line.
    Step(2);
    EXPECT_FALSE(Visible("Elder", "Bubble"));
    EXPECT_EQ(npc->index, -1);

    PressUpAt(npc); // frame 1 of "Hello"
    EXPECT_TRUE(Visible("Elder", "Bubble"));
    EXPECT_EQ(State("Elder"), "Talk");
    EXPECT_EQ(Shown("Elder", "Bubble"), "");
    // The press frame shows nothing, the next frame "H", and four frames later "He".
    Step(1);
    EXPECT_EQ(Shown("Elder", "Bubble"), "H");
    Step(4);
    EXPECT_EQ(Shown("Elder", "Bubble"), "He");
    // 4 frames a character: the fifth is up in frame 20, seen complete in frame 21.
    Step(4 * 5 - 6);
    // The press frame was frame 1, and 1 + 4 + 14 steps bring the count to frame 20: the text is
    // complete, but waiting is only set on the next frame.
    EXPECT_EQ(Shown("Elder", "Bubble"), "Hello");
    EXPECT_FALSE(npc->waiting);
    Step(1);
    EXPECT_TRUE(npc->waiting);
    EXPECT_EQ(Shown("Elder", "Bubble"), "Hello");
    EXPECT_EQ(State("Elder"), "Idle");

    // The second line: a press while it types completes it on the next frame.
    PressUpAt(npc);
    // In the second line "G" comes in frame 2 and the first "o" in frame 6, so eight steps after
    // the press (frame 9) show "Go".
    Step(8);
    EXPECT_EQ(Shown("Elder", "Bubble"), "Go");
    PressUpAt(npc);
    // A press during typing puts the whole line up within PressUpAt's one step. Waiting and the
    // idle state follow a frame later, and the index stays on the line.
    EXPECT_EQ(Shown("Elder", "Bubble"), "Goodbye now");
    Step(1);
    EXPECT_TRUE(npc->waiting);
    EXPECT_EQ(npc->index, 1);
    EXPECT_EQ(State("Elder"), "Idle");
}

TEST_F(DialogsTest, PressAfterTheLastLineHidesTheBubbleAndOnlyALoopStartsAgain)
{
    // Each pass rebuilds the level, so the looping and the non-looping manager both start fresh.
    for (const bool loop : {true, false}) {
        WriteLines(NpcFile, {Line("Elder", "A"), Line("Elder", "B")});
        LoadWith([&](Content::LevelBuilder& b) { Npc(b, "Elder", Vector3(5.0f, -0.5f, 0.0f), NpcFile, loop); });
        DialogManager* npc = Get<DialogManager>("Elder");
        // A press and six frames are enough for a one-character line, which is up in its second
        // frame.
        const auto say = [&] {
            PressUpAt(npc);
            Step(6);
        };
        say();
        EXPECT_EQ(Shown("Elder", "Bubble"), "A") << loop;
        say();
        EXPECT_EQ(Shown("Elder", "Bubble"), "B") << loop;
        // A press after the last finished line hides the bubble.
        PressUpAt(npc);
        EXPECT_FALSE(Visible("Elder", "Bubble")) << loop;
        EXPECT_EQ(State("Elder"), "Idle") << "nothing left to say: " << loop;
        // From here a looping manager starts again at "A" and then "B", while a non-looping one
        // shows nothing on either press.
        say();
        EXPECT_EQ(Visible("Elder", "Bubble"), loop) << loop;
        if (loop) {
            EXPECT_EQ(Shown("Elder", "Bubble"), "A");
        }
        say();
        EXPECT_EQ(Visible("Elder", "Bubble"), loop) << loop;
        if (loop) {
            EXPECT_EQ(Shown("Elder", "Bubble"), "B");
        }
    }
}

TEST_F(DialogsTest, FinishedLineDisappearsTwoSecondsLaterAndTheBubbleFitsItsLines)
{
    WriteLines(NpcFile, {Line("Elder", "a\nb\nc")});
    LoadWith([](Content::LevelBuilder& b) { Npc(b, "Elder", Vector3(5.0f, -0.5f, 0.0f), NpcFile, false); });
    DialogManager* npc = Get<DialogManager>("Elder");
    PressUpAt(npc);
    ASSERT_TRUE(StepUntil([&] { return npc->waiting; }, 60));
    // Two breaks: one step of 0.025 per font size unit above the one-line height 0.5.
    const Vector3 scale = Find("Background")->transform->GetWorldScale();
    // Three lines have two breaks: 40 × 0.025 + 0.5 = 1.5. The width stays 1.
    EXPECT_NEAR(scale.y, 40.0f * 0.025f + 0.5f, 1e-4f);
    EXPECT_NEAR(scale.x, 1.0f, 1e-6f);
    // The bubble should stay about two seconds, which is 120 frames here; 119 to 122 leaves a
    // frame or two of slack.
    int frames = 0;
    // The 300-frame cap ends the loop if the bubble never hides; the count then fails the upper
    // bound.
    while (Visible("Elder", "Bubble") && frames < 300) {
        Step();
        ++frames;
    }
    EXPECT_GE(frames, 119);
    EXPECT_LE(frames, 122);
}

TEST_F(DialogsTest, EmptyLineEndsAtOnceAndTheNextPressMovesOn)
{
    WriteLines(NpcFile, {Line("Elder", ""), Line("Elder", "Next")});
    LoadWith([](Content::LevelBuilder& b) { Npc(b, "Elder", Vector3(5.0f, -0.5f, 0.0f), NpcFile, false); });
    DialogManager* npc = Get<DialogManager>("Elder");
    PressUpAt(npc);
    // An empty line is finished on the press frame itself, and the speaker goes straight back to
    // idle.
    EXPECT_TRUE(npc->waiting);
    EXPECT_EQ(State("Elder"), "Idle");
    // The 130-frame limit lies just past the two-second hide.
    EXPECT_TRUE(StepUntil([&] { return !Visible("Elder", "Bubble"); }, 130));
    // The next press moves to "Next", whose four characters are typed well within 20 frames.
    PressUpAt(npc);
    Step(20);
    EXPECT_EQ(npc->index, 1);
    EXPECT_EQ(Shown("Elder", "Bubble"), "Next");
}

TEST_F(DialogsTest, PromptShowsWhileSomethingStandsInTheTrigger)
{
    WriteLines(NpcFile, {Line("Elder", "Hi")});
    LoadWith([](Content::LevelBuilder& b) { Npc(b, "Elder", Vector3(5.0f, -0.5f, 0.0f), NpcFile, false); });
    Step(5);
    EXPECT_FALSE(Visible("Elder", "Prompt"));
    // Moving the player into the 2 by 2 box at x 5 shows the prompt within ten frames; moving it
    // back out hides it.
    Game::SetWorldPosition(Find("Player"), Vector3(5.0f, -0.45f, 0.0f));
    EXPECT_TRUE(StepUntil([&] { return Visible("Elder", "Prompt"); }, 10));
    Game::SetWorldPosition(Find("Player"), Vector3(-8.0f, -0.45f, 0.0f));
    EXPECT_TRUE(StepUntil([&] { return !Visible("Elder", "Prompt"); }, 10));
    // Only the player's presses count.
    DialogManager* npc = Get<DialogManager>("Elder");
    Press(Input::Up);
    // The press comes with the elder's own collider, and the index stays -1.
    npc->OnGhostCollisionPersist(*Find("Elder")->GetComponent<SpriteCollider>());
    Release(Input::Up);
    Step();
    EXPECT_EQ(npc->index, -1);
}

// ----------------------------------------------------------------------------- conversations

TEST_F(DialogsTest, ConversationFreezesThePlayerShowsTheBarsAndRestoresEverythingAfterwards)
{
    // Three lines alternate between the elder and the player, so the bubble must change hands on
    // each press.
    WriteLines(TalkFile, {Line("Elder", "Hi"), Line("Player", "Hello"), Line("Elder", "Bye")});
    LoadWith([](Content::LevelBuilder& b) {
        Speaker(b, "Elder", Vector3(-6.0f, -0.5f, 0.0f));
        Trigger(b, TalkFile, false, Vector3(-4.0f, -0.5f, 0.0f));
    });
    CutSceneDialogManager* talk = Get<CutSceneDialogManager>("Dialog Trigger");
    Step(3);
    EXPECT_FALSE(talk->active);
    // The player walks into the trigger.
    Game::SetWorldPosition(Find("Player"), Vector3(-4.0f, -0.45f, 0.0f));
    // The trigger is entered through the physics here, not through a direct callback.
    ASSERT_TRUE(StepUntil([&] { return talk->active; }, 10));
    EXPECT_FALSE(player->canControl);
    EXPECT_TRUE(ui->dialogMode);
    EXPECT_FALSE(Find("HP")->GetIsActive());
    EXPECT_FALSE(Find("Instructions")->GetIsActive());
    // Held keys do nothing now.
    Press(Input::Right);
    // Twenty frames of Right leave the player within 0.05 of x -4.
    Step(20);
    Release(Input::Right);
    EXPECT_NEAR(Game::WorldPosition(Find("Player")).x, -4.0f, 0.05f);

    // The first line shows in the elder's bubble at once; the bars slide in.
    EXPECT_TRUE(Visible("Elder", "Panel"));
    // Up to 120 frames for the bars to slide in, and they are then at scale 1.0.
    ASSERT_TRUE(StepUntil([&] { return ui->cinematicShown; }, 120));
    EXPECT_FLOAT_EQ(Bars(), 1.0f);
    EXPECT_EQ(Shown("Elder"), "Hi");

    // Up: the player's line, in the player's bubble; the elder's bubble goes.
    Tap(Input::Up);
    // One tap moves to the player's line: the elder's panel hides and the player's shows, with its
    // prompt hidden while the line types.
    EXPECT_EQ(talk->index, 1);
    EXPECT_FALSE(Visible("Elder", "Panel"));
    EXPECT_TRUE(Visible("Player", "Panel"));
    EXPECT_FALSE(Visible("Player", "NPC Prompt"));
    const std::string opening = State("Player");
    // Either state is accepted for the player's opening frame.
    EXPECT_TRUE(opening == "PreTalk" || opening == "Talk") << opening;
    ASSERT_TRUE(UntilFinished(talk));
    EXPECT_EQ(Shown("Player"), "Hello");
    EXPECT_EQ(State("Player"), "Idle");
    // The player's prompt comes back one frame after its line is typed out.
    Step();
    EXPECT_TRUE(Visible("Player", "NPC Prompt"));

    // A press while a line types completes it instead of moving on.
    Tap(Input::Up);
    // The first tap starts the elder's "Bye" typing. The second completes it and leaves the index
    // at 2 rather than ending the conversation.
    EXPECT_EQ(State("Elder"), "Talk");
    EXPECT_FALSE(talk->lineFinished);
    Tap(Input::Up);
    EXPECT_EQ(talk->index, 2);
    EXPECT_EQ(Shown("Elder"), "Bye");
    // The elder's prompt stands on the side it faces.
    EXPECT_NEAR(Game::LocalPosition(Find("Elder")->FindInChildren("NPC Prompt", false)).x, 0.85f, 1e-6f);
    // The prompt sits at local (0.85, -0.15). Flipping the sprite on x moves it to -0.85 after one
    // frame.
    EXPECT_NEAR(Game::LocalPosition(Find("Elder")->FindInChildren("NPC Prompt", false)).y, -0.15f, 1e-6f);
    Get<SpriteRenderer>("Elder")->isFlip[0] = true;
    Step();
    EXPECT_NEAR(Game::LocalPosition(Find("Elder")->FindInChildren("NPC Prompt", false)).x, -0.85f, 1e-6f);

    // The last press ends it: bars out, then the HUD and control come back.
    Tap(Input::Up);
    // At the end control is still withheld while the bars leave. It comes back within 120 frames,
    // with the bars at 1.5 and the HP shown again.
    EXPECT_FALSE(talk->active);
    EXPECT_FALSE(ui->dialogMode);
    EXPECT_FALSE(Visible("Elder", "Panel"));
    EXPECT_FALSE(player->canControl);
    ASSERT_TRUE(StepUntil([&] { return player->canControl.load(); }, 120));
    EXPECT_FLOAT_EQ(Bars(), 1.5f);
    EXPECT_TRUE(Find("HP")->GetIsActive());
    // The trigger was made reusable, so it is still in the scene.
    EXPECT_NE(Find("Dialog Trigger"), nullptr) << "a reusable trigger stays";
}

TEST_F(DialogsTest, ShortConversationEndingBeforeTheBarsArriveStillRestoresControl)
{
    // Ended in the first frame, half-way and just as the bars arrive.
    for (const int frames : {0, 15, 40}) {
        // Each pass reloads and ends the one-line talk after 0, 15 or 40 frames. Control, the HP
        // and the bars must come back every time.
        WriteLines(TalkFile, {Line("Elder", "Hm.")});
        LoadWith([](Content::LevelBuilder& b) {
            Speaker(b, "Elder", Vector3(-6.0f, -0.5f, 0.0f));
            Trigger(b, TalkFile, false, Vector3(4.0f, -0.5f, 0.0f));
        });
        CutSceneDialogManager* talk = Get<CutSceneDialogManager>("Dialog Trigger");
        // The hint's state is recorded before the talk, and the end must put it back as it was,
        // shown or not.
        const bool hintShown = Find("Instructions")->GetIsActive();
        // The trigger at x 4 is far from the player, so the talk is started by calling the
        // callback directly.
        talk->OnGhostCollisionEnter(PlayerBox());
        Step(frames);
        Tap(Input::Up);
        EXPECT_FALSE(talk->active) << frames;
        EXPECT_TRUE(StepUntil([&] { return player->canControl.load(); }, 180)) << frames;
        EXPECT_TRUE(Find("HP")->GetIsActive()) << frames;
        EXPECT_EQ(Find("Instructions")->GetIsActive(), hintShown) << frames;
        EXPECT_FLOAT_EQ(Bars(), 1.5f) << frames;
    }
}

TEST_F(DialogsTest, CameraEntriesGlideThereAndTheEndGlidesBackToThePlayersView)
{
    enum Start { Idle, Following, Shaking };
    // Three starts for the camera: at rest, already following a point, and shaking once the camera
    // line begins.
    for (const Start start : {Idle, Following, Shaking}) {
        const Vector3 target(6.0f, 2.0f, -10.0f);
        WriteLines(TalkFile, {Line("Elder", "Look"), Line("", "", target), Line("Elder", "See?")});
        LoadWith([](Content::LevelBuilder& b) {
            Speaker(b, "Elder", Vector3(-6.0f, -0.5f, 0.0f));
            Trigger(b, TalkFile, false, Vector3(4.0f, -0.5f, 0.0f));
        });
        CutSceneDialogManager* talk = Get<CutSceneDialogManager>("Dialog Trigger");
        CameraController* camera = Get<CameraController>("Main Camera");
        const Vector3 home = Game::WorldPosition(Find("Main Camera"));
        // Following is set before the talk, and the talk must still reach its target and come
        // home.
        if (start == Following) camera->Follow(Vector3(-1.0f, 0.0f, -10.0f), 0.1f);
        Step();
        talk->OnGhostCollisionEnter(PlayerBox());
        ASSERT_TRUE(UntilFinished(talk));
        // Thirty more frames after the first line before moving on to the camera entry.
        Step(30);
        Tap(Input::Up);
        // The shake starts just as the glide begins, so the glide has to finish while shaking.
        if (start == Shaking) camera->Shake(3.0f, Vector2(0.1f, 0.1f), 1.0f);
        // The line ends once the camera has come to rest on the target.
        EXPECT_TRUE(StepUntil([&] { return talk->lineFinished; }, 60)) << start;
        // Fifteen frames after the line ends, the camera is within 0.3 of the target.
        Step(15);
        EXPECT_LT((Game::WorldPosition(Find("Main Camera")) - target).Length(), 0.3f) << start;
        EXPECT_TRUE(talk->cameraMoved);
        Tap(Input::Up);
        ASSERT_TRUE(UntilFinished(talk)) << start;
        EXPECT_EQ(Shown("Elder"), "See?") << start;
        Tap(Input::Up);
        EXPECT_FALSE(talk->active) << start;
        // No camera zone was entered: back where the camera was before the move.
        EXPECT_TRUE(StepUntil([&] { return camera->GetMoveMode() == CameraController::None; }, 60)) << start;
        // With no zone, home is the position recorded right after loading.
        EXPECT_LT((Game::WorldPosition(Find("Main Camera")) - home).Length(), 0.3f) << start;
        EXPECT_TRUE(StepUntil([&] { return player->canControl.load(); }, 120)) << start;
    }
}

TEST_F(DialogsTest, CameraLineInsideAFollowZoneGlidesThereFinishesAndGivesControlBack)
{
    const Vector3 target(6.0f, 2.0f, -10.0f);
    WriteLines(TalkFile, {Line("Elder", "Look"), Line("", "", target), Line("Elder", "See?")});
    LoadWith([](Content::LevelBuilder& b) {
        Speaker(b, "Elder", Vector3(-6.0f, -0.5f, 0.0f));
        Trigger(b, TalkFile, false, Vector3(4.0f, -0.5f, 0.0f));
        // The player stands in a zone whose camera follows it.
        GameObject* zone = b.Object("Follow Zone", nullptr, Vector3(-8.0f, 0.0f, 0.0f));
        // The 10 by 6 zone centred at x -8 covers the player's start, so the camera is in follow
        // mode before the talk.
        b.Box(zone, Vector2(10.0f, 6.0f), {}, true);
        CameraFollowZone* follow = b.Add<CameraFollowZone>(zone);
        follow->distanceFromCam = 0.5f;
        follow->zDistance = -10.0f;
    });
    CutSceneDialogManager* talk = Get<CutSceneDialogManager>("Dialog Trigger");
    CameraController* camera = Get<CameraController>("Main Camera");
    ASSERT_TRUE(StepUntil([&] { return camera->GetMoveMode() == CameraController::FollowMode; }, 60));
    talk->OnGhostCollisionEnter(PlayerBox());
    ASSERT_TRUE(UntilFinished(talk));
    Tap(Input::Up);
    // The camera line glides there and ends.
    ASSERT_TRUE(StepUntil([&] { return talk->lineFinished; }, 120));
    // The glide reaches the target within 0.3 despite the zone.
    EXPECT_LT((Game::WorldPosition(Find("Main Camera")) - target).Length(), 0.3f);
    Tap(Input::Up);
    ASSERT_TRUE(UntilFinished(talk));
    EXPECT_EQ(Shown("Elder"), "See?");
    Tap(Input::Up);
    EXPECT_FALSE(talk->active);
    // Control comes back, and the zone follows the player again.
    EXPECT_TRUE(StepUntil([&] { return player->canControl.load(); }, 120));
    // Once control returns, the zone's follow mode takes the camera again.
    EXPECT_TRUE(StepUntil([&] { return camera->GetMoveMode() == CameraController::FollowMode; }, 60));
}

TEST_F(DialogsTest, EndOfConversationReturnsTheCameraToTheLastZonesView)
{
    WriteLines(TalkFile, {Line("Elder", "Up there"), Line("", "", Vector3(0.0f, 5.0f, -10.0f))});
    LoadWith([](Content::LevelBuilder& b) {
        Speaker(b, "Elder", Vector3(-6.0f, -0.5f, 0.0f));
        Trigger(b, TalkFile, false, Vector3(4.0f, -0.5f, 0.0f));
    });
    // The player's cameraOffset is set by hand, and after the talk the camera ends within 0.01 of
    // that very vector as a world position.
    player->cameraOffset = Vector3(-3.0f, 1.0f, -10.0f);
    CutSceneDialogManager* talk = Get<CutSceneDialogManager>("Dialog Trigger");
    talk->OnGhostCollisionEnter(PlayerBox());
    Step(2);
    Tap(Input::Up);
    ASSERT_TRUE(StepUntil([&] { return talk->lineFinished; }, 60));
    Tap(Input::Up);
    EXPECT_FALSE(talk->active);
    // Thirty frames for the camera to come back after the last press.
    Step(30);
    EXPECT_LT((Game::WorldPosition(Find("Main Camera")) - player->cameraOffset).Length(), 0.01f);
}

TEST_F(DialogsTest, OneTimeConversationRemovesItsTriggerAndAReusableOneRunsAgain)
{
    // A one-time trigger must be gone after its talk. A reusable one stays and starts over from
    // index 0.
    for (const bool oneTime : {true, false}) {
        WriteLines(TalkFile, {Line("Elder", "Once")});
        LoadWith([&](Content::LevelBuilder& b) {
            Speaker(b, "Elder", Vector3(-6.0f, -0.5f, 0.0f));
            Trigger(b, TalkFile, oneTime, Vector3(4.0f, -0.5f, 0.0f));
        });
        CutSceneDialogManager* talk = Get<CutSceneDialogManager>("Dialog Trigger");
        talk->OnGhostCollisionEnter(PlayerBox());
        Step(20);
        Tap(Input::Up);
        // The trigger at x 4 is away from the player, so it is entered by a direct call, not by
        // walking into it.
        ASSERT_TRUE(StepUntil([&] { return player->canControl.load(); }, 180)) << oneTime;
        EXPECT_EQ(Find("Dialog Trigger") == nullptr, oneTime);
        if (oneTime) continue;
        // The saved pointer is only used again in the reusable pass, where the trigger still
        // exists.
        talk->OnGhostCollisionEnter(PlayerBox());
        EXPECT_TRUE(talk->active);
        EXPECT_EQ(talk->index, 0);
        Step(20);
        EXPECT_EQ(Shown("Elder"), "Once");
    }
}

TEST_F(DialogsTest, PageThawAfterARemovedTriggerRestoresTheOtherObjects)
{
    WriteLines(TalkFile, {Line("Elder", "Once")});
    WriteLines(NpcFile, {Line("Guard", "Halt")});
    LoadWith([](Content::LevelBuilder& b) {
        GameObject* page = b.Object("Page 1");
        Speaker(b, "Elder", Vector3(-6.0f, -0.5f, 0.0f))->SetParent(page);
        Trigger(b, TalkFile, true, Vector3(4.0f, -0.5f, 0.0f), page);
        Npc(b, "Guard", Vector3(8.0f, -0.5f, 0.0f), NpcFile, false)->SetParent(page);
    });
    GameObject* page = Find("Page 1");
    std::list<PausedObjectState> saved;
    // Freezing records the page's children in saved and disables them; the guard's manager is
    // checked for this below.
    PauseMenu::FreezeObjects(saved, page->GetChildrens());
    DialogManager* guard = Get<DialogManager>("Guard");
    EXPECT_FALSE(guard->GetIsEnabled());
    // The conversation runs (thawed by hand) and removes its trigger.
    CutSceneDialogManager* talk = Get<CutSceneDialogManager>("Dialog Trigger");
    // The trigger was frozen with the rest, so it is enabled by hand before the talk.
    talk->SetEnabled(true);
    talk->OnGhostCollisionEnter(PlayerBox());
    Step(20);
    Tap(Input::Up);
    Step(2);
    ASSERT_EQ(Find("Dialog Trigger"), nullptr);
    const std::size_t mark = Debug::GetRecordCount();
    // Thawing meets a recorded object that is gone. It logs the missing trigger once and still
    // re-enables the others, as the guard shows.
    PauseMenu::ThawObjects(saved, page->GetChildrens());
    EXPECT_EQ(SceneTesting::CountLogged(mark, "Missing GameObject : Dialog Trigger"), 1u);
    EXPECT_TRUE(guard->GetIsEnabled());
}

TEST_F(DialogsTest, UnknownSpeakersAndSpeakersWithoutStatesDoNotStopTheConversation)
{
    // Four lines: a known speaker, an unknown one (logged, and the talk moves on), one with no
    // animation states, and the known one again.
    WriteLines(TalkFile, {Line("Elder", "Hi"), Line("Nobody", "Who?"), Line("Stone", "..."), Line("Elder", "Bye")});
    LoadWith([](Content::LevelBuilder& b) {
        Speaker(b, "Elder", Vector3(-6.0f, -0.5f, 0.0f));
        // A speaker whose animation has no states at all (no current state).
        SpriteRenderer* plain = Speaker(b, "Stone", Vector3(-3.0f, -0.5f, 0.0f))->GetComponent<SpriteRenderer>();
        // With no states and no play on awake, the sprite has no current state.
        plain->animation.states.clear();
        plain->animation.playOnAwake = false;
        Trigger(b, TalkFile, false, Vector3(4.0f, -0.5f, 0.0f));
    });
    CutSceneDialogManager* talk = Get<CutSceneDialogManager>("Dialog Trigger");
    const std::size_t mark = Debug::GetRecordCount();
    talk->OnGhostCollisionEnter(PlayerBox());
    Step(2);
    Tap(Input::Up);
    ASSERT_TRUE(UntilFinished(talk));
    EXPECT_EQ(SceneTesting::CountLogged(mark, "Dialog speaker not found: Nobody"), 1u);
    Tap(Input::Up);
    ASSERT_TRUE(UntilFinished(talk));
    // The stateless speaker still shows its line, and its state reads as empty.
    EXPECT_EQ(Shown("Stone"), "...");
    EXPECT_EQ(State("Stone"), "");
    Tap(Input::Up);
    ASSERT_TRUE(UntilFinished(talk));
    EXPECT_EQ(Shown("Elder"), "Bye");
    // The stateless speaker's panel hides when the next speaker talks.
    EXPECT_FALSE(Visible("Stone", "Panel"));
}

// ----------------------------------------------------------------------------- cut-scenes

class CutSceneTest : public DialogsTest {
protected:
    static CutScenePanel Panel(Vector3 cam, const std::string& bgm, const std::string& sfx, bool next = false)
    {
        // Each panel holds a camera world position, a music path, a sound path, and whether
        // reaching it turns the book's page.
        CutScenePanel panel;
        panel.camWPos = cam;
        panel.bgmPath = bgm;
        panel.sfxPath = sfx;
        panel.triggerNextPage = next;
        return panel;
    }
    // A cut-scene with `panels` and "Game Logic" with its music source (no book).
    void LoadScene(const std::vector<CutScenePanel>& panels)
    {
        LoadWith([&](Content::LevelBuilder& b) {
            // "Game Logic" holds the music source that Music reads back.
            b.Audio(b.Object("Game Logic"), "");
            b.Add<CutSceneManager>(b.Object("Cut Scene"))->panels = panels;
        });
        scene = Get<CutSceneManager>("Cut Scene");
        music = Get<AudioSource>("Game Logic");
        camera = Get<CameraController>("Main Camera");
    }
    std::string Music() const
    {
        const Audio* clip = music->GetAudioClip();
        // Empty when no clip is set.
        return clip ? clip->GetFilePath() : std::string();
    }
    // A key press, then frames until the camera has arrived.
    void Turn(Input::Key key)
    {
        // After the tap, up to 120 frames for the glide, then one more step so the arrival is
        // handled.
        Tap(key);
        StepUntil([&] { return camera->GetMoveMode() == CameraController::None; }, 120);
        Step();
    }
    Vector3 CameraAt() { return Game::WorldPosition(Find("Main Camera")); }

    CutSceneManager* scene = nullptr;
    AudioSource* music = nullptr;
    CameraController* camera = nullptr;
};

TEST_F(CutSceneTest, ArrowsStepThroughThePanelsWithTheirMusicAndSounds)
{
    const std::string bgmA = "Assets/Audios/Panel A.wav", bgmC = "Assets/Audios/Panel C.wav";
    // Only the music files are written. The sound files stay absent, so each attempt to play one
    // leaves a log message to count.
    WriteSilence(bgmA);
    WriteSilence(bgmC);
    LoadScene({Panel(Vector3(0.0f, 0.0f, -10.0f), bgmA, "Assets/Audios/Sfx 0.wav"),
               Panel(Vector3(4.0f, 0.0f, -10.0f), "", ""),
               Panel(Vector3(8.0f, 1.0f, -10.0f), bgmC, "Assets/Audios/Sfx 2.wav"),
               Panel(Vector3(12.0f, 0.0f, -10.0f), "", "")});
    const std::size_t mark = Debug::GetRecordCount();
    // The music right after loading is panel 0's. Panel 1 has none and must keep it.
    const std::string opening = Music();
    Step(5);
    // Panel 0's sound plays (the file is absent: the attempt is logged). The asset
    // loader's workers may also try the level's sounds in the background, with a message
    // of their own at a moment of their own, so the messages are counted from below.
    const std::size_t firstVisit = SceneTesting::CountLogged(mark, "Audio File not found: Assets/Audios/Sfx 0.wav");
    // At least one message by now, for panel 0's sound.
    EXPECT_GE(firstVisit, 1u);
    // Left at the first panel does nothing.
    Tap(Input::Left);
    // The index stays 0.
    EXPECT_EQ(scene->index, 0u);

    Turn(Input::Right);
    EXPECT_EQ(scene->index, 1u);
    EXPECT_LT((CameraAt() - Vector3(4.0f, 0.0f, -10.0f)).Length(), 1e-3f);
    EXPECT_EQ(Music(), opening) << "a panel without music keeps it";
    Turn(Input::Right);
    EXPECT_EQ(scene->index, 2u);
    EXPECT_EQ(Music(), bgmC);
    EXPECT_GE(SceneTesting::CountLogged(mark, "Audio File not found: Assets/Audios/Sfx 2.wav"), 1u);
    // Going back: the music of the nearest earlier panel that has some.
    Turn(Input::Left);
    // Going back to panel 1 brings back bgmA, panel 0's music, since panel 1 has none.
    EXPECT_EQ(scene->index, 1u);
    EXPECT_EQ(Music(), bgmA);
    EXPECT_LT((CameraAt() - Vector3(4.0f, 0.0f, -10.0f)).Length(), 1e-3f);
    Turn(Input::Left);
    EXPECT_EQ(scene->index, 0u);
    // The count must grow past its first value: returning to panel 0 plays its sound again.
    EXPECT_GT(SceneTesting::CountLogged(mark, "Audio File not found: Assets/Audios/Sfx 0.wav"), firstVisit)
        << "played again on the second visit";
}

TEST_F(CutSceneTest, KeysWaitForTheGlideAndRunningPastTheLastPanelStops)
{
    LoadScene({Panel(Vector3(0.0f, 0.0f, -10.0f), "", ""), Panel(Vector3(6.0f, 0.0f, -10.0f), "", "")});
    Step(2);
    // Right is taken at once: the index moves before the glide begins.
    Tap(Input::Right);
    EXPECT_EQ(scene->index, 1u);
    // The camera is still gliding: this press is not taken.
    Tap(Input::Left);
    EXPECT_EQ(scene->index, 1u);
    ASSERT_TRUE(StepUntil([&] { return camera->GetMoveMode() == CameraController::None; }, 120));
    Turn(Input::Right);
    // Past the last panel: the page turns (no book here) and Left can no longer go back.
    EXPECT_EQ(scene->index, 2u);
    // Right from the last panel sets the index past the end, to 2. The lowest index rises with it,
    // so later keys change nothing and the camera stays at the last panel's position.
    EXPECT_EQ(scene->lowestIndex, 2u);
    for (const Input::Key key : {Input::Left, Input::Right, Input::Right}) Tap(key);
    Step(10);
    EXPECT_EQ(scene->index, 2u);
    EXPECT_LT((CameraAt() - Vector3(6.0f, 0.0f, -10.0f)).Length(), 1e-3f);
}

TEST_F(CutSceneTest, EmptyPanelListReadsNothing)
{
    // With no panels at all, keys leave the index at 0 and only set emptyTurned.
    LoadScene({});
    for (const Input::Key key : {Input::Right, Input::Left, Input::Right}) Tap(key);
    Step(5);
    EXPECT_EQ(scene->index, 0u);
    EXPECT_TRUE(scene->emptyTurned);
}

TEST_F(CutSceneTest, PanelThatTurnsThePageKeepsTheReaderFromGoingBack)
{
    // A book whose first played page is the cut-scene's: entry 1 has no play.
    Write("Assets/Levels/UICanvas.lumora", [](Content::LevelBuilder& b) { Scenes::Hud(b); });
    // A UICanvas level holding the HUD is written before this one loads.
    Load([](Content::LevelBuilder& b) {
        GameObject* logic = b.Object("Game Logic", nullptr, Vector3(0.0f, 0.0f, -36.0f));
        BookManager* book = b.Add<BookManager>(logic);
        b.Audio(logic, "");
        Scenes::Camera(b, true);
        Game::SetWorldPosition(GameObject::Find("Main Camera"), Vector3(12.0f, 0.0f, -16.3f));
        Scenes::Player(b, Vector3(0.0f, -40.0f, 0.0f))->SetActive(false);
        GameObject* spine = b.Object("Spine");
        // There are four page faces: odd ones are backs, turned 180 degrees about y and seen from
        // x -12, and even ones are fronts seen from x 12. Each leaf of two faces sits 0.05 further
        // in z, and only page 0 is active at first.
        for (int i = 0; i < 4; ++i) {
            const bool back = i % 2 == 1;
            GameObject* page =
                b.Object("Page " + std::to_string(i), spine, Vector3(12.0f, 0.0f, 0.05f * static_cast<float>(i / 2)));
            if (back) page->transform->SetLocalRotation(Vector3(0.0f, 180.0f, 0.0f));
            if (i == 1) {
                CutSceneManager* cut = b.Add<CutSceneManager>(b.Object("Cut Scene", page));
                // The first panel turns the page; the second is there so moving to index 1 is
                // possible.
                cut->panels = {Panel(Vector3(-12.0f, 0.0f, -16.3f), "", "", true),
                               Panel(Vector3(-13.0f, 0.0f, -16.3f), "", "")};
            }
            page->SetActive(i == 0);
            Page entry;
            entry.page = page;
            entry.cameraPosition = Vector3(back ? -12.0f : 12.0f, 0.0f, -16.3f);
            book->pages.push_back(entry);
        }
    });
    BookManager* book = Get<BookManager>("Game Logic");
    ASSERT_NE(book, nullptr);
    // Up to 1500 frames for the book to settle, which must be on page 1, the cut-scene's page.
    ASSERT_TRUE(StepUntil([&] { return !book->turning; }, 1500));
    ASSERT_EQ(book->currentPage.load(), 1u);
    CutSceneManager* cut = Get<CutSceneManager>("Cut Scene");
    camera = Get<CameraController>("Main Camera");
    StepUntil([&] { return camera->GetMoveMode() == CameraController::None; }, 300);
    // Right from panel 0 moves to panel 1. Since panel 0 turns the page, the lowest index rises to
    // 1 so the reader cannot go back, and the book starts turning to page 2.
    Tap(Input::Right);
    EXPECT_EQ(cut->index, 1u);
    EXPECT_EQ(cut->lowestIndex, 1u);
    EXPECT_TRUE(book->turning.load());
    ASSERT_TRUE(StepUntil([&] { return !book->turning; }, 1500));
    EXPECT_EQ(book->currentPage.load(), 2u);
}

// ----------------------------------------------------------------------------- objectives

class ObjectiveTest : public DialogsTest {
protected:
    // An objective display with its two children and `group`.
    ObjectiveDialogManager* Objective(Content::LevelBuilder& b, unsigned type, GameObject* group)
    {
        // "Goal" starts shown and "Done" hidden, and Swapped is true only when both have changed.
        GameObject* display = b.Object("Objective");
        ObjectiveDialogManager* objective = b.Add<ObjectiveDialogManager>(display);
        objective->questType = type;
        objective->objectiveGroup = group;
        b.Object("Goal", display);
        b.Object("Done", display)->SetActive(false);
        return objective;
    }
    bool Swapped() { return !Find("Goal")->GetIsActive() && Find("Done")->GetIsActive(); }
};

TEST_F(ObjectiveTest, KillAllSwapsInTheFrameAfterTheLastEnemyGoesAndOnlyOnce)
{
    LoadWith([&](Content::LevelBuilder& b) {
        GameObject* group = b.Object("Inkblobs");
        b.Object("Blob A", group, Vector3(5.0f, 0.0f, 0.0f));
        b.Object("Blob B", group, Vector3(7.0f, 0.0f, 0.0f));
        Objective(b, ObjectiveDialogManager::KillAll, group);
    });
    ObjectiveDialogManager* objective = Get<ObjectiveDialogManager>("Objective");
    Step(3);
    EXPECT_FALSE(Swapped());
    GameObject::Destroy(Find("Blob A"));
    Step(3);
    EXPECT_FALSE(Swapped());
    GameObject::Destroy(Find("Blob B"));
    // Destroying the last blob and stepping once is not enough: the swap comes one frame later.
    Step();
    EXPECT_FALSE(Swapped()) << "the group still held it during that frame";
    Step();
    EXPECT_TRUE(Swapped());
    // After the swap the quest type is reset to None, so nothing is checked again.
    EXPECT_EQ(objective->questType.index, static_cast<unsigned>(ObjectiveDialogManager::None));
    // Only once: a display changed afterwards stays as it is.
    Find("Goal")->SetActive(true);
    Step(3);
    EXPECT_TRUE(Find("Goal")->GetIsActive());
}

TEST_F(ObjectiveTest, SwitchObjectiveWaitsForTheSwitchAndAMissingGroupNeverCompletes)
{
    struct Case {
        const char* label;
        unsigned type;
        bool group, flip;
        bool swapped;
    };
    // Only a used switch in an existing group swaps. No group, no type, or a type outside the list
    // (7) never completes.
    const Case cases[] = {{"switch used", ObjectiveDialogManager::ActivateSwitch, true, true, true},
                          {"switch unused", ObjectiveDialogManager::ActivateSwitch, true, false, false},
                          {"no group, switch", ObjectiveDialogManager::ActivateSwitch, false, false, false},
                          {"no group, kill all", ObjectiveDialogManager::KillAll, false, false, false},
                          {"none", ObjectiveDialogManager::None, true, true, false},
                          {"type outside the list", 7, true, true, false}};
    for (const Case& c : cases) {
        LoadWith([&](Content::LevelBuilder& b) {
            GameObject* lever = b.Object("Switch", nullptr, Vector3(15.0f, 0.0f, 0.0f));
            b.Add<GateSwitch>(lever);
            Objective(b, c.type, c.group ? lever : nullptr);
        });
        Step(2);
        EXPECT_FALSE(Swapped()) << c.label;
        // The switch is set directly instead of being used by the player.
        if (c.flip) Get<GateSwitch>("Switch")->switched = true;
        Step(2);
        EXPECT_EQ(Swapped(), c.swapped) << c.label;
    }
}

TEST_F(ObjectiveTest, GroupDestroyedWholeDoesNotCompleteOrCrash)
{
    LoadWith([&](Content::LevelBuilder& b) {
        GameObject* group = b.Object("Inkblobs");
        b.Object("Blob A", group);
        Objective(b, ObjectiveDialogManager::KillAll, group);
    });
    // Removing the whole group, parent and children together, must not count as every enemy
    // killed.
    GameObject::Destroy(Find("Inkblobs"));
    Step(3);
    EXPECT_FALSE(Swapped());
}

} // namespace
} // namespace GameTesting
