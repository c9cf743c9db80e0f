// talvenne_content: writes the game's levels and the sprite descriptions from the art
// manifest, through the engine's own scene API and serialiser.
//
//   talvenne_content <data folder> <art manifest>
//
// The data folder receives Assets/Levels/*.lumora and the ".data" beside each image.

#include "Builder.h"
#include "Levels.h"

#include "GameTypes.h"
#include "core/Clock.h"
#include "core/SystemEngine.h"
#include "platform/Platform.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include <cstdlib>
#include <random>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: talvenne_content <data folder> <art manifest>\n";
        return 2;
    }
    try {
        namespace fs = std::filesystem;
        const fs::path manifest = fs::absolute(argv[2]);
        const fs::path output = fs::absolute(argv[1]);
        // The game's data folder in the source tree (the manifest is tools/art's): its
        // fonts measure the lettering the levels lay out.
        const fs::path sourceData = manifest.parent_path().parent_path().parent_path() / "data";
        // The engine runs in a scratch folder (it keeps its log and configuration
        // there); only the content is copied out.
        const fs::path work = fs::temp_directory_path() / ("talvenne_content." + std::to_string(std::random_device()()));
        fs::remove_all(work);
        fs::create_directories(work / "LumoraLib");
        fs::create_directories(work / "Assets" / "Levels");
        fs::current_path(work);

        // No sound is played: the engine's sound system is only there to be complete.
        Host::SetEnvironment("SDL_AUDIODRIVER", "dummy", false);
        RegisterGameTypes();
        Content::Art art;
        art.Read(manifest.string());
        art.WriteDescriptions();

        EngineClock::SetDeterministic(true);
        SystemEngine::gameState = Stopped;
        SystemEngine::system = new SystemEngine();
        Content::WriteLevels(art, sourceData.string());
        delete SystemEngine::system;
        SystemEngine::system = nullptr;
        fs::create_directories(output / "Assets");
        fs::copy(work / "Assets", output / "Assets",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The engine library writes its leak report into the folder it ends in: the
        // scratch folder, never the data folder. (It stays behind with that log.)
        fs::remove_all(work / "Assets");
    } catch (const std::exception& error) {
        std::cerr << "talvenne_content: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
