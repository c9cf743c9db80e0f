#include "reflection/Serialiser.h"
#include "scene/Vector.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.empty()) return 0;
    Serialisation::Serialiser reader(text);
    Vector3 v;
    reader.Element("Serialiser", v);
    return 0;
}
