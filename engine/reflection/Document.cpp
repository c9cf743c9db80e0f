#include "reflection/Document.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Serialisation {

std::string NativePath(const std::string& path)
{
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

std::string ReadDocumentText(const std::string& path)
{
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) throw std::runtime_error("Serialisation File Not Found: " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteDocumentText(const std::string& path, const std::string& text)
{
    // One temporary file serves every writer, so writes take turns.
    static std::mutex writing;
    std::lock_guard<std::mutex> lock(writing);
    const char* temporary = "LumoraLib/old.txt";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out << text;
        if (!out) return;
    }
    std::string target = NativePath(path);
    std::remove(target.c_str());
    std::rename(temporary, target.c_str());
}

} // namespace Serialisation
