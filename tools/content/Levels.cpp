#include "Levels.h"

#include "Paths.h"
#include "Prefabs.h"
#include "TextFit.h"

#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "books/BookManager.h"
#include "books/Portal.h"
#include "camera/CameraController.h"
#include "camera/CameraZone.h"
#include "cheats/Cheats.h"
#include "graphics/Camera.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "graphics/UIButton.h"
#include "hazards/FallingObjects.h"
#include "hazards/FallingProps.h"
#include "hazards/Generator.h"
#include "hazards/KillZone.h"
#include "menus/EndGameMenu.h"
#include "menus/MainMenu_New.h"
#include "menus/PauseMenu.h"
#include "menus/RespawnMenu.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "projectiles/Turret.h"
#include "dialogs/CutSceneManager.h"
#include "dialogs/CutScenePanel.h"
#include "dialogs/Dialog.h"
#include "reflection/Serialiser.h"
#include "dialogs/DialogManager.h"
#include "dialogs/ObjectiveDialogManager.h"
#include "dialogs/CutSceneDialogManager.h"
#include "enemies/Enemy01.h"
#include "enemies/Enemy02.h"
#include "enemies/EnemyActivator.h"
#include "enemies/EnemyShield.h"
#include "props/BobbingObject.h"
#include "props/Breakables.h"
#include "props/GateSwitch.h"
#include "props/MovingPlatform.h"
#include "props/PanelActivator.h"
#include "props/Pickup.h"
#include "props/Platform.h"
#include "props/PlatformTrigger.h"
#include "props/PushBox.h"
#include "common/Controls.h"
#include "common/GameCommon.h"
#include "graphics/Font.h"
#include "core/SystemEngine.h"
#include "graphics/GraphicEngine.h"
#include "scene/Transform.h"
#include "ui/DirectionGuide.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace Content {

namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Ink = 0x1F1A2BFFu;
constexpr std::uint32_t SoftInk = 0x463C58FFu;
constexpr std::uint32_t Paper = 0xF2E8D0FFu;
constexpr std::uint32_t Hover = 0xF6C46AFFu; // warm lamp light on a hovered button
constexpr unsigned Dynamic = 1, Kinematic = 2;
constexpr unsigned Left = 0, Center = 1;

void Save(const LevelBuilder& builder, const std::string& name)
{
    WriteFile("Assets/Levels/" + name + ".lumora", builder.Document());
}

// ------------------------------------------------------------------------ HUD and menus

// A menu panel with its title and buttons in one row; `containers` puts each button
// alone in a container named after it (without " Button").
GameObject* Menu(LevelBuilder& b, const std::string& name, GameObject* parent, const std::string& panel,
                 const std::vector<std::pair<std::string, std::string>>& buttons, bool containers, float titleY,
                 int titleSize, float spacing, float buttonY)
{
    GameObject* menu = b.Object(name, parent);
    GameObject* back = b.Object("Panel", menu);
    b.Sprite(back, panel);
    GameObject* title = b.Object("Title Text", menu, Vector3(0.0f, titleY, 0.0f));
    b.Label(title, name, titleSize, Ink, Paths::SerifFont);
    float x = -spacing * static_cast<float>(buttons.size() - 1) / 2.0f;
    for (const auto& [buttonName, image] : buttons) {
        GameObject* holder = menu;
        if (containers) {
            holder = b.Object(buttonName.substr(0, buttonName.find(' ')), menu, Vector3(x, buttonY, 0.0f));
            GameObject* button = b.Object(buttonName, holder);
            b.Button(button, image, Hover);
        } else {
            GameObject* button = b.Object(buttonName, menu, Vector3(x, buttonY, 0.0f));
            b.Button(button, image, Hover);
        }
        x += spacing;
    }
    menu->SetActive(false);
    return menu;
}

// The game's data folder (set by WriteLevels): its fonts measure lettering.
std::string sourceData;

// The width of `text` drawn left-aligned at `size` in the font `font` (a path under the
// data folder): the pen advances of its characters, as the engine lays them out.
float TextWidth(const std::string& text, int size, const std::string& font)
{
    Font* face = SystemEngine::system->graphics.LoadFont(sourceData + "/" + font);
    if (!face) throw std::runtime_error("cannot measure lettering with " + font);
    float pixels = 0.0f;
    for (char c : text) pixels += static_cast<float>(face->GetGlyph(c).advance >> 6);
    return pixels / 100.0f * static_cast<float>(size) / 100.0f;
}

// A writing area of a panel in the panel's own space, its height scaled by
// `heightScale` (a dialog's background is stretched to its lines).
Rect Area(const Paths::WritingArea& area, float heightScale = 1.0f)
{
    const float x = area.x, y = area.y * heightScale, w = area.width, h = area.height * heightScale;
    return {x - w / 2.0f, x + w / 2.0f, y - h / 2.0f, y + h / 2.0f, false};
}

Lettering HintLettering()
{
    Lettering lettering;
    lettering.font = Paths::SerifFont;
    lettering.size = Paths::HintTextSize;
    lettering.at = Vector2(Paths::HintTextX, 0.0f);
    return lettering;
}

// A hint of the hint panel, broken into lines that stay inside it (every hint a page's
// zones show; the hints the game's code shows are checked by its tests).
std::string FitHint(const std::string& text)
{
    if (text.empty()) return text;
    return Fit(
        HintLettering(), text, [](int) { return Area(Paths::HintArea); }, sourceData);
}

// The largest size up to TitleTextSize at which every one of `titles`, lettered at
// local Y `titleY` of its menu, stays inside the panel's title strip.
int TitleSize(const std::vector<std::string>& titles, const Paths::WritingArea& area, float titleY)
{
    for (int size = Paths::TitleTextSize; size >= 20; size -= 2) {
        Lettering lettering;
        lettering.font = Paths::SerifFont;
        lettering.size = size;
        lettering.at = Vector2(0.0f, titleY);
        bool fits = true;
        for (const std::string& title : titles)
            fits = fits && LetteredRect(lettering, title, sourceData).Inside(Area(area));
        if (fits) return size;
    }
    throw std::runtime_error("the menu title \"" + titles.front() + "\" does not fit its panel");
}

// The bubbles and panels dialog lines are typed into.
enum class Bubble { Owl, Panel, Speech };

// A dialog line broken into lines that stay inside its bubble, at the height the
// dialog gives the bubble for them.
std::string FitLine(const std::string& line, Bubble bubble)
{
    if (line.empty()) return line;
    Lettering lettering;
    lettering.font = Paths::SerifFont;
    lettering.size = Paths::DialogTextSize;
    const Paths::WritingArea* area = &Paths::DialogPanelArea;
    switch (bubble) {
    case Bubble::Owl:
        lettering.at = Vector2(Paths::BubbleTextX, Paths::BubbleTextY);
        lettering.scale = Vector2(Paths::BubbleTextScale, Paths::BubbleTextScale);
        area = &Paths::DialogBubbleArea;
        break;
    case Bubble::Panel:
        lettering.at = Vector2(Paths::PanelTextX, Paths::PanelTextY);
        lettering.scale = Vector2(Paths::PanelTextScale, Paths::PanelTextScale);
        break;
    case Bubble::Speech:
        lettering.at = Vector2(Paths::SpeechTextX, Paths::SpeechTextY);
        lettering.scale = Vector2(Paths::SpeechTextScale, Paths::SpeechTextScale);
        area = &Paths::SpeechBubbleArea;
        break;
    }
    return Fit(
        lettering, line,
        [area](int lines) { return Area(*area, Dialogs::BubbleHeight(Paths::DialogTextSize, lines - 1)); }, sourceData);
}

// Where the How to Play table goes in its panel (local to the panel).
struct ControlsLayout {
    float keysX, actionX, padX; // the left edges of the three columns
    float headingY, top, step;  // the column headings, the first row, the step down
};
constexpr ControlsLayout HowToPlay{-7.2f, -2.2f, 3.2f, 2.3f, 1.75f, 0.6f};
constexpr int TableText = 26;
constexpr int PadText = 22;

// Lays the game's controls table (common/Controls.h) out under `panel`: for each control
// its keys (a keycap picture per key, the words between them lettered), what it does and
// the pad's way, each row a line of the table.
void ControlsTable(LevelBuilder& b, GameObject* panel, const ControlsLayout& at)
{
    auto letter = [&](const std::string& name, const std::string& words, float x, float y, int size,
                      std::uint32_t colour) {
        GameObject* label = b.Object(name, panel, Vector3(x, y, -0.01f));
        b.Label(label, words, size, colour, Paths::BookFont, Text::LEFT, Text::MIDDLE);
    };
    letter("Keys Heading", "Keyboard", at.keysX, at.headingY, PadText, SoftInk);
    letter("Pad Heading", "Gamepad", at.padX, at.headingY, PadText, SoftInk);
    float y = at.top;
    for (const Controls::Control& control : Controls::Table) {
        float x = at.keysX;
        for (const Controls::Piece& piece : Controls::Pieces(control.keyboard)) {
            if (piece.key) {
                Controls::KeyCode(piece.text); // a key the game knows
                const std::string image = std::string(Paths::KeysFolder) + piece.text + ".png";
                if (!b.art.Has(image)) throw std::runtime_error("no keycap picture " + image);
                const float width = b.art.SizeOf(image).x;
                // The cap's face sits a little above its picture's middle (its lower edge
                // is drawn thicker): lowered so that the face centres on the line.
                GameObject* cap = b.Object("Keycap", panel, Vector3(x + width / 2.0f, y - 0.04f, -0.01f));
                b.Sprite(cap, image);
                x += width + 0.06f;
            } else {
                letter("Keys", piece.text, x, y, TableText, Ink);
                x += TextWidth(piece.text, TableText, Paths::BookFont) + 0.06f;
            }
        }
        if (x > at.actionX - 0.1f)
            throw std::runtime_error(std::string("the keys of \"") + control.action + "\" overrun");
        letter("Action", control.action, at.actionX, y, TableText, Ink);
        if (at.actionX + TextWidth(control.action, TableText, Paths::BookFont) > at.padX - 0.1f)
            throw std::runtime_error(std::string("\"") + control.action + "\" overruns its column");
        letter("Pad", control.gamepad[0] ? control.gamepad : "none", at.padX, y, PadText, SoftInk);
        y -= at.step;
    }
}

void BuildUICanvas(const Art& art)
{
    LevelBuilder b(art, "UICanvas");
    const Vector3 origin = Paths::CanvasOrigin;

    GameObject* canvas = b.Object("Canvas", nullptr, origin);
    b.Add<UIManager>(canvas);

    // Shown by the book on its play pages.
    GameObject* ui = b.Object("UI", canvas);
    b.Audio(ui, "", 1.0f);
    // Bars: the overlay's right edge stays at the anchor while it grows leftwards; the
    // bar images are drawn so that their fill band ends there.
    GameObject* hp = b.Object("HP", ui, Vector3(-6.3f, 4.25f, 0.0f));
    b.Sprite(hp, Paths::HealthBar);
    GameObject* hpDamaged = b.Object("HP Damaged", hp, Vector3(UIManager::HealthAnchor - 1.38f, 0.0f, 0.0f));
    b.Sprite(hpDamaged, Paths::HealthDamaged);
    b.SetScale(hpDamaged, Vector3(1.0f, 1.0f, 1.0f));

    GameObject* inkBar = b.Object("Ink UI", ui, Vector3(-6.45f, 3.55f, 0.0f));
    b.Sprite(inkBar, Paths::InkBar);
    GameObject* inkDamaged = b.Object("Ink Damaged", inkBar, Vector3(UIManager::InkAnchor - 1.08f, 0.0f, 0.0f));
    b.Sprite(inkDamaged, Paths::InkDamaged);
    GameObject* inkFull = b.Object("Ink Full", ui, Vector3(-6.45f + 1.0f, 3.55f + 0.25f, 0.0f));
    b.Sprite(inkFull, Paths::InkFull);

    GameObject* hint = b.Object("Instructions", ui, Vector3(1.2f, 4.2f, 0.0f));
    b.Sprite(hint, Paths::InstructionPanel);
    GameObject* hintText = b.Object("Text", hint, Vector3(Paths::HintTextX, 0.0f, 0.0f));
    b.Label(hintText, "", Paths::HintTextSize, Ink, Paths::SerifFont);
    hint->SetActive(false);

    ui->SetActive(false);

    // The bosses' health bars along the bottom, shown by the boss: frame, then the red
    // overlay that grows from the right edge of the band (x 3.05) as it is hurt.
    GameObject* bossUI = b.Object("Boss UI", canvas, Vector3(-0.53f, -4.3f, 0.0f));
    for (const char* book : {"01", "02"}) {
        const std::string folder = std::string("Assets/Book ") + book + "/Boss/";
        GameObject* frame =
            b.Object(std::string("Boss ") + book + " HealthBar Frame", bossUI, Vector3(0.53f, 0.0f, 0.0f));
        b.Sprite(frame, folder + "HealthBar Frame.png");
        frame->SetActive(false);
        if (std::string(book) == "02") {
            // The second boss's shield above its health: the frame shown with the health
            // frame, the overlay (right edge of its band at x 0.565 in the frame) by the boss.
            GameObject* shieldFrame = b.Object("Boss 02 ShieldBar Frame", frame, Vector3(-0.685f, 0.45f, 0.0f));
            b.Sprite(shieldFrame, folder + "ShieldBar Frame.png");
            GameObject* shieldBar = b.Object("Boss 02 ShieldBar", frame, Vector3(0.565f, 0.45f, -0.01f));
            b.Sprite(shieldBar, folder + "ShieldBar.png");
            b.SetScale(shieldBar, Vector3(0.0f, 1.0f, 1.0f));
            shieldBar->SetActive(false);
        }
        GameObject* overlay =
            b.Object(std::string("Boss ") + book + " HealthBar", bossUI, Vector3(3.05f, 0.0f, -0.01f));
        b.Sprite(overlay, folder + "HealthBar.png");
        b.SetScale(overlay, Vector3(0.0f, 1.0f, 1.0f));
        overlay->SetActive(false);
    }

    GameObject* bars = b.Object("CinematicEffect", canvas);
    b.Sprite(bars, Paths::CinematicFrame);
    b.SetRotation(bars, Vector3(0.0f, 0.0f, 90.0f));
    b.SetScale(bars, Vector3(1.5f, 1.0f, 1.0f));

    GameObject* god = b.Object("GodMode", canvas, Vector3(7.6f, 4.45f, 0.0f));
    b.Sprite(god, Paths::GodMode);
    god->SetActive(false);

    GameObject* npc = b.Object("NPC AudioSource", canvas);
    b.Audio(npc, "", 1.0f);

    GameObject* pause = Menu(
        b, "Pause Menu", canvas, Paths::PausePanel,
        {{"How Button", Paths::HowButton}, {"Resume Button", Paths::ResumeButton}, {"Quit Button", Paths::QuitButton}},
        false, 1.55f, TitleSize({PauseMenu::Title}, Paths::PauseTitleArea, 1.55f), 2.7f, -1.15f);
    PauseMenu* pauseMenu = b.Add<PauseMenu>(pause);
    pauseMenu->circularCol = true;

    GameObject* instructions = b.Object("Instruction Menu", canvas);
    b.Sprite(instructions, Paths::InstructionMenu);
    ControlsTable(b, instructions, HowToPlay);
    // Back to the pause menu, under the table's first column.
    GameObject* back = b.Object("Back Button", instructions, Vector3(HowToPlay.keysX + 1.2f, -3.85f, -0.01f));
    b.Button(back, Paths::BackButton, Hover);
    instructions->SetActive(false);

    GameObject* respawn = Menu(b, "Respawn Menu", canvas, Paths::RespawnPanel,
                               {{"Respawn Button", Paths::RespawnButton}, {"Menu Button", Paths::MenuButton}}, false,
                               1.4f, TitleSize({RespawnMenu::Title}, Paths::RespawnTitleArea, 1.4f), 2.9f, -1.1f);
    b.Add<RespawnMenu>(respawn)->circularCol = true;

    // Its title after either book.
    GameObject* end =
        Menu(b, "End Menu", canvas, Paths::EndPanel, {{"Yes Button", Paths::YesButton}, {"No Button", Paths::NoButton}},
             true, 1.35f, TitleSize({EndGameMenu::Title(1), EndGameMenu::Title(2)}, Paths::EndTitleArea, 1.35f), 2.9f,
             -1.15f);
    b.Add<EndGameMenu>(end)->circularCol = true;

    // The HUD's own camera: orthographic, see-through, far from the book.
    GameObject* camera = b.Object("UI Camera", nullptr, origin + Vector3(0.0f, 0.0f, -10.0f));
    b.View(camera, false, 5.0f, 0x00000000u, 0.01f, 100.0f);

    Save(b, "UICanvas");
}

// ------------------------------------------------------------------------ books

// The page: 24 x 13.5 units around its centre; its floor (the top of the bottom strip)
// at y = -5.75. Everything below is page-local.
constexpr float PageWidth = 24.0f;
constexpr float PageHeight = 13.5f;
constexpr float Floor = -5.75f;
constexpr float LeafDepth = 0.05f;
// Distance from the camera to a page so that the whole page fills the view (45 degree
// vertical field of view).
constexpr float PageDistance = 16.3f;

// A solid block from `bottom` (the floor by default) up to `top`.
struct Block {
    float left, right, top;
};
// A thin ledge the player jumps up through and drops down through.
struct Ledge {
    float left, right, top;
};
struct Hint {
    float left, right;
    std::string text;
    bool portalMarker = false;
};
struct Decoration {
    int kind; // index into the book's decorations
    float x;
    float onTopOf = Floor;
};
struct PagePlan {
    std::string name;
    std::string background;
    float start = 0.0f;     // the player's x (it walks in from 1.5 units to the left)
    float startTop = Floor; // the height of what it stands on there
    bool play = true;
    std::string music; // "" keeps the music
    std::vector<Block> blocks;
    std::vector<Ledge> ledges;
    std::vector<Hint> hints;
    std::vector<Decoration> decorations;
    float portalX = 10.4f;
    float portalTop = Floor; // the portal stands on this height
    // The page's furniture beyond ground and ledges (hazards, switches, pickups...).
    std::function<void(class BookBuilder&, GameObject* page, bool back)> furnish;
    // A picture page read as a cut-scene: the right arrow turns it (with this music).
    bool cutscene = false;
    std::string cutsceneMusic;
};

class BookBuilder {
public:
    BookBuilder(LevelBuilder& builder, int bookNumber, const Paths::BookArt& bookArt)
        : b(builder), book(bookNumber), art(bookArt)
    {
    }

    // The entries in order; the last one is never played (the end menu shows over it).
    // `backEndpaper` is the image under the last leaf.
    void Build(const std::vector<PagePlan>& plans, const std::string& backEndpaper);

    std::string Art(const std::string& name) const { return std::string(art.folder) + "/" + name; }
    // A child placed as it will be seen once its page is open: a back page is turned
    // away at load, so its children sit mirrored behind it and come round to their
    // places when the leaf turns.
    GameObject* Child(GameObject* parent, const std::string& name, Vector3 at, bool back)
    {
        GameObject* object = b.Object(name, parent);
        object->transform->SetLocalRotation(Vector3(0.0f, 0.0f, 0.0f));
        object->transform->SetLocalPosition(back ? Vector3(-at.x, at.y, -at.z) : at);
        return object;
    }
    GameObject* Tile(GameObject* parent, const std::string& image, Vector3 at, bool back, Vector3 scale = {1, 1, 1})
    {
        GameObject* tile = Child(parent, "Tile", at, back);
        b.Sprite(tile, image);
        b.SetScale(tile, scale);
        return tile;
    }

    // Furniture, placed in page coordinates as seen once the page is open (`y` of
    // things standing on something is the height of what they stand on).
    GameObject* KillZone(GameObject* page, bool back, float left, float right, float ground = Floor);
    GameObject* Pickup(GameObject* page, bool back, const std::string& name, int type, float value, Vector3 at,
                       const std::string& image);
    // A raft travelling from `from` to `to` (page coordinates of its centre), moving from
    // the start or once a trigger shot starts it.
    GameObject* Raft(GameObject* page, bool back, Vector3 from, Vector3 to, bool moving, float speed = 1.0f);
    GameObject* HeavyDrop(GameObject* page, bool back, float x, float hangY, float ground, float shake);
    // A lever at `switchX` that opens the gate at `gateX` (both standing on `ground`).
    GameObject* SwitchAndGate(GameObject* page, bool back, float switchX, float gateX, float ground = Floor);
    // A zone from `left` to `right` (full height) that arms its children while the player
    // is in it.
    GameObject* ArmingZone(GameObject* page, bool back, const std::string& name, float left, float right);
    // A self-refilling drip under the zone's branch at `x`, with its shadow on the ground.
    GameObject* Drip(GameObject* page, GameObject* zone, bool back, float x, float hangY, float ground = Floor);
    GameObject* Shadow(GameObject* page, bool back, float x, float ground = Floor);
    GameObject* Generator(GameObject* page, bool back, float x, float ground);
    GameObject* EnemyTurret(GameObject* zone, bool back, Vector3 at, int type, int shooting, int moving = 0,
                            Vector2 a = {}, Vector2 b = {});
    GameObject* PlatformTrigger(GameObject* page, bool back, Vector3 at, const std::vector<GameObject*>& platforms);
    GameObject* Dropper(GameObject* zone, bool back, const std::string& prefab, float delay, float y,
                        const std::vector<float>& xs);
    GameObject* Prompt(GameObject* parent, bool back, const std::string& image, Vector3 at);
    // A patrolling ink blob of the page's group `group` (local X = page X), walking between
    // `left` and `right` on `ground`.
    GameObject* InkBlob(GameObject* group, bool back, float x, float left, float right, float ground = Floor);
    // A kill-all objective over the enemies of `group`: a line shown until they are all
    // down, then another.
    GameObject* KillAllObjective(GameObject* page, bool back, GameObject* group, Vector3 at, const std::string& task,
                                 const std::string& done);
    // A storybook creature standing at `x` who speaks `file`'s lines, one per Up press.
    GameObject* Speaker(GameObject* page, bool back, const std::string& name, const std::string& image, float x,
                        float feet, const std::string& file, float ground = Floor);
    // A crate on `ground` that the player pushes while holding E, and can stand on.
    GameObject* PushBox(GameObject* page, bool back, float x, float ground = Floor);
    // A trigger from `left` to `right` (full height) that wakes `enemies` when the player
    // first enters it; they sleep until then.
    GameObject* EnemyWaker(GameObject* page, bool back, float left, float right,
                           const std::vector<GameObject*>& enemies);
    // A glass shield around `enemy` that the player's shots crack: `hits` of them break it.
    GameObject* Shield(GameObject* enemy, bool back, int hits);
    // The charging beast at `x` with the platform on its back, and the bucket spawn points
    // over the two ends of its run (page X). The beast goes into `group` when one is
    // given, `x` then along the group (its beat, -6.65 to 6.55, is the group's too).
    GameObject* Charger(GameObject* page, bool back, float x, const std::vector<float>& leftSpawns,
                        const std::vector<float>& rightSpawns, float spawnY, GameObject* group = nullptr);
    // A loose brick wall standing on the floor at `x` that a charging beast breaks in
    // `rams` charges; the player cannot pass it.
    GameObject* BreakableWall(GameObject* page, bool back, float x, int rams);
    // A lever at `switchX` that brings down the gate at `gateX` once `enemy` has gone past
    // it to the right.
    GameObject* TrapGate(GameObject* page, bool back, float switchX, float gateX, GameObject* enemy);
    // An objective of `kind` over `group` (a kill-all group or a lever).
    GameObject* Objective(GameObject* page, bool back, int kind, GameObject* group, Vector3 at, const std::string& task,
                          const std::string& done);
    // A conversation started when the player walks into [left, right]: once only.
    GameObject* Conversation(GameObject* page, bool back, float left, float right, const std::string& file);
    // The ink beast's arena: its walls, the canopy, the ink barrier before the portal, the
    // group its monsters join, and the beast itself.
    void FirstBossArena(GameObject* page, bool back);
    // The machine's hall: its three columns' warning panels, the wall lasers it arms, the
    // gate before the portal, and the machine.
    void SecondBossArena(GameObject* page, bool back);
    // Beams from ceiling to floor at `xs` that light and go out on staggered timers.
    void LaserGates(GameObject* page, bool back, const std::vector<float>& xs, float interval, float duration);
    // Someone who takes part in conversations, standing at `x` (feet `feet` below its centre).
    GameObject* Talker(GameObject* page, bool back, const std::string& name, const std::string& image, float x,
                       float feet, bool flip, float ground = Floor);

private:
    void Content(GameObject* page, const PagePlan& plan, bool back, Vector3 camera);
    void MakePlayer();

    LevelBuilder& b;
    int book;
    const Paths::BookArt& art;
};

void BookBuilder::MakePlayer()
{
    GameObject* player = b.Object("Player", nullptr, Vector3(0.0f, -40.0f, 0.0f));
    b.Sprite(player, Paths::PlayerSheet);
    Rigidbody* body = b.Body(player, Dynamic, true, 1.0f);
    body->friction = 0.0f;
    b.Box(player, Paths::PlayerCollider, Paths::PlayerColliderOffset);
    b.Audio(player, Paths::Footsteps, 1.0f);
    b.Audio(player, Paths::Land, 0.4f);
    Player* hero = b.Add<Player>(player);
    hero->jumpPower = Paths::JumpPower;

    GameObject* effect = b.Object("HitEffect", player, Vector3(-0.2f, 0.2f, 0.0f));
    b.Sprite(effect, Paths::HitEffect);
    b.Audio(effect, Paths::HurtSound, 0.8f);
    effect->SetActive(false);

    GameObject* panel = b.Object("Panel", player, Vector3(1.6f, 0.6f, 0.0f));
    GameObject* image = b.Object("Image", panel);
    b.Sprite(image, Paths::SpeechBubble);
    // The line typed in a conversation, over the bubble's writing area.
    GameObject* words = b.Object("Text", panel, Vector3(Paths::SpeechTextX, Paths::SpeechTextY, -0.01f));
    b.Label(words, "", Paths::DialogTextSize, Ink, Paths::SerifFont);
    b.SetScale(words, Vector3(Paths::SpeechTextScale, Paths::SpeechTextScale, 1.0f));
    panel->SetActive(false);

    GameObject* guide = b.Object("Direction Guide", player, Vector3(0.0f, 1.25f, 0.0f));
    b.Sprite(guide, Paths::DirectionArrow);
    b.Add<DirectionGuide>(guide);
    guide->SetActive(false);
    player->SetActive(false);
}

void BookBuilder::Content(GameObject* page, const PagePlan& plan, bool back, Vector3 camera)
{
    // Walls at the page's edges keep the player on its page.
    for (float side : {-1.0f, 1.0f}) {
        GameObject* edge = Child(page, "Page Boundary", Vector3(side * (PageWidth / 2.0f + 0.5f), 0.0f, 0.0f), back);
        b.Box(edge, Vector2(1.0f, PageHeight * 2.0f));
    }
    // And a lid above the page: shots fly until something stops them.
    GameObject* lid = Child(page, "Page Boundary", Vector3(0.0f, PageHeight / 2.0f + 0.5f, 0.0f), back);
    b.Box(lid, Vector2(PageWidth + 2.0f, 1.0f));
    // Blocks first, so that the floor strip is drawn over their feet.
    const Vector2 column = b.art.SizeOf(Art("Props/Block 1x3.png"), Vector2(1.0f, 3.0f));
    const Vector2 cap = b.art.SizeOf(Art("Props/Block 1x1.png"));
    for (const Block& block : plan.blocks) {
        const float width = block.right - block.left, height = block.top - Floor;
        const float cx = (block.left + block.right) / 2.0f;
        GameObject* platform = Child(page, "Platform", Vector3(cx, block.top - 0.5f, 0.0f), back);
        b.Box(platform, Vector2(width, height), Vector3(0.0f, 0.5f - height / 2.0f, 0.0f));
        // Stone courses: 1 x 3 columns, then 1 x 1 caps up to the top.
        for (float x = block.left; x < block.right - 0.01f; x += column.x) {
            const float local = std::min(x + column.x / 2.0f, block.right - column.x / 2.0f) - cx;
            float y = Floor;
            while (y < block.top - 0.01f) {
                const bool tall = block.top - y >= column.y - 0.01f;
                const Vector2 piece = tall ? column : cap;
                const float centre = std::min(y + piece.y / 2.0f, block.top - piece.y / 2.0f);
                Tile(platform, Art(tall ? "Props/Block 1x3.png" : "Props/Block 1x1.png"),
                     Vector3(local, centre - (block.top - 0.5f), 0.0f), back);
                y += piece.y;
            }
        }
    }
    // The floor along the bottom of the page.
    {
        GameObject* ground = Child(page, "Platform", Vector3(0.0f, Floor - 0.5f, 0.0f), back);
        b.Box(ground, Vector2(PageWidth, 1.0f));
        const Vector2 strip = b.art.SizeOf(Art("Props/Platform 12.png"), Vector2(12.0f, 1.0f));
        for (float x : {-6.0f, 6.0f})
            Tile(ground, Art("Props/Platform 12.png"), Vector3(x, 0.5f - strip.y / 2.0f, 0.0f), back);
    }
    // Below the floor, across the page and past its edges: a player pushed or fallen out
    // of the world comes back through the game-over menu.
    {
        GameObject* below = Child(page, "Out Of World", Vector3(0.0f, Floor - 4.0f, 0.0f), back);
        b.Box(below, Vector2(PageWidth + 4.0f, 4.0f), Vector3(), true);
        b.Add<::KillZone>(below)->outOfWorld = true;
    }
    for (const Ledge& ledge : plan.ledges) {
        const float width = ledge.right - ledge.left;
        const Vector2 image = b.art.SizeOf(Art("Props/Ledge.png"), Vector2(3.0f, 0.35f));
        const float cx = (ledge.left + ledge.right) / 2.0f;
        GameObject* platform =
            Child(page, "Drop-through Platform", Vector3(cx, ledge.top - image.y / 2.0f, 0.0f), back);
        // A solid top and, just below it, the ghost that lets the player pass.
        b.Box(platform, Vector2(width, 0.2f), Vector3(0.0f, image.y / 2.0f - 0.1f, 0.0f));
        b.Box(platform, Vector2(width, 0.6f), Vector3(0.0f, image.y / 2.0f - 0.5f, 0.0f), true);
        b.Add<Platform>(platform);
        const int pieces = std::max(1, static_cast<int>(std::lround(width / image.x)));
        const float piece = width / static_cast<float>(pieces);
        for (int i = 0; i < pieces; ++i)
            Tile(platform, Art("Props/Ledge.png"),
                 Vector3(-width / 2.0f + piece * (static_cast<float>(i) + 0.5f), 0.0f, 0.0f), back,
                 Vector3(piece / image.x, 1.0f, 1.0f));
    }
    for (const Decoration& decoration : plan.decorations) {
        const std::string image = Art(art.decorations[decoration.kind]);
        const Vector2 size = b.art.SizeOf(image);
        GameObject* object =
            Child(page, "Decoration", Vector3(decoration.x, decoration.onTopOf + size.y / 2.0f, 0.0f), back);
        b.Sprite(object, image);
    }
    for (const Hint& hint : plan.hints) {
        GameObject* zone = Child(page, "Camera Zone", Vector3((hint.left + hint.right) / 2.0f, 0.0f, 0.0f), back);
        b.Box(zone, Vector2(hint.right - hint.left, PageHeight), Vector3(), true);
        CameraZone* behaviour = b.Add<CameraZone>(zone);
        // The zones keep the camera on the whole page.
        behaviour->cameraTranslation = camera;
        behaviour->instruction = FitHint(hint.text);
        behaviour->hasInstruction = !hint.text.empty();
        if (hint.portalMarker) {
            const float dx = plan.portalX - (hint.left + hint.right) / 2.0f;
            Child(zone, "D.Portal", Vector3(dx, plan.portalTop + 0.9f, 0.0f), back);
        }
    }
    if (plan.furnish) plan.furnish(*this, page, back);
    GameObject* portal = Child(page, "Portal", Vector3(plan.portalX, plan.portalTop + 0.9f, 0.0f), back);
    b.Sprite(portal, Art("Props/Portal.png"));
    b.Audio(portal, "Assets/Audios/SFX - Portal.ogg", 0.8f);
    b.Box(portal, Vector2(0.7f, 1.8f), Vector3(), true);
    Portal* behaviour = b.Add<Portal>(portal);
    behaviour->moveToNextPage = true;
    behaviour->requiresFlip = true;
}

GameObject* BookBuilder::KillZone(GameObject* page, bool back, float left, float right, float ground)
{
    const std::string image = Art("Props/Kill Zone.png");
    const Vector2 size = b.art.SizeOf(image, Vector2(4.0f, 0.6f));
    const float width = right - left;
    GameObject* zone = Child(page, "Kill Zone", Vector3((left + right) / 2.0f, ground + size.y / 2.0f, 0.0f), back);
    b.Box(zone, Vector2(width - 0.2f, size.y * 0.7f), Vector3(0.0f, -size.y * 0.1f, 0.0f), true);
    b.Add<::KillZone>(zone);
    // Drawn by pieces of the image's own width, so that the thorns keep their shape.
    const int pieces = std::max(1, static_cast<int>(std::lround(width / size.x)));
    const float piece = width / static_cast<float>(pieces);
    for (int i = 0; i < pieces; ++i)
        Tile(zone, image, Vector3(-width / 2.0f + piece * (static_cast<float>(i) + 0.5f), 0.0f, 0.0f), back,
             Vector3(piece / size.x, 1.0f, 1.0f));
    return zone;
}

GameObject* BookBuilder::Pickup(GameObject* page, bool back, const std::string& name, int type, float value, Vector3 at,
                                const std::string& image)
{
    GameObject* pickup = Child(page, name, at, back);
    b.Sprite(pickup, image);
    b.Box(pickup, b.art.SizeOf(image, Vector2(0.6f, 0.6f)), {}, true);
    ::Pickup* behaviour = b.Add<::Pickup>(pickup);
    behaviour->type.index = type;
    behaviour->value = value;
    b.Add<BobbingObject>(pickup);
    return pickup;
}

GameObject* BookBuilder::Raft(GameObject* page, bool back, Vector3 from, Vector3 to, bool moving, float speed)
{
    // page -> group -> platform: the positions are the platform's, inside the group.
    GameObject* group = Child(page, "Raft", from, back);
    GameObject* raft = Child(group, "Moving Platform", Vector3(), back);
    const std::string image = Art("Props/Moving Platform.png");
    const Vector2 size = b.art.SizeOf(image, Vector2(2.4f, 0.5f));
    b.Sprite(raft, image, White, true);
    b.Box(raft, Vector2(size.x - 0.1f, 0.3f), Vector3(0.0f, size.y / 2.0f - 0.18f, 0.0f));
    MovingPlatform* mover = b.Add<MovingPlatform>(raft);
    mover->isActivated = moving;
    mover->speed = speed;
    mover->positions = {Vector3(0.0f, 0.0f, 0.0f), Vector3(to.x - from.x, to.y - from.y, 0.0f)};
    return raft;
}

GameObject* BookBuilder::HeavyDrop(GameObject* page, bool back, float x, float hangY, float ground, float shake)
{
    const std::string image = Art("Props/Heavy Drop.png");
    const Vector2 size = b.art.SizeOf(image, Vector2(1.2f, 1.2f));
    GameObject* drop = Child(page, "Heavy Drop", Vector3(x, hangY, 0.0f), back);
    b.Sprite(drop, image);
    // The trigger hangs under it, down to where the player's head passes.
    b.Box(drop, Vector2(size.x * 0.9f, size.y * 0.9f), Vector3(0.0f, (ground + 1.0f) - hangY, 0.0f), true);
    b.Body(drop, Rigidbody::Static, false, 1.0f);
    b.Audio(drop, "Assets/Audios/any_rumble_fallingObject.ogg", 0.8f);
    FallingObjects* falling = b.Add<FallingObjects>(drop);
    falling->landedPositionY = ground + size.y * 0.45f;
    falling->shakeDuration = shake;
    return drop;
}

GameObject* BookBuilder::InkBlob(GameObject* group, bool back, float x, float left, float right, float ground)
{
    const std::string image = "Assets/Book 0" + std::to_string(book) + "/Enemies/Enemy01.png";
    // The feet stand 0.52 below the frame's centre.
    GameObject* blob = Child(group, "Enemy", Vector3(x, ground + 0.52f, 0.0f), back);
    b.Sprite(blob, image);
    // The hitbox first (a ghost a little larger than the body), then the body it walks on.
    // The body is low, so that a player coming down on the blob is inside its hitbox for
    // a few frames before it would stand on the body.
    b.Box(blob, Vector2(0.95f, 0.9f), Vector3(0.0f, -0.07f, 0.0f), true);
    b.Box(blob, Vector2(0.7f, 0.4f), Vector3(0.0f, -0.32f, 0.0f));
    Rigidbody* body = b.Body(blob, Rigidbody::Dynamic, true, 1.0f);
    body->friction = 0.0f;
    b.Audio(blob, "Assets/Common/Enemy Death.wav", 0.8f);
    Enemy01* monster = b.Add<Enemy01>(blob);
    monster->canIdle = true;
    monster->canMove = true;
    monster->lookRight = false;
    monster->leftBoundary = left;
    monster->rightBoundary = right;
    return blob;
}

GameObject* BookBuilder::KillAllObjective(GameObject* page, bool back, GameObject* group, Vector3 at,
                                          const std::string& task, const std::string& done)
{
    return Objective(page, back, ObjectiveDialogManager::KillAll, group, at, task, done);
}

GameObject* BookBuilder::Objective(GameObject* page, bool back, int kind, GameObject* group, Vector3 at,
                                   const std::string& task, const std::string& done)
{
    GameObject* board = Child(page, "Objective", at, back);
    GameObject* shown = Child(board, "Task", Vector3(), back);
    b.Label(shown, task, 34, Ink, Paths::SerifFont);
    GameObject* hidden = Child(board, "Done", Vector3(), back);
    b.Label(hidden, done, 34, Ink, Paths::SerifFont);
    hidden->SetActive(false);
    ObjectiveDialogManager* objective = b.Add<ObjectiveDialogManager>(board);
    objective->questType.index = static_cast<unsigned>(kind);
    objective->objectiveGroup = group;
    return board;
}

GameObject* BookBuilder::EnemyWaker(GameObject* page, bool back, float left, float right,
                                    const std::vector<GameObject*>& enemies)
{
    GameObject* zone = Child(page, "Enemy Activator", Vector3((left + right) / 2.0f, 0.0f, 0.0f), back);
    b.Box(zone, Vector2(right - left, PageHeight), {}, true);
    EnemyActivator* waker = b.Add<EnemyActivator>(zone);
    waker->enemies.assign(enemies.begin(), enemies.end());
    return zone;
}

GameObject* BookBuilder::Shield(GameObject* enemy, bool back, int hits)
{
    const std::string image = "Assets/Common/Shield.png";
    // A bubble a little taller than the blob, so that shots at the player's height meet
    // it; at the blob's own depth (colliders meet only at one depth).
    GameObject* shield = Child(enemy, "Shield", Vector3(0.0f, 0.2f, 0.0f), back);
    b.Sprite(shield, image);
    b.Box(shield, Vector2(1.5f, 1.5f), {}, true);
    b.Audio(shield, "Assets/Book 02/book02_playerTurretHitAnywhere.ogg", 0.8f);
    EnemyShield* guard = b.Add<EnemyShield>(shield);
    guard->shieldMaxHealth = hits;
    guard->shieldHealth = hits;
    guard->maxFrames = 8;
    guard->prefabShieldExplosion = "Assets/Prefabs/Explosion.prefab";
    return shield;
}

GameObject* BookBuilder::Charger(GameObject* page, bool back, float x, const std::vector<float>& leftSpawns,
                                 const std::vector<float>& rightSpawns, float spawnY, GameObject* group)
{
    const std::string image = "Assets/Book 02/Enemies/Enemy02.png";
    // The hooves stand 0.72 below the frame's centre.
    GameObject* beast = Child(group ? group : page, "Charging Enemy", Vector3(x, Floor + 0.74f, 0.0f), back);
    b.Sprite(beast, image);
    // The hitbox first (a ghost around the whole beast), then the body it stands on.
    b.Box(beast, Vector2(2.1f, 1.3f), Vector3(0.0f, -0.05f, 0.0f), true);
    b.Box(beast, Vector2(1.9f, 0.9f), Vector3(0.0f, -0.25f, 0.0f));
    Rigidbody* body = b.Body(beast, Rigidbody::Dynamic, true, 4.0f);
    body->friction = 0.0f;
    b.Audio(beast, "Assets/Book 01/Boss/boss01_crash.wav", 1.0f);
    // Its first child: the platform it raises on its back before a charge.
    const std::string deck = Art("Props/Timed Platform.png");
    const Vector2 deckSize = b.art.SizeOf(deck, Vector2(2.4f, 0.5f));
    GameObject* platform = Child(beast, "Back Platform", Vector3(0.2f, 0.95f, -0.01f), back);
    b.Sprite(platform, deck);
    b.SetScale(platform, Vector3(0.8f, 1.0f, 1.0f));
    b.Box(platform, Vector2(deckSize.x - 0.2f, 0.3f), Vector3(0.0f, deckSize.y / 2.0f - 0.18f, 0.0f));
    b.Audio(platform, "Assets/Audios/SFX - Menu Click.wav", 0.6f);
    ::Platform* riser = b.Add<::Platform>(platform);
    riser->delay = 1.0f;
    b.Add<Enemy02>(beast);
    // Buckets hang over both ends of its run; a charge into a wall shakes two of them down.
    for (const auto& [name, xs] :
         {std::pair{"LeftHazardSpawns", leftSpawns}, std::pair{"RightHazardSpawns", rightSpawns}}) {
        GameObject* group = Child(page, name, Vector3(0.0f, spawnY, 0.0f), back);
        for (float sx : xs) {
            GameObject* spawn = Child(group, "Spawn Point", Vector3(sx, 0.0f, 0.0f), back);
            (void)spawn;
            Shadow(page, back, sx);
        }
    }
    return beast;
}

GameObject* BookBuilder::BreakableWall(GameObject* page, bool back, float x, int rams)
{
    // The wall of stones (1 x 3 units, a state per crack) drawn 1.6 times as tall: out of
    // reach of a jump from the floor or from the beast's back.
    const std::string image = Art("Props/Breakable Wall.png");
    const Vector2 size = b.art.SizeOf(image, Vector2(1.0f, 3.0f));
    const float stretch = 1.6f;
    GameObject* wall = Child(page, "BreakableWall", Vector3(x, Floor + size.y * stretch / 2.0f, 0.0f), back);
    b.Sprite(wall, image);
    b.SetScale(wall, Vector3(1.0f, stretch, 1.0f));
    // In the picture's own units (the scale stretches them with it): solid for the
    // player and the beast's body, and a ghost a little wider, which the beast's charge
    // enters before its body meets the stones.
    b.Box(wall, Vector2(size.x * 0.8f, size.y));
    b.Box(wall, Vector2(size.x * 0.8f + 0.3f, size.y), {}, true);
    b.Audio(wall, "Assets/Audios/any_rumble_fallingObject.ogg", 0.9f);
    b.Add<Breakables>(wall)->maxBreakCount = rams;
    return wall;
}

GameObject* BookBuilder::TrapGate(GameObject* page, bool back, float switchX, float gateX, GameObject* enemy)
{
    // The gate comes down when the lever is pulled: a ghost the beast dies charging into,
    // that the player walks through.
    const Vector2 gateSize = b.art.SizeOf(Art("Props/Gate.png"), Vector2(0.6f, 3.0f));
    GameObject* gate = Child(page, "Gate", Vector3(gateX, Floor + gateSize.y / 2.0f, 0.0f), back);
    b.Sprite(gate, Art("Props/Gate.png"));
    b.Box(gate, Vector2(gateSize.x * 0.8f, gateSize.y), {}, true);
    gate->SetActive(false);
    const Vector2 leverSize = b.art.SizeOf(Art("Props/Switch.png"), Vector2(0.8f, 0.9f));
    GameObject* lever = Child(page, "Switch", Vector3(switchX, Floor + leverSize.y / 2.0f, 0.0f), back);
    b.Sprite(lever, Art("Props/Switch.png"));
    b.Box(lever, Vector2(1.2f, 1.6f), {}, true);
    b.Audio(lever, "Assets/Audios/SFX - Menu Click.wav", 0.8f);
    GateSwitch* behaviour = b.Add<GateSwitch>(lever);
    behaviour->gateObject = gate;
    behaviour->enemyObject = enemy;
    Prompt(lever, back, "Assets/Common/Prompt Up.png", Vector3(0.0f, leverSize.y / 2.0f + 0.55f, 0.0f));
    return lever;
}

void BookBuilder::FirstBossArena(GameObject* page, bool back)
{
    const std::string folder = "Assets/Book 01/Boss/";
    // Its charges end at these walls; the player passes them.
    for (const auto& [name, x] : {std::pair{"LeftBoundary", -9.6f}, std::pair{"RightBoundary", 9.2f}}) {
        GameObject* wall = Child(page, name, Vector3(x, 0.0f, 0.0f), back);
        b.Box(wall, Vector2(0.6f, PageHeight), {}, true);
    }
    const Vector2 canopySize = b.art.SizeOf(folder + "Canopy.png", Vector2(18.0f, 2.5f));
    GameObject* canopy = Child(page, "Canopy", Vector3(0.0f, PageHeight / 2.0f - canopySize.y / 2.0f, -0.03f), back);
    b.Sprite(canopy, folder + "Canopy.png");
    b.SetScale(canopy, Vector3(PageWidth / canopySize.x, 1.0f, 1.0f));
    const Vector2 barrierSize = b.art.SizeOf(folder + "InkBlob02.png", Vector2(1.4f, 3.0f));
    GameObject* barrier = Child(page, "InkBlob02", Vector3(10.0f, Floor + barrierSize.y / 2.0f, 0.0f), back);
    b.Sprite(barrier, folder + "InkBlob02.png");
    b.Box(barrier, Vector2(1.1f, barrierSize.y));
    Child(page, "Inkblobs", Vector3(), back);
    // Its walk (the arena's middle, from -4 to 4.2 around the arena) lies right of the
    // page's middle, so that the ledge where the player lures its charge is beyond the
    // reach of its punches.
    GameObject* arena = Child(page, "Arena", Boss01Arena, back);
    GameObject* boss = Boss01Object(b, arena);
    boss->transform->SetLocalPosition(back ? Vector3(-Boss01Start.x, Boss01Start.y, 0.0f) : Boss01Start);
}

void BookBuilder::SecondBossArena(GameObject* page, bool back)
{
    const std::string folder = "Assets/Book 02/Boss/";
    GameObject* arena = Child(page, "Arena", Vector3(), back);
    const Boss02Layout& at = Boss02Arena;
    const std::pair<const char*, float> panels[3] = {
        {"LeftWarningPanel", at.left}, {"MiddleWarningPanel", at.middle}, {"RightWarningPanel", at.right}};
    for (const auto& [name, x] : panels) {
        GameObject* panel = Child(arena, name, Vector3(x, 4.6f, -0.02f), back);
        b.Sprite(panel, folder + "Warning Panel.png");
    }
    // Wall lasers at three heights on each side, all above a standing player: the machine
    // lights three of the six after each crush.
    for (const auto& [name, side] : {std::pair{"LeftBossLasers", -1.0f}, std::pair{"RightBossLasers", 1.0f}}) {
        GameObject* group = Child(arena, name, Vector3(), back);
        for (float y : {Floor + 2.15f, Floor + 3.65f, Floor + 5.15f}) {
            GameObject* column = Child(group, "Column", Vector3(side * 10.2f, y, 0.0f), back);
            GameObject* beam = TimedLaser(b, column, "Laser", Vector3(), false, 3.6f, 0.0f, 0.0f, 0.0f, 1);
            beam->GetComponent<SpriteRenderer>()->isFlip[0] = side > 0.0f; // the emitter at the wall
            beam->SetActive(false);
        }
    }
    const Vector2 gateSize = b.art.SizeOf(folder + "Boss Gate.png", Vector2(0.8f, 4.0f));
    GameObject* gate = Child(page, "BossGate", Vector3(9.6f, Floor + gateSize.y / 2.0f, 0.0f), back);
    b.Sprite(gate, folder + "Boss Gate.png");
    b.Box(gate, Vector2(0.6f, gateSize.y));
    b.Audio(gate, "Assets/Audios/any_rumble_fallingObject.ogg", 0.7f);
    Boss02Object(b, arena);
}

void BookBuilder::LaserGates(GameObject* page, bool back, const std::vector<float>& xs, float interval, float duration)
{
    float delay = 0.0f;
    for (float x : xs) {
        const float length = PageHeight / 2.0f - 0.6f - Floor;
        GameObject* emitter = Child(page, "Laser Emitter", Vector3(x, PageHeight / 2.0f - 0.45f, -0.01f), back);
        b.Sprite(emitter, "Assets/Book 02/Boss/Turret.png", White, true);
        GameObject* mount = Child(page, "Laser Mount", Vector3(x, Floor + length / 2.0f, -0.01f), back);
        TimedLaser(b, mount, "Laser", Vector3(), true, length, delay, interval, duration, 1);
        // Staggered within one dark spell, so that they light in turn.
        delay += interval / static_cast<float>(xs.size());
    }
}

GameObject* BookBuilder::Conversation(GameObject* page, bool back, float left, float right, const std::string& file)
{
    GameObject* zone = Child(page, "Conversation", Vector3((left + right) / 2.0f, 0.0f, 0.0f), back);
    b.Box(zone, Vector2(right - left, PageHeight), {}, true);
    CutSceneDialogManager* talk = b.Add<CutSceneDialogManager>(zone);
    talk->filePath = file;
    talk->isOneTime = true;
    return zone;
}

GameObject* BookBuilder::Talker(GameObject* page, bool back, const std::string& name, const std::string& image, float x,
                                float feet, bool flip, float ground)
{
    const Vector2 size = b.art.SizeOf(image, Vector2(1.0f, 1.6f));
    GameObject* talker = Child(page, name, Vector3(x, ground + feet, 0.0f), back);
    b.Sprite(talker, image)->isFlip[0] = flip;
    // Its panel above it (the paper, then the line), the prompt to read on.
    GameObject* panel = Child(talker, "Panel", Vector3(0.0f, size.y / 2.0f + 0.9f, -0.05f), back);
    GameObject* paper = Child(panel, "Panel Background", Vector3(), back);
    b.Sprite(paper, "Assets/Common/Dialog Panel.png");
    GameObject* words = Child(panel, "Text", Vector3(Paths::PanelTextX, Paths::PanelTextY, -0.01f), back);
    b.Label(words, "", Paths::DialogTextSize, Ink, Paths::SerifFont);
    b.SetScale(words, Vector3(Paths::PanelTextScale, Paths::PanelTextScale, 1.0f));
    panel->SetActive(false);
    Prompt(talker, back, "Assets/Common/Prompt Up.png", Vector3(0.85f, -0.15f, -0.02f));
    return talker;
}

GameObject* BookBuilder::Speaker(GameObject* page, bool back, const std::string& name, const std::string& image,
                                 float x, float feet, const std::string& file, float ground)
{
    const Vector2 size = b.art.SizeOf(image, Vector2(1.2f, 1.6f));
    GameObject* speaker = Child(page, name, Vector3(x, ground + feet, 0.0f), back);
    b.Sprite(speaker, image);
    b.Box(speaker, Vector2(2.4f, size.y), {}, true);
    b.Audio(speaker, "Assets/Audios/SFX - Menu Hover.wav", 0.5f, true);
    DialogManager* talk = b.Add<DialogManager>(speaker);
    talk->isLoop = true;
    talk->filePath = file;
    // The bubble (its background, then its text) above and to the side, the prompt last.
    // The bubble's paper is shown at half its height for one or two lines (the speaker
    // code sizes it); the text is scaled up to be read with a whole page in view.
    GameObject* bubble = Child(speaker, "Bubble", Vector3(4.2f, size.y / 2.0f + 1.0f, -0.05f), back);
    GameObject* paper = Child(bubble, "Bubble Background", Vector3(), back);
    b.Sprite(paper, "Assets/Common/Dialog Bubble.png");
    GameObject* words = Child(bubble, "Bubble Text", Vector3(Paths::BubbleTextX, Paths::BubbleTextY, -0.01f), back);
    b.Label(words, "", Paths::DialogTextSize, Ink, Paths::SerifFont);
    b.SetScale(words, Vector3(Paths::BubbleTextScale, Paths::BubbleTextScale, 1.0f));
    bubble->SetActive(false);
    Prompt(speaker, back, "Assets/Common/Prompt Up.png", Vector3(0.0f, size.y / 2.0f + 0.4f, -0.02f));
    return speaker;
}

GameObject* BookBuilder::PushBox(GameObject* page, bool back, float x, float ground)
{
    const std::string image = Art("Props/Push Box.png");
    const Vector2 size = b.art.SizeOf(image, Vector2(1.0f, 1.0f));
    GameObject* box = Child(page, "Push Box", Vector3(x, ground + size.y / 2.0f, 0.0f), back);
    b.Sprite(box, image);
    // The body first, then the reach: wider than the crate but below its top, so that a
    // player standing on it is out of reach and the body stays solid under its feet.
    b.Box(box, Vector2(size.x * 0.96f, size.y));
    b.Box(box, Vector2(size.x + 0.5f, size.y * 0.5f), Vector3(0.0f, -size.y * 0.2f, 0.0f), true);
    b.Body(box, Rigidbody::Kinematic, false, 1.0f);
    b.Audio(box, "Assets/Audios/any_rumble_fallingObject.ogg", 0.3f);
    b.Add<::PushBox>(box);
    return box;
}

GameObject* BookBuilder::Prompt(GameObject* parent, bool back, const std::string& image, Vector3 at)
{
    GameObject* prompt = Child(parent, "NPC Prompt", at, back);
    b.Sprite(prompt, image);
    prompt->SetActive(false);
    return prompt;
}

GameObject* BookBuilder::SwitchAndGate(GameObject* page, bool back, float switchX, float gateX, float ground)
{
    const Vector2 gateSize = b.art.SizeOf(Art("Props/Gate.png"), Vector2(0.6f, 3.0f));
    GameObject* gate = Child(page, "Gate", Vector3(gateX, ground + gateSize.y / 2.0f, 0.0f), back);
    b.Sprite(gate, Art("Props/Gate.png"));
    b.Audio(gate, "Assets/Audios/any_rumble_fallingObject.ogg", 0.7f);
    b.Box(gate, Vector2(gateSize.x * 0.8f, gateSize.y));
    const Vector2 leverSize = b.art.SizeOf(Art("Props/Switch.png"), Vector2(0.8f, 0.9f));
    GameObject* lever = Child(page, "Switch", Vector3(switchX, ground + leverSize.y / 2.0f, 0.0f), back);
    b.Sprite(lever, Art("Props/Switch.png"));
    b.Box(lever, Vector2(1.2f, 1.6f), {}, true);
    b.Audio(lever, "Assets/Audios/SFX - Menu Click.wav", 0.8f);
    GateSwitch* behaviour = b.Add<GateSwitch>(lever);
    behaviour->gateObject = gate;
    Prompt(lever, back, "Assets/Common/Prompt Up.png", Vector3(0.0f, leverSize.y / 2.0f + 0.55f, 0.0f));
    return lever;
}

GameObject* BookBuilder::ArmingZone(GameObject* page, bool back, const std::string& name, float left, float right)
{
    GameObject* zone = Child(page, name, Vector3((left + right) / 2.0f, 0.0f, 0.0f), back);
    b.Box(zone, Vector2(right - left, PageHeight), {}, true);
    b.Add<PanelActivator>(zone);
    return zone;
}

GameObject* BookBuilder::Shadow(GameObject* page, bool back, float x, float ground)
{
    const Vector2 size = b.art.SizeOf(Art("Props/Shadow.png"), Vector2(1.2f, 0.3f));
    GameObject* shadow = Child(page, "Shadow", Vector3(x, ground + size.y * 0.3f, 0.0f), back);
    b.Sprite(shadow, Art("Props/Shadow.png"));
    return shadow;
}

GameObject* BookBuilder::Drip(GameObject* page, GameObject* zone, bool back, float x, float hangY, float ground)
{
    const Vector3 zoneAt = Game::LocalPosition(zone);
    const float zx = back ? -zoneAt.x : zoneAt.x;
    // The branch it hangs from, on the page.
    GameObject* branch = Child(page, "Drip Spawn", Vector3(x, hangY + 0.4f, 0.0f), back);
    b.Sprite(branch, Art("Props/Drip Spawn.png"));
    const std::string image = Art("Props/Drip.png");
    GameObject* drip = Child(zone, "Drip", Vector3(x - zx, hangY, 0.0f), back);
    const Vector2 size = b.art.SizeOf(image, Vector2(0.5f, 0.6f));
    b.Box(drip, Vector2(size.x * 0.6f, size.y * 0.7f), {}, true);
    b.Body(drip, Rigidbody::Dynamic, false, 1.0f);
    b.Sprite(drip, image);
    b.Audio(drip, "Assets/Common/SFX - Ink Splat 2.wav", 0.5f);
    FallingProps* props = b.Add<FallingProps>(drip);
    props->selfActivate = true;
    props->feedback = true;
    props->feedbackPrefab = "Assets/Prefabs/ProjectileFeedback.prefab";
    Shadow(page, back, x, ground);
    return drip;
}

GameObject* BookBuilder::Generator(GameObject* page, bool back, float x, float ground)
{
    const std::string image = Art("Props/Generator.png");
    const Vector2 size = b.art.SizeOf(image, Vector2(1.6f, 2.0f));
    GameObject* generator = Child(page, "Generator", Vector3(x, ground + size.y / 2.0f, 0.0f), back);
    b.Sprite(generator, image);
    b.Audio(generator, "Assets/Pickups/book02_generator_onInteract.wav", 0.9f);
    b.Box(generator, Vector2(size.x + 0.6f, size.y), {}, true);
    // Four arrows over the machine, their panel behind them, the timer bar, the prompt.
    const float row = size.y / 2.0f + 1.0f;
    for (int i = 0; i < 4; ++i) {
        GameObject* arrow =
            Child(generator, "Arrow", Vector3(-1.05f + 0.7f * static_cast<float>(i), row, -0.02f), back);
        b.Sprite(arrow, "Assets/Pickups/UP.png");
        arrow->SetActive(false);
    }
    GameObject* panel = Child(generator, "Arrow Panel", Vector3(0.0f, row, -0.01f), back);
    b.Sprite(panel, Art("Props/Generator Panel.png"));
    panel->SetActive(false);
    GameObject* bar = Child(generator, "Timer Bar", Vector3(-1.0f, -1.2f, -0.02f), back);
    b.Sprite(bar, Art("Props/Timer Bar.png"));
    b.SetScale(bar, Vector3(0.0f, 0.2f, 1.0f));
    bar->SetActive(false);
    GameObject* prompt = Child(generator, "Prompt", Vector3(0.0f, size.y / 2.0f + 0.45f, -0.02f), back);
    b.Sprite(prompt, "Assets/Common/Prompt Up.png");
    b.Add<::Generator>(generator);
    return generator;
}

GameObject* BookBuilder::EnemyTurret(GameObject* zone, bool back, Vector3 at, int type, int shooting, int moving,
                                     Vector2 a, Vector2 bPoint)
{
    const Vector3 zoneAt = Game::LocalPosition(zone);
    const float zx = back ? -zoneAt.x : zoneAt.x;
    const bool down = type != 0;
    const std::string image = Art(down ? "Props/Turret Down.png" : "Props/Turret.png");
    GameObject* turret = Child(zone, "Turret", Vector3(at.x - zx, at.y - zoneAt.y, 0.0f), back);
    b.Sprite(turret, image);
    b.Body(turret, type == 2 ? Rigidbody::Kinematic : Rigidbody::Static, false, 1.0f);
    // The collider's size is the muzzle's reach: shots leave from its edge.
    b.Box(turret, Vector2(0.9f, 0.9f), {}, true);
    b.Audio(turret, "", 0.5f);
    ::Turret* behaviour = b.Add<::Turret>(turret);
    behaviour->turretType.index = type;
    behaviour->shootingDirection.index = shooting;
    behaviour->movingDirection.index = moving;
    behaviour->pointA = a;
    behaviour->pointB = bPoint;
    return turret;
}

GameObject* BookBuilder::PlatformTrigger(GameObject* page, bool back, Vector3 at,
                                         const std::vector<GameObject*>& platforms)
{
    GameObject* trigger = Child(page, "Target", at, back);
    b.Sprite(trigger, "Assets/Book 02/SS Platform Switch.png");
    b.Box(trigger, Vector2(0.8f, 0.8f), {}, true);
    b.Audio(trigger, "Assets/Pickups/book02_buttonInteract.ogg", 0.9f);
    ::PlatformTrigger* behaviour = b.Add<::PlatformTrigger>(trigger);
    behaviour->platforms.assign(platforms.begin(), platforms.end());
    return trigger;
}

GameObject* BookBuilder::Dropper(GameObject* zone, bool back, const std::string& prefab, float delay, float y,
                                 const std::vector<float>& xs)
{
    const Vector3 zoneAt = Game::LocalPosition(zone);
    const float zx = back ? -zoneAt.x : zoneAt.x;
    const float middle = (xs.front() + xs.back()) / 2.0f;
    // An invisible rail that drops a hazard from one of its nozzles every `delay`
    // seconds while armed.
    GameObject* rail = Child(zone, "Dropper Platform", Vector3(middle - zx, y, 0.0f), back);
    b.Sprite(rail, Art("Props/Timed Platform.png"));
    b.Box(rail, Vector2(0.2f, 0.2f), {}, true);
    ::Platform* platform = b.Add<::Platform>(rail);
    platform->delay = delay;
    platform->duration = 0.0f;
    platform->hazardPrefab = prefab;
    for (float x : xs) {
        GameObject* spawn = Child(rail, "SpawnPosition", Vector3(x - middle, 0.0f, 0.0f), back);
        b.Sprite(spawn, Art("Props/Drip Spawn.png"));
        Shadow(zone->GetParent(), back, x);
    }
    return rail;
}

void BookBuilder::Build(const std::vector<PagePlan>& plans, const std::string& backEndpaper)
{
    GameObject* logic = b.Object("Game Logic", nullptr, Vector3(0.0f, 0.0f, -36.0f));
    BookManager* manager = b.Add<BookManager>(logic);
    b.Audio(logic, "", 0.6f, true, false);
    b.Add<Cheats>(logic);

    GameObject* camera = b.Object("Main Camera", nullptr, Vector3(PageWidth / 2.0f, 0.0f, -PageDistance));
    b.View(camera, true, 45.0f, Paths::DeskColour, 0.1f, 200.0f);
    b.Add<CameraController>(camera);
    b.Add<AudioListener>(camera);

    MakePlayer();

    GameObject* spine = b.Object("Spine", nullptr, Vector3(0.0f, 0.0f, 0.0f));
    // The book's boards behind the pages, and the endpaper under the last leaf.
    GameObject* board = b.Object("Book Board", spine, Vector3(0.0f, 0.0f, 0.6f));
    b.Sprite(board, Art("Pages/Board.png"));
    const std::size_t leaves = (plans.size() + 1) / 2;
    GameObject* endpaper =
        b.Object("Endpaper", spine, Vector3(PageWidth / 2.0f, 0.0f, LeafDepth * static_cast<float>(leaves)));
    b.Sprite(endpaper, backEndpaper);

    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PagePlan& plan = plans[i];
        const bool back = i % 2 == 1;
        const Vector3 at(PageWidth / 2.0f, 0.0f, LeafDepth * static_cast<float>(i / 2));
        GameObject* page = b.Object(plan.name, spine, at);
        b.Sprite(page, plan.background);
        if (back) page->transform->SetLocalRotation(Vector3(0.0f, 180.0f, 0.0f));
        // Where the page lies once it is open: right-hand pages stay, left-hand ones
        // have turned over the spine.
        const float x = back ? -PageWidth / 2.0f : PageWidth / 2.0f;
        const float z = back ? -at.z : at.z;
        const Vector3 camera(x, 0.0f, z - PageDistance);
        if (plan.play) Content(page, plan, back, camera);
        if (plan.cutscene) {
            GameObject* director = Child(page, "Cut Scene", Vector3(), back);
            CutSceneManager* scenes = b.Add<CutSceneManager>(director);
            CutScenePanel picture;
            picture.camWPos = camera;
            picture.bgmPath = plan.cutsceneMusic;
            picture.triggerNextPage = true;
            scenes->panels = {picture};
            // The right arrow in the corner says how to read on.
            GameObject* cue =
                Child(page, "Read On", Vector3(PageWidth / 2.0f - 1.8f, -PageHeight / 2.0f + 1.8f, -0.02f), back);
            b.Sprite(cue, "Assets/Pickups/RIGHT.png");
            b.SetScale(cue, Vector3(2.0f, 2.0f, 1.0f));
            b.Add<BobbingObject>(cue);
        }
        page->SetActive(i == 0);

        Page entry;
        entry.page = page;
        entry.playerPosition =
            plan.play ? Vector3(plan.start, plan.startTop + Paths::PlayerFeet + 0.02f, 0.0f) : Vector3();
        entry.cameraPosition = camera;
        entry.audioPath = plan.music;
        manager->pages.push_back(entry);
    }
    Save(b, "Book 0" + std::to_string(book));
}

PagePlan Picture(const std::string& name, const std::string& image)
{
    PagePlan plan;
    plan.name = name;
    plan.background = image;
    plan.play = false;
    return plan;
}

void BuildBook01(const Art& art)
{
    LevelBuilder b(art, "Book 01");
    BookBuilder book(b, 1, Paths::Book01);
    const std::string pages = "Assets/Book 01/Pages/";
    std::vector<PagePlan> plans;
    plans.push_back(Picture("Cover Page", pages + "Cover.png"));
    // The story so far, a picture on each side of the first spread: the right arrow reads on.
    PagePlan introA = Picture("Intro Page 1", "Assets/Book 01/Cutscenes/Intro 1.png");
    introA.cutscene = true;
    introA.cutsceneMusic = Paths::Book01.music;
    plans.push_back(introA);
    PagePlan introB = Picture("Intro Page 2", "Assets/Book 01/Cutscenes/Intro 2.png");
    introB.cutscene = true;
    plans.push_back(introB);

    // Spread 1: walking and jumping at the forest's edge.
    PagePlan p1;
    p1.name = "Page 1";
    p1.background = pages + "Page 1 - Left.png";
    p1.start = -9.5f;
    p1.music = Paths::Book01.music;
    p1.blocks = {{-3.0f, -2.0f, -4.75f}, {3.0f, 5.0f, -3.75f}};
    p1.hints = {{-12.0f, -5.0f, "Left and Right arrows to walk"},
                {-5.0f, 6.0f, "Space to jump"},
                {6.0f, 12.0f, "Walk into the portal", true}};
    p1.decorations = {{0, -10.8f}, {1, 0.5f}, {2, 8.0f}};
    p1.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.Speaker(page, back, "Owl", "Assets/Book 01/NPC/Owl.png", -6.6f, 0.8f, "Assets/Dialogs/Book 01 Owl.data");
    };
    plans.push_back(p1);

    PagePlan p2;
    p2.name = "Page 2";
    p2.background = pages + "Page 1 - Right.png";
    p2.start = -9.5f;
    p2.ledges = {{-7.0f, -3.0f, -3.75f}, {-2.0f, 2.0f, -1.75f}, {3.0f, 7.0f, 0.25f}};
    p2.blocks = {{8.0f, 12.0f, -0.25f}};
    p2.hints = {{-12.0f, -3.0f, "Thin ledges: jump up through them"}, {-3.0f, 12.0f, "Climb to the portal", true}};
    p2.decorations = {{1, -10.5f}, {0, -1.0f}, {2, 10.5f, 0.0f}};
    p2.portalX = 10.0f;
    p2.portalTop = -0.25f;
    plans.push_back(p2);

    // Spread 2: under the great trees.
    PagePlan p3;
    p3.name = "Page 3";
    p3.background = pages + "Page 2 - Left.png";
    p3.start = -9.5f;
    p3.startTop = -1.75f;
    p3.music = Paths::Book01.otherMusic;
    p3.blocks = {{-12.0f, -6.5f, -1.75f}};
    p3.ledges = {{-6.5f, 12.0f, -1.75f}};
    p3.hints = {{-12.0f, -2.0f, "A bridge of twigs..."}, {-2.0f, 12.0f, "Down + Space: drop through", true}};
    p3.decorations = {{0, -3.0f}, {2, 4.0f}, {1, -10.0f, -1.75f}};
    plans.push_back(p3);

    PagePlan p4;
    p4.name = "Page 4";
    p4.background = pages + "Page 2 - Right.png";
    p4.start = -9.5f;
    p4.blocks = {{-6.0f, -4.0f, -4.25f}, {-3.0f, -1.0f, -2.75f}, {0.0f, 2.0f, -1.25f}};
    p4.ledges = {{3.5f, 7.0f, 0.25f}, {8.5f, 11.5f, 1.75f}};
    p4.hints = {{-12.0f, -4.0f, "Up the old stones"}, {-4.0f, 12.0f, "One more jump to the portal", true}};
    p4.decorations = {{2, -8.0f}, {0, 5.0f}, {1, 9.5f}};
    p4.portalX = 10.0f;
    p4.portalTop = 1.75f;
    plans.push_back(p4);

    // Spread 3: the clearing.
    PagePlan p5;
    p5.name = "Page 5";
    p5.background = pages + "Page 3 - Left.png";
    p5.start = -9.5f;
    p5.blocks = {{-1.0f, 1.0f, 0.25f}};
    p5.ledges = {{-8.0f, -4.0f, -3.75f}, {-5.0f, -1.5f, -1.75f}, {1.5f, 5.0f, -1.75f}, {4.5f, 8.0f, -3.75f}};
    p5.hints = {{-12.0f, -2.0f, "Climb over the old stump"}, {-2.0f, 12.0f, "", true}};
    p5.decorations = {{1, -10.0f}, {2, 9.0f}, {0, 0.0f, 0.25f}};
    plans.push_back(p5);

    PagePlan p6;
    p6.name = "Page 6";
    p6.background = pages + "Page 3 - Right.png";
    p6.start = -9.5f;
    p6.blocks = {{-6.0f, -5.0f, -4.75f}, {-1.5f, 0.5f, -3.75f}, {4.0f, 5.0f, -4.25f}};
    p6.ledges = {{-1.0f, 3.0f, -1.25f}};
    p6.hints = {{-12.0f, 0.0f, "Ink blobs! Jump on their heads"}, {0.0f, 12.0f, "On through the forest", true}};
    p6.decorations = {{0, -8.5f}, {2, 2.5f}, {1, 7.5f}};
    p6.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        GameObject* blobs = k.Child(page, "Blob Patrol", Vector3(), back);
        k.InkBlob(blobs, back, -3.0f, -4.4f, -2.0f);
        // The second sleeps on its side of the page until the player climbs the last block.
        GameObject* sleeper = k.InkBlob(blobs, back, 7.2f, 5.6f, 9.2f);
        k.EnemyWaker(page, back, 3.5f, 5.5f, {sleeper});
        k.KillAllObjective(page, back, blobs, Vector3(0.0f, 3.6f, -0.02f), "Stomp both ink blobs",
                           "The blobs are ink on the page now");
    };
    plans.push_back(p6);

    // Spread 4: the hanging stone, the raft over the brambles, the gate.
    PagePlan p7;
    p7.name = "Page 7";
    p7.background = pages + "Page 4 - Left.png";
    p7.start = -9.5f;
    p7.blocks = {{2.0f, 5.0f, -2.75f}};
    p7.hints = {{-12.0f, -1.5f, "Brambles hurt: jump over them"},
                {-1.5f, 5.0f, "A stone hangs above... let it fall, then climb it"},
                {5.0f, 12.0f, "", true}};
    p7.decorations = {{0, -10.5f}, {2, -1.5f}, {1, 3.5f, -2.75f}};
    p7.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.KillZone(page, back, -5.0f, -3.0f);
        k.Pickup(page, back, "Health Pickup", 0, 3.0f, Vector3(-1.2f, Floor + 0.7f, 0.0f), "Assets/Pickups/Health.png");
        k.HeavyDrop(page, back, 0.5f, -1.2f, Floor, 1.2f);
        k.KillZone(page, back, 6.0f, 8.5f);
    };
    plans.push_back(p7);

    PagePlan p8;
    p8.name = "Page 8";
    p8.background = pages + "Page 4 - Right.png";
    p8.start = -9.5f;
    p8.blocks = {{-8.5f, -6.5f, -3.75f}}; // the jetty the raft calls at
    p8.hints = {{-12.0f, 1.0f, "Ride the raft over the brambles"},
                {1.0f, 7.0f, "Ink drips from the branches: keep moving"},
                {7.0f, 12.0f, "Up at the lever opens the gate", true}};
    p8.decorations = {{2, -10.5f}, {0, 6.4f}};
    p8.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.KillZone(page, back, -6.5f, 0.5f);
        k.Raft(page, back, Vector3(-5.3f, -4.0f, 0.0f), Vector3(-0.7f, -4.0f, 0.0f), true, 1.2f);
        GameObject* zone = k.ArmingZone(page, back, "Drip Zone", 1.5f, 7.0f);
        k.Drip(page, zone, back, 3.0f, -1.5f);
        k.Drip(page, zone, back, 5.0f, -1.5f);
        k.SwitchAndGate(page, back, 7.8f, 9.0f);
    };
    plans.push_back(p8);

    // Spread 5: the crate and the ledge, the ink turret and the sentry.
    PagePlan p9;
    p9.name = "Page 9";
    p9.background = pages + "Page 5 - Left.png";
    p9.start = -9.5f;
    p9.ledges = {{0.0f, 4.0f, -2.75f}};
    p9.blocks = {{4.0f, 12.0f, -1.75f}};
    p9.hints = {{-12.0f, -1.5f, "Hold E beside the crate and walk to push it"},
                {-1.5f, 12.0f, "Climb the crate to reach the ledge", true}};
    p9.decorations = {{0, -10.8f}, {2, -3.5f}, {1, 8.0f, -1.75f}};
    p9.portalX = 10.4f;
    p9.portalTop = -1.75f;
    p9.furnish = [](BookBuilder& k, GameObject* page, bool back) { k.PushBox(page, back, -6.0f); };
    plans.push_back(p9);

    PagePlan p10;
    p10.name = "Page 10";
    p10.background = pages + "Page 5 - Right.png";
    p10.start = -9.5f;
    p10.hints = {{-12.0f, -3.0f, "An ink turret! Z fires it; Up and Down aim it"},
                 {-3.0f, 12.0f, "The sentry shoots low: aim down at it", true}};
    p10.decorations = {{2, -10.5f}, {0, 2.5f}};
    p10.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.Pickup(page, back, "Turret pickup", 2, 1.0f, Vector3(-7.5f, Floor + 1.0f, 0.0f), "Assets/Pickups/Turret.png");
        k.KillZone(page, back, -3.0f, 0.0f);
        GameObject* zone = k.ArmingZone(page, back, "Turret Zone", 1.0f, 12.0f);
        k.EnemyTurret(zone, back, Vector3(11.3f, Floor + 0.5f, 0.0f), 0, 2);
    };
    plans.push_back(p10);

    // Spread 6: the hollow's edge, then the ink beast.
    PagePlan p11;
    p11.name = "Page 11";
    p11.background = pages + "Page 6 - Left.png";
    p11.start = -9.5f;
    p11.blocks = {{-4.0f, -2.0f, -4.25f}, {2.0f, 4.0f, -4.25f}};
    p11.ledges = {{-2.0f, 2.0f, -2.75f}};
    p11.hints = {{-12.0f, 0.0f, "Something big is breathing..."}, {0.0f, 12.0f, "", true}};
    p11.decorations = {{0, -10.0f}, {2, 7.0f}};
    p11.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.Pickup(page, back, "Health Pickup", 0, 3.0f, Vector3(0.0f, -2.75f + 0.7f, 0.0f), "Assets/Pickups/Health.png");
        k.KillZone(page, back, 5.0f, 8.0f);
    };
    plans.push_back(p11);

    PagePlan p12;
    p12.name = "Page 12";
    p12.background = pages + "Page 6 - Right.png";
    p12.start = -9.5f;
    p12.portalX = 11.2f;
    // A ledge to let its charges pass under.
    p12.ledges = {{-5.3f, -3.7f, -3.75f}};
    p12.hints = {{-12.0f, 12.0f, ""}};
    p12.furnish = [](BookBuilder& k, GameObject* page, bool back) { k.FirstBossArena(page, back); };
    plans.push_back(p12);

    // The story's close, read like its opening.
    for (const char* name : {"Outro 1", "Outro 2"}) {
        PagePlan outro = Picture(std::string(name) + " Page", std::string("Assets/Book 01/Cutscenes/") + name + ".png");
        outro.cutscene = true;
        plans.push_back(outro);
    }
    plans.push_back(Picture("End Page", pages + "End Page - Left.png"));
    book.Build(plans, pages + "Blank Page - Right.png");
}

// A dialog file: the speaker's lines in order.
void WriteDialog(const std::string& path, const std::string& speaker, const std::vector<std::string>& texts)
{
    std::vector<Dialog> lines;
    for (const std::string& text : texts) {
        Dialog line;
        line.name = speaker;
        line.text = FitLine(text, Bubble::Owl);
        lines.push_back(line);
    }
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", lines);
    WriteFile(path, writer.GetText());
}

// A conversation file: (speaker, line) pairs; an entry of the "Main Camera" with no line
// is a camera move to `to`.
struct Said {
    std::string speaker;
    std::string text;
    Vector3 to{};
};
void WriteConversation(const std::string& path, const std::vector<Said>& said)
{
    std::vector<Dialog> lines;
    for (const Said& entry : said) {
        Dialog line;
        line.name = entry.speaker;
        line.text = FitLine(entry.text, entry.speaker == "Player" ? Bubble::Speech : Bubble::Panel);
        line.trans = entry.to;
        lines.push_back(line);
    }
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", lines);
    WriteFile(path, writer.GetText());
}

void BuildBook02(const Art& art)
{
    LevelBuilder b(art, "Book 02");
    BookBuilder book(b, 2, Paths::Book02);
    const std::string pages = "Assets/Book 02/Pages/";
    std::vector<PagePlan> plans;
    plans.push_back(Picture("Cover Page", pages + "Cover.png"));
    // The story so far, on the first spread: the right arrow reads on.
    for (const char* name : {"Intro 1", "Intro 2"}) {
        PagePlan intro = Picture(std::string(name) + " Page", std::string("Assets/Book 02/Cutscenes/") + name + ".png");
        intro.cutscene = true;
        if (std::string(name) == "Intro 1") intro.cutsceneMusic = Paths::Book02.music;
        plans.push_back(intro);
    }

    PagePlan p1;
    p1.name = "Page 1";
    p1.background = pages + "Page 1 - Left.png";
    p1.start = -9.5f;
    p1.music = Paths::Book02.music;
    p1.blocks = {{-4.0f, -2.0f, -4.25f}, {2.0f, 3.0f, -3.75f}};
    p1.ledges = {{4.5f, 8.5f, -3.75f}};
    p1.hints = {{-12.0f, -2.0f, "The gears are still... for now"}, {-2.0f, 12.0f, "Find the portal", true}};
    p1.decorations = {{2, -8.0f}, {1, 0.0f}, {0, 6.5f}};
    plans.push_back(p1);

    PagePlan p2;
    p2.name = "Page 2";
    p2.background = pages + "Page 1 - Right.png";
    p2.start = -9.5f;
    p2.ledges = {{-6.0f, -2.0f, -3.75f}, {-1.0f, 3.0f, -1.75f}, {4.0f, 8.0f, 0.25f}};
    p2.blocks = {{9.0f, 12.0f, -0.25f}};
    p2.hints = {{-12.0f, -1.0f, "Up through the walkways"}, {-1.0f, 12.0f, "", true}};
    p2.decorations = {{0, -9.5f}, {2, 1.0f}, {1, 10.5f, 0.75f}};
    p2.portalX = 10.5f;
    p2.portalTop = -0.25f;
    plans.push_back(p2);

    // Spread 2: the ink turret, the target and the machines.
    PagePlan p3;
    p3.name = "Page 3";
    p3.background = pages + "Page 2 - Left.png";
    p3.start = -9.5f;
    p3.blocks = {{-5.2f, -3.2f, -3.75f}, {6.5f, 12.0f, -4.25f}};
    p3.hints = {{-12.0f, -4.0f, "Z fires the ink turret; Up and Down aim it"},
                {-4.0f, 6.5f, "Shoot the target to start the lift"},
                {6.5f, 12.0f, "Turrets can be shot down", true}};
    p3.decorations = {{0, -10.5f}, {1, -5.5f}};
    p3.portalX = 10.0f;
    p3.portalTop = -4.25f;
    p3.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.Pickup(page, back, "Turret pickup", 2, 1.0f, Vector3(-7.0f, Floor + 1.0f, 0.0f), "Assets/Pickups/Turret.png");
        k.KillZone(page, back, -3.0f, 5.0f);
        GameObject* lift = k.Raft(page, back, Vector3(-2.0f, -4.0f, 0.0f), Vector3(3.6f, -4.0f, 0.0f), false, 1.2f);
        k.PlatformTrigger(page, back, Vector3(6.1f, -2.7f, 0.0f), {lift});
        GameObject* zone = k.ArmingZone(page, back, "Turret Zone", 6.5f, 12.0f);
        k.EnemyTurret(zone, back, Vector3(11.4f, -3.3f, 0.0f), 0, 2);
    };
    plans.push_back(p3);

    PagePlan p4;
    p4.name = "Page 4";
    p4.background = pages + "Page 2 - Right.png";
    p4.start = -9.5f;
    p4.blocks = {{8.0f, 9.0f, -4.75f}};
    p4.hints = {{-12.0f, -4.0f, "Up at the generator, then press the arrows it shows"},
                {-4.0f, 3.0f, "Watch the shadows"},
                {3.0f, 12.0f, "", true}};
    p4.decorations = {{2, -11.0f}, {0, 4.5f}};
    p4.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.Generator(page, back, -7.5f, Floor);
        GameObject* buckets = k.ArmingZone(page, back, "Bucket Zone", -4.0f, 3.0f);
        k.Dropper(buckets, back, "Assets/Prefabs/FallingBucket.prefab", 1.2f, 2.0f, {-2.5f, -0.5f, 1.5f});
        GameObject* turrets = k.ArmingZone(page, back, "Turret Zone", 3.0f, 12.0f);
        k.EnemyTurret(turrets, back, Vector3(5.5f, 3.0f, 0.0f), 1, 4, 0, Vector2(-100.0f, -100.0f),
                      Vector2(100.0f, 100.0f));
        k.EnemyTurret(turrets, back, Vector3(8.5f, 0.5f, 0.0f), 2, 1, 0, Vector2(-0.5f, 0.0f), Vector2(2.5f, 0.0f));
    };
    plans.push_back(p4);

    // Spread 3: the clockmaker's workshop, the beast's hall.
    PagePlan p5;
    p5.name = "Page 5";
    p5.background = pages + "Page 3 - Left.png";
    p5.start = -9.5f;
    p5.blocks = {{-0.5f, 0.5f, -4.75f}};
    p5.ledges = {{1.5f, 4.0f, -3.75f}, {5.0f, 7.5f, -3.75f}};
    p5.hints = {{-12.0f, -1.0f, "The clockmaker's workshop"}, {-1.0f, 12.0f, "Mind the spikes", true}};
    p5.decorations = {{0, -10.8f}, {2, -0.0f, -4.75f}};
    p5.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.Talker(page, back, "Clockmaker", "Assets/Book 02/NPC/Clockmaker.png", -2.2f, 0.74f, false);
        k.Conversation(page, back, -6.0f, -5.4f, "Assets/Dialogs/Book 02 Clockmaker.data");
        k.KillZone(page, back, 0.5f, 8.5f);
    };
    plans.push_back(p5);

    PagePlan p6;
    p6.name = "Page 6";
    p6.background = pages + "Page 3 - Right.png";
    p6.start = -9.5f;
    p6.hints = {{-12.0f, -4.0f, "The wall is loose: let the beast charge it"},
                {-4.0f, 12.0f, "The beast charges at whatever it sees", true}};
    p6.decorations = {{1, -11.0f}, {0, 9.0f}};
    p6.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        // The way on is walled off; the beast, seeing the player through the bricks,
        // charges them down at once, and then the gate the lever brings down stops it.
        // It waits by the wall at the right end of its beat (its beat reaches from the
        // page's left edge to there), so its first step turns it round to face the
        // player coming in.
        k.BreakableWall(page, back, -4.4f, 1);
        const float beatEnd = 6.55f, waiting = -2.0f;
        GameObject* hall = k.Child(page, "Hall Beast", Vector3(waiting - beatEnd, 0.0f, 0.0f), back);
        GameObject* beast = k.Charger(page, back, beatEnd, {-11.0f, -9.8f}, {9.2f, 10.6f}, 2.0f, hall);
        k.TrapGate(page, back, -8.4f, -6.6f, beast);
        k.KillAllObjective(page, back, hall, Vector3(0.0f, 3.6f, -0.02f), "Let the beast charge the wall down",
                           "The gate held: the hall is clear");
    };
    plans.push_back(p6);

    // Spread 4: the lifts over the spikes, the shielded guards.
    PagePlan p7;
    p7.name = "Page 7";
    p7.background = pages + "Page 4 - Left.png";
    p7.start = -9.5f;
    p7.startTop = -3.75f;
    p7.blocks = {{-12.0f, -7.5f, -3.75f}, {0.0f, 1.5f, -3.25f}, {5.0f, 12.0f, -0.75f}};
    p7.hints = {{-12.0f, 0.0f, "Ride the lift across"}, {0.0f, 12.0f, "...and the next one up", true}};
    p7.decorations = {{2, -10.0f, -3.75f}, {1, 8.5f, -0.75f}};
    p7.portalTop = -0.75f;
    p7.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.KillZone(page, back, -7.5f, 0.0f);
        k.KillZone(page, back, 1.5f, 5.0f);
        k.Raft(page, back, Vector3(-6.3f, -4.0f, 0.0f), Vector3(-1.2f, -4.0f, 0.0f), true, 1.2f);
        k.Raft(page, back, Vector3(3.2f, -4.0f, 0.0f), Vector3(3.2f, -0.95f, 0.0f), true, 0.9f);
    };
    plans.push_back(p7);

    PagePlan p8;
    p8.name = "Page 8";
    p8.background = pages + "Page 4 - Right.png";
    p8.start = -9.5f;
    p8.hints = {{-12.0f, 0.0f, "Shields crack under ink: Z, Z, Z"}, {0.0f, 12.0f, "Then stomp what is inside", true}};
    p8.decorations = {{0, -10.5f}, {2, 10.8f}};
    p8.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        GameObject* guards = k.Child(page, "Guards", Vector3(), back);
        k.InkBlob(guards, back, -4.0f, -5.5f, -1.5f);
        k.Shield(k.InkBlob(guards, back, 2.5f, 1.2f, 4.2f), back, 3);
        k.Shield(k.InkBlob(guards, back, 8.0f, 6.5f, 9.5f), back, 3);
        k.KillAllObjective(page, back, guards, Vector3(0.0f, 3.6f, -0.02f), "Break the shields, stomp the guards",
                           "The guards are ink on the floor");
    };
    plans.push_back(p8);

    // Spread 5: the laser gallery, then up the shaft's stair to the heart of the clock.
    PagePlan p9;
    p9.name = "Page 9";
    p9.background = pages + "Page 5 - Left.png";
    p9.start = -9.5f;
    p9.blocks = {{-1.0f, 1.0f, -4.75f}};
    p9.hints = {{-12.0f, 0.0f, "Lasers light in turn: pass while they are dark"}, {0.0f, 12.0f, "", true}};
    p9.decorations = {{0, -10.5f}, {2, 10.5f}};
    p9.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.LaserGates(page, back, {-6.0f, -3.0f, 3.0f, 6.0f}, 1.6f, 1.2f);
    };
    plans.push_back(p9);

    PagePlan p10;
    p10.name = "Page 10";
    p10.background = pages + "Page 5 - Right.png";
    p10.start = -9.5f;
    p10.blocks = {{-6.0f, -4.5f, -4.25f}, {4.5f, 12.0f, -2.25f}};
    p10.ledges = {{-3.5f, 0.0f, -2.75f}, {1.0f, 4.0f, -1.25f}};
    p10.hints = {{-12.0f, 0.0f, "Up the shaft"}, {0.0f, 12.0f, "", true}};
    p10.decorations = {{0, -10.5f}, {2, 8.0f, -2.25f}};
    p10.portalTop = -2.25f;
    p10.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.KillZone(page, back, -4.5f, 4.5f);
        k.Pickup(page, back, "Health Pickup", 0, 3.0f, Vector3(2.5f, -1.25f + 0.7f, 0.0f), "Assets/Pickups/Health.png");
    };
    plans.push_back(p10);

    // Spread 6: the heart of the clock, and the machine that guards it.
    PagePlan p11;
    p11.name = "Page 11";
    p11.background = pages + "Page 6 - Left.png";
    p11.start = -9.5f;
    p11.blocks = {{-3.0f, -1.0f, -4.75f}, {1.0f, 3.0f, -3.75f}};
    p11.hints = {{-12.0f, 12.0f, "Something hums behind the clock face...", true}};
    p11.decorations = {{1, -10.5f}, {0, 8.0f}};
    p11.furnish = [](BookBuilder& k, GameObject* page, bool back) {
        k.Pickup(page, back, "Health Pickup", 0, 3.0f, Vector3(2.0f, -3.75f + 0.7f, 0.0f), "Assets/Pickups/Health.png");
    };
    plans.push_back(p11);

    PagePlan p12;
    p12.name = "Page 12";
    p12.background = pages + "Page 6 - Right.png";
    p12.start = -9.5f;
    p12.portalX = 11.0f;
    p12.hints = {{-12.0f, 12.0f, ""}};
    p12.furnish = [](BookBuilder& k, GameObject* page, bool back) { k.SecondBossArena(page, back); };
    plans.push_back(p12);

    for (const char* name : {"Outro 1", "Outro 2"}) {
        PagePlan outro = Picture(std::string(name) + " Page", std::string("Assets/Book 02/Cutscenes/") + name + ".png");
        outro.cutscene = true;
        plans.push_back(outro);
    }

    plans.push_back(Picture("End Page", pages + "End Page - Left.png"));
    book.Build(plans, pages + "Blank Page - Right.png");
}

// ------------------------------------------------------------------------ main menu

void BuildMainMenu(const Art& art)
{
    LevelBuilder b(art, "Main Menu");
    GameObject* logic = b.Object("Main Menu Logic");
    b.Add<MainMenu_New>(logic);

    GameObject* camera = b.Object("Main Camera", nullptr, Vector3(0.0f, 0.0f, -10.0f));
    b.View(camera, false, 5.0f, Paths::DeskColour, 0.01f, 100.0f);
    b.Add<CameraController>(camera);
    b.Add<AudioListener>(camera);

    GameObject* background = b.Object("Background_new", nullptr, Vector3(0.0f, 0.0f, 0.0f));
    b.Sprite(background, Paths::TitleScreen);
    b.Audio(background, Paths::MenuMusic, 0.6f, true, true);
    GameObject* click = b.Object("ClickAudio");
    b.Audio(click, Paths::ClickSound, 0.8f);

    GameObject* protagonist = b.Object("Protagonist", nullptr, Vector3(5.0f, -1.12f, 0.0f));
    b.Sprite(protagonist, Paths::Protagonist);

    const char* mainNames[] = {"newGame_button", "instruction_button", "settingGame_button", "credits_button",
                               "quit_button"};
    for (int i = 0; i < 5; ++i) {
        GameObject* button = b.Object(mainNames[i], nullptr, Vector3(-2.701f, -0.5f - static_cast<float>(i), 0.0f));
        b.Button(button, Paths::MainButtons[i], Hover);
    }
    GameObject* box = b.Object("Button_selectBox", nullptr, Vector3(-2.65f, -0.5f, 0.0f));
    b.Sprite(box, MainMenu_New::UnhoveredButton);

    // Book selection, to the right of the title.
    GameObject* select = b.Object("SelectLevel", nullptr, Vector3(Paths::SelectX, 0.0f, 0.0f));
    b.Sprite(select, Paths::SelectScreen);
    GameObject* book1 = b.Object("book01_button", nullptr, Vector3(16.82f, -0.6f, 0.0f));
    b.Button(book1, Paths::Book01Button, Hover);
    GameObject* book2 = b.Object("book02_button", nullptr, Vector3(21.77f, -0.6f, 0.0f));
    b.Button(book2, Paths::Book02Button, Hover);
    GameObject* levelBox = b.Object("Button_selectBoxLevel", nullptr, Vector3(16.82f, -0.6f, 0.0f));
    b.Sprite(levelBox, Paths::BookSelectFrame);
    GameObject* backLS = b.Object("back_buttonLS", nullptr, Vector3(Paths::SelectX - 6.9f, -3.9f, 0.0f));
    b.Button(backLS, Paths::BackButton, Hover);

    // Instructions, to the left.
    GameObject* layout = b.Object("UI Layout", nullptr, Vector3(-Paths::SelectX, 0.0f, 0.0f));
    b.Sprite(layout, Paths::InstructionsScreen);
    ControlsTable(b, layout, HowToPlay);
    GameObject* back = b.Object("back_button", nullptr, Vector3(-Paths::SelectX - 6.9f, -3.9f, 0.0f));
    b.Button(back, Paths::BackButton, Hover);

    // Settings, above.
    GameObject* settings = b.Object("SettingsScreen", nullptr, Vector3(0.0f, 11.0f, 0.0f));
    b.Sprite(settings, Paths::SettingsScreen);
    GameObject* minus = b.Object("minus_button", nullptr, Vector3(-1.9f, 12.0f, 0.0f));
    b.Button(minus, Paths::MinusButton, Hover);
    GameObject* volume = b.Object("volume_sprite", nullptr, Vector3(0.6f, 12.0f, 0.0f));
    b.Sprite(volume, Paths::VolumeSheet, White, false);
    GameObject* plus = b.Object("plus_button", nullptr, Vector3(3.1f, 12.0f, 0.0f));
    b.Button(plus, Paths::PlusButton, Hover);
    GameObject* fs = b.Object("fs_button", nullptr, Vector3(0.2f, 10.2f, 0.0f));
    b.Button(fs, Paths::FullScreenButton, Hover);
    GameObject* tick = b.Object("fs_tick", nullptr, Vector3(2.4f, 10.2f, 0.0f));
    b.Sprite(tick, MainMenu_New::TickOff);
    GameObject* backSS = b.Object("back_buttonSS", nullptr, Vector3(-6.9f, 7.1f, 0.0f));
    b.Button(backSS, Paths::BackButton, Hover);

    // Credits, below.
    GameObject* credits = b.Object("CreditsScreen", nullptr, Vector3(0.0f, -11.0f, 0.0f));
    b.Sprite(credits, Paths::CreditsScreen);
    GameObject* backCS = b.Object("back_buttonCS", nullptr, Vector3(-6.9f, -14.9f, 0.0f));
    b.Button(backCS, Paths::BackButton, Hover);

    // The quit prompt over the title.
    GameObject* prompt = b.Object("prompt_Quit", nullptr, Vector3(0.0f, 0.55f, 0.0f));
    b.Sprite(prompt, Paths::QuitPrompt);
    GameObject* yes = b.Object("yes_Sprite", prompt, Vector3(-1.017f, -0.55f, 0.0f));
    b.Button(yes, Paths::QuitYes, Hover);
    GameObject* no = b.Object("no_sprite", prompt, Vector3(1.007f, -0.55f, 0.0f));
    b.Button(no, Paths::QuitNo, Hover);
    GameObject* quitBox = b.Object("Button_selectBoxQuit", prompt, Vector3(-1.0f, -0.55f, 0.0f));
    b.Sprite(quitBox, Paths::QuitSelectFrame);
    prompt->SetActive(false);

    Save(b, "Main Menu");
}

} // namespace

void WriteLevels(const Art& art, const std::string& dataFolder)
{
    sourceData = dataFolder;
    WritePrefabs(art);
    // The clockmaker's page is a left-hand page of the third spread: its camera looks at
    // x -12 from 16.3 in front of the page; the first move comes in close on the two.
    WriteConversation(
        "Assets/Dialogs/Book 02 Clockmaker.data",
        {{"Main Camera", "", Vector3(-15.9f, -3.0f, -8.1f)},
         {"Clockmaker", "A visitor, through a torn page! The great clock has stopped."},
         {"Player", "Ink... everywhere?"},
         {"Clockmaker", "It jams the gears. And a beast roams the hall beyond, charging."},
         {"Clockmaker", "Pull my lever when it is past the gate: the gate comes down, and it charges in."},
         {"Clockmaker", "My guards wear glass shields now. Crack them with ink, then stomp."},
         {"Player", "Then I will wind the clock myself."}});
    // The owl tells the controls, from the table the How to Play panels show.
    std::vector<std::string> owl = {"Hoo! A reader, inside the book? Let me tell you the keys."};
    for (const std::string& line :
         Controls::OwlBubbles([](const std::string& sentence) { return FitLine(sentence, Bubble::Owl); }))
        owl.push_back(line);
    owl.push_back("Each page ends at a portal: step in and the page turns.");
    WriteDialog("Assets/Dialogs/Book 01 Owl.data", "Owl", owl);
    BuildUICanvas(art);
    BuildMainMenu(art);
    BuildBook01(art);
    BuildBook02(art);
}

} // namespace Content
