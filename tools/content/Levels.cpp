#include "Levels.h"

#include "Paths.h"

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
#include "menus/EndGameMenu.h"
#include "menus/MainMenu_New.h"
#include "menus/PauseMenu.h"
#include "menus/RespawnMenu.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "props/Platform.h"
#include "scene/Transform.h"
#include "ui/DirectionGuide.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Content {

namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Ink = 0x1F1A2BFFu;
constexpr std::uint32_t Paper = 0xF2E8D0FFu;
constexpr std::uint32_t Hover = 0xF6C46AFFu; // warm lamp light on a hovered button
constexpr unsigned Dynamic = 1, Kinematic = 2;
constexpr unsigned Left = 0, Center = 1;

void Save(const LevelBuilder& builder, const std::string& name)
{
    const std::string path = "Assets/Levels/" + name + ".lumora";
    std::ofstream out(path, std::ios::binary);
    out << builder.Document();
    if (!out) throw std::runtime_error("cannot write " + path);
}

Vector2 SizeOf(const Art& art, const std::string& path, Vector2 fallback = Vector2(1.0f, 1.0f))
{
    return art.Has(path) ? art.Get(path).Size() : fallback;
}

// ------------------------------------------------------------------------ HUD and menus

// A menu panel with its title and buttons in one row; `containers` puts each button
// alone in a container named after it (without " Button").
GameObject* Menu(LevelBuilder& b, const std::string& name, GameObject* parent, const std::string& panel,
                 const std::vector<std::pair<std::string, std::string>>& buttons, bool containers, float titleY)
{
    GameObject* menu = b.Object(name, parent);
    GameObject* back = b.Object("Panel", menu);
    b.Sprite(back, panel);
    GameObject* title = b.Object("Title Text", menu, Vector3(0.0f, titleY, 0.0f));
    b.Label(title, name, 60, Ink, Paths::SerifFont);
    const float spacing = 2.9f;
    float x = -spacing * static_cast<float>(buttons.size() - 1) / 2.0f;
    for (const auto& [buttonName, image] : buttons) {
        GameObject* holder = menu;
        if (containers) {
            holder = b.Object(buttonName.substr(0, buttonName.find(' ')), menu, Vector3(x, -1.1f, 0.0f));
            GameObject* button = b.Object(buttonName, holder);
            b.Button(button, image, Hover);
        } else {
            GameObject* button = b.Object(buttonName, menu, Vector3(x, -1.1f, 0.0f));
            b.Button(button, image, Hover);
        }
        x += spacing;
    }
    menu->SetActive(false);
    return menu;
}

void BuildUICanvas(const Art& art)
{
    LevelBuilder b(art, "UICanvas");
    const Vector3 origin = Paths::CanvasOrigin;

    GameObject* canvas = b.Object("Canvas", nullptr, origin);
    b.Add<UIManager>(canvas);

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
    GameObject* inkFull = b.Object("Ink Full", ui, Vector3(-5.15f, 3.6f, 0.0f));
    b.Sprite(inkFull, Paths::InkFull);

    GameObject* hint = b.Object("Instructions", ui, Vector3(0.0f, -3.9f, 0.0f));
    b.Sprite(hint, Paths::InstructionPanel);
    GameObject* hintText = b.Object("Text", hint, Vector3(0.25f, 0.0f, 0.0f));
    b.Label(hintText, "", 34, Ink, Paths::SerifFont);
    hint->SetActive(false);

    GameObject* bars = b.Object("CinematicEffect", canvas);
    b.Sprite(bars, Paths::CinematicFrame);
    b.SetRotation(bars, Vector3(0.0f, 0.0f, 90.0f));
    b.SetScale(bars, Vector3(1.5f, 1.0f, 1.0f));

    GameObject* god = b.Object("GodMode", canvas, Vector3(7.6f, 4.45f, 0.0f));
    b.Sprite(god, Paths::GodMode);
    god->SetActive(false);

    GameObject* npc = b.Object("NPC AudioSource", canvas);
    b.Audio(npc, "", 1.0f);

    GameObject* pause = Menu(b, "Pause Menu", canvas, Paths::PausePanel,
                             {{"How Button", Paths::HowButton}, {"Resume Button", Paths::ResumeButton},
                              {"Quit Button", Paths::QuitButton}},
                             false, 1.2f);
    PauseMenu* pauseMenu = b.Add<PauseMenu>(pause);
    pauseMenu->circularCol = true;

    GameObject* instructions = b.Object("Instruction Menu", canvas);
    b.Sprite(instructions, Paths::InstructionMenu);
    instructions->SetActive(false);

    GameObject* respawn = Menu(b, "Respawn Menu", canvas, Paths::RespawnPanel,
                               {{"Respawn Button", Paths::RespawnButton}, {"Menu Button", Paths::MenuButton}}, false,
                               1.2f);
    b.Add<RespawnMenu>(respawn)->circularCol = true;

    GameObject* end = Menu(b, "End Menu", canvas, Paths::EndPanel,
                           {{"Yes Button", Paths::YesButton}, {"No Button", Paths::NoButton}}, true, 1.2f);
    b.Add<EndGameMenu>(end)->circularCol = true;

    // The HUD's own camera: orthographic, see-through, far from the book.
    GameObject* camera = b.Object("UI Camera", nullptr, origin + Vector3(0.0f, 0.0f, -10.0f));
    b.View(camera, false, 5.0f, 0x00000000u, 0.01f, 100.0f);

    Save(b, "UICanvas");
}

// ------------------------------------------------------------------------ books

// One play page: the ground and ledges the player stands on, hint zones, decorations,
// and the portal to the next page. Coordinates are page-local: the page is 24 x 13.5
// units around its centre.
struct Ground {
    float left, right, top;
};
struct Ledge {
    float left, right, top;
};
struct Hint {
    float left, right;
    std::string text;
    bool portalMarker = false;
};
struct Decoration {
    std::string image;
    Vector3 at;
};
struct PagePlan {
    std::string name;
    std::string background;
    Vector3 player{};  // page-local start ((0, 0, 0): no play)
    std::string music; // "" keeps the music
    std::vector<Ground> ground;
    std::vector<Ledge> ledges;
    std::vector<Hint> hints;
    std::vector<Decoration> decorations;
    Vector3 portal{};
    bool hasPortal = false;
};

constexpr float PageWidth = 24.0f;
constexpr float PageHeight = 13.5f;
constexpr float LeafDepth = 0.05f;
// Distance from the camera to a page so that the whole page fills the view (45 degree
// vertical field of view).
constexpr float PageDistance = 16.3f;
constexpr float PlayerHalfHeight = 0.8f;

class BookBuilder {
public:
    BookBuilder(LevelBuilder& builder, int bookNumber) : b(builder), book(bookNumber) {}

    void Build(const std::vector<PagePlan>& plans);

private:
    void Content(GameObject* page, const PagePlan& plan, bool back);
    GameObject* Child(GameObject* page, const std::string& name, Vector3 at, bool back)
    {
        // A back page is turned away at load: its children sit mirrored behind it and
        // come round to their places when the leaf turns.
        GameObject* object = b.Object(name, page);
        object->transform->SetLocalRotation(Vector3(0.0f, 0.0f, 0.0f));
        object->transform->SetLocalPosition(back ? Vector3(-at.x, at.y, -at.z) : at);
        return object;
    }
    void MakePlayer();

    LevelBuilder& b;
    int book;
    GameObject* spine = nullptr;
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
    panel->SetActive(false);

    GameObject* guide = b.Object("Direction Guide", player, Vector3(0.0f, 1.2f, 0.0f));
    b.Sprite(guide, Paths::DirectionArrow);
    b.Add<DirectionGuide>(guide);
    guide->SetActive(false);
    player->SetActive(false);
}

void BookBuilder::Content(GameObject* page, const PagePlan& plan, bool back)
{
    for (const Decoration& decoration : plan.decorations) {
        GameObject* object = Child(page, "Decoration", decoration.at, back);
        b.Sprite(object, decoration.image);
    }
    for (const Ground& ground : plan.ground) {
        const float width = ground.right - ground.left;
        const float bottom = -PageHeight / 2.0f;
        const float height = ground.top - bottom;
        GameObject* platform =
            Child(page, "Platform", Vector3((ground.left + ground.right) / 2.0f, ground.top - 0.5f, 0.0f), back);
        // The collider runs from the top of the ground to the bottom of the page.
        b.Box(platform, Vector2(width, height), Vector3(0.0f, 0.5f - height / 2.0f, 0.0f));
        // The visible ground: earth below, then strips along the top (drawn later, so
        // on top).
        if (height > 1.2f) {
            const Vector2 fill = SizeOf(b.art, Paths::GroundFill);
            GameObject* earth = b.Object("Earth", platform);
            earth->transform->SetLocalRotation(Vector3(0.0f, 0.0f, 0.0f));
            earth->transform->SetLocalPosition(Vector3(0.0f, 0.5f - height / 2.0f - 0.3f, 0.0f));
            b.Sprite(earth, Paths::GroundFill);
            b.SetScale(earth, Vector3(width / fill.x, (height - 0.6f) / fill.y, 1.0f));
        }
        const Vector2 strip = SizeOf(b.art, Paths::GroundStrip, Vector2(4.0f, 1.0f));
        for (float x = ground.left; x < ground.right - 0.01f; x += strip.x) {
            const float centre = std::min(x + strip.x / 2.0f, ground.right - strip.x / 2.0f);
            GameObject* tile = b.Object("Ground", platform);
            tile->transform->SetLocalRotation(Vector3(0.0f, 0.0f, 0.0f));
            const float local = centre - (ground.left + ground.right) / 2.0f;
            tile->transform->SetLocalPosition(Vector3(back ? -local : local, 0.5f - strip.y / 2.0f, 0.0f));
            b.Sprite(tile, Paths::GroundStrip);
        }
    }
    for (const Ledge& ledge : plan.ledges) {
        const float width = ledge.right - ledge.left;
        const Vector2 image = SizeOf(b.art, Paths::Ledge, Vector2(3.0f, 0.35f));
        GameObject* platform =
            Child(page, "Drop-through Platform", Vector3((ledge.left + ledge.right) / 2.0f, ledge.top - image.y / 2.0f, 0.0f),
                  back);
        b.Sprite(platform, Paths::Ledge);
        b.SetScale(platform, Vector3(width / image.x, 1.0f, 1.0f));
        // A solid top and, just below it, the ghost that lets the player pass.
        b.Box(platform, Vector2(image.x, 0.2f), Vector3(0.0f, image.y / 2.0f - 0.1f, 0.0f));
        b.Box(platform, Vector2(image.x, 0.6f), Vector3(0.0f, image.y / 2.0f - 0.2f - 0.3f, 0.0f), true);
        b.Add<Platform>(platform);
    }
    for (const Hint& hint : plan.hints) {
        GameObject* zone =
            Child(page, "Camera Zone", Vector3((hint.left + hint.right) / 2.0f, 0.0f, 0.0f), back);
        b.Box(zone, Vector2(hint.right - hint.left, PageHeight), Vector3(), true);
        CameraZone* behaviour = b.Add<CameraZone>(zone);
        behaviour->instruction = hint.text;
        behaviour->hasInstruction = !hint.text.empty();
        behaviour->displayOnce = false;
        if (hint.portalMarker && plan.hasPortal) {
            GameObject* marker = b.Object("D.Portal", zone);
            marker->transform->SetLocalRotation(Vector3(0.0f, 0.0f, 0.0f));
            const float dx = plan.portal.x - (hint.left + hint.right) / 2.0f;
            marker->transform->SetLocalPosition(Vector3(back ? -dx : dx, plan.portal.y, 0.0f));
        }
    }
    if (plan.hasPortal) {
        GameObject* portal = Child(page, "Portal", plan.portal, back);
        b.Sprite(portal, Paths::Portal);
        b.Audio(portal, "Assets/Audios/SFX - Portal.ogg", 0.8f);
        b.Box(portal, Vector2(0.8f, 1.8f), Vector3(), true);
        Portal* behaviour = b.Add<Portal>(portal);
        behaviour->moveToNextPage = true;
        behaviour->requiresFlip = true;
    }
}

void BookBuilder::Build(const std::vector<PagePlan>& plans)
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

    spine = b.Object("Spine", nullptr, Vector3(0.0f, 0.0f, 0.0f));
    GameObject* board = b.Object("Book Board", spine, Vector3(0.0f, 0.0f, 0.6f));
    b.Sprite(board, Paths::BookBoard);

    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PagePlan& plan = plans[i];
        const std::size_t leaf = i / 2;
        const bool back = i % 2 == 1;
        const Vector3 at(PageWidth / 2.0f, 0.0f, LeafDepth * static_cast<float>(leaf));
        GameObject* page = b.Object(plan.name, spine, at);
        b.Sprite(page, plan.background);
        if (back) page->transform->SetLocalRotation(Vector3(0.0f, 180.0f, 0.0f));
        Content(page, plan, back);
        page->SetActive(i == 0);

        Page entry;
        entry.page = page;
        entry.playerPosition = plan.player;
        // Where the page lies once it is open: right-hand pages stay, left-hand ones
        // have turned over the spine.
        const float x = back ? -PageWidth / 2.0f : PageWidth / 2.0f;
        const float z = back ? -at.z : at.z;
        entry.cameraPosition = Vector3(x, 0.0f, z - PageDistance);
        entry.audioPath = plan.music;
        manager->pages.push_back(entry);
    }
    Save(b, "Book 0" + std::to_string(book));
}

Vector3 Stand(float x, float groundTop) { return Vector3(x, groundTop + PlayerHalfHeight + 0.02f, 0.0f); }

void BuildBook01(const Art& art)
{
    LevelBuilder b(art, "Book 01");
    BookBuilder book(b, 1);
    std::vector<PagePlan> pages;

    PagePlan cover;
    cover.name = "Cover Page";
    cover.background = Paths::Book01Cover;
    pages.push_back(cover);

    PagePlan first;
    first.name = "Page 1";
    first.background = Paths::Book01Pages[0];
    first.player = Stand(-9.0f, -5.0f);
    first.music = Paths::Book01Music1;
    first.ground = {{-12.0f, 12.0f, -5.0f}};
    first.ledges = {{1.0f, 5.0f, -2.4f}};
    first.hints = {{-12.0f, -4.0f, "Left and Right arrows to walk"},
                   {-4.0f, 1.0f, "Space to jump"},
                   {1.0f, 7.0f, "Hold Down and press Space to drop through"},
                   {7.0f, 12.0f, "Step into the portal to turn the page", true}};
    first.hasPortal = true;
    first.portal = Vector3(10.4f, -4.05f, 0.0f);
    pages.push_back(first);

    PagePlan second;
    second.name = "Page 2";
    second.background = Paths::Book01Pages[1];
    second.player = Stand(-9.5f, -5.0f);
    second.ground = {{-12.0f, -5.0f, -5.0f}, {-5.0f, -1.0f, -3.6f}, {-1.0f, 12.0f, -5.0f}};
    second.ledges = {{1.5f, 5.5f, -2.6f}, {6.5f, 9.5f, -0.6f}};
    second.hints = {{-12.0f, -5.0f, "Roots and rocks: jump onto them"},
                    {-5.0f, 6.0f, ""},
                    {6.0f, 12.0f, "Follow the arrow to the portal", true}};
    second.hasPortal = true;
    second.portal = Vector3(8.0f, 0.35f, 0.0f);
    pages.push_back(second);

    PagePlan third;
    third.name = "Page 3";
    third.background = Paths::Book01Pages[2];
    third.player = Stand(-9.5f, -5.0f);
    third.music = Paths::Book01Music3;
    third.ground = {{-12.0f, 12.0f, -5.0f}};
    third.ledges = {{-6.5f, -2.5f, -3.0f}, {-1.5f, 2.5f, -1.0f}, {3.5f, 7.5f, 1.0f}, {8.0f, 12.0f, 2.6f}};
    third.hints = {{-12.0f, -2.0f, "Thin ledges: jump up through them"},
                   {-2.0f, 12.0f, "Climb to the top of the tree", true}};
    third.hasPortal = true;
    third.portal = Vector3(10.4f, 3.55f, 0.0f);
    pages.push_back(third);

    PagePlan end;
    end.name = "End Page";
    end.background = Paths::Book01End;
    pages.push_back(end);

    book.Build(pages);
}

void BuildBook02(const Art& art)
{
    LevelBuilder b(art, "Book 02");
    BookBuilder book(b, 2);
    std::vector<PagePlan> pages;

    PagePlan cover;
    cover.name = "Cover Page";
    cover.background = Paths::Book02Cover;
    pages.push_back(cover);

    PagePlan first;
    first.name = "Page 1";
    first.background = Paths::Book02Pages[0];
    first.player = Stand(-9.5f, -5.0f);
    first.music = Paths::Book02Music;
    first.ground = {{-12.0f, -2.0f, -5.0f}, {-2.0f, 3.0f, -3.8f}, {3.0f, 12.0f, -5.0f}};
    first.ledges = {{4.5f, 8.5f, -2.4f}};
    first.hints = {{-12.0f, -2.0f, "The citadel's gears are still for now"},
                   {-2.0f, 12.0f, "The portal leads deeper in", true}};
    first.hasPortal = true;
    first.portal = Vector3(10.4f, -4.05f, 0.0f);
    pages.push_back(first);

    PagePlan end;
    end.name = "End Page";
    end.background = Paths::Book02End;
    pages.push_back(end);

    book.Build(pages);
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

    GameObject* protagonist = b.Object("Protagonist", nullptr, Vector3(4.6f, -2.2f, 0.0f));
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
    GameObject* backLS = b.Object("back_buttonLS", nullptr, Vector3(Paths::SelectX - 7.0f, -4.1f, 0.0f));
    b.Button(backLS, Paths::BackButton, Hover);

    // Instructions, to the left.
    GameObject* layout = b.Object("UI Layout", nullptr, Vector3(-Paths::SelectX, 0.0f, 0.0f));
    b.Sprite(layout, Paths::InstructionsScreen);
    GameObject* back = b.Object("back_button", nullptr, Vector3(-Paths::SelectX - 7.0f, -4.1f, 0.0f));
    b.Button(back, Paths::BackButton, Hover);

    // Settings, above.
    GameObject* settings = b.Object("SettingsScreen", nullptr, Vector3(0.0f, 11.0f, 0.0f));
    b.Sprite(settings, Paths::SettingsScreen);
    GameObject* minus = b.Object("minus_button", nullptr, Vector3(-2.4f, 11.6f, 0.0f));
    b.Button(minus, Paths::MinusButton, Hover);
    GameObject* volume = b.Object("volume_sprite", nullptr, Vector3(0.8f, 11.6f, 0.0f));
    b.Sprite(volume, Paths::VolumeSheet, White, false);
    GameObject* plus = b.Object("plus_button", nullptr, Vector3(4.0f, 11.6f, 0.0f));
    b.Button(plus, Paths::PlusButton, Hover);
    GameObject* fs = b.Object("fs_button", nullptr, Vector3(-1.2f, 9.6f, 0.0f));
    b.Button(fs, Paths::FullScreenButton, Hover);
    GameObject* tick = b.Object("fs_tick", nullptr, Vector3(2.4f, 9.6f, 0.0f));
    b.Sprite(tick, MainMenu_New::TickOff);
    GameObject* backSS = b.Object("back_buttonSS", nullptr, Vector3(-7.0f, 6.9f, 0.0f));
    b.Button(backSS, Paths::BackButton, Hover);

    // Credits, below.
    GameObject* credits = b.Object("CreditsScreen", nullptr, Vector3(0.0f, -11.0f, 0.0f));
    b.Sprite(credits, Paths::CreditsScreen);
    GameObject* backCS = b.Object("back_buttonCS", nullptr, Vector3(-7.0f, -15.1f, 0.0f));
    b.Button(backCS, Paths::BackButton, Hover);

    // The quit prompt over the title.
    GameObject* prompt = b.Object("prompt_Quit", nullptr, Vector3(0.0f, 0.0f, 0.0f));
    b.Sprite(prompt, Paths::QuitPrompt);
    GameObject* yes = b.Object("yes_Sprite", prompt, Vector3(-1.017f, 0.0f, 0.0f));
    b.Button(yes, Paths::YesButton, Hover);
    GameObject* no = b.Object("no_sprite", prompt, Vector3(1.007f, 0.0f, 0.0f));
    b.Button(no, Paths::NoButton, Hover);
    GameObject* quitBox = b.Object("Button_selectBoxQuit", prompt, Vector3(-1.0f, 0.0f, 0.0f));
    b.Sprite(quitBox, Paths::QuitSelectFrame);
    prompt->SetActive(false);

    Save(b, "Main Menu");
}

} // namespace

void WriteLevels(const Art& art)
{
    BuildUICanvas(art);
    BuildMainMenu(art);
    BuildBook01(art);
    BuildBook02(art);
}

} // namespace Content
