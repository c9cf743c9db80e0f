#pragma once

// Helpers shared by the unit tests.

#include <filesystem>
#include <string>

namespace TestSupport {

// Reads a whole file (empty when missing).
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);
// A fresh empty folder under the test's working folder.
std::filesystem::path FreshFolder(const std::string& name);
// The project's source folder and the folder holding the built program and data.
std::filesystem::path SourceDir();
std::filesystem::path RuntimeDir();

} // namespace TestSupport
