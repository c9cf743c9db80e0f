// Fuzz target of the input script parser (--input): any text must neither crash nor
// hang; a script that parses gives events of frame 1 or later with valid keys and
// buttons, and a refused one says which line.
#include "platform/Platform.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Host::ScriptedEvent> events;
    std::string error;
    if (!Host::ParseInputScriptText(text, events, error)) {
        if (error.rfind("line ", 0) != 0 || !events.empty()) std::abort();
        return 0;
    }
    for (const Host::ScriptedEvent& scripted : events) {
        if (scripted.frame == 0) std::abort();
        const Host::Event& event = scripted.event;
        switch (event.kind) {
        case Host::Event::Key:
            if (event.code < 1 || event.code > 255) std::abort();
            break;
        case Host::Event::MouseButton:
            if (event.code != 1 && event.code != 2 && event.code != 4) std::abort();
            break;
        case Host::Event::MouseMove:
            if (!std::isfinite(event.x) || !std::isfinite(event.y)) std::abort();
            break;
        default:
            std::abort();
        }
    }
    return 0;
}
