/*
 * Implements the engine log. Write escapes the message, stamps it with the local time, and, under
 * the shared log state's mutex, appends the record to a bounded in-memory tail, counts it, and
 * appends its line to the log file when one is set. The Log, LogWarning and LogError overloads
 * differ only in how they get the text and the system error. Printable is the separate escaper and
 * cutter for outside text, and the record queries read the tail and the running count under the
 * same mutex.
 */
#include "core/Debug.h"

#include "core/Library.h"
#include "platform/Platform.h"
#include "reflection/Serialiser.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

LUMORA_OBJECT_IMPL(Debug)

Debug::Debug(std::string message_, std::string systemError_, std::string timestamp_)
    : message(std::move(message_)), systemError(std::move(systemError_)), timestamp(std::move(timestamp_))
{
}

// Serialise and InitReflection use the same three member names.
void Debug::Serialise(Serialisation::Serialiser& serialiser)
{
    serialiser.Element("Log", message);
    serialiser.Element("System Error", systemError);
    serialiser.Element("Timestamp", timestamp);
}

void Debug::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::string>("Log", LUMORA_OFFSET(Debug, message));
    type.AddMember<std::string>("System Error", LUMORA_OFFSET(Debug, systemError));
    type.AddMember<std::string>("Timestamp", LUMORA_OFFSET(Debug, timestamp));
}

namespace {

// Appends one byte, escaped when it cannot be printed; line breaks and tabs are escaped
// only when `allBlanks` is set.
void AppendPrintable(std::string& out, unsigned char c, bool allBlanks)
{
    // A byte's high nibble then low nibble: 0x1B gives "\x1B".
    static const char digits[] = "0123456789ABCDEF";
    switch (c) {
    // NUL is always written as "\0", even when line breaks pass through.
    case '\0':
        out += "\\0";
        return;
    case '\n':
    case '\r':
    case '\t':
        if (!allBlanks) {
            out += static_cast<char>(c);
            return;
        }
        out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
        return;
    default:
        break;
    }
    // Only ASCII control bytes and 0x7F are escaped; bytes from 0x80 up pass unchanged, so UTF-8
    // sequences stay whole.
    if (c < 0x20 || c == 0x7F) {
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 0xF];
        return;
    }
    out += static_cast<char>(c);
}

// The message as it is kept: control characters other than tabs and line breaks escaped.
std::string Kept(std::string text)
{
    // The test matches exactly the bytes AppendPrintable escapes when `allBlanks` is false, so a
    // message without them is returned without a copy.
    const bool clean = std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\n' && byte != '\r' && byte != '\t') || byte == 0x7F;
    });
    if (clean) return text;
    std::string kept;
    kept.reserve(text.size() + 16);
    for (char c : text) AppendPrintable(kept, static_cast<unsigned char>(c), false);
    return kept;
}

std::string Narrow(const wchar_t* text)
{
    std::string narrow;
    if (!text) return narrow;
    // Each wide character keeps only its low eight bits: 0x41 and 0x141 both give 'A'.
    for (; *text; ++text) narrow += static_cast<char>(static_cast<unsigned long>(*text) & 0xFFu);
    return narrow;
}
} // namespace

// A null pointer is logged as an empty message.
void Debug::Log(const char* text) { Write(text ? text : "", std::string()); }
void Debug::Log(const wchar_t* text) { Write(Narrow(text), std::string()); }
void Debug::Log(const std::wstring& text) { Write(Narrow(text.c_str()), std::string()); }
void Debug::Log(const Reflection::Type& value) { Write(value.ToString(), std::string()); }
void Debug::LogWarning(const std::string& text) { Write(text, std::string()); }

void Debug::LogError(const std::string& text) { Write(text, std::string()); }

void Debug::LogError(const std::string& text, int errorNumber)
{
    // Only a non-zero error number gets strerror text; 0 leaves the system error empty.
    Write(text, errorNumber != 0 ? std::string(std::strerror(errorNumber)) : std::string());
}

void Debug::DescribeException(const std::exception& exception, std::string& message, int& errorNumber)
{
    const char* what = exception.what();
    message = what && *what ? what : "Unknown exception";
    errorNumber = 0;
    // SystemFailure is tested first. A std::system_error gives its value only in the generic or
    // system category; other categories leave 0.
    if (const auto* failure = dynamic_cast<const SystemFailure*>(&exception)) errorNumber = failure->GetErrorNumber();
    else if (const auto* system = dynamic_cast<const std::system_error*>(&exception)) {
        if (system->code().category() == std::generic_category() || system->code().category() == std::system_category())
            errorNumber = system->code().value();
    }
}

void Debug::LogException(const std::exception& exception)
{
    std::string text;
    int errorNumber = 0;
    DescribeException(exception, text, errorNumber);
    LogError(text, errorNumber);
}

std::string Debug::Printable(std::string_view text, std::size_t limit)
{
    std::size_t shown = std::min(text.size(), limit);
    // A cut never splits a UTF-8 character.
    while (shown > 0 && shown < text.size() && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
    std::string out;
    out.reserve(shown + 24);
    for (std::size_t i = 0; i < shown; ++i) AppendPrintable(out, static_cast<unsigned char>(text[i]), true);
    // The suffix gives the full size: a 100-byte text with limit 80 shows 80 bytes, then "... (100
    // bytes)". Escapes can make the output longer than `limit`.
    if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

void Debug::Write(std::string text, std::string systemError)
{
    try {
        text = Kept(std::move(text));
        std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm local{};
        Host::LocalTime(seconds, local);
        char stamp[100];
        // The buffer is far longer than the fixed-width day/month/year stamp needs.
        std::strftime(stamp, sizeof stamp, "%d/%m/%Y %H:%M:%S", &local);

        Debug record(std::move(text), std::move(systemError), stamp);
        // The line is built before the lock is taken.
        std::string line = "Release Mode: \r\n" + record.ToString() + "\r\n";

        LumoraLibrary::LogState& log = LumoraLibrary::Log();
        // The append to the file stays under the lock too, so lines from different threads never
        // interleave.
        std::lock_guard<std::mutex> lock(log.mutex);
        log.records.push_back(std::move(record));
        ++log.written;
        // Popping after the push keeps exactly MaxKeptRecords, while `written` keeps counting.
        if (log.records.size() > MaxKeptRecords) log.records.pop_front();
        if (!log.file.empty()) Host::AppendToFile(log.file, line);
    } catch (...) {
        // Logging never throws on its own account.
    }
}

void Debug::SetLogFile(const std::string& path)
{
    LumoraLibrary::LogState& log = LumoraLibrary::Log();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.file = path;
}

std::string Debug::GetLogFile()
{
    LumoraLibrary::LogState& log = LumoraLibrary::Log();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.file;
}

std::vector<Debug> Debug::GetRecords()
{
    LumoraLibrary::LogState& log = LumoraLibrary::Log();
    std::lock_guard<std::mutex> lock(log.mutex);
    return std::vector<Debug>(log.records.begin(), log.records.end());
}

std::size_t Debug::GetRecordCount()
{
    LumoraLibrary::LogState& log = LumoraLibrary::Log();
    std::lock_guard<std::mutex> lock(log.mutex);
    // The total written, not the number kept: it grows past MaxKeptRecords.
    return log.written;
}

std::vector<Debug> Debug::GetRecordsSince(std::size_t mark)
{
    LumoraLibrary::LogState& log = LumoraLibrary::Log();
    std::lock_guard<std::mutex> lock(log.mutex);
    // The count of the oldest kept record. Example: written 10005 with 10000 kept gives 5; a mark
    // of 3 skips nothing, and a mark of 10010 is clamped, giving an empty result.
    const std::size_t first = log.written - log.records.size();
    const std::size_t skip = mark > first ? std::min(mark - first, log.records.size()) : 0;
    return std::vector<Debug>(log.records.begin() + static_cast<std::ptrdiff_t>(skip), log.records.end());
}
