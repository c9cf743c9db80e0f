#include "menus/PlayerSettings.h"

#include "audio/AudioSource.h"
#include "core/Debug.h"
#include "core/LumoraEngine.h"
#include "core/SystemEngine.h"
#include "platform/Platform.h"
#include "reflection/Serialiser.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

LUMORA_OBJECT_IMPL(PlayerSettings)

void PlayerSettings::Serialise(Serialisation::Serialiser& serialiser)
{
    serialiser.Element("MasterVolume", masterVolume);
    serialiser.Element("FullScreen", fullScreen);
}

void PlayerSettings::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("Master Volume", LUMORA_OFFSET(PlayerSettings, masterVolume));
    type.AddMember<bool>("Full Screen", LUMORA_OFFSET(PlayerSettings, fullScreen));
}

namespace {

void LogDefaults(const std::string& path, const std::string& why)
{
    Debug::Log(("Settings: " + path + " " + why + "; the default settings are used").c_str());
}

// The whole document as the settings are written: the outer element, the volume (a
// plain decimal number) and the full-screen flag, nothing else.
bool IsWholeDocument(const std::string& text)
{
    static const std::regex shape(R"(\s*<Serialiser type="PlayerSettings">\s*)"
                                  R"(<MasterVolume type="float">-?[0-9]+(\.[0-9]+)?</MasterVolume>\s*)"
                                  R"(<FullScreen type="bool">[01]</FullScreen>\s*</Serialiser>\s*)");
    return std::regex_match(text, shape);
}

} // namespace

std::string PlayerSettings::Path()
{
    const std::string folder = Host::UserConfigFolder(Program);
    if (folder.empty()) return {};
    return Host::Utf8FromPath(Host::PathFromUtf8(folder) / FileName);
}

std::optional<PlayerSettings> PlayerSettings::Load(const std::string& path)
{
    namespace fs = std::filesystem;
    if (path.empty()) return std::nullopt;
    std::error_code error;
    const fs::path file = Host::PathFromUtf8(path);
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found) return std::nullopt;
    std::ifstream in;
    if (!error && fs::is_regular_file(status)) in.open(file, std::ios::binary);
    std::ostringstream text;
    if (in.is_open()) text << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        LogDefaults(path, "cannot be read");
        return std::nullopt;
    }
    const std::string document = text.str();
    if (!IsWholeDocument(document)) {
        LogDefaults(path, "is damaged");
        return std::nullopt;
    }
    PlayerSettings settings;
    settings.masterVolume = -1.0f;
    try {
        Serialisation::Serialiser reader(document);
        reader.Element("Serialiser", settings);
    } catch (const std::exception&) {
        LogDefaults(path, "is damaged");
        return std::nullopt;
    }
    // The volume moves in steps of 0.2 and may have drifted by a rounding error past
    // either end; anything further out is not a volume this game wrote.
    if (!std::isfinite(settings.masterVolume) || settings.masterVolume < -0.01f || settings.masterVolume > 1.01f) {
        LogDefaults(path, "is damaged");
        return std::nullopt;
    }
    settings.masterVolume = std::fmin(1.0f, std::fmax(0.0f, settings.masterVolume));
    return settings;
}

bool PlayerSettings::Save(const std::string& path) const
{
    namespace fs = std::filesystem;
    if (path.empty()) {
        Debug::Log("Settings: the system names no settings folder; the settings are not kept");
        return false;
    }
    PlayerSettings copy(*this);
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", copy);
    std::error_code error;
    const fs::path target = Host::PathFromUtf8(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    fs::path temporary = target;
    temporary += ".new";
    bool written = false;
    if (!error) {
        // A text file with the system's line ends (CR LF on Windows).
        std::ofstream out(temporary, std::ios::trunc);
        out << writer.GetText();
        out.close();
        written = static_cast<bool>(out);
    }
    if (written) fs::rename(temporary, target, error);
    if (!written || error) {
        fs::remove(temporary, error);
        Debug::Log(("Settings: " + path + " cannot be written; the settings are not kept").c_str());
        return false;
    }
    return true;
}

void PlayerSettings::Apply() const
{
    AudioSource::SetMasterVolume(masterVolume);
    SystemEngine* system = SystemEngine::system;
    if (system && system->config.RunInFullScreen != fullScreen) {
        system->config.RunInFullScreen = fullScreen;
        LumoraEngine::ToggleFullScreen(fullScreen);
    }
}

PlayerSettings PlayerSettings::Current()
{
    PlayerSettings settings;
    settings.masterVolume = AudioSource::GetMasterVolume();
    settings.fullScreen = SystemEngine::system && SystemEngine::system->config.RunInFullScreen;
    return settings;
}

void PlayerSettings::ApplySaved()
{
    const std::string path = Path();
    const std::optional<PlayerSettings> saved = Load(path);
    if (!saved) return;
    try {
        saved->Apply();
    } catch (const std::exception& error) {
        // A window that cannot go full screen stays as it is; the game goes on.
        Debug::Log(("Settings: " + path + " could not be applied: " + error.what()).c_str());
    }
}

void PlayerSettings::SaveCurrent() { Current().Save(Path()); }
