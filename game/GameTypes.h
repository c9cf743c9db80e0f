#pragma once

// Makes the game's 49 classes known to the engine's registry, so that levels and
// prefabs create them by name. Runs once, before the engine starts.
void RegisterGameTypes();
