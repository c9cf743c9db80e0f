#include "support/TestSupport.h"

#include <fstream>
#include <sstream>

namespace TestSupport {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::filesystem::path FreshFolder(const std::string& name)
{
    std::filesystem::path folder = std::filesystem::current_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path SourceDir() { return LUMORA_SOURCE_DIR; }
std::filesystem::path RuntimeDir() { return LUMORA_RUNTIME_DIR; }

} // namespace TestSupport
