#pragma once

#include "reflection/Serialiser.h"

#include <stdexcept>
#include <string>
#include <type_traits>

// Reading and writing document files: levels, prefabs, configuration files and
// asset descriptions. The outer element of every document is "Serialiser".
namespace Serialisation {

// A path as the game names it, with "\" accepted as a folder separator.
LUMORA_API std::string NativePath(const std::string& path);

// The whole file; throws "Serialisation File Not Found: " + path (a SystemFailure
// carrying the error of the open) when it cannot be opened.
LUMORA_API std::string ReadDocumentText(const std::string& path);

// A document that is damaged (cut short, malformed, empty): the message is
// "Serialisation: damaged document " + path + ": " + what is wrong and where.
class LUMORA_API DamagedDocument : public std::runtime_error {
public:
    DamagedDocument(const std::string& path, const std::string& what)
        : std::runtime_error("Serialisation: damaged document " + path + ": " + what)
    {
    }
};

// Writes through the temporary file "LumoraLib/old.txt", then replaces the target.
// Failures are not reported.
LUMORA_API void WriteDocumentText(const std::string& path, const std::string& text);

// Reads the file into target. A damaged document (empty, cut short, malformed) throws
// DamagedDocument; the objects it gave are destroyed first, and a pointer target gets
// back what it held. Objects of a whole document that no list holds are dropped (and
// logged) when the target is a pointer.
template <class T> void ReadDocumentFile(const std::string& path, T& target)
{
    std::string text = ReadDocumentText(path);
    if (text.empty()) throw DamagedDocument(path, "the file is empty");
    Serialiser reader(std::move(text));
    reader.SetDocumentName(path);
    std::conditional_t<std::is_pointer_v<T>, T, bool> before{};
    if constexpr (std::is_pointer_v<T>) before = target;
    reader.Element("Serialiser", target);
    if (!reader.IsDamaged()) {
        if constexpr (std::is_pointer_v<T>) reader.DropUnowned(target);
        return;
    }
    reader.DiscardObjects();
    if constexpr (std::is_pointer_v<T>) target = before;
    throw DamagedDocument(path, reader.GetDamage());
}

template <class T> void WriteDocumentFile(const std::string& path, T& source)
{
    Serialiser writer;
    writer.Element("Serialiser", source);
    WriteDocumentText(path, writer.GetText());
}

} // namespace Serialisation
