#include "reflection/Document.h"

#include "core/Debug.h"
#include "platform/Platform.h"
#include "reflection/DocumentBufferInternal.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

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
    const std::string native = NativePath(path);
    errno = 0;
    std::ifstream in(Host::PathFromUtf8(native), std::ios::binary);
    if (!in) throw SystemFailure("Serialisation File Not Found: " + path, errno);
    // A regular file is read straight into a string of its size; whatever the size
    // did not tell (a file that grew meanwhile, or no size at all) is read in blocks.
    std::string text;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(Host::PathFromUtf8(native), error);
    if (!error && size > 0) {
        text = TakeDocumentBuffer(static_cast<std::size_t>(size));
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), static_cast<std::streamsize>(size));
        text.resize(static_cast<std::size_t>(in.gcount()));
        in.clear();
    }
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, static_cast<std::size_t>(in.gcount()));
    return text;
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
    const std::filesystem::path target = Host::PathFromUtf8(NativePath(path));
    std::error_code error;
    std::filesystem::remove(target, error);
    std::filesystem::rename(temporary, target, error);
    if (!error) Host::FilesWritten();
}

} // namespace Serialisation
