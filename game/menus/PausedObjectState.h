#pragma once

#include <list>
#include <string>
#include <vector>

// What freezing an object recorded: its name, which of its audio sources were playing
// and which of its behaviours were enabled (one flag each, in component order), and the
// same for each child, in child order.
struct PausedObjectState {
    std::string name;
    std::vector<bool> audioPlaying;
    std::vector<bool> behaviourEnabled;
    std::list<PausedObjectState> children;
};
