#pragma once

// The files the levels name: images of the art manifest, sounds, fonts, and the layout
// numbers that belong to those images.

#include "scene/Vector.h"

#include <cstdint>

namespace Content::Paths {

inline const Vector3 CanvasOrigin{1000.0f, 1000.0f, 0.0f};
constexpr std::uint32_t DeskColour = 0x2A2230FFu;
constexpr const char* SerifFont = "Assets/Fonts/DejaVuSerif-Bold.ttf";

// Player.
constexpr const char* PlayerSheet = "Assets/Player/Player.png";
inline const Vector2 PlayerCollider{0.55f, 1.15f};
inline const Vector3 PlayerColliderOffset{0.0f, -0.22f, 0.0f};
constexpr float JumpPower = 430.0f;
constexpr const char* HitEffect = "Assets/Player/HitEffect.png";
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
constexpr const char* PausePanel = "Assets/UI/Pause Panel.png";
constexpr const char* InstructionMenu = "Assets/UI/Instruction Menu.png";
constexpr const char* RespawnPanel = "Assets/UI/Respawn Panel.png";
constexpr const char* EndPanel = "Assets/UI/End Panel.png";
constexpr const char* HowButton = "Assets/UI/How Button.png";
constexpr const char* ResumeButton = "Assets/UI/Resume Button.png";
constexpr const char* QuitButton = "Assets/UI/Quit Button.png";
constexpr const char* RespawnButton = "Assets/UI/Respawn Button.png";
constexpr const char* MenuButton = "Assets/UI/Menu Button.png";
constexpr const char* YesButton = "Assets/UI/Yes Button.png";
constexpr const char* NoButton = "Assets/UI/No Button.png";

// Books.
constexpr const char* BookBoard = "Assets/Books/Book Board.png";
constexpr const char* GroundStrip = "Assets/Book 01/Platform 4.png";
constexpr const char* GroundFill = "Assets/Book 01/Earth.png";
constexpr const char* Ledge = "Assets/Book 01/Ledge.png";
constexpr const char* Portal = "Assets/Book 01/Portal.png";
constexpr const char* Book01Cover = "Assets/Book 01/Cover.png";
constexpr const char* Book01Pages[] = {"Assets/Book 01/Page 1.png", "Assets/Book 01/Page 2.png",
                                       "Assets/Book 01/Page 3.png"};
constexpr const char* Book01End = "Assets/Book 01/End Page.png";
constexpr const char* Book01Music1 = "Assets/Book 01/BGM - Book 01 Page 1.ogg";
constexpr const char* Book01Music3 = "Assets/Book 01/BGM - Book 01 Page 3.ogg";
constexpr const char* Book02Cover = "Assets/Book 02/Cover.png";
constexpr const char* Book02Pages[] = {"Assets/Book 02/Page 1.png"};
constexpr const char* Book02End = "Assets/Book 02/End Page.png";
constexpr const char* Book02Music = "Assets/Book 02/BGM - Book 02.ogg";

// Main menu.
constexpr float SelectX = 19.3f;
constexpr const char* TitleScreen = "Assets/Main Menu/Title.png";
constexpr const char* Protagonist = "Assets/Main Menu/Protagonist.png";
constexpr const char* MainButtons[] = {"Assets/Main Menu/New Game.png", "Assets/Main Menu/How to Play.png",
                                       "Assets/Main Menu/Settings.png", "Assets/Main Menu/Credits.png",
                                       "Assets/Main Menu/Quit.png"};
constexpr const char* SelectScreen = "Assets/Main Menu/Select Book.png";
constexpr const char* Book01Button = "Assets/Main Menu/Book 01 Cover.png";
constexpr const char* Book02Button = "Assets/Main Menu/Book 02 Cover.png";
constexpr const char* BookSelectFrame = "Assets/Main Menu/Book Frame.png";
constexpr const char* BackButton = "Assets/Main Menu/Back.png";
constexpr const char* InstructionsScreen = "Assets/Main Menu/Instructions.png";
constexpr const char* SettingsScreen = "Assets/Main Menu/Settings Screen.png";
constexpr const char* CreditsScreen = "Assets/Main Menu/Credits Screen.png";
constexpr const char* MinusButton = "Assets/Main Menu/Minus.png";
constexpr const char* PlusButton = "Assets/Main Menu/Plus.png";
constexpr const char* VolumeSheet = "Assets/Main Menu/Volume.png";
constexpr const char* FullScreenButton = "Assets/Main Menu/Full Screen.png";
constexpr const char* QuitPrompt = "Assets/Main Menu/Quit Prompt.png";
constexpr const char* QuitSelectFrame = "Assets/Main Menu/Quit Frame.png";
constexpr const char* MenuMusic = "Assets/Audios/BGM - Main Menu.ogg";
constexpr const char* ClickSound = "Assets/Audios/SFX - Menu Click.wav";

} // namespace Content::Paths
