// Platform (platform/Platform.h), scripted input: parsing of the --input files the
// tests and tools replay.

#include "platform/Platform.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace Host {

namespace {

// Works on a copy, byte by byte; the cast to unsigned char keeps bytes above 127 valid arguments
// for std::tolower.
std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Key names, lower case without underscores; several spellings may share a code.
const std::unordered_map<std::string, int>& KeyNames()
{
    // The table is built once, on the first call, by the immediately invoked lambda; later calls
    // return the same static map.
    static const std::unordered_map<std::string, int> names = [] {
        std::unordered_map<std::string, int> table = {
            {"lbutton", 0x01},
            {"rbutton", 0x02},
            {"cancel", 0x03},
            {"mbutton", 0x04},
            {"xbutton1", 0x05},
            {"xbutton2", 0x06},
            {"backspace", 0x08},
            {"back", 0x08},
            {"tab", 0x09},
            {"clear", 0x0C},
            {"return", 0x0D},
            {"enter", 0x0D},
            {"shift", 0x10},
            {"control", 0x11},
            {"ctrl", 0x11},
            {"alt", 0x12},
            {"menu", 0x12},
            {"pause", 0x13},
            {"capslock", 0x14},
            {"capital", 0x14},
            {"escape", 0x1B},
            {"esc", 0x1B},
            {"space", 0x20},
            {"pageup", 0x21},
            {"prior", 0x21},
            {"pagedown", 0x22},
            {"next", 0x22},
            {"end", 0x23},
            {"home", 0x24},
            {"left", 0x25},
            {"up", 0x26},
            {"right", 0x27},
            {"down", 0x28},
            {"select", 0x29},
            {"print", 0x2A},
            {"execute", 0x2B},
            {"printscreen", 0x2C},
            {"snapshot", 0x2C},
            {"insert", 0x2D},
            {"ins", 0x2D},
            {"delete", 0x2E},
            {"del", 0x2E},
            {"help", 0x2F},
            {"lwin", 0x5B},
            {"rwin", 0x5C},
            {"apps", 0x5D},
            {"sleep", 0x5F},
            {"multiply", 0x6A},
            {"add", 0x6B},
            {"separator", 0x6C},
            {"subtract", 0x6D},
            {"decimal", 0x6E},
            {"divide", 0x6F},
            {"numlock", 0x90},
            {"scrolllock", 0x91},
            {"scroll", 0x91},
            {"lshift", 0xA0},
            {"rshift", 0xA1},
            {"lcontrol", 0xA2},
            {"lctrl", 0xA2},
            {"rcontrol", 0xA3},
            {"rctrl", 0xA3},
            {"lalt", 0xA4},
            {"lmenu", 0xA4},
            {"ralt", 0xA5},
            {"rmenu", 0xA5},
            {"browserback", 0xA6},
            {"browserforward", 0xA7},
            {"browserrefresh", 0xA8},
            {"browserstop", 0xA9},
            {"browsersearch", 0xAA},
            {"browserfavorites", 0xAB},
            {"browserhome", 0xAC},
            {"volumemute", 0xAD},
            {"volumedown", 0xAE},
            {"volumeup", 0xAF},
            {"medianexttrack", 0xB0},
            {"mediaprevtrack", 0xB1},
            {"mediastop", 0xB2},
            {"mediaplaypause", 0xB3},
            {"launchmail", 0xB4},
            {"launchmediaselect", 0xB5},
            {"launchapp1", 0xB6},
            {"launchapp2", 0xB7},
            {"oem1", 0xBA},
            {"semicolon", 0xBA},
            {";", 0xBA},
            {"oemplus", 0xBB},
            {"equals", 0xBB},
            {"=", 0xBB},
            {"oemcomma", 0xBC},
            {"comma", 0xBC},
            {",", 0xBC},
            {"oemminus", 0xBD},
            {"minus", 0xBD},
            {"-", 0xBD},
            {"oemperiod", 0xBE},
            {"period", 0xBE},
            {".", 0xBE},
            {"oem2", 0xBF},
            {"slash", 0xBF},
            {"/", 0xBF},
            {"oem3", 0xC0},
            {"grave", 0xC0},
            {"backquote", 0xC0},
            {"`", 0xC0},
            {"oem4", 0xDB},
            {"leftbracket", 0xDB},
            {"[", 0xDB},
            {"oem5", 0xDC},
            {"backslash", 0xDC},
            {"\\", 0xDC},
            {"oem6", 0xDD},
            {"rightbracket", 0xDD},
            {"]", 0xDD},
            {"oem7", 0xDE},
            {"quote", 0xDE},
            {"apostrophe", 0xDE},
            {"'", 0xDE},
            {"oem102", 0xE2},
        };
        // A digit names its own character code, so "7" gives 0x37, while "numpad7" gives 0x60 + 7
        // = 0x67.
        for (int i = 0; i < 10; ++i) {
            table[std::string(1, static_cast<char>('0' + i))] = '0' + i;
            std::string numpad = "numpad";
            table[numpad.append(std::to_string(i))] = 0x60 + i;
        }
        // Letters are looked up in lower case but map to the upper-case code: "q" gives 'Q', 0x51.
        for (int i = 0; i < 26; ++i) table[std::string(1, static_cast<char>('a' + i))] = 'A' + i;
        // Function keys run from f1 at 0x70 to f24 at 0x70 + 23 = 0x87.
        for (int i = 1; i <= 24; ++i) {
            std::string function = "f";
            table[function.append(std::to_string(i))] = 0x70 + i - 1;
        }
        return table;
    }();
    return names;
}

// A key code written as a number: "0x" followed by hex digits, or two or more decimal
// digits (a single digit names the digit key). Returns 0 when the token is not a
// number, -1 when it is one outside 1..255.
int KeyCodeFromNumber(const std::string& token)
{
    const char* begin = token.data();
    const char* end = begin + token.size();
    int base = 10;
    // Hexadecimal needs at least one digit after the prefix, so "0x" alone takes the decimal path,
    // fails the digit check on 'x' and returns 0.
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        begin += 2;
        base = 16;
    } else if (token.size() < 2) {
        return 0;
    }
    // A token with any non-digit character returns 0 here and never reaches from_chars, so the
    // caller tries it as a key name: "12a" ends up reported as an unknown key.
    for (const char* p = begin; p != end; ++p)
        if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(*p))
                         : std::isdigit(static_cast<unsigned char>(*p))))
            return 0;
    unsigned long value = 0;
    auto [last, status] = std::from_chars(begin, end, value, base);
    // Zero, values above 255 and overflow of unsigned long all give -1: "0x100" is 256, and "00"
    // is 0, so both are rejected as out of range.
    if (status != std::errc() || last != end || value < 1 || value > 255) return -1;
    return static_cast<int>(value);
}

bool ParseFloat(const std::string& token, float& value)
{
    const char* end = token.data() + token.size();
#if defined(__cpp_lib_to_chars)
    // from_chars takes no leading spaces or '+', and the whole token must be read; isfinite still
    // rejects "inf" and "nan", which from_chars would accept.
    auto [last, status] = std::from_chars(token.data(), end, value);
    return status == std::errc() && last == end && std::isfinite(value);
#else
    // The C library's reading, held to what from_chars takes: no leading space or '+',
    // no hexadecimal, infinity or NaN, the whole token.
    if (token.empty() || !(std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-' || token[0] == '.'))
        return false;
    // Letters that could start a hexadecimal prefix, "inf" or "nan" are refused outright, which
    // also refuses any token with such a letter anywhere.
    for (char c : token)
        if (c == 'x' || c == 'X' || c == 'n' || c == 'N' || c == 'i' || c == 'I') return false;
    char* stop = nullptr;
    // errno is cleared first so that ERANGE can only come from this strtof call, as with "1e99".
    errno = 0;
    value = std::strtof(token.c_str(), &stop);
    return stop == end && errno != ERANGE && std::isfinite(value);
#endif
}

// Accepts "down" or "up" in any case; on any other word `pressed` is left as it was and false is
// returned.
bool ParseDownUp(const std::string& token, bool& pressed)
{
    std::string word = Lower(token);
    if (word == "down") pressed = true;
    else if (word == "up") pressed = false;
    else return false;
    return true;
}

// Parses one non-empty line; false with a reason.
bool ParseLine(const std::vector<std::string>& words, ScriptedEvent& scripted, std::string& reason)
{
    // The caller only passes lines with at least one word, so words[0] always exists.
    const std::string& frameText = words[0];
    unsigned long long frame = 0;
    auto [last, status] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
    // Values that overflow, or that parse fully but exceed 32 bits such as "4294967296", are
    // reported as too large before the generic message, which would otherwise claim no number was
    // found.
    if (status == std::errc::result_out_of_range ||
        (status == std::errc() && last == frameText.data() + frameText.size() && frame > 0xFFFFFFFFull)) {
        reason = "frame number too large '" + frameText + "'";
        return false;
    }
    // Covers tokens that are not a whole unsigned number, such as "-3" or "12x".
    if (status != std::errc() || last != frameText.data() + frameText.size()) {
        reason = "frame number expected, found '" + frameText + "'";
        return false;
    }
    if (frame == 0) {
        reason = "frame numbers start at 1";
        return false;
    }
    // The frame is stored before the event is checked; on failure the caller discards `scripted`,
    // so a partial fill does no harm.
    scripted.frame = static_cast<unsigned>(frame);
    if (words.size() < 2) {
        reason = "event expected after the frame number (key, mouse or button)";
        return false;
    }

    Event& event = scripted.event;
    const std::string kind = Lower(words[1]);
    if (kind == "key") {
        if (words.size() < 4) {
            reason = "key needs a key name and down or up";
            return false;
        }
        // Numbers are tried before names: "0x41" and "65" both give 'A', while "A" or "a" falls
        // through to the name table.
        int code = KeyCodeFromNumber(words[2]);
        if (code < 0) {
            reason = "key code out of range (1 to 255) '" + words[2] + "'";
            return false;
        }
        // A result of 0 means the token was not a number; VirtualKeyFromName then gives -1 for
        // names it does not know.
        if (code == 0) code = VirtualKeyFromName(words[2]);
        if (code < 0) {
            reason = "unknown key '" + words[2] + "'";
            return false;
        }
        event.kind = Event::Key;
        event.code = code;
        if (!ParseDownUp(words[3], event.pressed)) {
            reason = "down or up expected, found '" + words[3] + "'";
            return false;
        }
    } else if (kind == "mouse") {
        if (words.size() < 4) {
            reason = "mouse needs an x and a y position";
            return false;
        }
        // The kind is set before the positions are read; word 2 goes into x and word 3 into y.
        event.kind = Event::MouseMove;
        for (int i = 0; i < 2; ++i) {
            if (!ParseFloat(words[2 + i], i == 0 ? event.x : event.y)) {
                reason = "bad mouse position '" + words[2 + i] + "'";
                return false;
            }
        }
    } else if (kind == "button") {
        if (words.size() < 4) {
            reason = "button needs left, right or middle and down or up";
            return false;
        }
        const std::string button = Lower(words[2]);
        event.kind = Event::MouseButton;
        // These codes are the same as lbutton, rbutton and mbutton in the key table.
        if (button == "left") event.code = 1;
        else if (button == "right") event.code = 2;
        else if (button == "middle") event.code = 4;
        else {
            reason = "unknown button '" + words[2] + "' (left, right or middle)";
            return false;
        }
        if (!ParseDownUp(words[3], event.pressed)) {
            reason = "down or up expected, found '" + words[3] + "'";
            return false;
        }
    } else {
        reason = "unknown event '" + words[1] + "' (key, mouse or button)";
        return false;
    }
    // Every kind takes exactly four words, so any fifth word is reported by name.
    if (words.size() > 4) {
        reason = "unexpected '" + words[4] + "' after the event";
        return false;
    }
    return true;
}

} // namespace

// Case and underscores are ignored, and a "vk_" prefix is dropped when something follows it:
// "VK_PAGE_UP" becomes "pageup" and gives 0x21.
int VirtualKeyFromName(const std::string& name)
{
    std::string key = Lower(name);
    if (key.size() > 3 && key.compare(0, 3, "vk_") == 0) key.erase(0, 3);
    // Single characters keep their underscore, so "_" stays "_" and is looked up as it is.
    if (key.size() > 1) std::erase(key, '_');
    const auto& names = KeyNames();
    auto found = names.find(key);
    return found == names.end() ? -1 : found->second;
}

bool ParseInputScript(const std::string& path, InputScript& script, std::string& error)
{
    // The file is read in binary, so Windows line endings survive into the text; the word
    // splitting below treats the trailing '\r' as whitespace.
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in) {
        error = "Cannot open input script " + path;
        return false;
    }
    std::ostringstream text;
    // The whole file is read into memory, then parsed by the text overload, so both entry points
    // give the same errors.
    text << in.rdbuf();
    return ParseInputScriptText(text.str(), script, error);
}

bool ParseInputScriptText(const std::string& text, InputScript& script, std::string& error)
{
    std::istringstream in(text);
    // Results are built in a local script and assigned only on success, so a failing parse leaves
    // the caller's script untouched.
    InputScript parsed;
    bool frameTimeGiven = false;
    std::string line;
    // Lines are counted from 1 for the error messages, including blank and comment-only lines.
    for (unsigned number = 1; std::getline(in, line); ++number) {
        // A '#' starts a comment anywhere in the line, so "#" can never be written as a key name.
        std::size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.empty()) continue;

        std::string reason;
        // The frame-time line may appear only once, before any event, with one number above 0 and
        // at most 1 second, as in "frame-time 0.0166"; a failed read may change parsed.frameTime,
        // but parsed is then discarded.
        if (Lower(words[0]) == "frame-time") {
            if (frameTimeGiven) reason = "the frame time is given twice";
            else if (!parsed.events.empty()) reason = "the frame time belongs before the first event";
            else if (words.size() != 2) reason = "frame-time needs one number of seconds";
            else if (!ParseFloat(words[1], parsed.frameTime) || !(parsed.frameTime > 0.0f) || parsed.frameTime > 1.0f)
                reason = "bad frame time '" + words[1] + "' (seconds, above 0 and at most 1)";
            if (!reason.empty()) {
                error = "line " + std::to_string(number) + ": " + reason;
                return false;
            }
            frameTimeGiven = true;
            continue;
        }
        // Each event line gets a fresh ScriptedEvent, so no field carries over from the line
        // before.
        ScriptedEvent scripted;
        if (!ParseLine(words, scripted, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
        parsed.events.push_back(scripted);
    }
    script = std::move(parsed);
    return true;
}

// Keeps only the events of the full parse; any frame time given in the file is dropped.
bool ParseInputScript(const std::string& path, std::vector<ScriptedEvent>& events, std::string& error)
{
    InputScript script;
    if (!ParseInputScript(path, script, error)) return false;
    events = std::move(script.events);
    return true;
}

// Same as the text parse above, with the frame time dropped.
bool ParseInputScriptText(const std::string& text, std::vector<ScriptedEvent>& events, std::string& error)
{
    InputScript script;
    if (!ParseInputScriptText(text, script, error)) return false;
    events = std::move(script.events);
    return true;
}

} // namespace Host
