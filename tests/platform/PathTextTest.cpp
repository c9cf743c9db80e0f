// Paths as UTF-8 text: the one conversion between the engine's text and the system's
// paths, and the files, folders and arguments that go through it, with names in several
// scripts (on Windows the system's paths are UTF-16, and its narrow text the code page).
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

struct Name {
    const char* what;
    std::string utf8;      // the engine's text
    std::wstring expected; // the same name as the system's wide text (Windows)
};

// Lower and upper case letters with diacritics, a sharp s, an accented capital, CJK, and
// a plain name for comparison.
const std::vector<Name>& Names()
{
    static const std::vector<Name> names = {
        {"o umlaut", "j\xc3\xb6rg", L"j\u00f6rg"},
        {"A umlaut", "\xc3\x84rger", L"\u00c4rger"},
        {"sharp s",
         "Stra\xc3\x9f"
         "e",
         L"Stra\u00dfe"},
        {"accented capital", "\xc3\x89lodie", L"\u00c9lodie"},
        {"CJK", "\xe6\xbc\xa2\xe5\xad\x97", L"\u6f22\u5b57"},
        {"spaces and ascii", "Saved Games", L"Saved Games"},
    };
    return names;
}

} // namespace

TEST(PathText, Utf8TextAndPathsRoundTrip)
{
    for (const Name& name : Names()) {
        SCOPED_TRACE(name.what);
        const fs::path path = Host::PathFromUtf8(name.utf8);
        EXPECT_EQ(Host::Utf8FromPath(path), name.utf8);
#ifdef _WIN32
        EXPECT_EQ(path.wstring(), name.expected);
#else
        EXPECT_EQ(path.native(), name.utf8);
#endif
        // Folders: the system's separator in the plain form, '/' in the generic one.
        const fs::path nested = Host::PathFromUtf8(name.utf8 + "/sub/" + name.utf8 + ".txt");
        EXPECT_EQ(Host::Utf8FromPath(nested, true), name.utf8 + "/sub/" + name.utf8 + ".txt");
        EXPECT_EQ(Host::Utf8FromPath(nested.filename()), name.utf8 + ".txt");
    }
}

// Folders and files named in each script are made, written, appended to and read through
// UTF-8 text, and carry exactly those names on the disk (no name encoded twice).
TEST(PathText, FilesAndFoldersKeepTheirNames)
{
    const fs::path base = TestSupport::FreshFolder("path_text_files");
    const std::string baseText = Host::Utf8FromPath(base);
    std::set<std::string> made;
    for (const Name& name : Names()) {
        SCOPED_TRACE(name.what);
        const std::string folder = baseText + "/" + name.utf8;
        fs::create_directories(Host::PathFromUtf8(folder));
        const std::string log = folder + "/" + name.utf8 + ".log";
        ASSERT_TRUE(Host::AppendToFile(log, "one\n"));
        ASSERT_TRUE(Host::AppendToFile(log, "two\n"));
        std::ifstream in(Host::PathFromUtf8(log), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "one\ntwo\n");

        std::FILE* file = Host::OpenFile(folder + "/" + name.utf8 + ".bin", "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_GE(std::fputs("bytes", file), 0);
        std::fclose(file);
        EXPECT_EQ(fs::file_size(Host::PathFromUtf8(folder + "/" + name.utf8 + ".bin")), 5u);
        made.insert(name.utf8);

        std::set<std::string> inside;
        for (const auto& entry : fs::directory_iterator(Host::PathFromUtf8(folder)))
            inside.insert(Host::Utf8FromPath(entry.path().filename()));
        EXPECT_EQ(inside, (std::set<std::string>{name.utf8 + ".log", name.utf8 + ".bin"}));
    }
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(base)) folders.insert(Host::Utf8FromPath(entry.path().filename()));
    EXPECT_EQ(folders, made);
    EXPECT_EQ(Host::OpenFile(baseText + "/missing/none.txt", "rb"), nullptr);
}

// The player's folders under a home or profile named in each script.
TEST(PathText, PlayerFoldersUnderNamedHomes)
{
    for (const Name& name : Names()) {
        SCOPED_TRACE(name.what);
#ifdef _WIN32
        const std::string roaming = "C:\\Users\\" + name.utf8 + "\\AppData\\Roaming";
        const std::string local = "C:\\Users\\" + name.utf8 + "\\AppData\\Local";
        TestSupport::ScopedEnvironment config("APPDATA", roaming.c_str()), data("LOCALAPPDATA", local.c_str());
        EXPECT_EQ(Host::UserConfigFolder("talvenne"), roaming + "\\talvenne");
        EXPECT_EQ(Host::UserDataFolder("talvenne"), local + "\\talvenne");
        wchar_t wide[512] = {};
        ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", wide, 512), 0u);
        EXPECT_EQ(std::wstring(wide), L"C:\\Users\\" + name.expected + L"\\AppData\\Roaming");
#else
        const std::string home = "/home/" + name.utf8;
        TestSupport::ScopedEnvironment homeVariable("HOME", home.c_str()), config("XDG_CONFIG_HOME", nullptr),
            data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(Host::UserConfigFolder("talvenne"), home + "/.config/talvenne");
        EXPECT_EQ(Host::UserDataFolder("talvenne"), home + "/.local/share/talvenne");
#endif
    }
}

// Arguments made by the caller are taken as they are (UTF-8); the program's own are the
// subject of the end-to-end runs (tests/e2e/Utf8NamesTest.cpp).
TEST(PathText, ArgumentsOfTheCallerAreKept)
{
    std::vector<std::string> given = {"Talvenne", "--input"};
    for (const Name& name : Names()) given.push_back(name.utf8 + ".input");
    std::vector<char*> argv;
    for (std::string& argument : given) argv.push_back(argument.data());
    argv.push_back(nullptr);
    EXPECT_EQ(Host::Utf8Arguments(static_cast<int>(given.size()), argv.data()), given);
    EXPECT_TRUE(Host::Utf8Arguments(0, argv.data()).empty());
}
