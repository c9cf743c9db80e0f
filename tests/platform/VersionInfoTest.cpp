// The Windows program and the engine's DLL carry their version information (what
// Explorer's Details tab shows): the project's version, product and description. The
// files checked are those the players get when LUMORA_GAME_PROGRAM names the zip's
// program (stripped), else the build's.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// Holds the fields read from one file's version resource; found stays false when any step of the
// read fails, and the numeric parts come from the fixed file information.
struct VersionInfo {
    bool found = false;
    unsigned major = 0, minor = 0, patch = 0;
    std::wstring productName, productVersion, fileVersion, description, originalName;
};

// Looks up one named string in the block's string table for the single language and code page in
// the query, giving an empty string when the entry is missing; wcsnlen bounds the copy by the
// returned length, so a terminator inside that length ends the text.
std::wstring Text(const std::vector<char>& block, const wchar_t* name)
{
    wchar_t* value = nullptr;
    UINT length = 0;
    std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return {};
    return std::wstring(value, wcsnlen(value, length));
}

VersionInfo ReadVersionInfo(const std::filesystem::path& file)
{
    VersionInfo info;
    DWORD handle = 0;
    // A size of zero means the file has no version resource or could not be read.
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0) return info;
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return info;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) return info;
    info.found = true;
    // major and minor are the high and low words of the MS half, and patch is the high word of the
    // LS half; the fourth part is not read.
    info.major = HIWORD(fixed->dwFileVersionMS);
    info.minor = LOWORD(fixed->dwFileVersionMS);
    info.patch = HIWORD(fixed->dwFileVersionLS);
    info.productName = Text(block, L"ProductName");
    info.productVersion = Text(block, L"ProductVersion");
    info.fileVersion = Text(block, L"FileVersion");
    info.description = Text(block, L"FileDescription");
    info.originalName = Text(block, L"OriginalFilename");
    return info;
}

// Widens each byte to one wide character, which gives the right text only for ASCII such as a
// version number.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
#endif

} // namespace

TEST(VersionInfo, TheProgramAndTheEngineCarryTheProjectVersion)
{
#ifndef _WIN32
    GTEST_SKIP() << "version resources are a Windows matter";
#else
    // An empty or unset variable falls back to the program in the build output, and the DLL is
    // looked for beside whichever program is used.
    const char* packaged = std::getenv("LUMORA_GAME_PROGRAM");
    const std::filesystem::path program =
        packaged && *packaged ? std::filesystem::path(packaged) : TestSupport::BuiltProgram("Talvenne");
    struct Case {
        std::filesystem::path file;
        const wchar_t* product;
        const wchar_t* descriptionStart;
    } cases[] = {
        {program, L"Talvenne", L"Talvenne"},
        {program.parent_path() / "LumoraEngine.dll", L"LumoraEngine", L"LumoraEngine"},
    };
    const std::wstring version = Wide(LUMORA_VERSION);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const VersionInfo info = ReadVersionInfo(c.file);
        ASSERT_TRUE(info.found) << "no version resource";
        // The three numbers joined with dots, e.g. 1.2.3, must equal the version string, so that
        // string must have exactly three parts.
        EXPECT_EQ(std::to_wstring(info.major) + L"." + std::to_wstring(info.minor) + L"." + std::to_wstring(info.patch),
                  version);
        EXPECT_EQ(info.productVersion, version);
        EXPECT_EQ(info.fileVersion, version);
        EXPECT_EQ(info.productName, c.product);
        // The description only needs to start with the product name.
        EXPECT_EQ(info.description.rfind(c.descriptionStart, 0), 0u)
            << std::string(info.description.begin(), info.description.end());
        EXPECT_EQ(info.originalName, c.file.filename().wstring());
    }
#endif
}
