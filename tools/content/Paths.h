#pragma once

// The files the levels name: images of the art manifest, sounds, fonts, and the layout
// numbers that belong to those images.

#include "scene/Vector.h"

#include <cstdint>

namespace Content::Paths {

inline const Vector3 CanvasOrigin{1000.0f, 1000.0f, 0.0f};
constexpr std::uint32_t DeskColour = 0x2A2230FFu;
constexpr const char* SerifFont = "Assets/Fonts/DejaVuSerif-Bold.ttf";
constexpr const char* BookFont = "Assets/Fonts/DejaVuSerif.ttf";
// A keycap picture per key of the controls table: "Assets/UI/Keys/" + name + ".png".
constexpr const char* KeysFolder = "Assets/UI/Keys/";

// Player (frames of 1.28 x 1.6 units, feet at the bottom of the frame).
constexpr const char* PlayerSheet = "Assets/Player/Player.png";
inline const Vector2 PlayerCollider{0.5f, 1.08f};
inline const Vector3 PlayerColliderOffset{0.0f, -0.18f, 0.0f};
// Half the player's height below its centre to its feet (the collider's bottom).
constexpr float PlayerFeet = 0.72f;
constexpr float JumpPower = 430.0f;
constexpr const char* HitEffect = "Assets/Player/Hit Effect.png";
constexpr const char* SpeechBubble = "Assets/Player/Speech Bubble.png";
constexpr const char* DirectionArrow = "Assets/Player/Direction Guide.png";
constexpr const char* Footsteps = "Assets/Player/PLAYER - Footsteps.wav";
constexpr const char* Land = "Assets/Player/PLAYER - Land.ogg";
constexpr const char* HurtSound = "Assets/Player/PLAYER - Hit.wav";

// HUD and in-game menus.
constexpr const char* HealthBar = "Assets/UI/HP.png";
constexpr const char* HealthDamaged = "Assets/UI/HP Damaged.png";
constexpr const char* InkBar = "Assets/UI/Ink UI.png";
constexpr const char* InkDamaged = "Assets/UI/Ink Damaged.png";
constexpr const char* InkFull = "Assets/UI/Ink Full.png";
constexpr const char* InstructionPanel = "Assets/UI/Instructions.png";
constexpr const char* CinematicFrame = "Assets/UI/Cinematic Frame.png";
constexpr const char* GodMode = "Assets/UI/GodMode.png";
constexpr const char* PausePanel = "Assets/UI/Menus/Pause Panel.png";
constexpr const char* InstructionMenu = "Assets/UI/Menus/Instruction Menu.png";
constexpr const char* RespawnPanel = "Assets/UI/Menus/Respawn Panel.png";
constexpr const char* EndPanel = "Assets/UI/Menus/End Panel.png";
constexpr const char* HowButton = "Assets/UI/Menus/How Button.png";
constexpr const char* ResumeButton = "Assets/UI/Menus/Resume Button.png";
constexpr const char* QuitButton = "Assets/UI/Menus/Quit Button.png";
constexpr const char* RespawnButton = "Assets/UI/Menus/Respawn Button.png";
constexpr const char* MenuButton = "Assets/UI/Menus/Menu Button.png";
constexpr const char* YesButton = "Assets/UI/Menus/Yes Button.png";
constexpr const char* NoButton = "Assets/UI/Menus/No Button.png";

// Where each panel has room for lettering, in its image's own units: the area's
// centre (from the image's centre) and its size (the art's notes in
// tools/art/sprites.manifest say where the writing goes on each).
struct WritingArea {
    float x, y;          // centre
    float width, height; // size
};
// The hint panel: the quill at its left is left free.
constexpr WritingArea HintArea{0.15f, 0.0f, 5.3f, 0.95f};
// The title strips of the in-game menus' panels.
constexpr WritingArea PauseTitleArea{0.0f, 1.55f, 8.4f, 0.9f};
constexpr WritingArea RespawnTitleArea{0.0f, 1.4f, 6.6f, 0.9f};
constexpr WritingArea EndTitleArea{0.0f, 1.35f, 6.6f, 0.9f};
// The speech bubbles and panels of the dialogs (shown at the height the dialog gives
// them for its lines).
// (The player's bubble is mirrored with its facing: its area is the part both ways share.)
constexpr WritingArea SpeechBubbleArea{0.0f, 0.11f, 1.66f, 0.8f};
constexpr WritingArea DialogBubbleArea{0.05f, 0.3f, 7.5f, 2.0f};
constexpr WritingArea DialogPanelArea{0.0f, 0.0f, 4.4f, 1.0f};

// The lettering of the hint panel's text, and of the dialogs' lines on each kind of
// bubble: font size, the text's place on its panel and its scale.
constexpr int HintTextSize = 30;
constexpr float HintTextX = 0.15f;
constexpr int DialogTextSize = 22;
constexpr float SpeechTextX = 0.0f, SpeechTextY = 0.05f, SpeechTextScale = 0.9f;
constexpr float BubbleTextX = 0.1f, BubbleTextY = 0.15f, BubbleTextScale = 2.2f;
constexpr float PanelTextX = 0.0f, PanelTextY = 0.02f, PanelTextScale = 0.9f;
// The largest lettering of the menus' titles.
constexpr int TitleTextSize = 60;

// Books: what each book draws its pages and playfield with.
struct BookArt {
    const char* folder;     // "Assets/Book 0N"
    const char* music;      // the music of the first play page
    const char* otherMusic; // the music from the second spread on
    const char* decorations[3];
    std::uint32_t hintColour;
};
inline const BookArt Book01{"Assets/Book 01",
                            "Assets/Book 01/BGM - Book 01 Page 1.ogg",
                            "Assets/Book 01/BGM - Book 01 Page 3.ogg",
                            {"Props/Grass Tuft.png", "Props/Fern.png", "Props/Mushrooms.png"},
                            0x1F1A2BFFu};
inline const BookArt Book02{"Assets/Book 02",
                            "Assets/Book 02/BGM - Book 02.ogg",
                            "Assets/Book 02/BGM - Book 02.ogg",
                            {"Props/Cog Tuft.png", "Props/Pipe Valve.png", "Props/Crate.png"},
                            0x1F1A2BFFu};

// Main menu.
constexpr float SelectX = 19.295f;
constexpr const char* TitleScreen = "Assets/Main Menu/Title Background.png";
constexpr const char* Protagonist = "Assets/Main Menu/Protagonist.png";
constexpr const char* MainButtons[] = {"Assets/Main Menu/New Game.png", "Assets/Main Menu/How to Play.png",
                                       "Assets/Main Menu/Settings.png", "Assets/Main Menu/Credits.png",
                                       "Assets/Main Menu/Quit.png"};
constexpr const char* SelectScreen = "Assets/Main Menu/Book Select Background.png";
constexpr const char* Book01Button = "Assets/Main Menu/Book 01 Cover Button.png";
constexpr const char* Book02Button = "Assets/Main Menu/Book 02 Cover Button.png";
constexpr const char* BookSelectFrame = "Assets/Main Menu/Book Select Frame.png";
constexpr const char* BackButton = "Assets/Main Menu/Back Button.png";
constexpr const char* InstructionsScreen = "Assets/Main Menu/UI Layout.png";
constexpr const char* SettingsScreen = "Assets/Main Menu/Settings Screen.png";
constexpr const char* CreditsScreen = "Assets/Main Menu/Credits Screen.png";
constexpr const char* MinusButton = "Assets/Main Menu/Minus Button.png";
constexpr const char* PlusButton = "Assets/Main Menu/Plus Button.png";
constexpr const char* VolumeSheet = "Assets/Main Menu/Volume.png";
constexpr const char* FullScreenButton = "Assets/Main Menu/Full Screen Button.png";
constexpr const char* QuitPrompt = "Assets/Main Menu/Quit Prompt.png";
constexpr const char* QuitYes = "Assets/Main Menu/Quit Yes.png";
constexpr const char* QuitNo = "Assets/Main Menu/Quit No.png";
constexpr const char* QuitSelectFrame = "Assets/Main Menu/Quit Select Frame.png";
constexpr const char* MenuMusic = "Assets/Audios/BGM - Main Menu.ogg";
constexpr const char* ClickSound = "Assets/Audios/SFX - Menu Click.wav";

} // namespace Content::Paths
