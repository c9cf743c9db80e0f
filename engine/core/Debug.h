#pragma once

#include "reflection/Reflection.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A failure that a system call reported: the message, and the errno that call set
// (so the log names the real cause, never a stale one).
class LUMORA_API SystemFailure : public std::runtime_error {
public:
    SystemFailure(const std::string& message, int errorNumber) : std::runtime_error(message), errorNumber(errorNumber)
    {
    }
    int GetErrorNumber() const { return errorNumber; }

private:
    int errorNumber;
};

// The engine's log. Every call appends one record to the in-memory log (shown by the
// editor's console) and two lines to the log file ("LumoraLib/LumoraEngine.log"): "Release Mode: "
// and the record's reflected text, each ended by CR LF. Safe to call from tasks. A
// message's control characters other than tab and line breaks (a NUL byte, an escape)
// are written escaped, as Printable writes them, so nothing cuts or garbles a record.
//
// The in-memory log is a bounded tail: it keeps the last MaxKeptRecords records (the
// oldest go first), so a long run's memory does not grow with its log; the file keeps
// every record.
class LUMORA_API Debug {
    LUMORA_OBJECT(Debug, "Debug")

public:
    Debug() = default;
    Debug(std::string message, std::string systemError, std::string timestamp);
    Debug(const Debug&) = default;
    Debug& operator=(const Debug&) = default;
    virtual ~Debug() = default;

    static void Log(const char* message);
    static void Log(const wchar_t* message);
    static void Log(const std::wstring& message);
    static void Log(const Reflection::Type& value);
    static void LogWarning(const std::string& message);
    // An error with no system error: the errno of the moment may have been left by any
    // earlier call, so it never goes with a message on its own.
    static void LogError(const std::string& message);
    // Adds the text of `errorNumber`, the error the failing call set; 0 (no call set
    // one) leaves the system error empty.
    static void LogError(const std::string& message, int errorNumber);
    // Logs a failure that ended in an exception: its message ("Unknown exception" when
    // it has none), with the system error only when the exception carries one (a
    // SystemFailure, a std::system_error).
    static void LogException(const std::exception& exception);
    // What LogException writes for `exception`: its message and its system error number
    // (0 when it carries none).
    static void DescribeException(const std::exception& exception, std::string& message, int& errorNumber);

    // Text taken from outside (a document's names and values, a file's name) as it goes
    // into a message: bytes that cannot be printed are escaped ("\0", "\x1B", "\n"), and a
    // text longer than `limit` bytes is cut there, the cut said: "abc... (52428800 bytes)".
    static std::string Printable(std::string_view text, std::size_t limit = 80);

    // Timing interface: kept for callers, measures nothing.
    static void StartTimer() {}
    static float EndTimer() { return 0.0f; }
    static std::string GetStats() { return std::string(); }

    // Records kept in memory (the file keeps them all).
    static constexpr std::size_t MaxKeptRecords = 10000;
    // A copy of the in-memory log: the records still kept, oldest first.
    static std::vector<Debug> GetRecords();
    // Records written since the library was loaded (kept or not): a mark for
    // GetRecordsSince.
    static std::size_t GetRecordCount();
    // The kept records written at or after `mark` (a GetRecordCount value), oldest
    // first; records already dropped from the tail are missing.
    static std::vector<Debug> GetRecordsSince(std::size_t mark);

    const std::string& GetMessage() const { return message; }
    const std::string& GetSystemError() const { return systemError; }
    const std::string& GetTimestamp() const { return timestamp; }

    // Where the log file goes by default (relative to the data folder, the working
    // folder of a run). A run whose data folder cannot take it writes the log into the
    // player's data folder instead (see LumoraEngine::Start).
    static constexpr const char* LogPath = "LumoraLib/LumoraEngine.log";
    // The log file now written (a UTF-8 path; empty: the records are kept in memory
    // only); safe to call from any thread.
    static void SetLogFile(const std::string& path);
    static std::string GetLogFile();

private:
    static void Write(std::string message, std::string systemError);

    std::string message;
    std::string systemError;
    std::string timestamp;
};
