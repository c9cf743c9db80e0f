// Fuzz target of the editor's command script parser (--editor-script): any text must
// neither crash nor hang; a script that parses gives commands of frame 1 or later, in
// frame order, each without surrounding blanks.
#include "editor/Editor.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Editor::ScriptLine> lines;
    std::string error;
    if (!Editor::ParseCommandScript(text, lines, error)) {
        if (error.rfind("line ", 0) != 0 || !lines.empty()) std::abort();
        return 0;
    }
    unsigned frame = 1;
    for (const Editor::ScriptLine& line : lines) {
        if (line.frame < frame || line.line < 1 || line.command.empty()) std::abort();
        const char first = line.command.front(), last = line.command.back();
        if (first == ' ' || first == '\t' || last == ' ' || last == '\t' || last == '\r') std::abort();
        frame = line.frame;
    }
    return 0;
}
