#pragma once

#include "reflection/Serialiser.h"

#include <string>

// Reading and writing document files: levels, prefabs, configuration files and
// asset descriptions. The outer element of every document is "Serialiser".
namespace Serialisation {

// A path as the game names it, with "\" accepted as a folder separator.
LUMORA_API std::string NativePath(const std::string& path);

// The whole file; throws "Serialisation File Not Found: " + path when it cannot be
// opened.
LUMORA_API std::string ReadDocumentText(const std::string& path);

// Writes through the temporary file "LumoraLib/old.txt", then replaces the target.
// Failures are not reported.
LUMORA_API void WriteDocumentText(const std::string& path, const std::string& text);

template <class T> void ReadDocumentFile(const std::string& path, T& target)
{
    Serialiser reader(ReadDocumentText(path));
    reader.Element("Serialiser", target);
}

template <class T> void WriteDocumentFile(const std::string& path, T& source)
{
    Serialiser writer;
    writer.Element("Serialiser", source);
    WriteDocumentText(path, writer.GetText());
}

} // namespace Serialisation
