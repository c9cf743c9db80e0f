#include "menus/PlayerSettings.h"

#include "audio/AudioSource.h"
#include "core/Debug.h"
#include "core/LumoraEngine.h"
#include "core/SystemEngine.h"
#include "platform/Platform.h"
#include "reflection/Serialiser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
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

// The largest settings file read: the document the game writes is about 150 bytes,
// so anything much larger is not one (a file padded with blank lines, a run of digits).
constexpr std::uintmax_t MaxFileSize = 4096;

bool IsBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// A value as the game writes it: a plain decimal number (the volume) or 0 / 1 (the flag).
bool IsPlainDecimal(std::string_view text)
{
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
    auto digits = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(whole) && digits(fraction);
}

// Whether `document` is a whole settings document as the game writes it: read by the
// engine's document reader (one "Serialiser" element of the settings' type, every element
// closed), holding exactly the volume and the full-screen flag in that order, each a
// value the game writes. The reader itself takes a word for 0, so the values are looked
// at as text too. Every step is one pass over the text.
bool IsWholeDocument(const std::string& document, PlayerSettings& settings)
{
    Serialisation::Serialiser reader(document);
    reader.Element("Serialiser", settings);
    if (reader.IsDamaged() || !reader.FoundRoot()) return false;

    std::string_view rest(document);
    // The next tag, after blanks only, must be exactly `tag`.
    auto take = [&rest](std::string_view tag) {
        const std::size_t at = rest.find('<');
        if (at == std::string_view::npos || !IsBlank(rest.substr(0, at)) || rest.substr(at, tag.size()) != tag)
            return false;
        rest.remove_prefix(at + tag.size());
        return true;
    };
    // A value up to its closing tag.
    auto value = [&rest](std::string_view close, bool (*valid)(std::string_view)) {
        const std::size_t end = rest.find(close);
        if (end == std::string_view::npos || !valid(rest.substr(0, end))) return false;
        rest.remove_prefix(end + close.size());
        return true;
    };
    auto flag = [](std::string_view text) { return text == "0" || text == "1"; };
    return take("<Serialiser type=\"PlayerSettings\">") && take("<MasterVolume type=\"float\">") &&
           value("</MasterVolume>", IsPlainDecimal) && take("<FullScreen type=\"bool\">") &&
           value("</FullScreen>", flag) && take("</Serialiser>") && IsBlank(rest);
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
    if (!error && fs::is_regular_file(status)) {
        const std::uintmax_t size = fs::file_size(file, error);
        if (!error && size > MaxFileSize) {
            LogDefaults(path, "is damaged (" + std::to_string(size) + " bytes, too large for a settings file)");
            return std::nullopt;
        }
    }
    std::ifstream in;
    if (!error && fs::is_regular_file(status)) in.open(file, std::ios::binary);
    // At most one byte more than a settings file may hold: a file that grew since it was
    // measured is still refused without being read whole.
    std::string document(MaxFileSize + 1, '\0');
    if (in.is_open()) {
        in.read(document.data(), static_cast<std::streamsize>(document.size()));
        document.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (!in.is_open() || in.bad()) {
        LogDefaults(path, "cannot be read");
        return std::nullopt;
    }
    PlayerSettings settings;
    settings.masterVolume = -1.0f;
    bool whole = false;
    try {
        whole = document.size() <= MaxFileSize && IsWholeDocument(document, settings);
    } catch (const std::exception&) {
        whole = false;
    }
    if (!whole) {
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
    Host::FilesWritten();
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
